// Font files and their faces by (file, size). A font name is looked up on the asset search paths;
// a name the assets lack (a font they do not ship, or a system font name) falls back to IPA Gothic
// from Debian's fonts-ipafont-gothic, so Japanese text always has real glyphs and metrics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class FontFace;

class FontCache {
public:
    static FontCache& getInstance();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The face for the font at a size in points (rounded to 1/64 point). A font the assets lack,
    // or one that is no readable font, falls back to IPA Gothic; null, with one log line, when
    // that cannot be read either. The cache owns the face.
    FontFace* getFace(const std::string& fontName, float size);
    // The face a text laid out in `face` is rasterised from when a point covers `pixelsPerPoint`
    // output pixels: the same file at the size in pixels, at most GlyphAtlas::kMaxEmPixels (a
    // larger text is drawn from stretched bitmaps). At one pixel per point that is `face` itself.
    // Null when the face cannot be made.
    FontFace* getRasterFace(const FontFace& face, float pixelsPerPoint);

    // The file a font name resolves to: the asset file if the search paths hold it, otherwise the
    // fallback; empty when there is neither. Remembered until FileUtils' search paths change.
    std::string resolveFontPath(const std::string& fontName);
    // Font names also come from outside (house-advert labels), so what is kept per name is
    // bounded: the memo of resolved names starts over when it holds this many, and a fallback is
    // logged once per name for this many names (after that, whenever the name is resolved).
    static constexpr size_t kMaxRememberedNames = 256;
    // Names held by the memo and the fallback log together.
    size_t getRememberedNameCount() const { return resolved_.size() + reportedFallbacks_.size(); }
    // The IPA Gothic file used for missing fonts: "ipag.ttf" on the search paths if the assets
    // carry it, else "story-gothic.ttf" (a renamed subset of it), then Debian's installed
    // locations. Empty when none exists.
    std::string getFallbackFontPath() const;

private:
    FontCache();
    ~FontCache();
    struct FontFile;
    // False when the font library could not start (the constructor logs it): no text is drawn.
    bool isReady() const;
    std::string findFontPath(const std::string& fontName);
    FontFile* loadFile(const std::string& path);
    // A new face, or null when the file is missing or is no font FreeType reads.
    FontFace* openFace(const std::string& path, int32_t size26Dot6);

    struct Library;
    std::unique_ptr<Library> library_;
    std::map<std::string, std::unique_ptr<FontFile>> files_;                      // by resolved path
    std::map<std::pair<std::string, int32_t>, std::unique_ptr<FontFace>> faces_;  // by (path, 26.6 size)
    std::set<std::string> reportedFallbacks_;  // font names whose fallback was already logged
    // Font name -> resolved path, valid for the search paths it was resolved under: a layout then
    // costs no file-system look-up.
    std::map<std::string, std::string> resolved_;
    std::vector<std::string> resolvedSearchPaths_;
    uint32_t nextFaceId_ = 1;
};

}  // namespace engine
