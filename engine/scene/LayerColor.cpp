#include "engine/scene/LayerColor.h"

#include "engine/render/Renderer.h"

namespace engine {

LayerColor* LayerColor::create() { return create(Color4B{0, 0, 0, 0}); }

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* layer = new LayerColor();
    layer->autorelease();
    layer->setColor(Color3B{color.r, color.g, color.b});
    layer->setOpacity(color.a);
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    LayerColor* layer = create(color);
    layer->setContentSize(Size(width, height));
    return layer;
}

LayerColor::LayerColor() = default;

std::string LayerColor::getDescription() const { return "<LayerColor | tag = " + std::to_string(getTag()) + ">"; }

Quad LayerColor::getQuad(const AffineTransform& nodeToWorld) const
{
    return makeQuad(Rect(Vec2(), getContentSize()), nodeToWorld,
                    premultipliedColor(getDisplayedColor(), getDisplayedOpacity()));
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    Quad quad = getQuad(nodeToWorld);
    renderer.addQuads(nullptr, &quad, 1, blend_);
}

}  // namespace engine
