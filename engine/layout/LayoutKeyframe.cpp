#include "engine/layout/LayoutKeyframe.h"

#include <cmath>

namespace engine {
namespace {
bool sameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
}  // namespace

bool operator==(const LayoutKeyframe& a, const LayoutKeyframe& b)
{
    return sameFloat(a.time, b.time) && a.easing == b.easing && sameFloat(a.easingOption, b.easingOption)
        && layoutValuesEqual(a.value, b.value);
}

bool operator==(const LayoutAnimatedProperty& a, const LayoutAnimatedProperty& b)
{
    return a.name == b.name && a.type == b.type && a.keyframes == b.keyframes;
}

bool operator==(const LayoutNodeSequence& a, const LayoutNodeSequence& b)
{
    return a.sequenceId == b.sequenceId && a.properties == b.properties;
}

}  // namespace engine
