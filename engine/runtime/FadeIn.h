// Fades the target to fully opaque from whatever opacity it has when the action starts.
#pragma once

#include "engine/runtime/FadeTo.h"

namespace engine {

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

protected:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

}  // namespace engine
