#include "engine/layout/LabelBMFontLoader.h"

#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/scene/LabelBMFont.h"

namespace engine {

LabelBMFontLoader* LabelBMFontLoader::loader()
{
    auto* result = new LabelBMFontLoader();
    result->autorelease();
    return result;
}

Node* LabelBMFontLoader::createNode(Node*, LayoutNodeBuilder&) { return LabelBMFont::create(); }

bool LabelBMFontLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property,
                                      LayoutNodeBuilder& builder)
{
    auto* label = static_cast<LabelBMFont*>(node);
    const std::string& name = property.name;
    if (property.type == LayoutPropertyType::FntFile && name == "fntFile") {
        if (auto* value = valueOf<std::string>(property, builder)) label->setFntFile(*value);
        return true;
    }
    if (applyColorOrOpacity(label, property, builder)) return true;
    if (applyBlendFunc(label, property, builder)) return true;
    if (property.type == LayoutPropertyType::Text && name == "string") {
        if (auto* value = valueOf<std::string>(property, builder)) label->setString(*value);
        return true;
    }
    return NodeLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
