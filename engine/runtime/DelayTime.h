// Does nothing for its duration; used to space the actions of a sequence.
#pragma once

#include "engine/runtime/ActionInterval.h"

namespace engine {

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

protected:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

}  // namespace engine
