#include "engine/layout/LayoutFileLoader.h"

#include "engine/layout/LayoutNodeBuilder.h"
#include "engine/scene/Node.h"

namespace engine {

LayoutFileLoader* LayoutFileLoader::loader()
{
    auto* result = new LayoutFileLoader();
    result->autorelease();
    return result;
}

Node* LayoutFileLoader::loadNode(Node* parent, const LayoutNodeRecord& record, LayoutNodeBuilder& builder)
{
    const LayoutProperty* file = record.findProperty("ccbFile");
    const std::string* reference = file ? valueOf<std::string>(*file, builder) : nullptr;
    if (!reference) {
        if (!builder.hasFailed()) builder.fail(record.offset, "sub-file node without a \"ccbFile\" path");
        return nullptr;
    }
    NodeLoader* rootLoader = nullptr;
    Node* root = builder.readSubFile(*reference, parent, file->offset, &rootLoader);
    if (!root) return nullptr;
    builder.nodeCreated(root);

    for (const LayoutProperty& property : record.properties) {
        if (builder.hasFailed()) return nullptr;
        if (property.platform == LayoutPlatform::Desktop) continue;
        if (!applyProperty(root, parent, property, builder)) onUnknownProperty(root, property, builder);
    }
    // Custom values belong to the sub-file root's class, so its own loader applies them.
    for (const LayoutProperty& property : record.customProperties) {
        if (builder.hasFailed()) return nullptr;
        if (!rootLoader->applyCustomProperty(root, parent, property, builder))
            rootLoader->onUnknownProperty(root, property, builder);
    }
    return builder.hasFailed() ? nullptr : root;
}

bool LayoutFileLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property,
                                     LayoutNodeBuilder& builder)
{
    if (property.type == LayoutPropertyType::CCBFile && property.name == "ccbFile") return true;
    return NodeLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
