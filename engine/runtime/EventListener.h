// The base of event listeners. A listener is registered with the event dispatcher either at the
// scene-graph priority of a node (it follows the node's place in the drawing order and is skipped
// while the node is not running) or at a fixed priority.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard };

    Type getType() const { return type_; }
    // A disabled listener stays registered and gets nothing.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    // The node it is bound to (scene-graph priority); null for fixed priority.
    Node* getSceneGraphNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;   // borrowed; cleared when the node's listeners are removed
    int fixedPriority_ = 0;  // 0 for scene-graph priority
    unsigned arrival_ = 0;   // registration order, to keep equal priorities stable
};

}  // namespace engine
