#include "engine/layout/LayerLoader.h"

#include "engine/scene/Layer.h"

namespace engine {

LayerLoader* LayerLoader::loader()
{
    auto* result = new LayerLoader();
    result->autorelease();
    return result;
}

Node* LayerLoader::createNode(Node*, LayoutNodeBuilder&) { return Layer::create(); }

bool LayerLoader::applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder)
{
    // Layers take input through the event dispatcher's listeners, which their classes add
    // themselves; the editor's input switches (current and older names) carry nothing for them.
    if (property.type == LayoutPropertyType::Check) {
        static const char* const inputFlags[] = {"touchEnabled",    "accelerometerEnabled", "mouseEnabled",
                                                 "keyboardEnabled", "isTouchEnabled",       "isAccelerometerEnabled",
                                                 "isMouseEnabled",  "isKeyboardEnabled"};
        for (const char* flag : inputFlags)
            if (property.name == flag) return true;
    }
    return NodeLoader::applyProperty(node, parent, property, builder);
}

}  // namespace engine
