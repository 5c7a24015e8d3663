// Delivers touches and key events to listeners in priority order.
//
// Order: fixed-priority listeners below 0 (lowest first), then scene-graph listeners with the
// front-most node first (drawing order reversed: a node's children with z-order >= 0 and later
// siblings are in front of it), then fixed-priority listeners above 0. Equal places keep the order
// of registration. Scene-graph listeners of nodes that are not running in the running scene are
// skipped. Touches that begin while a scene transition runs are not delivered.
//
// The order is kept, not rebuilt per event: it is sorted again only when listeners come or go, a
// fixed priority changes, the running scene changes or a child is added, removed or reordered
// anywhere (Node::getChildOrderRevision), and a scene-graph listener's place is found from its
// node's chain of ancestors, so an event costs what its listeners cost whatever the scene holds.
//
// Safe re-entry: listeners may add or remove listeners and nodes from their callbacks. A listener
// added during a dispatch first hears the next event; a removed one hears nothing more. Every
// listener taking part in a dispatch, and its node, is retained until the dispatch ends; removed
// listeners are released through the autorelease pool.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/base/Vec2.h"

namespace engine {

class EventListener;
class Node;
class Touch;

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The dispatcher retains the listener. A listener can be registered once (a second
    // registration is refused and logged).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is the scene graph's own place and is refused (logged).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Unknown or already removed listeners are ignored, so a stale pointer is harmless here.
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    // Changes the priority of a fixed-priority listener; a scene-graph listener keeps following
    // its node and is left unchanged.
    void setPriority(EventListener* listener, int fixedPriority);
    bool hasEventListener(const EventListener* listener) const;
    size_t getListenerCount() const;

    // Entry points for the platform layer; `location` is in design coordinates.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    void dispatchKeyPressed(int keyCode);
    void dispatchKeyReleased(int keyCode);

private:
    enum class Phase;
    bool registerListener(EventListener* listener);
    void unregister(EventListener* listener);
    // The registered, enabled listeners of a type in dispatch order; each and its node retained.
    std::vector<EventListener*> collect(int type, std::vector<Node*>& retainedNodes);
    // The registered listeners of a type in dispatch order (scene-graph ones only when their
    // node is in the running scene), sorted again when the order may have changed.
    const std::vector<EventListener*>& orderedListeners(int type);
    void sortListeners(int type);
    void releaseCollected(const std::vector<EventListener*>& listeners, const std::vector<Node*>& retainedNodes);
    void dispatchTouchPhase(int phase, int id, const Vec2& location);
    void dispatchKey(int keyCode, bool pressed);
    void purge();

    struct Order {
        std::vector<EventListener*> listeners;  // borrowed from listeners_
        bool valid = false;
        uint64_t childOrderRevision = 0;
        const Node* runningScene = nullptr;
    };
    static constexpr int kListenerTypes = 2;

    std::vector<EventListener*> listeners_;  // retained, in order of registration
    Order orders_[kListenerTypes];           // by listener type
    std::map<int, Touch*> touches_;          // touches that have begun and not yet ended, by id
    unsigned arrivals_ = 0;
    int dispatching_ = 0;
};

}  // namespace engine
