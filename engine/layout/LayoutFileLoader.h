// Loader of "CCBFile" nodes: such a node stands for another layout file. The sub-file is built
// (with the same owner) and its root takes the node's place; the node's own position, scale,
// rotation, skew, tag, visibility and custom values then override those of that root.
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

class LayoutFileLoader : public NodeLoader {
public:
    static LayoutFileLoader* loader();

    Node* loadNode(Node* parent, const LayoutNodeRecord& record, LayoutNodeBuilder& builder) override;

protected:
    LayoutFileLoader() = default;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
