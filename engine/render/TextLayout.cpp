#include "engine/render/TextLayout.h"

#include <algorithm>

#include "engine/base/Utf8.h"
#include "engine/render/FontCache.h"
#include "engine/render/FontFace.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/LineBreaker.h"

namespace engine {
namespace {

bool isLineEnd(char32_t c)
{
    return c == 0x0a || c == 0x0b || c == 0x0c || c == 0x0d || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Appends what the layout shows for a code point: a tab is a space; other control characters and
// the byte-order mark show nothing (a font would draw them as its missing-glyph box).
void push(std::vector<char32_t>& out, char32_t c)
{
    if (c == 0x09) out.push_back(0x20);
    else if (isLineEnd(c)) out.push_back(c);
    else if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0xfeff) return;
    else out.push_back(c);
}

// Invalid or truncated sequences become U+FFFD, one byte at a time, so a damaged text still lays
// out.
void decodeUtf8(const std::string& text, std::vector<char32_t>& out)
{
    out.clear();
    for (size_t i = 0; i < text.size();) {
        char32_t value = 0;
        const size_t length = utf8SequenceLength(text, i, &value);
        // The noncharacter U+FFFF is never text, and the line-break library of Debian 12 uses it
        // as its end-of-text mark: inside a text it makes the library abort the process. It
        // becomes one replacement character.
        push(out, length == 0 || value == 0xffff ? 0xfffd : value);
        i += length == 0 ? 1 : length;
    }
}

// Spaces may hang past the width at a line's end and do not count towards its width.
bool isSpace(char32_t c) { return c == 0x20; }

struct LineSpan {
    size_t begin;  // code point indices, [begin, end), the line-ending character excluded
    size_t end;
    float width;
};

// Reused between layouts so a warm layout allocates nothing of its own.
struct Scratch {
    std::vector<char32_t> codePoints;
    std::vector<char> breaks;
    std::vector<const FontGlyph*> glyphs;
    std::vector<LineSpan> spans;
};

}  // namespace

bool TextLayout::layout(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                        TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    run_.clear();
    lines_.clear();
    images_.clear();
    imagesPixelsPerPoint_ = 0;
    contentSize_ = Size();
    lineHeight_ = 0;
    face_ = FontCache::getInstance().getFace(fontName, fontSize);
    if (face_ == nullptr) return false;
    lineHeight_ = face_->getLineHeight();

    static thread_local Scratch scratch;
    std::vector<char32_t>& codePoints = scratch.codePoints;
    std::vector<const FontGlyph*>& glyphs = scratch.glyphs;
    std::vector<LineSpan>& spans = scratch.spans;
    decodeUtf8(text, codePoints);
    const size_t count = codePoints.size();
    scratch.breaks.resize(count);
    LineBreaker::findBreaks(codePoints.data(), count, scratch.breaks.data());
    glyphs.assign(count, nullptr);
    spans.clear();

    auto endLine = [&](size_t begin, size_t end) {
        size_t inked = end;
        while (inked > begin && isSpace(codePoints[inked - 1])) --inked;
        float width = 0;
        for (size_t k = begin; k < inked; ++k) width += glyphs[k]->advance;
        spans.push_back({begin, end, width});
    };

    const float wrapWidth = dimensions.width;
    const bool wrap = wrapWidth > 0;
    // Tolerates float error when glyph advances sum to exactly the width.
    const float limit = wrapWidth + wrapWidth * 1e-5f;
    size_t lineStart = 0;
    size_t lastBreak = 0;  // the latest index a new line may start at; only useful if > lineStart
    float pen = 0;
    for (size_t i = 0; i < count; ++i) {
        char32_t c = codePoints[i];
        if (isLineEnd(c)) {
            endLine(lineStart, i);
            if (c == 0x0d && i + 1 < count && codePoints[i + 1] == 0x0a) ++i;
            lineStart = lastBreak = i + 1;
            pen = 0;
            continue;
        }
        const FontGlyph& glyph = face_->glyphFor(c);
        glyphs[i] = &glyph;
        while (wrap && !isSpace(c) && i > lineStart && pen + glyph.advance > limit) {
            // Break at the last opportunity on this line; with none (one long word), break right
            // before this character.
            size_t at = lastBreak > lineStart ? lastBreak : i;
            endLine(lineStart, at);
            lineStart = lastBreak = at;
            pen = 0;
            for (size_t k = at; k < i; ++k) pen += glyphs[k]->advance;
        }
        pen += glyph.advance;
        if (scratch.breaks[i] == LineBreaker::kAllowBreak) lastBreak = i + 1;
    }
    if (count > 0) endLine(lineStart, count);

    float widest = 0;
    for (const LineSpan& span : spans) widest = std::max(widest, span.width);
    const float textHeight = float(spans.size()) * lineHeight_;
    contentSize_.width = dimensions.width > 0 ? dimensions.width : widest;
    contentSize_.height = dimensions.height > 0 ? dimensions.height : textHeight;

    float top = contentSize_.height;
    if (vAlignment == TextVAlignment::Center) top = (contentSize_.height + textHeight) / 2;
    else if (vAlignment == TextVAlignment::Bottom) top = textHeight;

    const float ascender = face_->getAscender();
    lines_.reserve(spans.size());
    size_t drawn = 0;
    for (const LineSpan& span : spans) drawn += span.end - span.begin;
    run_.reserve(drawn);
    for (size_t lineIndex = 0; lineIndex < spans.size(); ++lineIndex) {
        const LineSpan& span = spans[lineIndex];
        TextLine line;
        line.firstGlyph = uint32_t(run_.size());
        line.width = span.width;
        float x = 0;
        if (hAlignment == TextHAlignment::Center) x = (contentSize_.width - span.width) / 2;
        else if (hAlignment == TextHAlignment::Right) x = contentSize_.width - span.width;
        line.origin = Vec2(x, top - ascender - float(lineIndex) * lineHeight_);
        for (size_t k = span.begin; k < span.end; ++k) run_.push_back(glyphs[k]);
        line.glyphCount = uint32_t(run_.size() - line.firstGlyph);
        lines_.push_back(line);
    }
    return true;
}

std::vector<PlacedGlyph> TextLayout::placeGlyphs(float pixelsPerPoint) const
{
    std::vector<PlacedGlyph> placed;
    placed.reserve(run_.size());
    forEachGlyph(pixelsPerPoint, [&](const PlacedGlyph& glyph) { placed.push_back(glyph); });
    return placed;
}

void TextLayout::prepareImages(float pixelsPerPoint) const
{
    if (!(pixelsPerPoint > 0)) pixelsPerPoint = 1;
    GlyphAtlas& atlas = GlyphAtlas::getInstance();
    if (pixelsPerPoint == imagesPixelsPerPoint_ && imagesGeneration_ == atlas.getGeneration()) return;
    images_.assign(run_.size(), nullptr);
    imagesPixelsPerPoint_ = pixelsPerPoint;
    rasterScale_ = 1;
    FontFace* raster = face_ ? FontCache::getInstance().getRasterFace(*face_, pixelsPerPoint) : nullptr;
    if (raster != nullptr) {
        rasterScale_ = raster->getSize() / face_->getSize();
        for (size_t k = 0; k < run_.size(); ++k) {
            images_[k] = raster->imageFor(run_[k]->glyphIndex);
            // Marked at once, so that no later glyph of this text takes its page for room.
            if (images_[k] != nullptr) atlas.markDrawn(*images_[k]);
        }
    }
    // Read after the glyphs went in: room made for them changed the generation, and what is
    // kept here is already of the new one.
    imagesGeneration_ = atlas.getGeneration();
}

}  // namespace engine
