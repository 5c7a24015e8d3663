#include "engine/layout/NodeLoader.h"

#include "engine/base/Log.h"
#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace engine {

NodeLoader* NodeLoader::loader()
{
    auto* result = new NodeLoader();
    result->autorelease();
    return result;
}

Node* NodeLoader::loadNode(Node* parent, const LayoutNodeRecord& record, LayoutNodeBuilder& builder)
{
    Node* node = createNode(parent, builder);
    if (!node) {
        builder.fail(record.offset, "the loader of class \"" + record.className + "\" made no node");
        return nullptr;
    }
    builder.nodeCreated(node);
    applyProperties(node, parent, record, builder);
    return builder.hasFailed() ? nullptr : node;
}

void NodeLoader::applyProperties(Node* node, Node* parent, const LayoutNodeRecord& record, LayoutNodeBuilder& builder)
{
    for (const LayoutProperty& property : record.properties) {
        if (builder.hasFailed()) return;
        if (property.platform == LayoutPlatform::Desktop) continue;
        if (!applyProperty(node, parent, property, builder)) onUnknownProperty(node, property, builder);
    }
    for (const LayoutProperty& property : record.customProperties) {
        if (builder.hasFailed()) return;
        if (!applyCustomProperty(node, parent, property, builder)) onUnknownProperty(node, property, builder);
    }
}

Node* NodeLoader::createNode(Node*, LayoutNodeBuilder&) { return Node::create(); }

Size NodeLoader::parentSizeOf(Node* parent, const LayoutNodeBuilder& builder)
{
    return parent ? parent->getContentSize() : builder.getRootParentSize();
}

Vec2 NodeLoader::resolvePosition(const LayoutPosition& position, const Size& parentSize, float resolutionScale)
{
    switch (position.type) {
    case 1:
        return Vec2(position.x, parentSize.height - position.y);
    case 2:
        return Vec2(parentSize.width - position.x, parentSize.height - position.y);
    case 3:
        return Vec2(parentSize.width - position.x, position.y);
    case 4:
        return Vec2(position.x * parentSize.width / 100, position.y * parentSize.height / 100);
    case 5:
        return Vec2(position.x * resolutionScale, position.y * resolutionScale);
    default:
        return Vec2(position.x, position.y);
    }
}

Size NodeLoader::resolveSize(const LayoutSize& size, const Size& parentSize, float resolutionScale)
{
    switch (size.type) {
    case 1:
        return Size(size.width * parentSize.width / 100, size.height * parentSize.height / 100);
    case 2:
        return Size(parentSize.width - size.width, parentSize.height - size.height);
    case 3:
        return Size(size.width * parentSize.width / 100, size.height);
    case 4:
        return Size(size.width, size.height * parentSize.height / 100);
    case 5:
        return Size(size.width * resolutionScale, size.height * resolutionScale);
    default:
        return Size(size.width, size.height);
    }
}

float NodeLoader::resolveScale(float value, uint32_t type, float resolutionScale)
{
    return type == 1 ? value * resolutionScale : value;
}

bool NodeLoader::applyColorOrOpacity(Node* node, const LayoutProperty& property, LayoutNodeBuilder& builder)
{
    if (property.type == LayoutPropertyType::Byte && property.name == "opacity") {
        if (auto* value = valueOf<uint8_t>(property, builder)) node->setOpacity(*value);
        return true;
    }
    if (property.type == LayoutPropertyType::Color3 && property.name == "color") {
        if (auto* value = valueOf<Color3B>(property, builder)) node->setColor(*value);
        return true;
    }
    return false;
}

bool NodeLoader::toBlendFunc(const LayoutBlendFunc& value, BlendFunc& blend)
{
    auto factor = [](uint32_t number, BlendFactor& out) {
        switch (number) {
        case 0:
            out = BlendFactor::Zero;
            return true;
        case 1:
            out = BlendFactor::One;
            return true;
        case 770:
            out = BlendFactor::SourceAlpha;
            return true;
        case 771:
            out = BlendFactor::OneMinusSourceAlpha;
            return true;
        case 774:
            out = BlendFactor::DestinationColor;
            return true;
        case 775:
            out = BlendFactor::OneMinusDestinationColor;
            return true;
        default:
            return false;
        }
    };
    BlendFunc result;
    if (!factor(value.source, result.source) || !factor(value.destination, result.destination)) return false;
    blend = result;
    return true;
}

