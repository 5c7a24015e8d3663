// Lays out a UTF-8 text in one font at one size: line breaking, alignment inside optional
// dimensions, the resulting content size, and every glyph's place and atlas image, ready for a
// renderer to turn into quads. A label lays out again only when its text or settings change.
//
// Coordinates are points in the text's own box: origin at the lower-left corner, y up, the box
// being (0, 0) to the content size.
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

namespace engine {

class FontFace;
class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct PlacedGlyph {
    uint32_t glyphIndex = 0;
    size_t line = 0;
    Vec2 position;             // lower-left corner of the glyph's quad
    Size size;                 // the quad, equal to the bitmap's size in pixels
    Texture* texture = nullptr;  // shared atlas page (lives for the process); null for ink-less glyphs
    Rect textureRect;          // in pixels, origin at the page's top-left corner, y down
};

struct TextLine {
    size_t firstGlyph = 0;  // index into the glyph list
    size_t glyphCount = 0;  // glyphs drawn on this line (spaces included)
    Vec2 origin;            // pen position at the start of the line, on its baseline
    float width = 0;        // advance width without trailing spaces
};

class TextLayout {
public:
    // Lays the text out anew. `dimensions.width` 0 means no wrapping; a width wraps the text at
    // it. A zero dimension takes the text's own extent. Returns false, with an empty result and
    // zero lines, when no font face can be had (the cache logs why).
    bool layout(const std::string& text, const std::string& fontName, float fontSize,
                const Size& dimensions = Size(), TextHAlignment hAlignment = TextHAlignment::Left,
                TextVAlignment vAlignment = TextVAlignment::Top);

    // Width: the dimensions' width if given, else the widest line. Height: the dimensions' height
    // if given, else the number of lines times the font's line height.
    const Size& getContentSize() const { return contentSize_; }
    const std::vector<PlacedGlyph>& getGlyphs() const { return glyphs_; }
    const std::vector<TextLine>& getLines() const { return lines_; }
    size_t getLineCount() const { return lines_.size(); }
    float getLineHeight() const { return lineHeight_; }
    // The face used by the last layout; null when it failed.
    FontFace* getFace() const { return face_; }

private:
    Size contentSize_;
    float lineHeight_ = 0;
    FontFace* face_ = nullptr;
    std::vector<PlacedGlyph> glyphs_;
    std::vector<TextLine> lines_;
};

}  // namespace engine
