// Internal to the render module: the FreeType types behind FontFace and FontCache, kept out of
// their public headers.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/render/FontFace.h"

namespace engine {

struct FontFace::FaceHandle {
    FT_Face face = nullptr;
    ~FaceHandle()
    {
        if (face) FT_Done_Face(face);
    }
};

}  // namespace engine
