// Loader of "CCScrollView": the node's content size is the view size, and its container is the
// root of a sub-file built into it.
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

class ScrollViewLoader : public NodeLoader {
public:
    static ScrollViewLoader* loader();

protected:
    ScrollViewLoader() = default;
    Node* createNode(Node* parent, LayoutNodeBuilder& builder) override;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
