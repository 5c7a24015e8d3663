// Runs an action again each time it ends, for ever; time carried past the end of one round
// starts the next.
#pragma once

#include "engine/runtime/Action.h"

namespace engine {

class ActionInterval;

class RepeatForever : public Action {
public:
    // The action is retained.
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

protected:
    explicit RepeatForever(ActionInterval* action);

private:
    ActionInterval* inner_;
};

}  // namespace engine
