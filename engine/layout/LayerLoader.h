// Loader of "CCLayer": a full-screen layer. Game screens derive their loaders from this one and
// override createNode to make their own layer class.
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

class LayerLoader : public NodeLoader {
public:
    static LayerLoader* loader();

protected:
    LayerLoader() = default;
    Node* createNode(Node* parent, LayoutNodeBuilder& builder) override;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
