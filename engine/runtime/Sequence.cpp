#include "engine/runtime/Sequence.h"

namespace engine {

namespace {

float totalDuration(const std::vector<FiniteTimeAction*>& actions)
{
    float total = 0;
    for (FiniteTimeAction* action : actions) {
        if (action) total += action->getDuration();
    }
    return total;
}

}  // namespace

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions)
{
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    auto* sequence = new Sequence(actions);
    sequence->autorelease();
    return sequence;
}

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions) : ActionInterval(totalDuration(actions))
{
    double start = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        action->retain();
        actions_.push_back(action);
        starts_.push_back(start);
        start += action->getDuration();
    }
}

Sequence::~Sequence()
{
    for (FiniteTimeAction* action : actions_) action->release();
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop()
{
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    current_ = actions_.size();
    ActionInterval::stop();
}

void Sequence::update(float progress)
{
    double now = progress * static_cast<double>(getDuration());
    while (current_ < actions_.size() && getTarget()) {
        FiniteTimeAction* action = actions_[current_];
        if (!currentStarted_) {
            action->startWithTarget(getTarget());
            currentStarted_ = true;
        }
        double start = starts_[current_];
        double duration = action->getDuration();
        if (progress >= 1 || now >= start + duration) {
            action->update(1);
            // The update may have stopped this sequence (stopAllActions, removal with cleanup);
            // stop() then already finished the current action.
            if (!getTarget()) return;
            action->stop();
            currentStarted_ = false;
            ++current_;
            continue;
        }
        action->update(static_cast<float>((now - start) / duration));
        return;
    }
}

}  // namespace engine
