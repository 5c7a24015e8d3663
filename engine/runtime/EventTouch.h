// A touch event: which phase, and the touch it is about.
#pragma once

#include "engine/runtime/Event.h"

namespace engine {

class Touch;

class EventTouch : public Event {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    EventTouch(Phase phase, Touch* touch) : Event(Type::Touch), phase_(phase), touch_(touch) {}
    Phase getPhase() const { return phase_; }
    Touch* getTouch() const { return touch_; }

private:
    Phase phase_;
    Touch* touch_;  // borrowed for the dispatch
};

}  // namespace engine
