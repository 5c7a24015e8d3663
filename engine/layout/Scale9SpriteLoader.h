// Loader of "CCScale9Sprite": a nine-slice picture drawn at its preferred size. Its anchor point
// starts at (0, 0), the layout editor's default for this class, which files leave out.
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

class Scale9SpriteLoader : public NodeLoader {
public:
    static Scale9SpriteLoader* loader();

protected:
    Scale9SpriteLoader() = default;
    Node* createNode(Node* parent, LayoutNodeBuilder& builder) override;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
