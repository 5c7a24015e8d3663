#include "engine/runtime/ActionInstant.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float)
{
    done_ = true;
    update(1);
}

bool ActionInstant::isDone() const { return done_; }

}  // namespace engine
