// An action with a known duration in seconds, the kind a sequence can chain.
#pragma once

#include "engine/runtime/Action.h"

namespace engine {

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration) {}
    void setDuration(float duration) { duration_ = duration; }

private:
    float duration_;
};

}  // namespace engine
