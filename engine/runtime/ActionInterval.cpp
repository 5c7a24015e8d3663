#include "engine/runtime/ActionInterval.h"

#include <algorithm>

namespace engine {

ActionInterval::ActionInterval(float duration) : FiniteTimeAction(std::max(0.0f, duration)) {}

void ActionInterval::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    elapsed_ = 0;
    stepped_ = false;
}

void ActionInterval::step(float dt)
{
    elapsed_ += dt;
    stepped_ = true;
    float duration = getDuration();
    float progress = duration > 0 ? static_cast<float>(std::min(1.0, elapsed_ / duration)) : 1.0f;
    update(std::max(0.0f, progress));
}

bool ActionInterval::isDone() const { return stepped_ && elapsed_ >= getDuration(); }

}  // namespace engine
