// A picture to show: a texture and the rectangle of it that is drawn (pixels, origin at the
// texture's top-left, y down). Sprites, nine-slice sprites, menu items and frame animations take
// their images as frames.
//
// The frame retains its texture.
#pragma once

#include <string>

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"

namespace engine {

class Texture;

class SpriteFrame : public Ref {
public:
    // Autoreleased; null without a texture.
    static SpriteFrame* create(Texture* texture, const Rect& rect);
    // The whole texture.
    static SpriteFrame* create(Texture* texture);
    // The texture of the image file through the texture cache (the file name is the key); null
    // when the file cannot be loaded.
    static SpriteFrame* create(const std::string& fileName);
    static SpriteFrame* create(const std::string& fileName, const Rect& rect);
    ~SpriteFrame() override;

    Texture* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    // The size the frame is drawn at: one point per pixel.
    Size getOriginalSize() const { return rect_.size; }

private:
    SpriteFrame(Texture* texture, const Rect& rect);

    Texture* texture_;  // retained, never null
    Rect rect_;
};

}  // namespace engine
