// Internal to the render module: the FreeType types behind FontFace and FontCache, kept out of
// their public headers.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include "engine/render/FontFace.h"

namespace engine {

// One size of a face the font cache shares between the sizes of a file: FreeType calls for it
// come after activate(), since the face works at its active size.
struct FontFace::FaceHandle {
    FT_Face face = nullptr;  // owned by the font cache, which outlives its faces
    FT_Size size = nullptr;
    FT_Face activate() const
    {
        if (face->size != size) FT_Activate_Size(size);
        return face;
    }
    ~FaceHandle()
    {
        if (size) FT_Done_Size(size);
    }
};

}  // namespace engine
