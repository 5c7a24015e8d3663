#include "engine/render/FontFace.h"

#include "engine/render/FreeTypeFace.h"

namespace engine {
namespace {
// Outlines only: the embedded bitmaps some fonts carry for small sizes are one-bit and would look
// unlike the same text at other sizes.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;
}  // namespace

FontFace::FontFace(std::unique_ptr<FaceHandle> handle, std::string filePath, float size, uint32_t id)
    : handle_(std::move(handle)),
      filePath_(std::move(filePath)),
      size_(size),
      id_(id)
{
    const FT_Size_Metrics& metrics = handle_->activate()->size->metrics;
    ascender_ = float(metrics.ascender) / 64.0f;
    descender_ = float(metrics.descender) / 64.0f;
    lineHeight_ = float(metrics.height) / 64.0f;
}

FontFace::~FontFace() = default;

const FontGlyph& FontFace::glyphFor(char32_t codePoint)
{
    auto found = glyphs_.find(codePoint);
    if (found != glyphs_.end()) return found->second;

    FT_Face face = handle_->activate();
    FontGlyph glyph;
    glyph.glyphIndex = FT_Get_Char_Index(face, FT_ULong(codePoint));
    if (FT_Load_Glyph(face, glyph.glyphIndex, kLoadFlags) != 0) {
        glyph.glyphIndex = 0;
        if (FT_Load_Glyph(face, 0, kLoadFlags) != 0) return glyphs_.emplace(codePoint, glyph).first->second;
    }
    glyph.advance = float(face->glyph->advance.x) / 64.0f;
    return glyphs_.emplace(codePoint, glyph).first->second;
}

const AtlasGlyph* FontFace::imageFor(uint32_t glyphIndex)
{
    GlyphAtlas& atlas = GlyphAtlas::getInstance();
    if (const AtlasGlyph* image = atlas.find(id_, glyphIndex)) return image;
    FT_Face face = handle_->activate();
    FT_GlyphSlot slot = face->glyph;
    const bool rendered = FT_Load_Glyph(face, glyphIndex, kLoadFlags) == 0
        && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    const FT_Bitmap& bitmap = slot->bitmap;
    return atlas.add(id_, glyphIndex, rendered ? bitmap.buffer : nullptr, rendered ? int(bitmap.width) : 0,
                     rendered ? int(bitmap.rows) : 0, bitmap.pitch, float(slot->bitmap_left), float(slot->bitmap_top));
}

}  // namespace engine
