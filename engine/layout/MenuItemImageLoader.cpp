#include "engine/layout/MenuItemImageLoader.h"

#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/MenuItemImage.h"

namespace engine {

MenuItemImageLoader* MenuItemImageLoader::loader()
{
    auto* result = new MenuItemImageLoader();
    result->autorelease();
    return result;
}

Node* MenuItemImageLoader::createNode(Node*, LayoutNodeBuilder&) { return MenuItemImage::create(); }

bool MenuItemImageLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property,
                                        LayoutNodeBuilder& builder)
{
    auto* item = static_cast<MenuItemImage*>(node);
    const std::string& name = property.name;
    if (property.type == LayoutPropertyType::Block && name == "block") {
        if (auto* value = valueOf<LayoutBlock>(property, builder)) {
            if (LayoutMenuHandler handler = builder.resolveMenuHandler(*value, property.offset))
                item->setCallback(handler);
        }
        return true;
    }
    if (property.type == LayoutPropertyType::Check && name == "isEnabled") {
        if (auto* value = valueOf<bool>(property, builder)) item->setEnabled(*value);
        return true;
    }
    if (property.type == LayoutPropertyType::SpriteFrame
        && (name == "normalSpriteFrame" || name == "selectedSpriteFrame" || name == "disabledSpriteFrame")) {
        if (auto* value = valueOf<LayoutSpriteFrame>(property, builder)) {
            SpriteFrame* frame = loadSpriteFrame(*value, property, builder);
            if (name == "normalSpriteFrame") item->setNormalSpriteFrame(frame);
            else if (name == "selectedSpriteFrame") item->setSelectedSpriteFrame(frame);
            else item->setDisabledSpriteFrame(frame);
        }
        return true;
    }
    return NodeLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
