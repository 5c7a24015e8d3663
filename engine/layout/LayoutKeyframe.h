// Keyframe animation of one node as a layout file stores it: per sequence, per property, the
// keyframes in time order. The animation manager plays these; here they are plain data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/layout/LayoutProperty.h"

namespace engine {

// The easing on a keyframe applies from it to the next keyframe. The numbers are the file's.
enum class LayoutEasing : uint8_t {
    Instant = 0,
    Linear = 1,
    CubicIn = 2,
    CubicOut = 3,
    CubicInOut = 4,
    ElasticIn = 5,
    ElasticOut = 6,
    ElasticInOut = 7,
    BounceIn = 8,
    BounceOut = 9,
    BounceInOut = 10,
    BackIn = 11,
    BackOut = 12,
    BackInOut = 13,
};
constexpr uint32_t kLayoutEasingCount = 14;

// Only the cubic and elastic easings carry an option (rate or period).
constexpr bool layoutEasingHasOption(LayoutEasing easing)
{
    return easing >= LayoutEasing::CubicIn && easing <= LayoutEasing::ElasticInOut;
}

struct LayoutKeyframe {
    float time = 0;
    LayoutEasing easing = LayoutEasing::Linear;
    float easingOption = 0;  // meaningful only when layoutEasingHasOption(easing); else 0
    LayoutValue value;       // a keyframe alternative of the track's type (layoutValueFitsKeyframe)
};
bool operator==(const LayoutKeyframe& a, const LayoutKeyframe& b);

// One animated property in one sequence. `type` uses the property type ids; a Position track's
// values are Vec2 and take their position type from the node's regular `position` property.
struct LayoutAnimatedProperty {
    std::string name;
    LayoutPropertyType type = LayoutPropertyType::Position;
    std::vector<LayoutKeyframe> keyframes;
};
bool operator==(const LayoutAnimatedProperty& a, const LayoutAnimatedProperty& b);

// A node's tracks for the sequence with id sequenceId.
struct LayoutNodeSequence {
    uint32_t sequenceId = 0;
    std::vector<LayoutAnimatedProperty> properties;
};
bool operator==(const LayoutNodeSequence& a, const LayoutNodeSequence& b);

}  // namespace engine
