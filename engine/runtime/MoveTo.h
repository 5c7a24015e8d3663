// Moves the target to a position over the duration, from where it is when the action starts.
#pragma once

#include "engine/runtime/MoveBy.h"

namespace engine {

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

protected:
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, Vec2()), end_(position) {}

private:
    Vec2 end_;
};

}  // namespace engine
