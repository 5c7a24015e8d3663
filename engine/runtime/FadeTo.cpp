#include "engine/runtime/FadeTo.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    auto* action = new FadeTo(duration, opacity);
    action->autorelease();
    return action;
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    fromOpacity_ = target->getOpacity();
}

void FadeTo::update(float progress)
{
    float value = fromOpacity_ + (toOpacity_ - fromOpacity_) * progress;
    getTarget()->setOpacity(static_cast<uint8_t>(std::lround(value)));
}

}  // namespace engine
