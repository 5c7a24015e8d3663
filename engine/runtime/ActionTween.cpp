#include "engine/runtime/ActionTween.h"

namespace engine {

ActionTween* ActionTween::create(float duration, float from, float to, const Callback& callback)
{
    auto* action = new ActionTween(duration, from, to, callback);
    action->autorelease();
    return action;
}

void ActionTween::update(float progress)
{
    if (!callback_) return;
    // Called through a copy, so the callback may safely drop the last reference to this action.
    Callback callback = callback_;
    callback(progress >= 1 ? to_ : from_ + (to_ - from_) * progress);
}

}  // namespace engine
