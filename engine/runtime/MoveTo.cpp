#include "engine/runtime/MoveTo.h"

#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    auto* action = new MoveTo(duration, position);
    action->autorelease();
    return action;
}

void MoveTo::startWithTarget(Node* target)
{
    setDelta(end_ - target->getPosition());
    MoveBy::startWithTarget(target);
}

}  // namespace engine
