#include "engine/render/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Image.h"

namespace engine {

bool PngWriter::write(const Image& image, const std::string& path)
{
    if (image.isEmpty()) {
        log("PngWriter: nothing to write to %s (empty image)", path.c_str());
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.getWidth());
    png.height = png_uint_32(image.getHeight());
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.getPixels().data(), 0, nullptr)) {
        log("PngWriter: %s not written (%s)", path.c_str(), png.message);
        png_image_free(&png);
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
