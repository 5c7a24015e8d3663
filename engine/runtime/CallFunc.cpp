#include "engine/runtime/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(const std::function<void()>& function)
{
    auto* action = new CallFunc(function);
    action->autorelease();
    return action;
}

void CallFunc::update(float)
{
    if (!function_) return;
    // Called through a copy, so the function may safely drop the last reference to this action.
    std::function<void()> function = function_;
    function();
}

}  // namespace engine
