// Loader of "CCLayerColor": a layer filled with one colour.
#pragma once

#include "engine/layout/LayerLoader.h"

namespace engine {

class LayerColorLoader : public LayerLoader {
public:
    static LayerColorLoader* loader();

protected:
    LayerColorLoader() = default;
    Node* createNode(Node* parent, LayoutNodeBuilder& builder) override;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
