// A face through stb_truetype, with the metrics rounded as FreeType rounds those of a hinted
// scalable font (ascender up, descender down, line height and advances to whole pixels), so a
// text lays out on the same pixel grid as in the desktop build.
#include "engine/render/FontFace.h"

#include <cmath>
#include <vector>

#include "engine/render/StbTrueTypeFace.h"

namespace engine {

FontFace::FontFace(std::unique_ptr<FaceHandle> handle, std::string filePath, float size, uint32_t id)
    : handle_(std::move(handle)),
      filePath_(std::move(filePath)),
      size_(size),
      id_(id)
{
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(handle_->font, &ascent, &descent, &lineGap);
    const float scale = handle_->scale;
    ascender_ = std::ceil(float(ascent) * scale);
    descender_ = std::floor(float(descent) * scale);
    lineHeight_ = std::round(float(ascent - descent + lineGap) * scale);
}

FontFace::~FontFace() = default;

const FontGlyph& FontFace::glyphFor(char32_t codePoint)
{
    auto found = glyphs_.find(codePoint);
    if (found != glyphs_.end()) return found->second;
    FontGlyph glyph;
    glyph.glyphIndex = uint32_t(stbtt_FindGlyphIndex(handle_->font, int(codePoint)));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(handle_->font, int(glyph.glyphIndex), &advance, &bearing);
    glyph.advance = std::round(float(advance) * handle_->scale);
    return glyphs_.emplace(codePoint, glyph).first->second;
}

const AtlasGlyph* FontFace::imageFor(uint32_t glyphIndex)
{
    GlyphAtlas& atlas = GlyphAtlas::getInstance();
    if (const AtlasGlyph* image = atlas.find(id_, glyphIndex)) return image;
    const float scale = handle_->scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(handle_->font, int(glyphIndex), scale, scale, &x0, &y0, &x1, &y1);
    const int width = x1 > x0 ? x1 - x0 : 0;
    const int height = y1 > y0 ? y1 - y0 : 0;
    static std::vector<unsigned char> bitmap;
    bitmap.assign(size_t(width) * size_t(height), 0);
    if (width > 0 && height > 0)
        stbtt_MakeGlyphBitmap(handle_->font, bitmap.data(), width, height, width, scale, scale, int(glyphIndex));
    return atlas.add(id_, glyphIndex, width > 0 && height > 0 ? bitmap.data() : nullptr, width, height, width,
                     float(x0), float(-y0));
}

}  // namespace engine
