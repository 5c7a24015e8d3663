// Loader of "CCControlButton": a push button with per-state titles and backgrounds. Its control
// block's handler is resolved through the builder and registered for the block's events. The
// editor's state suffixes are |1 normal, |2 highlighted, |3 disabled. The button is laid out once,
// after all its properties, unless its record sets "contentSize": the button's layout sets that
// too, so which wins depends on the order, and such a button is laid out after every change.
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

class ControlButtonLoader : public NodeLoader {
public:
    static ControlButtonLoader* loader();

    Node* loadNode(Node* parent, const LayoutNodeRecord& record, LayoutNodeBuilder& builder) override;

protected:
    ControlButtonLoader() = default;
    Node* createNode(Node* parent, LayoutNodeBuilder& builder) override;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
