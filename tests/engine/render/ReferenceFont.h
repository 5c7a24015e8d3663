// The fallback font opened straight through FreeType, so tests compute their expectations from
// the font's own metrics rather than from the layout code under test.
#pragma once

#include <cstdlib>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace fixtures {

class ReferenceFont {
public:
    ReferenceFont(const std::string& path, int pixelSize)
    {
        if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, path.c_str(), 0, &face_) != 0
            || FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize)) != 0)
            std::abort();
    }
    ~ReferenceFont()
    {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    ReferenceFont(const ReferenceFont&) = delete;
    ReferenceFont& operator=(const ReferenceFont&) = delete;

    std::string familyName() const { return face_->family_name ? face_->family_name : ""; }
    float lineHeight() const { return float(face_->size->metrics.height) / 64.0f; }
    float ascender() const { return float(face_->size->metrics.ascender) / 64.0f; }
    unsigned glyphIndex(char32_t c) const { return FT_Get_Char_Index(face_, FT_ULong(c)); }
    float advance(char32_t c) const
    {
        if (FT_Load_Char(face_, FT_ULong(c), FT_LOAD_NO_BITMAP) != 0) std::abort();
        return float(face_->glyph->advance.x) / 64.0f;
    }
    // Renders the glyph; the slot holds the bitmap until the next call.
    const FT_GlyphSlot& render(char32_t c) const
    {
        if (FT_Load_Char(face_, FT_ULong(c), FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) != 0) std::abort();
        return face_->glyph;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace fixtures
