#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/base/ChangeTracker.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// Keeps a texture alive for as long as a queued command refers to it.
std::shared_ptr<Texture> holdTexture(Texture* texture)
{
    texture->retain();
    return std::shared_ptr<Texture>(texture, [](Texture* held) { held->release(); });
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height)
{
    auto* node = new RenderTexture();
    if (!node->init(width, height)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool RenderTexture::init(int width, int height)
{
    texture_ = Texture::create(width, height);
    if (!texture_) return false;
    texture_->retain();
    sprite_ = Sprite::createWithTexture(texture_);
    if (!sprite_) return false;
    addChild(sprite_);
    return true;
}

RenderTexture::~RenderTexture()
{
    if (texture_) texture_->release();
}

std::string RenderTexture::getDescription() const { return "<RenderTexture | tag = " + std::to_string(getTag()) + ">"; }

int RenderTexture::getPixelsWide() const { return texture_ ? texture_->getPixelsWide() : 0; }

int RenderTexture::getPixelsHigh() const { return texture_ ? texture_->getPixelsHigh() : 0; }

void RenderTexture::begin(Renderer& renderer) { queueBegin(renderer, false, Color4F()); }

void RenderTexture::beginWithClear(Renderer& renderer, const Color4F& color) { queueBegin(renderer, true, color); }

void RenderTexture::queueBegin(Renderer& renderer, bool clear, const Color4F& color)
{
    // What is drawn into the texture shows wherever the texture does.
    ChangeTracker::markChanged();
    std::shared_ptr<Texture> texture = holdTexture(texture_);
    RenderBackend* backend = &renderer.getBackend();
    textScaleOutside_ = renderer.getTextScale();
    pixelScaleOutside_ = renderer.getPixelScale();
    renderer.setTextScale(1);
    renderer.setPixelScale(Vec2(1, 1));
    renderer.addCustom([backend, texture, clear, color] {
        backend->beginTarget(texture.get());
        if (clear) backend->clear(color);
    });
}

void RenderTexture::end(Renderer& renderer)
{
    RenderBackend* backend = &renderer.getBackend();
    renderer.addCustom([backend] { backend->endTarget(); });
    renderer.setTextScale(textScaleOutside_);
    renderer.setPixelScale(pixelScaleOutside_);
}

bool RenderTexture::readPixels(Renderer& renderer, int x, int y, int width, int height, uint8_t* rgba) const
{
    RenderBackend& backend = renderer.getBackend();
    backend.beginTarget(texture_);
    bool read = backend.readPixels(x, y, width, height, rgba);
    backend.endTarget();
    return read;
}

Image RenderTexture::newImage(Renderer& renderer) const
{
    Image image;
    int width = getPixelsWide();
    int height = getPixelsHigh();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    if (!readPixels(renderer, 0, 0, width, height, pixels.data())) return image;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        unsigned alpha = pixels[i + 3];
        if (alpha == 255) continue;
        for (size_t c = 0; c < 3; ++c)
            pixels[i + c] = alpha == 0 ? 0 : uint8_t(std::min(255u, (pixels[i + c] * 255u + alpha / 2) / alpha));
    }
    image.initWithRawData(std::move(pixels), width, height, "a render texture");
    return image;
}

}  // namespace engine
