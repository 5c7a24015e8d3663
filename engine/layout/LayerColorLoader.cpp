#include "engine/layout/LayerColorLoader.h"

#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/scene/LayerColor.h"

namespace engine {

LayerColorLoader* LayerColorLoader::loader()
{
    auto* result = new LayerColorLoader();
    result->autorelease();
    return result;
}

Node* LayerColorLoader::createNode(Node*, LayoutNodeBuilder&)
{
    return LayerColor::create();
}

bool LayerColorLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder)
{
    auto* layer = static_cast<LayerColor*>(node);
    const std::string& name = property.name;
    if (property.type == LayoutPropertyType::Color3 && name == "color") {
        if (auto* value = valueOf<Color3B>(property, builder)) layer->setColor(*value);
        return true;
    }
    if (property.type == LayoutPropertyType::Byte && name == "opacity") {
        if (auto* value = valueOf<uint8_t>(property, builder)) layer->setOpacity(*value);
        return true;
    }
    if (property.type == LayoutPropertyType::Blendmode && name == "blendFunc") {
        BlendFunc blend;
        if (auto* value = valueOf<LayoutBlendFunc>(property, builder); value && toBlendFunc(*value, blend))
            layer->setBlendFunc(blend);
        return true;
    }
    return LayerLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
