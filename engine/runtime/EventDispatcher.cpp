#include "engine/runtime/EventDispatcher.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventKeyboard.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/EventTouch.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TransitionScene.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

bool isEligible(const EventListener* listener)
{
    if (!listener->isRegistered() || !listener->isEnabled()) return false;
    if (listener->getFixedPriority() != 0) return true;
    const Node* node = listener->getSceneGraphNode();
    return node && node->isRunning();
}

// A node's place in the drawing order of the running scene, as a key that compares
// lexicographically: the rank of its tree's root (a transition draws the scene going out, then
// the one coming in, then itself), then (z-order, arrival) of each ancestor below the root and of
// the node, then (0, 0), which sorts a node after its children with negative z-orders and before
// the others, as Node::visit draws them. False when the node is in none of those trees.
using PlaceKey = std::vector<std::pair<int, unsigned>>;

bool placeInDrawingOrder(const Node* node, const Scene* running, PlaceKey& key)
{
    key.clear();
    key.emplace_back(0, 0);
    const Node* root = node;
    for (; root->getParent(); root = root->getParent())
        key.emplace_back(root->getLocalZOrder(), root->getOrderOfArrival());
    int rank = -1;
    if (root == running) rank = 2;
    if (const auto* transition = dynamic_cast<const TransitionScene*>(running)) {
        if (root == transition->getOutScene()) rank = 0;
        else if (root == transition->getInScene()) rank = 1;
    }
    if (rank < 0) return false;
    key.emplace_back(rank, 0);
    std::reverse(key.begin(), key.end());
    return true;
}

}  // namespace

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

bool EventDispatcher::registerListener(EventListener* listener)
{
    if (!listener) return false;
    if (listener->registered_) {
        log("EventDispatcher: listener %p is already registered; the new registration is ignored",
            static_cast<void*>(listener));
        return false;
    }
    listener->retain();
    listener->registered_ = true;
    listener->arrival_ = ++arrivals_;
    listeners_.push_back(listener);
    for (Order& order : orders_) order.valid = false;
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (!node) {
        log("EventDispatcher: a scene-graph listener needs a node; listener %p is not registered",
            static_cast<void*>(listener));
        return;
    }
    if (!registerListener(listener)) return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is the scene graph's; listener %p is not registered",
            static_cast<void*>(listener));
        return;
    }
    if (!registerListener(listener)) return;
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
}

void EventDispatcher::unregister(EventListener* listener)
{
    for (Order& order : orders_) order.valid = false;
    listener->registered_ = false;
    listener->node_ = nullptr;
    if (listener->getType() == EventListener::Type::TouchOneByOne) {
        static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches_.clear();
    }
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    // Compared by address before anything is read through the pointer.
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end() || !listener->registered_) return;
    unregister(listener);
    purge();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive)
{
    if (!node) return;
    for (EventListener* listener : listeners_) {
        if (listener->registered_ && listener->node_ == node) unregister(listener);
    }
    if (recursive) {
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    }
    purge();
}

void EventDispatcher::removeAllEventListeners()
{
    for (EventListener* listener : listeners_) {
        if (listener->registered_) unregister(listener);
    }
    purge();
    if (dispatching_ == 0) {
        for (auto& entry : touches_) entry.second->release();
        touches_.clear();
    }
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority)
{
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end() || !listener->registered_) return;
    if (listener->fixedPriority_ == 0) return;  // bound to a node: it keeps the node's place
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is the scene graph's; listener %p keeps priority %d",
            static_cast<void*>(listener), listener->fixedPriority_);
        return;
    }
    listener->fixedPriority_ = fixedPriority;
    for (Order& order : orders_) order.valid = false;
}

bool EventDispatcher::hasEventListener(const EventListener* listener) const
{
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    return found != listeners_.end() && (*found)->registered_;
}

size_t EventDispatcher::getListenerCount() const
{
    return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                             [](const EventListener* listener) { return listener->registered_; }));
}

const std::vector<EventListener*>& EventDispatcher::orderedListeners(int type)
{
    Order& order = orders_[type];
    const Scene* running = Director::getInstance().getRunningScene();
    if (!order.valid || order.childOrderRevision != Node::getChildOrderRevision() || order.runningScene != running)
        sortListeners(type);
    return order.listeners;
}

void EventDispatcher::sortListeners(int type)
{
    Order& order = orders_[type];
    const Scene* running = Director::getInstance().getRunningScene();
    struct Candidate {
        EventListener* listener;
        int band;  // 0: fixed below zero, 1: scene graph, 2: fixed above zero
        int priority;
        PlaceKey place;
    };
    std::vector<Candidate> candidates;
    for (EventListener* listener : listeners_) {
        if (static_cast<int>(listener->getType()) != type || !listener->registered_) continue;
        const int priority = listener->fixedPriority_;
        if (priority != 0) {
            candidates.push_back({listener, priority < 0 ? 0 : 2, priority, {}});
            continue;
        }
        Candidate candidate{listener, 1, 0, {}};
        if (listener->node_ && placeInDrawingOrder(listener->node_, running, candidate.place))
            candidates.push_back(std::move(candidate));
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.band != b.band) return a.band < b.band;
        if (a.priority != b.priority) return a.priority < b.priority;
        // The front-most node first: later in drawing order is further in front.
        if (a.place != b.place) return a.place > b.place;
        return a.listener->arrival_ < b.listener->arrival_;
    });
    order.listeners.clear();
    for (const Candidate& candidate : candidates) order.listeners.push_back(candidate.listener);
    order.valid = true;
    order.childOrderRevision = Node::getChildOrderRevision();
    order.runningScene = running;
}

