#include "engine/layout/SpriteLoader.h"

#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"

namespace engine {

SpriteLoader* SpriteLoader::loader()
{
    auto* result = new SpriteLoader();
    result->autorelease();
    return result;
}

Node* SpriteLoader::createNode(Node*, LayoutNodeBuilder&) { return Sprite::create(); }

bool SpriteLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder)
{
    auto* sprite = static_cast<Sprite*>(node);
    const std::string& name = property.name;
    if (property.type == LayoutPropertyType::SpriteFrame && name == "displayFrame") {
        if (auto* value = valueOf<LayoutSpriteFrame>(property, builder)) {
            if (SpriteFrame* frame = loadSpriteFrame(*value, property, builder)) sprite->setSpriteFrame(frame);
        }
        return true;
    }
    if (applyColorOrOpacity(sprite, property, builder)) return true;
    if (property.type == LayoutPropertyType::Flip && name == "flip") {
        if (auto* value = valueOf<LayoutFlip>(property, builder)) {
            sprite->setFlippedX(value->x);
            sprite->setFlippedY(value->y);
        }
        return true;
    }
    if (applyBlendFunc(sprite, property, builder)) return true;
    return NodeLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
