#include "engine/layout/ScrollViewLoader.h"

#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/scene/ScrollView.h"

namespace engine {

ScrollViewLoader* ScrollViewLoader::loader()
{
    auto* result = new ScrollViewLoader();
    result->autorelease();
    return result;
}

Node* ScrollViewLoader::createNode(Node*, LayoutNodeBuilder&) { return ScrollView::create(); }

bool ScrollViewLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property,
                                     LayoutNodeBuilder& builder)
{
    auto* view = static_cast<ScrollView*>(node);
    const std::string& name = property.name;
    if (property.type == LayoutPropertyType::CCBFile && name == "container") {
        if (auto* value = valueOf<std::string>(property, builder)) {
            if (Node* container = builder.readSubFile(*value, view, property.offset)) view->setContainer(container);
        }
        return true;
    }
    if (property.type == LayoutPropertyType::IntegerLabeled && name == "direction") {
        if (auto* value = valueOf<int32_t>(property, builder)) {
            if (*value >= 0 && *value <= 2) view->setDirection(static_cast<ScrollView::Direction>(*value));
        }
        return true;
    }
    if (property.type == LayoutPropertyType::Check && name == "clipsToBounds") {
        if (auto* value = valueOf<bool>(property, builder)) view->setClippingToBounds(*value);
        return true;
    }
    if (property.type == LayoutPropertyType::Check && name == "bounces") {
        if (auto* value = valueOf<bool>(property, builder)) view->setBounceable(*value);
        return true;
    }
    // This class writes its scale as one plain number.
    if (property.type == LayoutPropertyType::Float && name == "scale") {
        if (auto* value = valueOf<float>(property, builder)) view->setScale(*value);
        return true;
    }
    return NodeLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
