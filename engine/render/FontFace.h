// One font file at one size: its line metrics, per character the glyph's advance, and per glyph
// its bitmap in the shared glyph atlas. Faces are made and owned by FontCache; a label only
// borrows them, and they live as long as the cache.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/GlyphAtlas.h"

namespace engine {

struct FontGlyph {
    uint32_t glyphIndex = 0;  // 0 is the font's "missing glyph" box
    float advance = 0;        // pen movement in points
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& getFilePath() const { return filePath_; }
    float getSize() const { return size_; }
    // From FreeType's size metrics, in points: ascender above the baseline, descender below it
    // (negative), line height from baseline to baseline.
    float getAscender() const { return ascender_; }
    float getDescender() const { return descender_; }
    float getLineHeight() const { return lineHeight_; }
    uint32_t getId() const { return id_; }

    // The glyph for a Unicode code point, with its metrics; nothing is rasterised.
    const FontGlyph& glyphFor(char32_t codePoint);
    // The glyph's bitmap at this face's size (one pixel per point of the size), rasterised into
    // the atlas when it is not there. Valid while the atlas's generation stays; null when the
    // atlas refuses it.
    const AtlasGlyph* imageFor(uint32_t glyphIndex);

private:
    friend class FontCache;
    struct FaceHandle;
    FontFace(std::unique_ptr<FaceHandle> handle, std::string filePath, float size, uint32_t id);

    std::unique_ptr<FaceHandle> handle_;  // the FreeType face, kept out of this header
    std::string filePath_;
    float size_;
    uint32_t id_;  // unique per face for the process, the atlas's key
    float ascender_ = 0;
    float descender_ = 0;
    float lineHeight_ = 0;
    std::unordered_map<char32_t, FontGlyph> glyphs_;
};

}  // namespace engine
