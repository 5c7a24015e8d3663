#include "engine/scene/ProgressTimer.h"

#include <algorithm>

#include "engine/base/ChangeTracker.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

float clampUnit(float value) { return std::clamp(value, 0.0f, 1.0f); }

Vec2 lerp(const Vec2& from, const Vec2& to, float t) { return from + (to - from) * t; }

// The point at fractions (s, t) of a quad's box, s from left to right and t from bottom to top,
// with its texture coordinate, so flips and source rectangles carry over.
Vertex vertexAt(const Quad& quad, float s, float t, const Color4B& color)
{
    Vec2 bottomPosition = lerp(quad.bottomLeft.position, quad.bottomRight.position, s);
    Vec2 topPosition = lerp(quad.topLeft.position, quad.topRight.position, s);
    Vec2 bottomTexture = lerp(quad.bottomLeft.texCoord, quad.bottomRight.texCoord, s);
    Vec2 topTexture = lerp(quad.topLeft.texCoord, quad.topRight.texCoord, s);
    return {lerp(bottomPosition, topPosition, t), color, lerp(bottomTexture, topTexture, t)};
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    if (sprite == nullptr) return nullptr;
    auto* timer = new ProgressTimer();
    timer->autorelease();
    timer->setSprite(sprite);
    return timer;
}

ProgressTimer::ProgressTimer() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

ProgressTimer::~ProgressTimer()
{
    if (sprite_) sprite_->release();
}

std::string ProgressTimer::getDescription() const { return "<ProgressTimer | tag = " + std::to_string(getTag()) + ">"; }

void ProgressTimer::setSprite(Sprite* sprite)
{
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    ChangeTracker::markChanged();
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage)
{
    // NaN falls to 0 rather than passing through both bounds.
    const float clamped = percentage > 0 ? std::min(percentage, 100.0f) : 0.0f;
    if (clamped == percentage_) return;
    percentage_ = clamped;
    ChangeTracker::markChanged();
}

void ProgressTimer::setMidpoint(const Vec2& midpoint)
{
    midpoint_ = Vec2(clampUnit(midpoint.x), clampUnit(midpoint.y));
    ChangeTracker::markChanged();
}

void ProgressTimer::setBarChangeRate(const Vec2& rate)
{
    barChangeRate_ = Vec2(clampUnit(rate.x), clampUnit(rate.y));
    ChangeTracker::markChanged();
}

Rect ProgressTimer::getVisibleRect() const
{
    float progress = percentage_ / 100;
    // The shown fraction of each axis, placed around the midpoint so that the midpoint keeps its
    // place in the shown part.
    float fractionX = 1 - barChangeRate_.x * (1 - progress);
    float fractionY = 1 - barChangeRate_.y * (1 - progress);
    float minX = midpoint_.x * (1 - fractionX);
    float minY = midpoint_.y * (1 - fractionY);
    const Size& size = getContentSize();
    return Rect(minX * size.width, minY * size.height, fractionX * size.width, fractionY * size.height);
}

bool ProgressTimer::getQuad(Quad& quad, const AffineTransform& nodeToWorld) const
{
    if (sprite_ == nullptr || sprite_->getTexture() == nullptr) return false;
    Rect visible = getVisibleRect();
    const Size& size = getContentSize();
    if (visible.size.width <= 0 || visible.size.height <= 0 || size.width <= 0 || size.height <= 0) return false;

    Quad whole = sprite_->getQuad(nodeToWorld);
    Color4B color = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    float left = visible.getMinX() / size.width;
    float right = visible.getMaxX() / size.width;
    float bottom = visible.getMinY() / size.height;
    float top = visible.getMaxY() / size.height;
    quad.topLeft = vertexAt(whole, left, top, color);
    quad.topRight = vertexAt(whole, right, top, color);
    quad.bottomLeft = vertexAt(whole, left, bottom, color);
    quad.bottomRight = vertexAt(whole, right, bottom, color);
    return true;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    Quad quad;
    if (!getQuad(quad, nodeToWorld)) return;
    renderer.addQuads(sprite_->getTexture(), &quad, 1, sprite_->getBlendFunc());
}

}  // namespace engine
