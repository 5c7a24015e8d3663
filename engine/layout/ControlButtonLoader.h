// Loader of "CCControlButton": a push button with per-state titles and backgrounds. Its control
// block's handler is resolved through the builder and registered for the block's events. The
// editor's state suffixes are |1 normal, |2 highlighted, |3 disabled.
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

class ControlButtonLoader : public NodeLoader {
public:
    static ControlButtonLoader* loader();

protected:
    ControlButtonLoader() = default;
    Node* createNode(Node* parent, LayoutNodeBuilder& builder) override;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
