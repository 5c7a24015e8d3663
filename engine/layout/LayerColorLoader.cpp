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

Node* LayerColorLoader::createNode(Node*, LayoutNodeBuilder&) { return LayerColor::create(); }

bool LayerColorLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property,
                                     LayoutNodeBuilder& builder)
{
    auto* layer = static_cast<LayerColor*>(node);
    if (applyColorOrOpacity(layer, property, builder)) return true;
    if (applyBlendFunc(layer, property, builder)) return true;
    return LayerLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
