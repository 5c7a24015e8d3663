// A touch listener that sees touches one at a time. onTouchBegan returning true claims the
// touch: this listener then gets its moved, ended or cancelled phases. A swallowing listener that
// claims a touch keeps it from every listener after it.
#pragma once

#include <functional>
#include <vector>

#include "engine/runtime/EventListener.h"

namespace engine {

class EventTouch;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }
    bool hasClaimed(int touchId) const;

    std::function<bool(Touch*, EventTouch*)> onTouchBegan;
    std::function<void(Touch*, EventTouch*)> onTouchMoved;
    std::function<void(Touch*, EventTouch*)> onTouchEnded;
    std::function<void(Touch*, EventTouch*)> onTouchCancelled;

protected:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

private:
    friend class EventDispatcher;
    bool swallowTouches_ = false;
    std::vector<int> claimedTouches_;  // ids of the touches this listener claimed and still follows
};

}  // namespace engine
