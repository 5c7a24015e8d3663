// The base of every action: something that changes a node over time, stepped by the action
// manager with each frame's dt.
//
// Life of an action: startWithTarget when it is run (this also resets it, so an action can be
// run again), then step(dt) every frame until isDone, then stop. An action runs on one target at
// a time.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt) = 0;
    // Applies the state at `progress`, 0 at the start and 1 at the end.
    virtual void update(float progress);
    virtual bool isDone() const;

    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;

private:
    Node* target_ = nullptr;  // borrowed: the target outlives its running actions
    int tag_ = kInvalidTag;
};

}  // namespace engine
