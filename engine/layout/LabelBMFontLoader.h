// Loader of "CCLabelBMFont": a bitmap-font label. An absent font file still reads; the label
// shows nothing.
#pragma once

#include "engine/layout/NodeLoader.h"

namespace engine {

class LabelBMFontLoader : public NodeLoader {
public:
    static LabelBMFontLoader* loader();

protected:
    LabelBMFontLoader() = default;
    Node* createNode(Node* parent, LayoutNodeBuilder& builder) override;
    bool applyProperty(Node* node, Node* parent, const LayoutProperty& property, LayoutNodeBuilder& builder) override;
};

}  // namespace engine
