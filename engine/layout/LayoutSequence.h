// A timeline of a layout document: its id, name, length, chaining and (version 5) the callback
// and sound channels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/layout/LayoutProperty.h"

namespace engine {

struct LayoutCallbackKeyframe {
    float time = 0;
    std::string selector;
    LayoutTarget target = LayoutTarget::None;
};

struct LayoutSoundKeyframe {
    float time = 0;
    std::string file;
    float pitch = 1, pan = 0, gain = 1;
};

struct LayoutSequence {
    uint32_t id = 0;
    std::string name;
    float duration = 0;                             // seconds
    int32_t chainedSequenceId = -1;                 // -1: none; may be the sequence itself (a loop)
    std::vector<LayoutCallbackKeyframe> callbacks;  // version 5 only
    std::vector<LayoutSoundKeyframe> sounds;        // version 5 only
};

bool operator==(const LayoutCallbackKeyframe& a, const LayoutCallbackKeyframe& b);
bool operator==(const LayoutSoundKeyframe& a, const LayoutSoundKeyframe& b);
bool operator==(const LayoutSequence& a, const LayoutSequence& b);
inline bool operator!=(const LayoutSequence& a, const LayoutSequence& b) { return !(a == b); }

}  // namespace engine
