// Internal to the render module in the web build: the stb_truetype types behind FontFace and
// FontCache, kept out of their public headers.
#pragma once

#include <stb_truetype.h>

#include "engine/render/FontFace.h"

namespace engine {

// One size of a font file the cache holds: the file's parsed tables (owned by the cache, which
// outlives its faces) and the scale from font units to pixels.
struct FontFace::FaceHandle {
    const stbtt_fontinfo* font = nullptr;
    float scale = 0;
};

}  // namespace engine
