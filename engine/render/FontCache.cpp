#include "engine/render/FontCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/FreeTypeFace.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {
namespace {

// Where Debian's fonts-ipafont-gothic puts IPA Gothic, then the name Debian's alternatives system
// gives the preferred Japanese gothic font.
const char* const kSystemFallbackPaths[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};
const char kFallbackAssetName[] = "ipag.ttf";

}  // namespace

struct FontCache::Library {
    FT_Library library = nullptr;
    ~Library()
    {
        if (library) FT_Done_FreeType(library);
    }
};

// The whole file stays in memory: FreeType reads a memory face's tables lazily, for as long as
// any face made from it lives.
// A font file's bytes for FreeType: the file mapped read-only where it can be, so only the
// parts a layout reads (the tables and the glyphs drawn) take memory and nothing is read up
// front; otherwise the bytes read into memory.
struct FontCache::FontFile {
    std::vector<unsigned char> data;
    void* mapped = nullptr;
    size_t mappedSize = 0;

    const unsigned char* bytes() const { return mapped ? static_cast<const unsigned char*>(mapped) : data.data(); }
    size_t size() const { return mapped ? mappedSize : data.size(); }
    bool map(const std::string& path)
    {
        const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) return false;
        struct stat status {};
        if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
            void* region = mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
            if (region != MAP_FAILED) {
                mapped = region;
                mappedSize = size_t(status.st_size);
            }
        }
        close(descriptor);
        return mapped != nullptr;
    }
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile()
    {
        if (mapped) munmap(mapped, mappedSize);
    }
};

FontCache& FontCache::getInstance()
{
    static FontCache instance;
    return instance;
}

FontCache::FontCache() : library_(std::make_unique<Library>())
{
    if (FT_Init_FreeType(&library_->library) != 0) {
        library_->library = nullptr;
        log("FontCache: FreeType cannot start; no text is drawn");
    }
}

// Faces go before the files they read and the library that made them.
FontCache::~FontCache()
{
    faces_.clear();
    files_.clear();
}

std::string FontCache::getFallbackFontPath() const
{
    std::string asset = FileUtils::getInstance().fullPathForFilename(kFallbackAssetName);
    if (!asset.empty()) return asset;
    for (const char* path : kSystemFallbackPaths)
        if (FileUtils::getInstance().isFileExist(path)) return path;
    return {};
}

std::string FontCache::resolveFontPath(const std::string& fontName)
{
    const std::vector<std::string>& searchPaths = FileUtils::getInstance().getSearchPaths();
    if (searchPaths != resolvedSearchPaths_) {
        resolved_.clear();
        resolvedSearchPaths_ = searchPaths;
    }
    auto found = resolved_.find(fontName);
    if (found != resolved_.end()) return found->second;
    std::string path = findFontPath(fontName);
    if (resolved_.size() >= kMaxRememberedNames) resolved_.clear();
    resolved_.emplace(fontName, path);
    return path;
}

std::string FontCache::findFontPath(const std::string& fontName)
{
    std::string path = FileUtils::getInstance().fullPathForFilename(fontName);
    if (!path.empty()) return path;
    std::string fallback = getFallbackFontPath();
    const bool firstReport = reportedFallbacks_.size() < kMaxRememberedNames
                                 ? reportedFallbacks_.insert(fontName).second
                                 : reportedFallbacks_.count(fontName) == 0;
    if (firstReport) {
        if (fallback.empty())
            log("FontCache: font \"%s\" is not on the asset search paths and IPA Gothic (fonts-ipafont-gothic) "
                "is not installed; text in this font is not drawn", fontName.c_str());
        else
            log("FontCache: font \"%s\" is not on the asset search paths; using IPA Gothic \"%s\"", fontName.c_str(),
                fallback.c_str());
    }
    return fallback;
}

FontCache::FontFile* FontCache::loadFile(const std::string& path)
{
    auto found = files_.find(path);
    if (found != files_.end()) return found->second.get();
    auto file = std::make_unique<FontFile>();
    if (!file->map(FileUtils::getInstance().fullPathForFilename(path))) {
        file->data = FileUtils::getInstance().getDataFromFile(path);
        if (file->data.empty()) return nullptr;
    }
    return files_.emplace(path, std::move(file)).first->second.get();
}

FontFace* FontCache::getFace(const std::string& fontName, float size)
{
    if (library_->library == nullptr) return nullptr;
    if (!(size > 0) || size > 4096) {
        log("FontCache: size %g for font \"%s\" is not usable; text at this size is not drawn", double(size),
            fontName.c_str());
        return nullptr;
    }
    std::string path = resolveFontPath(fontName);
    if (path.empty()) return nullptr;
    auto size26Dot6 = int32_t(std::lround(double(size) * 64.0));
    auto key = std::make_pair(path, size26Dot6);
    auto found = faces_.find(key);
    if (found != faces_.end()) return found->second.get();

    FontFace* face = openFace(path, size26Dot6);
    if (face == nullptr) {
        std::string fallback = getFallbackFontPath();
        log("FontCache: font file \"%s\" (for \"%s\") cannot be read as a font; %s", path.c_str(),
            fontName.c_str(), fallback.empty() || fallback == path ? "text in it is not drawn" : "using IPA Gothic");
        if (!fallback.empty() && fallback != path) face = openFace(fallback, size26Dot6);
    }
    // A failure is remembered too, so a damaged font is reported once, not at every layout.
    faces_[key].reset(face);
    return face;
}

FontFace* FontCache::getRasterFace(const FontFace& face, float pixelsPerPoint)
{
    const float pixels = std::min(face.getSize() * pixelsPerPoint, GlyphAtlas::kMaxEmPixels);
    auto size26Dot6 = int32_t(std::lround(double(pixels) * 64.0));
    if (size26Dot6 <= 0) return nullptr;
    auto key = std::make_pair(face.getFilePath(), size26Dot6);
    auto found = faces_.find(key);
    if (found != faces_.end()) return found->second.get();
    FontFace* raster = openFace(face.getFilePath(), size26Dot6);
    faces_[key].reset(raster);
    return raster;
}

FontFace* FontCache::openFace(const std::string& path, int32_t size26Dot6)
{
    FontFile* file = loadFile(path);
    if (file == nullptr) return nullptr;
    auto handle = std::make_unique<FontFace::FaceHandle>();
    if (FT_New_Memory_Face(library_->library, file->bytes(), FT_Long(file->size()), 0, &handle->face) != 0) {
        handle->face = nullptr;
        return nullptr;
    }
    if (FT_Set_Char_Size(handle->face, 0, size26Dot6, 72, 72) != 0) return nullptr;
    return new FontFace(std::move(handle), path, float(size26Dot6) / 64.0f, nextFaceId_++);
}

}  // namespace engine
