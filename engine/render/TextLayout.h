// Lays out a UTF-8 text in one font at one size: line breaking, alignment inside optional
// dimensions, the resulting content size, and every glyph's place and atlas image, ready for a
// renderer to turn into quads. A label lays out again only when its text or settings change.
//
// Coordinates are points in the text's own box: origin at the lower-left corner, y up, the box
// being (0, 0) to the content size. The layout (line breaks, places, sizes) depends only on the
// font size in points; glyph bitmaps are rasterised for the output's pixels per point when they
// are drawn, so the same text is as sharp on a dense screen and lies exactly where it lies on a
// design-size one.
//
// Line breaking follows the Unicode line-breaking rules for Japanese (libunibreak): Japanese
// wraps between any two characters, but "。", "、", closing brackets and the other non-starters
// never begin a line and opening brackets never end one; a line feed always ends a line; a word
// longer than the width is broken between characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/render/FontFace.h"

namespace engine {

class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// A glyph with its place, as placeGlyphs() and forEachGlyph() hand it out.
struct PlacedGlyph {
    uint32_t glyphIndex = 0;
    size_t line = 0;
    Vec2 position;               // lower-left corner of the glyph's quad
    Size size;                   // the quad: the bitmap's size in pixels over the pixels per point
    Texture* texture = nullptr;  // shared atlas page; null for ink-less glyphs and refused ones
    Rect textureRect;            // in pixels, origin at the page's top-left corner, y down
};

// Indices and counts are 32 bits: a layout keeps one of these per line for as long as its label
// lives.
struct TextLine {
    uint32_t firstGlyph = 0;  // index into the glyph run
    uint32_t glyphCount = 0;  // glyphs drawn on this line (spaces included)
    Vec2 origin;              // pen position at the start of the line, on its baseline
    float width = 0;          // advance width without trailing spaces
};

class TextLayout {
public:
    // Lays the text out anew. `dimensions.width` 0 means no wrapping; a width wraps the text at
    // it. A zero dimension takes the text's own extent. Returns false, with an empty result and
    // zero lines, when no font face can be had (the cache logs why).
    bool layout(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions = Size(),
                TextHAlignment hAlignment = TextHAlignment::Left, TextVAlignment vAlignment = TextVAlignment::Top);

    // Width: the dimensions' width if given, else the widest line. Height: the dimensions' height
    // if given, else the number of lines times the font's line height.
    const Size& getContentSize() const { return contentSize_; }
    size_t getGlyphCount() const { return run_.size(); }
    // Every glyph with its place, made on demand: for inspection. Drawing uses forEachGlyph,
    // which makes no list.
    std::vector<PlacedGlyph> placeGlyphs(float pixelsPerPoint = 1) const;
    // Calls `function(const PlacedGlyph&)` for each glyph in order, lines top to bottom, with
    // bitmaps rasterised for `pixelsPerPoint` output pixels per point (only the texture, its
    // rectangle and the quad's fit around the ink depend on it). The atlas pages used are marked
    // drawn in the frame under way; a texture handed out is valid until the atlas's next frame.
    template <typename Function>
    void forEachGlyph(float pixelsPerPoint, Function&& function) const;
    const std::vector<TextLine>& getLines() const { return lines_; }
    size_t getLineCount() const { return lines_.size(); }
    float getLineHeight() const { return lineHeight_; }
    // The face used by the last layout; null when it failed.
    FontFace* getFace() const { return face_; }

private:
    Size contentSize_;
    float lineHeight_ = 0;
    FontFace* face_ = nullptr;
    // The compact run a layout keeps: one face glyph per drawn glyph (its advance and atlas
    // image; faces keep their glyphs for the life of the cache). Places follow from each line's
    // origin and the advances before the glyph on its line, summed in the same order as when
    // the text was broken into lines.
    std::vector<const FontGlyph*> run_;
    std::vector<TextLine> lines_;

    // The atlas images of the run, one per glyph (null: no ink, or refused), as rasterised for
    // imagesPixelsPerPoint_ in the atlas generation imagesGeneration_; made again when either
    // differs or the text is laid out again.
    void prepareImages(float pixelsPerPoint) const;
    mutable std::vector<const AtlasGlyph*> images_;
    mutable float imagesPixelsPerPoint_ = 0;  // 0: no images made for this layout
    mutable float rasterScale_ = 1;           // bitmap pixels per point of the images, after clamping
    mutable uint64_t imagesGeneration_ = 0;
};

template <typename Function>
void TextLayout::forEachGlyph(float pixelsPerPoint, Function&& function) const
{
    prepareImages(pixelsPerPoint);
    GlyphAtlas& atlas = GlyphAtlas::getInstance();
    const float pointsPerPixel = 1 / rasterScale_;
    PlacedGlyph placed;
    for (size_t lineIndex = 0; lineIndex < lines_.size(); ++lineIndex) {
        const TextLine& line = lines_[lineIndex];
        float pen = line.origin.x;
        const float baseline = line.origin.y;
        placed.line = lineIndex;
        for (uint32_t k = line.firstGlyph; k < line.firstGlyph + line.glyphCount; ++k) {
            const FontGlyph& glyph = *run_[k];
            const AtlasGlyph* image = images_[k];
            placed.glyphIndex = glyph.glyphIndex;
            if (image != nullptr && image->texture != nullptr) {
                atlas.markDrawn(*image);
                placed.position = Vec2(pen + image->bearingX * pointsPerPixel,
                                       baseline + (image->bearingY - float(image->height)) * pointsPerPixel);
                placed.size = Size(float(image->width) * pointsPerPixel, float(image->height) * pointsPerPixel);
                placed.texture = image->texture;
                placed.textureRect = image->textureRect;
            } else {
                placed.position = Vec2(pen, baseline);
                placed.size = Size();
                placed.texture = nullptr;
                placed.textureRect = Rect();
            }
            function(static_cast<const PlacedGlyph&>(placed));
            pen += glyph.advance;
        }
    }
}

}  // namespace engine
