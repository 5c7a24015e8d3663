// A nine-slice sprite: a picture cut by four cap insets into corners, edges and a centre, drawn at
// any preferred size. Corners keep their size, the top and bottom edges stretch horizontally, the
// left and right edges vertically, the centre both ways. A preferred size smaller than two caps
// shrinks those caps in proportion and leaves no centre.
//
// The content size is the preferred size (setContentSize and setPreferredSize are one thing); it
// starts as the picture's size. Insets are in points of the picture (one point per pixel): left,
// top, right, bottom, measured from each edge. All four zero means the picture is cut in thirds.
// Colour and opacity reach the nine pieces and, cascading, any children.
#pragma once

#include <array>
#include <string>

#include "engine/base/ChangeTracker.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture;

class Scale9Sprite : public Node {
public:
    // Autoreleased; null when the picture cannot be had. `rect` is in texture pixels (origin at
    // the top-left) and `capInsets` is the centre piece inside it, in the same coordinates; a
    // zero-sized `capInsets` means thirds.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& fileName);
    static Scale9Sprite* create(const std::string& fileName, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithTexture(Texture* texture, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    ~Scale9Sprite() override;

    std::string getDescription() const override;

    // Changes the picture and keeps the insets and the preferred size. Null clears it.
    void setSpriteFrame(SpriteFrame* frame);
    Texture* getTexture() const { return texture_; }
    const Rect& getTextureRect() const { return textureRect_; }
    Size getOriginalSize() const { return textureRect_.size; }

    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;

    // The centre piece in texture-rectangle coordinates (origin top-left); zero-sized for thirds.
    void setCapInsets(const Rect& capInsets);
    Rect getCapInsets() const;
    void setInsetLeft(float inset);
    void setInsetTop(float inset);
    void setInsetRight(float inset);
    void setInsetBottom(float inset);
    float getInsetLeft() const { return insetLeft_; }
    float getInsetTop() const { return insetTop_; }
    float getInsetRight() const { return insetRight_; }
    float getInsetBottom() const { return insetBottom_; }

    void setBlendFunc(const BlendFunc& blend)
    {
        blend_ = blend;
        ChangeTracker::markChanged();
    }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // Where the pieces go, in the node's space.
    enum Piece { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight, kPieceCount };
    // The nine quads in Piece order, through `nodeToWorld`; a piece with no area is still listed.
    std::array<Quad, kPieceCount> getQuads(const AffineTransform& nodeToWorld = AffineTransform::identity()) const;
    Rect getPieceRect(Piece piece) const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Scale9Sprite();

private:
    void setPicture(Texture* texture, const Rect& rect);
    // The insets the pieces are cut with: the stored ones, or thirds when all are zero.
    void effectiveInsets(float& left, float& top, float& right, float& bottom) const;

    Texture* texture_ = nullptr;  // retained
    Rect textureRect_;
    float insetLeft_ = 0;
    float insetTop_ = 0;
    float insetRight_ = 0;
    float insetBottom_ = 0;
    BlendFunc blend_ = blend::premultiplied;
};

}  // namespace engine