SpriteFrame* NodeLoader::loadSpriteFrame(const LayoutSpriteFrame& value, const LayoutProperty& property,
                                         const LayoutNodeBuilder& builder)
{
    if (value.frame.empty()) return nullptr;
    if (!value.sheet.empty()) {
        engine::log(
            "layout: \"%s\" at byte %zu: frame \"%s\" of sprite sheet \"%s\" cannot be shown (sprite "
            "sheets are not supported); the node shows no picture",
            builder.getFileName().c_str(), property.offset, value.frame.c_str(), value.sheet.c_str());
        return nullptr;
    }
    return SpriteFrame::create(value.frame);
}

void NodeLoader::reportWrongShape(const LayoutProperty& property, LayoutNodeBuilder& builder)
{
    builder.fail(property.offset,
                 "property \"" + property.name + "\" holds no " + layoutPropertyTypeName(property.type) + " value");
}

bool NodeLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder)
{
    const std::string& name = property.name;
    const float scale = builder.getResolutionScale();
    switch (property.type) {
    case LayoutPropertyType::Position:
        if (name != "position") return false;
        if (auto* value = valueOf<LayoutPosition>(property, builder))
            node->setPosition(resolvePosition(*value, parentSizeOf(parent, builder), scale));
        return true;
    case LayoutPropertyType::Size:
        if (name != "contentSize") return false;
        if (auto* value = valueOf<LayoutSize>(property, builder))
            node->setContentSize(resolveSize(*value, parentSizeOf(parent, builder), scale));
        return true;
    case LayoutPropertyType::Point:
        if (name != "anchorPoint") return false;
        if (auto* value = valueOf<Vec2>(property, builder)) node->setAnchorPoint(*value);
        return true;
    case LayoutPropertyType::ScaleLock:
        if (name != "scale") return false;
        if (auto* value = valueOf<LayoutScale>(property, builder)) {
            node->setScaleX(resolveScale(value->x, value->type, scale));
            node->setScaleY(resolveScale(value->y, value->type, scale));
        }
        return true;
    case LayoutPropertyType::Degrees:
        // The node has one rotation; in the editor's separate-axes mode the X angle stands for it.
        if (name == "rotation" || name == "rotationX") {
            if (auto* value = valueOf<float>(property, builder)) node->setRotation(*value);
            return true;
        }
        return name == "rotationY";
    case LayoutPropertyType::FloatXY:
        if (name != "skew") return false;
        if (auto* value = valueOf<Vec2>(property, builder)) {
            node->setSkewX(value->x);
            node->setSkewY(value->y);
        }
        return true;
    case LayoutPropertyType::Integer:
        if (name != "tag") return false;
        if (auto* value = valueOf<int32_t>(property, builder)) node->setTag(*value);
        return true;
    case LayoutPropertyType::Check: {
        const bool known =
            name == "ignoreAnchorPointForPosition" || name == "isRelativeAnchorPoint" || name == "visible";
        if (!known) return false;
        const bool* value = valueOf<bool>(property, builder);
        if (!value) return true;
        if (name == "visible") node->setVisible(*value);
        else node->setIgnoreAnchorPointForPosition(name == "isRelativeAnchorPoint" ? !*value : *value);
        return true;
    }
    default:
        return false;
    }
}

bool NodeLoader::applyCustomProperty(Node*, Node*, const LayoutProperty&, LayoutNodeBuilder&) { return false; }

void NodeLoader::onUnknownProperty(Node*, const LayoutProperty& property, LayoutNodeBuilder& builder)
{
    const LayoutNodeRecord* record = builder.getCurrentRecord();
    engine::log("layout: \"%s\" at byte %zu: class \"%s\" has no property \"%s\" of type %s; ignored",
                builder.getFileName().c_str(), property.offset, record ? record->className.c_str() : "?",
                property.name.c_str(), layoutPropertyTypeName(property.type));
}

}  // namespace engine
