#include "engine/layout/LayerGradientLoader.h"

#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/scene/LayerGradient.h"

namespace engine {

LayerGradientLoader* LayerGradientLoader::loader()
{
    auto* result = new LayerGradientLoader();
    result->autorelease();
    return result;
}

Node* LayerGradientLoader::createNode(Node*, LayoutNodeBuilder&) { return LayerGradient::create(); }

bool LayerGradientLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property,
                                        LayoutNodeBuilder& builder)
{
    auto* layer = static_cast<LayerGradient*>(node);
    const std::string& name = property.name;
    if (property.type == LayoutPropertyType::Color3 && (name == "startColor" || name == "endColor")) {
        if (auto* value = valueOf<Color3B>(property, builder)) {
            if (name == "startColor") layer->setStartColor(*value);
            else layer->setEndColor(*value);
        }
        return true;
    }
    if (property.type == LayoutPropertyType::Byte && (name == "startOpacity" || name == "endOpacity")) {
        if (auto* value = valueOf<uint8_t>(property, builder)) {
            if (name == "startOpacity") layer->setStartOpacity(*value);
            else layer->setEndOpacity(*value);
        }
        return true;
    }
    if (property.type == LayoutPropertyType::Point && name == "vector") {
        if (auto* value = valueOf<Vec2>(property, builder)) layer->setVector(*value);
        return true;
    }
    return LayerColorLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
