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
    // Copied: the function may stop this action and so release what the member holds.
    std::function<void()> function = function_;
    function();
}

}  // namespace engine
