#include "engine/layout/MenuLoader.h"

#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/scene/Menu.h"

namespace engine {

MenuLoader* MenuLoader::loader()
{
    auto* result = new MenuLoader();
    result->autorelease();
    return result;
}

Node* MenuLoader::createNode(Node*, LayoutNodeBuilder&) { return Menu::create(); }

bool MenuLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder)
{
    if (property.type == LayoutPropertyType::Check
        && (property.name == "touchEnabled" || property.name == "isTouchEnabled")) {
        if (auto* value = valueOf<bool>(property, builder)) static_cast<Menu*>(node)->setEnabled(*value);
        return true;
    }
    return LayerLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
