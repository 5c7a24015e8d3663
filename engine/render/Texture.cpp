#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/base/ChangeTracker.h"
#include "engine/render/Image.h"

namespace engine {

Texture::Texture(int width, int height, PixelFormat format, Pixels pixels)
    : width_(width),
      height_(height),
      format_(format),
      pixels_(std::move(pixels))
{
}

Texture* Texture::createWithImage(const Image& image)
{
    if (image.isEmpty()) return nullptr;
    Pixels pixels(image.getPixels().begin(), image.getPixels().end());
    bool opaque = true;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        unsigned alpha = pixels[i + 3];
        if (alpha == 255) continue;
        opaque = false;
        // Rounded division by 255, exact for every product of two bytes.
        for (size_t c = 0; c < 3; ++c) {
            unsigned product = pixels[i + c] * alpha + 128;
            pixels[i + c] = uint8_t((product + (product >> 8)) >> 8);
        }
    }
    auto* texture = new Texture(image.getWidth(), image.getHeight(), PixelFormat::Rgba8, std::move(pixels));
    texture->opaque_ = opaque;
    texture->autorelease();
    return texture;
}

Texture* Texture::create(int width, int height, PixelFormat format)
{
    if (width <= 0 || height <= 0 || width > Image::kMaxSide || height > Image::kMaxSide) return nullptr;
    auto* texture = new Texture(width, height, format, Pixels(size_t(width) * size_t(height) * bytesPerPixel(format)));
    texture->autorelease();
    return texture;
}

void Texture::updatePixels(int x, int y, int width, int height, const uint8_t* pixels)
{
    int left = std::max(x, 0);
    int top = std::max(y, 0);
    int right = std::min(x + width, width_);
    int bottom = std::min(y + height, height_);
    if (pixels == nullptr || left >= right || top >= bottom) return;
    const size_t bytesPerPixel = getBytesPerPixel();
    size_t rowBytes = size_t(right - left) * bytesPerPixel;
    for (int row = top; row < bottom; ++row) {
        const uint8_t* from = pixels + (size_t(row - y) * size_t(width) + size_t(left - x)) * bytesPerPixel;
        if (opaque_)
            for (size_t i = 3; i < rowBytes; i += 4) opaque_ = opaque_ && from[i] == 255;
        std::memcpy(pixels_.data() + (size_t(row) * size_t(width_) + size_t(left)) * bytesPerPixel, from, rowBytes);
    }
    revision_ = takeRevision();
    ChangeTracker::markChanged();
}

uint64_t Texture::takeRevision()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
