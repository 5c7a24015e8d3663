#include "engine/runtime/RepeatForever.h"

#include "engine/runtime/ActionInterval.h"

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    auto* repeat = new RepeatForever(action);
    repeat->autorelease();
    return repeat;
}

RepeatForever::RepeatForever(ActionInterval* action) : inner_(action) { inner_->retain(); }

RepeatForever::~RepeatForever() { inner_->release(); }

void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop()
{
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt)
{
    inner_->step(dt);
    if (!getTarget() || !inner_->isDone()) return;
    float carried = inner_->getElapsed() - inner_->getDuration();
    inner_->stop();
    inner_->startWithTarget(getTarget());
    // One carried step per frame at most, so a very short action cannot spin a frame.
    if (carried > 0 && inner_->getDuration() > 0) inner_->step(carried);
}

}  // namespace engine
