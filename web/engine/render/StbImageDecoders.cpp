// Picture decoding with stb_image, PNG and JPEG only. The size is read from the header first, so
// an oversized picture is refused before any pixel memory is allocated.
#include <cstring>

#include "engine/render/Image.h"
#include "engine/render/ImageDecoders.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 4096
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace engine {

namespace {

bool decodeWithStb(const char* format, const unsigned char* data, size_t size, size_t maxPixels,
                   std::vector<uint8_t>& pixels, int& width, int& height, std::string& reason)
{
    static_assert(STBI_MAX_DIMENSIONS == Image::kMaxSide, "stb_image refuses what Image refuses");
    if (size > size_t(0x7fffffff)) {
        reason = std::string(format) + " is too large a file";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, int(size), &w, &h, &channels)) {
        reason = std::string("damaged ") + format + " (" + stbi_failure_reason() + ")";
        return false;
    }
    if (!usableSize(unsigned(w), unsigned(h), maxPixels)) {
        reason = badSizeReason(format, unsigned(w), unsigned(h), maxPixels);
        return false;
    }
    stbi_uc* decoded = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!decoded) {
        reason = std::string("damaged ") + format + " (" + stbi_failure_reason() + ")";
        return false;
    }
    pixels.assign(decoded, decoded + size_t(w) * size_t(h) * 4);
    stbi_image_free(decoded);
    width = w;
    height = h;
    return true;
}

}  // namespace

bool decodePng(const unsigned char* data, size_t size, size_t maxPixels, std::vector<uint8_t>& pixels, int& width,
               int& height, std::string& reason)
{
    return decodeWithStb("PNG", data, size, maxPixels, pixels, width, height, reason);
}

bool decodeJpegInto(const unsigned char* data, size_t size, size_t maxPixels, std::vector<uint8_t>& pixels, int& width,
                    int& height, std::string& reason)
{
    return decodeWithStb("JPEG", data, size, maxPixels, pixels, width, height, reason);
}

}  // namespace engine
