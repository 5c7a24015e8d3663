// A generic timed tween: over the duration, calls back with a value going from `from` to `to`
// (linearly), ending exactly on `to`. With 0 and 1 the value is the progress itself. Animated
// properties that no other action covers (a scroll view's content offset, a volume) use it.
#pragma once

#include <functional>

#include "engine/runtime/ActionInterval.h"

namespace engine {

class ActionTween : public ActionInterval {
public:
    using Callback = std::function<void(float value)>;
    static ActionTween* create(float duration, float from, float to, const Callback& callback);
    void update(float progress) override;

protected:
    ActionTween(float duration, float from, float to, const Callback& callback)
        : ActionInterval(duration),
          from_(from),
          to_(to),
          callback_(callback)
    {
    }

private:
    float from_;
    float to_;
    Callback callback_;
};

}  // namespace engine
