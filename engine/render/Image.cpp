#include "engine/render/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/ImageDecoders.h"

namespace engine {
namespace {

bool hasPngSignature(const unsigned char* data, size_t size)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= sizeof signature && std::memcmp(data, signature, sizeof signature) == 0;
}

bool hasJpegSignature(const unsigned char* data, size_t size)
{
    return size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

}  // namespace

bool usableSize(unsigned width, unsigned height, size_t maxPixels)
{
    return width != 0 && height != 0 && width <= unsigned(Image::kMaxSide) && height <= unsigned(Image::kMaxSide)
        && size_t(width) * height <= maxPixels;
}

// Called for a side of 0 too, which no valid picture has.
std::string badSizeReason(const char* format, unsigned width, unsigned height, size_t maxPixels)
{
    char text[160];
    if (width == 0 || height == 0)
        std::snprintf(text, sizeof text, "%s is %u x %u pixels, which holds no picture", format, width, height);
    else if (width > unsigned(Image::kMaxSide) || height > unsigned(Image::kMaxSide))
        std::snprintf(text, sizeof text, "%s is %u x %u pixels, more than %d a side", format, width, height,
                      Image::kMaxSide);
    else
        std::snprintf(text, sizeof text, "%s is %u x %u pixels, more than the %zu allowed", format, width, height,
                      maxPixels);
    return text;
}

namespace {

void logRefused(const std::string& source, const std::string& reason)
{
    log("Image: cannot use \"%s\": %s; the image stays empty", source.c_str(), reason.c_str());
}

}  // namespace

bool Image::initWithImageData(const unsigned char* data, size_t size, const std::string& source, size_t maxPixels)
{
    clear();
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::string reason;
    bool decoded = false;
    if (data == nullptr || size == 0) reason = "no data";
    else if (hasPngSignature(data, size)) decoded = decodePng(data, size, maxPixels, pixels, width, height, reason);
    else if (hasJpegSignature(data, size))
        decoded = decodeJpegInto(data, size, maxPixels, pixels, width, height, reason);
    else reason = "neither PNG nor JPEG";

    if (!decoded) {
        logRefused(source, reason);
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
    return true;
}

bool Image::initWithImageFile(const std::string& fileName)
{
    std::vector<unsigned char> data = FileUtils::getInstance().getDataFromFile(fileName);
    if (data.empty()) {
        clear();
        logRefused(fileName, "no such file on the search paths, or it is empty");
        return false;
    }
    return initWithImageData(data.data(), data.size(), fileName);
}

bool Image::initWithRawData(std::vector<uint8_t> rgba, int width, int height, const std::string& source)
{
    clear();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        logRefused(source,
                   badSizeReason("raw picture", unsigned(std::max(width, 0)), unsigned(std::max(height, 0)),
                                 kMaxPixels));
        return false;
    }
    if (rgba.size() != size_t(width) * size_t(height) * 4) {
        logRefused(source, "pixel buffer does not match its size");
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    return true;
}

std::vector<uint8_t> Image::takePixels()
{
    std::vector<uint8_t> pixels = std::move(pixels_);
    clear();
    return pixels;
}

void Image::clear()
{
    width_ = 0;
    height_ = 0;
    pixels_.clear();
}

}  // namespace engine
