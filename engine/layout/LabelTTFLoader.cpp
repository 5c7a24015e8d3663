#include "engine/layout/LabelTTFLoader.h"

#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/scene/Label.h"

namespace engine {

LabelTTFLoader* LabelTTFLoader::loader()
{
    auto* result = new LabelTTFLoader();
    result->autorelease();
    return result;
}

Node* LabelTTFLoader::createNode(Node*, LayoutNodeBuilder&) { return Label::create(); }

bool LabelTTFLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder)
{
    auto* label = static_cast<Label*>(node);
    const std::string& name = property.name;
    if (property.type == LayoutPropertyType::FontTTF && name == "fontName") {
        if (auto* value = valueOf<std::string>(property, builder)) label->setFontName(*value);
        return true;
    }
    if (property.type == LayoutPropertyType::FloatScale && name == "fontSize") {
        if (auto* value = valueOf<LayoutFloatScale>(property, builder))
            label->setFontSize(resolveScale(value->value, value->type, builder.getResolutionScale()));
        return true;
    }
    if (applyColorOrOpacity(label, property, builder)) return true;
    if (property.type == LayoutPropertyType::Size && name == "dimensions") {
        if (auto* value = valueOf<LayoutSize>(property, builder))
            label->setDimensions(resolveSize(*value, parentSizeOf(parent, builder), builder.getResolutionScale()));
        return true;
    }
    if (property.type == LayoutPropertyType::IntegerLabeled && name == "horizontalAlignment") {
        if (auto* value = valueOf<int32_t>(property, builder))
            label->setHorizontalAlignment(*value == 1       ? TextHAlignment::Center
                                              : *value == 2 ? TextHAlignment::Right
                                                            : TextHAlignment::Left);
        return true;
    }
    if (property.type == LayoutPropertyType::IntegerLabeled && name == "verticalAlignment") {
        if (auto* value = valueOf<int32_t>(property, builder))
            label->setVerticalAlignment(*value == 1       ? TextVAlignment::Center
                                            : *value == 2 ? TextVAlignment::Bottom
                                                          : TextVAlignment::Top);
        return true;
    }
    if (property.type == LayoutPropertyType::Text && name == "string") {
        if (auto* value = valueOf<std::string>(property, builder)) label->setString(*value);
        return true;
    }
    return NodeLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
