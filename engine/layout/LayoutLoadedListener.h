// Told when a node of a layout file is complete: its subtree is built and every member of the
// whole read is bound. Screens do their set-up here.
#pragma once

namespace engine {

class Node;
class NodeLoader;

class LayoutLoadedListener {
public:
    virtual ~LayoutLoadedListener() = default;

    // `loader` is the loader that created the node.
    virtual void onLayoutNodeLoaded(Node* node, NodeLoader* loader) = 0;
};

}  // namespace engine
