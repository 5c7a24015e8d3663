// Loader of "CCLayerGradient": a layer filled with a linear gradient.
#pragma once

#include "engine/layout/LayerColorLoader.h"

namespace engine {

class LayerGradientLoader : public LayerColorLoader {
public:
    static LayerGradientLoader* loader();

protected:
    LayerGradientLoader() = default;
    Node* createNode(Node* parent, LayoutNodeBuilder& builder) override;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
