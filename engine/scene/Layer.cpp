#include "engine/scene/Layer.h"

#include "engine/runtime/Director.h"

namespace engine {

Layer* Layer::create()
{
    auto* layer = new Layer();
    layer->autorelease();
    return layer;
}

Layer::Layer()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance().getDesignSize());
}

std::string Layer::getDescription() const { return "<Layer | tag = " + std::to_string(getTag()) + ">"; }

}  // namespace engine
