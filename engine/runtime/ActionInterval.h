// An action spread over its duration: every step, the first one included, adds the frame's dt to
// the elapsed time and applies update(elapsed / duration), clamped to 1. A duration of 0 completes
// on the first step.
#pragma once

#include "engine/runtime/FiniteTimeAction.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return static_cast<float>(elapsed_); }

protected:
    explicit ActionInterval(float duration);

private:
    double elapsed_ = 0;
    bool stepped_ = false;  // a zero-length interval is done only once it has been applied
};

}  // namespace engine
