// One shared store of rasterised glyphs for every label: coverage bitmaps packed into atlas pages
// (alpha-only textures on the CPU side, one byte a pixel, that a GL back end uploads like any
// other texture), one entry per (font face at a size, glyph index).
//
// The atlas is bounded whatever asks for glyphs: pages have one fixed size, there are at most
// kMaxPages of them, and a glyph larger than a page is refused. Frames mark the pages they draw
// from; a page no frame has drawn from for kIdleFrames frames is freed, and when every page is
// taken the page drawn from longest ago makes room. A page drawn from in the frame under way is
// never taken, so a glyph that finds no room then is refused (drawn empty) rather than breaking
// the frame. Whenever glyphs leave the atlas the generation changes: whoever keeps entries looks
// them up again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Rect.h"

namespace engine {

class Texture;

// Where a glyph's bitmap lies and how it sits against the pen on the baseline, in the pixels of
// the face it was rasterised from.
struct AtlasGlyph {
    Texture* texture = nullptr;  // atlas page; null for a glyph without ink (a space)
    Rect textureRect;            // in pixels, origin at the page's top-left corner, y down
    float bearingX = 0;          // from the pen to the bitmap's left edge
    float bearingY = 0;          // from the baseline up to the bitmap's top edge
    int width = 0;               // bitmap size in pixels
    int height = 0;
    uint32_t page = 0;  // the page's slot; meaningful only with a texture
};

class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    // The cap: 8 pages of 1024 x 1024 pixels, 8 MB on the CPU side.
    static constexpr size_t kMaxPages = 8;
    static constexpr size_t kMaxPixels = kMaxPages * size_t(kPageSize) * size_t(kPageSize);
    // Glyphs are rasterised at this many pixels per em at most; a larger text is drawn from
    // bitmaps of this size stretched, so that a page always holds a good number of glyphs.
    static constexpr float kMaxEmPixels = 256;
    // A page that no frame has drawn from for this many frames is freed.
    static constexpr uint64_t kIdleFrames = 600;

    static GlyphAtlas& getInstance();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Null when the glyph is not in the atlas (not added yet, or its page was freed).
    const AtlasGlyph* find(uint32_t faceId, uint32_t glyphIndex) const;
    // Copies an 8-bit coverage bitmap (rows of `pitch` bytes, top first) into a page, where it
    // stands for white with premultiplied alpha; a label tints it through its vertex colour. Null, with a log line, when
    // the bitmap is larger than a page or no page has room this frame. The entry stays valid until
    // the generation changes.
    const AtlasGlyph* add(uint32_t faceId, uint32_t glyphIndex, const uint8_t* coverage, int width, int height,
                          int pitch, float bearingX, float bearingY);

    // The glyph's page is drawn from in the frame under way.
    void markDrawn(const AtlasGlyph& glyph)
    {
        if (glyph.texture != nullptr) pages_[glyph.page].lastDrawn = frame_;
    }
    // The frame is over: pages idle for kIdleFrames frames are freed.
    void endFrame();
    uint64_t getGeneration() const { return generation_; }

    // The live pages, oldest slot first.
    std::vector<Texture*> getPages() const;
    size_t getPageCount() const;
    // Bytes of page pixels held on the CPU side (a GL back end keeps a copy of the same size).
    size_t getMemoryBytes() const { return getPageCount() * size_t(kPageSize) * size_t(kPageSize); }
    size_t glyphCount() const { return glyphs_.size(); }
    // Page pixels the glyph bitmaps (with their padding) cover.
    size_t getGlyphPixels() const;

private:
    GlyphAtlas() = default;
    ~GlyphAtlas();

    // Shelf packing within a page: glyphs fill the current shelf left to right; a glyph that
    // does not fit opens a new shelf below.
    struct Page {
        Texture* texture = nullptr;  // retained; null for a free slot
        int shelfY = 0;
        int shelfHeight = 0;
        int shelfX = 0;
        uint64_t lastDrawn = 0;
        size_t glyphPixels = 0;
        std::vector<uint64_t> keys;  // the entries on this page
    };
    // Finds room for a width x height block (plus a pixel of padding): in a page with room, a new
    // page, or the page drawn from longest ago (not this frame) emptied.
    bool allocate(int width, int height, uint32_t& page, int& x, int& y);
    static bool place(Page& page, int paddedWidth, int paddedHeight, int& x, int& y);
    uint32_t openPage();
    void freePage(uint32_t slot);

    static uint64_t keyOf(uint32_t faceId, uint32_t glyphIndex) { return (uint64_t(faceId) << 32) | glyphIndex; }

    std::vector<Page> pages_;                          // never more than kMaxPages slots
    std::unordered_map<uint64_t, AtlasGlyph> glyphs_;  // node-based: entries never move
    uint64_t frame_ = 1;
    uint64_t generation_ = 0;
    bool fullReported_ = false;  // the atlas was reported full since a page last freed up
};

}  // namespace engine
