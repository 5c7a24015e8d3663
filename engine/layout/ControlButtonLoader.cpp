#include "engine/layout/ControlButtonLoader.h"

#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/ControlButton.h"

namespace engine {

namespace {

// "title|2" -> ("title", Highlighted); false for a name without a known state suffix.
bool splitState(const std::string& name, std::string& base, Control::State& state)
{
    const size_t bar = name.find('|');
    if (bar == std::string::npos || bar + 2 != name.size()) return false;
    switch (name[bar + 1]) {
    case '1':
        state = Control::State::Normal;
        break;
    case '2':
        state = Control::State::Highlighted;
        break;
    case '3':
        state = Control::State::Disabled;
        break;
    default:
        return false;
    }
    base = name.substr(0, bar);
    return true;
}

}  // namespace

ControlButtonLoader* ControlButtonLoader::loader()
{
    auto* result = new ControlButtonLoader();
    result->autorelease();
    return result;
}

Node* ControlButtonLoader::loadNode(Node* parent, const LayoutNodeRecord& record, LayoutNodeBuilder& builder)
{
    Node* node = NodeLoader::loadNode(parent, record, builder);
    // Before the children are built: their positions may depend on the button's size.
    if (auto* button = dynamic_cast<ControlButton*>(node)) button->releaseLayout();
    return node;
}

Node* ControlButtonLoader::createNode(Node*, LayoutNodeBuilder& builder)
{
    ControlButton* button = ControlButton::create();
    const LayoutNodeRecord* record = builder.getCurrentRecord();
    if (record && !record->findProperty("contentSize")) button->holdLayout();
    return button;
}

bool ControlButtonLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property,
                                        LayoutNodeBuilder& builder)
{
    auto* button = static_cast<ControlButton*>(node);
    const std::string& name = property.name;
    const LayoutPropertyType type = property.type;

    if (type == LayoutPropertyType::BlockCCControl && name == "ccControl") {
        const auto* block = valueOf<LayoutControlBlock>(property, builder);
        if (!block) return true;
        LayoutControlHandler handler = builder.resolveControlHandler(*block, property.offset);
        if (handler && block->events != 0) {
            button->addTargetWithActionForControlEvents(
                builder.getTargetObject(block->target),
                [handler](Ref* sender, Control::EventType event) { handler(sender, Control::bit(event)); },
                block->events & Control::kAllEvents);
        }
        return true;
    }
    if (type == LayoutPropertyType::Check) {
        const bool known =
            name == "enabled" || name == "selected" || name == "zoomOnTouchDown" || name == "adjustBackgroundImage";
        if (!known) return NodeLoader::applyProperty(node, parent, property, builder);
        const bool* value = valueOf<bool>(property, builder);
        if (!value) return true;
        if (name == "enabled") button->setEnabled(*value);
        else if (name == "selected") button->setSelected(*value);
        else if (name == "zoomOnTouchDown") button->setZoomOnTouchDown(*value);
        else button->setAdjustBackgroundImage(*value);
        return true;
    }
    if (type == LayoutPropertyType::Point && name == "labelAnchorPoint") {
        if (auto* value = valueOf<Vec2>(property, builder)) button->setLabelAnchorPoint(*value);
        return true;
    }
    if (type == LayoutPropertyType::Size && (name == "preferedSize" || name == "preferredSize")) {
        if (auto* value = valueOf<LayoutSize>(property, builder))
            button->setPreferredSize(resolveSize(*value, parentSizeOf(parent, builder), builder.getResolutionScale()));
        return true;
    }

    std::string base;
    Control::State state;
    if (!splitState(name, base, state)) return NodeLoader::applyProperty(node, parent, property, builder);
    if (type == LayoutPropertyType::String && base == "title") {
        if (auto* value = valueOf<std::string>(property, builder)) button->setTitleForState(*value, state);
        return true;
    }
    if (type == LayoutPropertyType::FontTTF && base == "titleTTF") {
        if (auto* value = valueOf<std::string>(property, builder)) button->setTitleTTFForState(*value, state);
        return true;
    }
    if (type == LayoutPropertyType::FloatScale && base == "titleTTFSize") {
        if (auto* value = valueOf<LayoutFloatScale>(property, builder))
            button->setTitleTTFSizeForState(resolveScale(value->value, value->type, builder.getResolutionScale()),
                                            state);
        return true;
    }
    if (type == LayoutPropertyType::Color3 && base == "titleColor") {
        if (auto* value = valueOf<Color3B>(property, builder)) button->setTitleColorForState(*value, state);
        return true;
    }
    if (type == LayoutPropertyType::SpriteFrame && base == "backgroundSpriteFrame") {
        if (auto* value = valueOf<LayoutSpriteFrame>(property, builder)) {
            if (SpriteFrame* frame = loadSpriteFrame(*value, property, builder))
                button->setBackgroundSpriteFrameForState(frame, state);
        }
        return true;
    }
    return NodeLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
