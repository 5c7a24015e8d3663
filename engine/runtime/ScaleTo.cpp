#include "engine/runtime/ScaleTo.h"

#include "engine/scene/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    auto* action = new ScaleTo(duration, scaleX, scaleY);
    action->autorelease();
    return action;
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float progress)
{
    getTarget()->setScale(startX_ + (endX_ - startX_) * progress, startY_ + (endY_ - startY_) * progress);
}

}  // namespace engine
