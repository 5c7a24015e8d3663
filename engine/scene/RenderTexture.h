// An off-screen picture to draw into: a texture that becomes the render target between begin and
// end, and a sprite child that shows it (centred on the node's position, so a render texture of
// the design size placed at the design centre covers the screen exactly).
//
// begin, beginWithClear and end queue commands on the renderer; whatever is visited between
// them is drawn into the texture when the renderer runs its queue (at the frame's render, or at
// once by calling Renderer::render). Inside the target one point is one pixel with the origin at
// the lower left, so nodes draw at their design positions.
//
// Under the null back end nothing is drawn and pixels read back as zero.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Color.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"

namespace engine {

class Renderer;
class Sprite;
class Texture;

class RenderTexture : public Node {
public:
    // Autoreleased; null unless both sides are 1 to Image::kMaxSide pixels. The picture starts
    // fully transparent.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;

    std::string getDescription() const override;

    Texture* getTexture() const { return texture_; }
    // The child that shows the picture; borrowed from the node.
    Sprite* getSprite() const { return sprite_; }
    int getPixelsWide() const;
    int getPixelsHigh() const;

    // Queues the start of drawing into the texture; with the clear, filled first with `color`
    // (premultiplied, all four channels).
    void begin(Renderer& renderer);
    void beginWithClear(Renderer& renderer, const Color4F& color);
    // Queues the end: later draws go back to the target that was current before begin.
    void end(Renderer& renderer);

    // Reads the picture as it is now (after the renderer has run the queue): the rectangle in
    // pixels, origin at the lower left, into `rgba` (width x height x 4 bytes, premultiplied, top
    // row first; outside the picture zero). False when the back end cannot read.
    bool readPixels(Renderer& renderer, int x, int y, int width, int height, uint8_t* rgba) const;
    // The whole picture with straight alpha; empty when it cannot be read.
    Image newImage(Renderer& renderer) const;

protected:
    RenderTexture() = default;

private:
    bool init(int width, int height);
    void queueBegin(Renderer& renderer, bool clear, const Color4F& color);

    Texture* texture_ = nullptr;  // retained
    // The renderer's text scale outside begin/end: inside, text is rasterised one pixel per point.
    float textScaleOutside_ = 1;
    Vec2 pixelScaleOutside_{1, 1};
    Sprite* sprite_ = nullptr;  // child
};

}  // namespace engine
