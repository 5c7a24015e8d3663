// Loader of "CCMenu": a layer of menu items; its touch switch turns the menu on and off.
#pragma once

#include "engine/layout/LayerLoader.h"

namespace engine {

class MenuLoader : public LayerLoader {
public:
    static MenuLoader* loader();

protected:
    MenuLoader() = default;
    Node* createNode(Node* parent, LayoutNodeBuilder& builder) override;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
