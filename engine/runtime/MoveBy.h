// Moves the target by a displacement over the duration, from where it is when the action starts.
#pragma once

#include "engine/base/Vec2.h"
#include "engine/runtime/ActionInterval.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), delta_(delta) {}
    void setDelta(const Vec2& delta) { delta_ = delta; }

private:
    Vec2 start_;
    Vec2 delta_;
};

}  // namespace engine
