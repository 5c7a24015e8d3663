#include "engine/scene/LayerGradient.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

uint8_t mix(uint8_t from, uint8_t to, float t) { return static_cast<uint8_t>(std::lround(from + (to - from) * t)); }

}  // namespace

LayerGradient* LayerGradient::create()
{
    auto* layer = new LayerGradient();
    layer->autorelease();
    return layer;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end)
{
    LayerGradient* layer = create();
    layer->setStartColor(Color3B{start.r, start.g, start.b});
    layer->setStartOpacity(start.a);
    layer->setEndColor(Color3B{end.r, end.g, end.b});
    layer->setEndOpacity(end.a);
    return layer;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector)
{
    LayerGradient* layer = create(start, end);
    layer->setVector(vector);
    return layer;
}

LayerGradient::LayerGradient() = default;

std::string LayerGradient::getDescription() const { return "<LayerGradient | tag = " + std::to_string(getTag()) + ">"; }

Color4B LayerGradient::colorAt(const Vec2& corner) const
{
    float t = 0;
    float length = vector_.length();
    if (length > 0) {
        // Position along the vector: -1 at the first corner it meets, +1 at the last.
        float along;
        if (compressed_) {
            along = (corner.x * vector_.x + corner.y * vector_.y) / (std::fabs(vector_.x) + std::fabs(vector_.y));
        } else {
            along = (corner.x * vector_.x + corner.y * vector_.y) / (length * std::sqrt(2.0f));
        }
        t = std::clamp((along + 1) / 2, 0.0f, 1.0f);
    }
    Color3B color{mix(startColor_.r, endColor_.r, t), mix(startColor_.g, endColor_.g, t),
                  mix(startColor_.b, endColor_.b, t)};
    uint8_t opacity = mix(startOpacity_, endOpacity_, t);
    return premultipliedColor(color, uint8_t(opacity * getDisplayedOpacity() / 255));
}

Quad LayerGradient::getQuad(const AffineTransform& nodeToWorld) const
{
    Quad quad = LayerColor::getQuad(nodeToWorld);
    quad.topLeft.color = colorAt(Vec2(-1, 1));
    quad.topRight.color = colorAt(Vec2(1, 1));
    quad.bottomLeft.color = colorAt(Vec2(-1, -1));
    quad.bottomRight.color = colorAt(Vec2(1, -1));
    return quad;
}

}  // namespace engine
