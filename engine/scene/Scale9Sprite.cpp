#include "engine/scene/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/ChangeTracker.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Splits `length` of the drawn size into (first cap, middle, last cap). When the caps do not fit
// they share the length in proportion.
void splitLength(float length, float firstCap, float lastCap, float edges[4])
{
    float caps = firstCap + lastCap;
    if (caps > length && caps > 0) {
        firstCap = length * firstCap / caps;
        lastCap = length - firstCap;
    }
    edges[0] = 0;
    edges[1] = firstCap;
    edges[2] = length - lastCap;
    edges[3] = length;
}

}  // namespace

Scale9Sprite* Scale9Sprite::create()
{
    auto* sprite = new Scale9Sprite();
    sprite->autorelease();
    return sprite;
}

Scale9Sprite* Scale9Sprite::create(const std::string& fileName)
{
    return createWithSpriteFrame(SpriteFrame::create(fileName));
}

Scale9Sprite* Scale9Sprite::create(const std::string& fileName, const Rect& rect, const Rect& capInsets)
{
    return createWithTexture(TextureCache::getInstance().addImage(fileName), rect, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture* texture, const Rect& rect, const Rect& capInsets)
{
    if (texture == nullptr) return nullptr;
    Scale9Sprite* sprite = create();
    sprite->setPicture(texture, rect);
    sprite->setContentSize(rect.size);
    sprite->setCapInsets(capInsets);
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) { return createWithSpriteFrame(frame, Rect()); }

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    if (frame == nullptr) return nullptr;
    return createWithTexture(frame->getTexture(), frame->getRect(), capInsets);
}

Scale9Sprite::Scale9Sprite()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

Scale9Sprite::~Scale9Sprite()
{
    if (texture_) texture_->release();
}

std::string Scale9Sprite::getDescription() const { return "<Scale9Sprite | tag = " + std::to_string(getTag()) + ">"; }

void Scale9Sprite::setPicture(Texture* texture, const Rect& rect)
{
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    textureRect_ = texture ? rect : Rect();
    ChangeTracker::markChanged();
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame)
{
    bool hadPicture = texture_ != nullptr;
    if (frame == nullptr) {
        setPicture(nullptr, Rect());
        return;
    }
    setPicture(frame->getTexture(), frame->getRect());
    // A node made empty (as a layout reader does) takes the picture's size until told otherwise.
    if (!hadPicture && getContentSize() == Size()) setContentSize(frame->getRect().size);
}

void Scale9Sprite::setContentSize(const Size& size)
{
    Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
}

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    ChangeTracker::markChanged();
    if (capInsets.size.width == 0 && capInsets.size.height == 0) {
        insetLeft_ = insetTop_ = insetRight_ = insetBottom_ = 0;
        return;
    }
    insetLeft_ = capInsets.getMinX();
    insetTop_ = capInsets.getMinY();
    insetRight_ = textureRect_.size.width - capInsets.getMaxX();
    insetBottom_ = textureRect_.size.height - capInsets.getMaxY();
}

Rect Scale9Sprite::getCapInsets() const
{
    if (insetLeft_ == 0 && insetTop_ == 0 && insetRight_ == 0 && insetBottom_ == 0) return Rect();
    return Rect(insetLeft_, insetTop_, textureRect_.size.width - insetLeft_ - insetRight_,
                textureRect_.size.height - insetTop_ - insetBottom_);
}

void Scale9Sprite::setInsetLeft(float inset)
{
    insetLeft_ = std::max(0.0f, inset);
    ChangeTracker::markChanged();
}

void Scale9Sprite::setInsetTop(float inset)
{
    insetTop_ = std::max(0.0f, inset);
    ChangeTracker::markChanged();
}

void Scale9Sprite::setInsetRight(float inset)
{
    insetRight_ = std::max(0.0f, inset);
    ChangeTracker::markChanged();
}

void Scale9Sprite::setInsetBottom(float inset)
{
    insetBottom_ = std::max(0.0f, inset);
    ChangeTracker::markChanged();
}

void Scale9Sprite::effectiveInsets(float& left, float& top, float& right, float& bottom) const
{
    float width = textureRect_.size.width;
    float height = textureRect_.size.height;
    if (insetLeft_ == 0 && insetTop_ == 0 && insetRight_ == 0 && insetBottom_ == 0) {
        left = right = width / 3;
        top = bottom = height / 3;
        return;
    }
    // Insets that overlap inside the picture are cut back so the slices stay inside it.
    left = std::min(insetLeft_, width);
    right = std::min(insetRight_, width - left);
    top = std::min(insetTop_, height);
    bottom = std::min(insetBottom_, height - top);
}

Rect Scale9Sprite::getPieceRect(Piece piece) const
{
    float left, top, right, bottom;
    effectiveInsets(left, top, right, bottom);
    float xs[4], ys[4];
    splitLength(getContentSize().width, left, right, xs);
    splitLength(getContentSize().height, bottom, top, ys);
    int column = piece % 3;
    int row = 2 - piece / 3;  // rows of ys count from the bottom
    return Rect(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]);
}

std::array<Quad, Scale9Sprite::kPieceCount> Scale9Sprite::getQuads(const AffineTransform& nodeToWorld) const
{
    float left, top, right, bottom;
    effectiveInsets(left, top, right, bottom);
    const Rect& source = textureRect_;
    // Texture columns left to right and rows top to bottom, in pixels.
    float us[4] = {source.getMinX(), source.getMinX() + left, source.getMaxX() - right, source.getMaxX()};
    float vs[4] = {source.getMinY(), source.getMinY() + top, source.getMaxY() - bottom, source.getMaxY()};
    float textureWidth = texture_ ? float(texture_->getPixelsWide()) : 1;
    float textureHeight = texture_ ? float(texture_->getPixelsHigh()) : 1;
    Color4B color = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());

    std::array<Quad, kPieceCount> quads;
    for (int piece = 0; piece < kPieceCount; ++piece) {
        int column = piece % 3;
        int row = piece / 3;
        Rect texels(us[column], vs[row], us[column + 1] - us[column], vs[row + 1] - vs[row]);
        quads[size_t(piece)] =
            makeQuad(getPieceRect(Piece(piece)), nodeToWorld, color, texels, textureWidth, textureHeight);
    }
    return quads;
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (texture_ == nullptr) return;
    std::array<Quad, kPieceCount> quads = getQuads(nodeToWorld);
    renderer.addQuads(texture_, quads.data(), quads.size(), blend_);
}

}  // namespace engine
