// A picture the renderer can draw: its size in pixels and its pixels, kept on the CPU side.
//
// Pixels are RGBA8, top row first, with premultiplied alpha (r, g and b already multiplied by a),
// so a back end blends with (one, one minus source alpha) and filtered edges show no dark fringe.
// An alpha-only texture (the glyph atlas's pages) keeps one byte a pixel, its coverage a, and
// stands for white premultiplied, (a, a, a, a): a quarter of the memory, here and in a back end's
// copy. A point is one pixel: the content size equals the pixel size.
//
// A back end that keeps its own copy (a GL texture) attaches it as TextureBackendData; it lives
// and dies with the Texture. The revision changes whenever the pixels do, so the back end knows
// when its copy is stale. Revisions are unique across all textures, so a texture made where a
// dead one lived never passes for it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/ZeroedAllocator.h"

namespace engine {

class Image;

class TextureBackendData {
public:
    virtual ~TextureBackendData() = default;
};

enum class PixelFormat { Rgba8, Alpha8 };

class Texture : public Ref {
public:
    // Zeroed by calloc: the rows of a fresh texture nothing has written take no memory.
    using Pixels = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

    // Autoreleased; null for an empty image. The image's straight alpha is premultiplied here.
    static Texture* createWithImage(const Image& image);
    // Autoreleased, fully transparent; null unless both sides are 1 to Image::kMaxSide.
    static Texture* create(int width, int height, PixelFormat format = PixelFormat::Rgba8);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    bool hasPremultipliedAlpha() const { return true; }
    PixelFormat getPixelFormat() const { return format_; }
    static constexpr size_t bytesPerPixel(PixelFormat format) { return format == PixelFormat::Alpha8 ? 1 : 4; }
    size_t getBytesPerPixel() const { return bytesPerPixel(format_); }
    const Pixels& getPixels() const { return pixels_; }
    // Every pixel fully opaque (RGBA8 only): drawn at full opacity it hides what is under it.
    bool isOpaque() const { return opaque_; }

    // Copies rows of pixels in the texture's format (premultiplied RGBA8 or alpha alone; top row
    // first, `width` pixels each) into the rectangle whose top-left pixel is (x, y); the part
    // outside the texture is dropped.
    void updatePixels(int x, int y, int width, int height, const uint8_t* pixels);
    uint64_t getRevision() const { return revision_; }

    TextureBackendData* getBackendData() const { return backendData_.get(); }
    void setBackendData(std::unique_ptr<TextureBackendData> data) { backendData_ = std::move(data); }

private:
    Texture(int width, int height, PixelFormat format, Pixels pixels);

    int width_;
    int height_;
    PixelFormat format_;
    Pixels pixels_;  // width_ * height_ * getBytesPerPixel() bytes
    bool opaque_ = false;
    static uint64_t takeRevision();
    uint64_t revision_ = takeRevision();
    std::unique_ptr<TextureBackendData> backendData_;
};

}  // namespace engine
