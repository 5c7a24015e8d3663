// One shared store of rasterised glyphs for every label: coverage bitmaps packed into atlas pages
// (textures on the CPU side that a GL back end uploads like any other texture), one entry per
// (font face at a size, glyph index). Entries and pages are never evicted, so the pointers handed
// out stay valid for the life of the process.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Rect.h"

namespace engine {

class Texture;

// Where a glyph's bitmap lies and how it sits against the pen on the baseline.
struct AtlasGlyph {
    Texture* texture = nullptr;  // atlas page; null for a glyph without ink (a space)
    Rect textureRect;            // in pixels, origin at the page's top-left corner, y down
    float bearingX = 0;          // from the pen to the bitmap's left edge
    float bearingY = 0;          // from the baseline up to the bitmap's top edge
    int width = 0;               // bitmap size in pixels (= points)
    int height = 0;
};

class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;

    static GlyphAtlas& getInstance();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Null when the glyph has not been added yet.
    const AtlasGlyph* find(uint32_t faceId, uint32_t glyphIndex) const;
    // Copies an 8-bit coverage bitmap (rows of `pitch` bytes, top first) into a page as white with
    // premultiplied alpha; a label tints it through its vertex colour.
    const AtlasGlyph& add(uint32_t faceId, uint32_t glyphIndex, const uint8_t* coverage, int width, int height,
                          int pitch, float bearingX, float bearingY);

    const std::vector<Texture*>& getPages() const { return pages_; }
    size_t glyphCount() const { return glyphs_.size(); }

private:
    GlyphAtlas() = default;
    ~GlyphAtlas();
    // Finds room for a width x height block (plus a pixel of padding), opening pages as needed.
    bool allocate(int width, int height, Texture*& page, int& x, int& y);

    static uint64_t keyOf(uint32_t faceId, uint32_t glyphIndex) { return (uint64_t(faceId) << 32) | glyphIndex; }

    // Shelf packing in the newest page: glyphs fill the current shelf left to right; a glyph that
    // does not fit opens a new shelf below, and a page that is full opens a new page.
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    std::vector<Texture*> pages_;  // each retained by the atlas
    int pageWidth_ = 0;            // size of the newest page
    int pageHeight_ = 0;
    Shelf shelf_;
    std::unordered_map<uint64_t, AtlasGlyph> glyphs_;  // node-based: entries never move
};

}  // namespace engine
