// The stb_truetype side of the font cache: font files read whole from the assets, and faces made
// from them at a size. The files are the site's own (the build ships the font), so no font from
// outside reaches this parser.
#include <cmath>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/render/FontCache.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include "engine/render/StbTrueTypeFace.h"

namespace engine {

struct FontCache::Library {};

struct FontCache::FontFile {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};

    bool open(std::vector<unsigned char> bytes)
    {
        data = std::move(bytes);
        if (data.empty()) return false;
        const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
        return offset >= 0 && stbtt_InitFont(&info, data.data(), offset) != 0;
    }
};

FontCache::FontCache() : library_(std::make_unique<Library>()) {}

// Faces go before the files they read.
FontCache::~FontCache()
{
    faces_.clear();
    files_.clear();
}

bool FontCache::isReady() const { return true; }

FontCache::FontFile* FontCache::loadFile(const std::string& path)
{
    auto found = files_.find(path);
    if (found != files_.end()) return found->second.get();
    auto file = std::make_unique<FontFile>();
    // A file that is not a font is remembered as such, so it is not read again at every size.
    if (!file->open(FileUtils::getInstance().getDataFromFile(path))) file.reset();
    return files_.emplace(path, std::move(file)).first->second.get();
}

FontFace* FontCache::openFace(const std::string& path, int32_t size26Dot6)
{
    FontFile* file = loadFile(path);
    if (file == nullptr) return nullptr;
    auto handle = std::make_unique<FontFace::FaceHandle>();
    handle->font = &file->info;
    const float pixels = float(size26Dot6) / 64.0f;
    handle->scale = stbtt_ScaleForMappingEmToPixels(&file->info, pixels);
    if (!(handle->scale > 0)) return nullptr;
    return new FontFace(std::move(handle), path, pixels, nextFaceId_++);
}

}  // namespace engine
