// A node that shows a rectangle of a texture at one point per pixel: its content size is the
// rectangle's size and its anchor point is the centre.
//
// The sprite retains its texture. Its vertex colour is its displayed colour at its displayed
// opacity, premultiplied like the texture. A sprite without a texture draws nothing.
#pragma once

#include <string>

#include "engine/base/ChangeTracker.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture;

class Sprite : public Node {
public:
    // Autoreleased. The file variants load through the texture cache (the file name is the key, so
    // sprites of one file share one texture) and give null when the file cannot be loaded, as do
    // the texture variants without a texture. `rect` is in texture pixels, origin at the top-left.
    static Sprite* create();
    static Sprite* create(const std::string& fileName);
    static Sprite* create(const std::string& fileName, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    std::string getDescription() const override;

    // Shows the whole texture (null: nothing).
    virtual void setTexture(Texture* texture);
    // Loads through the texture cache; false (and the sprite unchanged) when it cannot.
    bool setTexture(const std::string& fileName);
    Texture* getTexture() const { return texture_; }
    // The shown part of the texture; the content size follows it.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect_; }
    // Texture and rectangle at once.
    void setSpriteFrame(SpriteFrame* frame);
    // True when the sprite shows exactly this frame's texture rectangle.
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    // Mirrors the picture inside the content rectangle; the geometry is unchanged.
    void setFlippedX(bool flipped)
    {
        flippedX_ = flipped;
        ChangeTracker::markChanged();
    }
    void setFlippedY(bool flipped)
    {
        flippedY_ = flipped;
        ChangeTracker::markChanged();
    }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(const BlendFunc& blend)
    {
        blend_ = blend;
        ChangeTracker::markChanged();
    }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // The quad the sprite draws, in its own space (the content rectangle from (0, 0)); through
    // `nodeToWorld` for the one drawn in the scene. Texture coordinates include the flips.
    Quad getQuad(const AffineTransform& nodeToWorld = AffineTransform::identity()) const;
    // The vertex colour the sprite draws with.
    Color4B getVertexColor() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Sprite();

private:
    Texture* texture_ = nullptr;  // retained
    Rect textureRect_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_ = blend::premultiplied;
};

}  // namespace engine
