// Loader of "CCSprite": a picture from an image file (a frame of a sprite sheet shows nothing: sheets
// are not supported).
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

class SpriteLoader : public NodeLoader {
public:
    static SpriteLoader* loader();

protected:
    SpriteLoader() = default;
    Node* createNode(Node* parent, LayoutNodeBuilder& builder) override;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
