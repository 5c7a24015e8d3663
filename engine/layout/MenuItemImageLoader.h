// Loader of "CCMenuItemImage": a menu item of three pictures whose block callback is resolved
// through the builder.
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

class MenuItemImageLoader : public NodeLoader {
public:
    static MenuItemImageLoader* loader();

protected:
    MenuItemImageLoader() = default;
    Node* createNode(Node* parent, LayoutNodeBuilder& builder) override;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
