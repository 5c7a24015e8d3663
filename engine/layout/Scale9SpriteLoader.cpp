#include "engine/layout/Scale9SpriteLoader.h"

#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Scale9Sprite.h"

namespace engine {

Scale9SpriteLoader* Scale9SpriteLoader::loader()
{
    auto* result = new Scale9SpriteLoader();
    result->autorelease();
    return result;
}

Node* Scale9SpriteLoader::createNode(Node*, LayoutNodeBuilder&)
{
    Scale9Sprite* sprite = Scale9Sprite::create();
    sprite->setAnchorPoint(Vec2(0, 0));
    return sprite;
}

bool Scale9SpriteLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property,
                                       LayoutNodeBuilder& builder)
{
    auto* sprite = static_cast<Scale9Sprite*>(node);
    const std::string& name = property.name;
    if (property.type == LayoutPropertyType::SpriteFrame && name == "spriteFrame") {
        if (auto* value = valueOf<LayoutSpriteFrame>(property, builder)) {
            if (SpriteFrame* frame = loadSpriteFrame(*value, property, builder)) sprite->setSpriteFrame(frame);
        }
        return true;
    }
    if (property.type == LayoutPropertyType::Size && (name == "preferedSize" || name == "preferredSize")) {
        if (auto* value = valueOf<LayoutSize>(property, builder))
            sprite->setPreferredSize(resolveSize(*value, parentSizeOf(parent, builder), builder.getResolutionScale()));
        return true;
    }
    if (applyColorOrOpacity(sprite, property, builder)) return true;
    if (property.type == LayoutPropertyType::Float
        && (name == "insetLeft" || name == "insetTop" || name == "insetRight" || name == "insetBottom")) {
        if (auto* value = valueOf<float>(property, builder)) {
            if (name == "insetLeft") sprite->setInsetLeft(*value);
            else if (name == "insetTop") sprite->setInsetTop(*value);
            else if (name == "insetRight") sprite->setInsetRight(*value);
            else sprite->setInsetBottom(*value);
        }
        return true;
    }
    if (applyBlendFunc(sprite, property, builder)) return true;
    return NodeLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
