// Fades the target to fully transparent from whatever opacity it has when the action starts.
#pragma once

#include "engine/runtime/FadeTo.h"

namespace engine {

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

protected:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

}  // namespace engine
