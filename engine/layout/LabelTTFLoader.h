// Loader of "CCLabelTTF": a text label with a font file or system font name at a size.
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

class LabelTTFLoader : public NodeLoader {
public:
    static LabelTTFLoader* loader();

protected:
    LabelTTFLoader() = default;
    Node* createNode(Node* parent, LayoutNodeBuilder& builder) override;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
