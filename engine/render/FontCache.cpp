#include "engine/render/FontCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/FontFace.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {
namespace {

// Where Debian's fonts-ipafont-gothic puts IPA Gothic, then the name Debian's alternatives system
// gives the preferred Japanese gothic font.
const char* const kSystemFallbackPaths[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};
// IPA Gothic among the assets: the font itself, or a subset of it that a build ships under a name
// of its own (the font's licence gives a derived font another name), as the web build does.
const char* const kFallbackAssetNames[] = {"ipag.ttf", "story-gothic.ttf"};

}  // namespace

FontCache& FontCache::getInstance()
{
    static FontCache instance;
    return instance;
}

std::string FontCache::getFallbackFontPath() const
{
    for (const char* name : kFallbackAssetNames) {
        std::string asset = FileUtils::getInstance().fullPathForFilename(name);
        if (!asset.empty()) return asset;
    }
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

FontFace* FontCache::getFace(const std::string& fontName, float size)
{
    if (!isReady()) return nullptr;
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

}  // namespace engine
