#include "engine/runtime/DelayTime.h"

namespace engine {

DelayTime* DelayTime::create(float duration)
{
    auto* action = new DelayTime(duration);
    action->autorelease();
    return action;
}

}  // namespace engine
