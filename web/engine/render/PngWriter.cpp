// PNG writing with stb_image_write, into the page's in-memory file system.
#include "engine/render/PngWriter.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/render/Image.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

bool PngWriter::write(const Image& image, const std::string& path)
{
    if (image.isEmpty()) {
        log("PngWriter: nothing to write to %s (empty image)", path.c_str());
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.getWidth(), image.getHeight(), 4, image.getPixels().data(),
                        image.getWidth() * 4)) {
        log("PngWriter: %s not written", path.c_str());
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