std::vector<EventListener*> EventDispatcher::collect(int type, std::vector<Node*>& retainedNodes)
{
    const std::vector<EventListener*>& sorted = orderedListeners(type);
    std::vector<EventListener*> ordered;
    ordered.reserve(sorted.size());
    for (EventListener* listener : sorted) {
        if (!isEligible(listener)) continue;
        listener->retain();
        ordered.push_back(listener);
        if (Node* node = listener->node_) {
            node->retain();
            retainedNodes.push_back(node);
        }
    }
    return ordered;
}

void EventDispatcher::releaseCollected(const std::vector<EventListener*>& listeners,
                                       const std::vector<Node*>& retainedNodes)
{
    for (Node* node : retainedNodes) node->release();
    for (EventListener* listener : listeners) listener->release();
}

enum class EventDispatcher::Phase { Began, Moved, Ended, Cancelled };

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location)
{
    dispatchTouchPhase(static_cast<int>(Phase::Began), id, location);
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location)
{
    dispatchTouchPhase(static_cast<int>(Phase::Moved), id, location);
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location)
{
    dispatchTouchPhase(static_cast<int>(Phase::Ended), id, location);
}

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location)
{
    dispatchTouchPhase(static_cast<int>(Phase::Cancelled), id, location);
}

void EventDispatcher::dispatchTouchPhase(int phaseValue, int id, const Vec2& location)
{
    auto phase = static_cast<Phase>(phaseValue);
    Touch* touch = nullptr;
    if (phase == Phase::Began) {
        // A platform that lost an end reuses the id: the old touch is cancelled first.
        if (touches_.count(id)) dispatchTouchCancelled(id, touches_[id]->getLocation());
        if (Director::getInstance().isInTransition()) return;
        touch = new Touch(id, location);
        touches_[id] = touch;
    } else {
        auto found = touches_.find(id);
        if (found == touches_.end()) return;
        touch = found->second;
        touch->moveTo(location);
    }
    bool finishing = phase == Phase::Ended || phase == Phase::Cancelled;
    if (finishing) touches_.erase(id);  // our reference now lives in `touch` until the end

    EventTouch event(static_cast<EventTouch::Phase>(phaseValue), touch);
    ++dispatching_;
    touch->retain();
    std::vector<Node*> nodes;
    std::vector<EventListener*> ordered = collect(static_cast<int>(EventListener::Type::TouchOneByOne), nodes);
    for (EventListener* base : ordered) {
        auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
        if (phase == Phase::Began) {
            if (!isEligible(listener) || !listener->onTouchBegan) continue;
            // Handlers are called through copies: a handler may replace itself.
            auto began = listener->onTouchBegan;
            bool claimed = began(touch, &event);
            if (claimed && listener->isRegistered()) {
                listener->claimedTouches_.push_back(id);
                if (listener->isSwallowTouches()) break;
            }
        } else {
            if (!listener->hasClaimed(id)) continue;
            if (finishing) {
                auto& claimed = listener->claimedTouches_;
                claimed.erase(std::remove(claimed.begin(), claimed.end(), id), claimed.end());
            }
            if (!isEligible(listener)) continue;
            const auto& handler = phase == Phase::Moved ? listener->onTouchMoved
                : phase == Phase::Ended                 ? listener->onTouchEnded
                                                        : listener->onTouchCancelled;
            if (handler) {
                auto call = handler;
                call(touch, &event);
            }
            if (listener->isSwallowTouches()) break;
        }
        if (event.isStopped()) break;
    }
    if (finishing) {
        // Listeners after a swallowing one may still hold the id.
        for (EventListener* listener : listeners_) {
            if (listener->getType() != EventListener::Type::TouchOneByOne) continue;
            auto& claimed = static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches_;
            claimed.erase(std::remove(claimed.begin(), claimed.end(), id), claimed.end());
        }
        touch->release();
    }
    --dispatching_;
    releaseCollected(ordered, nodes);
    touch->release();
    purge();
}

void EventDispatcher::dispatchKeyPressed(int keyCode) { dispatchKey(keyCode, true); }

void EventDispatcher::dispatchKeyReleased(int keyCode) { dispatchKey(keyCode, false); }

void EventDispatcher::dispatchKey(int keyCode, bool pressed)
{
    EventKeyboard event(static_cast<KeyCode>(keyCode), pressed);
    ++dispatching_;
    std::vector<Node*> nodes;
    std::vector<EventListener*> ordered = collect(static_cast<int>(EventListener::Type::Keyboard), nodes);
    for (EventListener* base : ordered) {
        if (!isEligible(base)) continue;
        auto* listener = static_cast<EventListenerKeyboard*>(base);
        auto handler = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (handler) handler(event.getKeyCode(), &event);
        if (event.isStopped()) break;
    }
    --dispatching_;
    releaseCollected(ordered, nodes);
    purge();
}

void EventDispatcher::purge()
{
    if (dispatching_ > 0) return;
    std::vector<EventListener*> removed;
    auto kept = std::stable_partition(listeners_.begin(), listeners_.end(),
                                      [](const EventListener* listener) { return listener->registered_; });
    removed.assign(kept, listeners_.end());
    listeners_.erase(kept, listeners_.end());
    // Through the pool: the code that removed a listener may still hold and use it this step.
    for (EventListener* listener : removed) listener->autorelease();
}

}  // namespace engine
