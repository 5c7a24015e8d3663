#include "engine/runtime/MoveBy.h"

#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta)
{
    auto* action = new MoveBy(duration, delta);
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float progress) { getTarget()->setPosition(start_ + delta_ * progress); }

}  // namespace engine
