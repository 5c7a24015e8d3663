#include "engine/scene/Sprite.h"

#include <utility>

#include "engine/base/ChangeTracker.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite* Sprite::create()
{
    auto* sprite = new Sprite();
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& fileName)
{
    return createWithTexture(TextureCache::getInstance().addImage(fileName));
}

Sprite* Sprite::create(const std::string& fileName, const Rect& rect)
{
    return createWithTexture(TextureCache::getInstance().addImage(fileName), rect);
}

Sprite* Sprite::createWithTexture(Texture* texture)
{
    if (texture == nullptr) return nullptr;
    Sprite* sprite = create();
    sprite->setTexture(texture);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect)
{
    if (texture == nullptr) return nullptr;
    Sprite* sprite = create();
    sprite->setTexture(texture);
    sprite->setTextureRect(rect);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    if (frame == nullptr) return nullptr;
    Sprite* sprite = create();
    sprite->setSpriteFrame(frame);
    return sprite;
}

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite::~Sprite()
{
    if (texture_) texture_->release();
}

std::string Sprite::getDescription() const { return "<Sprite | tag = " + std::to_string(getTag()) + ">"; }

void Sprite::setTexture(Texture* texture)
{
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    ChangeTracker::markChanged();
    setTextureRect(texture ? Rect(Vec2(), texture->getContentSize()) : Rect());
}

bool Sprite::setTexture(const std::string& fileName)
{
    Texture* texture = TextureCache::getInstance().addImage(fileName);
    if (texture == nullptr) return false;
    setTexture(texture);
    return true;
}

void Sprite::setTextureRect(const Rect& rect)
{
    if (!(rect == textureRect_)) ChangeTracker::markChanged();
    textureRect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (frame == nullptr) return;
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect());
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const
{
    return frame && frame->getTexture() == texture_ && frame->getRect() == textureRect_;
}

Color4B Sprite::getVertexColor() const { return premultipliedColor(getDisplayedColor(), getDisplayedOpacity()); }

Quad Sprite::getQuad(const AffineTransform& nodeToWorld) const
{
    float width = texture_ ? float(texture_->getPixelsWide()) : 1;
    float height = texture_ ? float(texture_->getPixelsHigh()) : 1;
    Quad quad = makeQuad(Rect(Vec2(), getContentSize()), nodeToWorld, getVertexColor(), textureRect_, width, height);
    if (flippedX_) {
        std::swap(quad.topLeft.texCoord, quad.topRight.texCoord);
        std::swap(quad.bottomLeft.texCoord, quad.bottomRight.texCoord);
    }
    if (flippedY_) {
        std::swap(quad.topLeft.texCoord, quad.bottomLeft.texCoord);
        std::swap(quad.topRight.texCoord, quad.bottomRight.texCoord);
    }
    return quad;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (texture_ == nullptr) return;
    Quad quad = getQuad(nodeToWorld);
    renderer.addQuads(texture_, &quad, 1, blend_);
}

}  // namespace engine
