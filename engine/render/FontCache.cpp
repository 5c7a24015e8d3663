#include "engine/render/FontCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// A font file opened once for FreeType, as one face that every size of it shares (each size is
// an FT_Size of its own). A regular file is read through a stream, a piece at a time where
// FreeType asks: the tables it keeps are read once, a glyph's outline only while it is loaded, so
// the process holds neither the file nor the pages a mapping would bring in around each glyph.
// Anything else (a file in a package) is read whole into memory.
struct FontCache::FontFile {
    FT_Face face = nullptr;
    int descriptor = -1;
    FT_StreamRec stream{};
    std::vector<unsigned char> data;

    bool open(FT_Library library, const std::string& path)
    {
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) return false;
        struct stat status {};
        if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return false;
        stream.size = static_cast<unsigned long>(status.st_size);
        stream.descriptor.value = descriptor;
        stream.read = &FontFile::readAt;
        FT_Open_Args arguments{};
        arguments.flags = FT_OPEN_STREAM;
        arguments.stream = &stream;
        if (FT_Open_Face(library, &arguments, 0, &face) != 0) face = nullptr;
        return face != nullptr;
    }
    bool openInMemory(FT_Library library, std::vector<unsigned char> bytes)
    {
        data = std::move(bytes);
        if (data.empty() || FT_New_Memory_Face(library, data.data(), FT_Long(data.size()), 0, &face) != 0)
            face = nullptr;
        return face != nullptr;
    }
    // FreeType's stream reader: `count` bytes at `offset`; a count of 0 only asks whether the
    // offset is inside the file (0 when it is).
    static unsigned long readAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
    {
        if (count == 0) return offset > stream->size ? 1 : 0;
        unsigned long done = 0;
        while (done < count) {
            const ssize_t got = pread(int(stream->descriptor.value), buffer + done, count - done, off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<unsigned long>(got);
        }
        return done;
    }
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile()
    {
        if (face) FT_Done_Face(face);
        if (descriptor >= 0) close(descriptor);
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
                "is not installed; text in this font is not drawn",
                fontName.c_str());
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
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(path);
    bool opened = file->open(library_->library, fullPath);
    if (!opened && file->descriptor < 0) {
        file = std::make_unique<FontFile>();
        opened = file->openInMemory(library_->library, FileUtils::getInstance().getDataFromFile(path));
    }
    // A file that is not a font is remembered as such, so it is not read again at every size.
    if (!opened) file.reset();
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
        log("FontCache: font file \"%s\" (for \"%s\") cannot be read as a font; %s", path.c_str(), fontName.c_str(),
            fallback.empty() || fallback == path ? "text in it is not drawn" : "using IPA Gothic");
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
    if (FT_New_Size(file->face, &handle->size) != 0) return nullptr;
    handle->face = file->face;
    if (FT_Activate_Size(handle->size) != 0 || FT_Set_Char_Size(handle->face, 0, size26Dot6, 72, 72) != 0)
        return nullptr;
    return new FontFace(std::move(handle), path, float(size26Dot6) / 64.0f, nextFaceId_++);
}

}  // namespace engine
