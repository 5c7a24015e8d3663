#include "engine/layout/LayoutSequence.h"

#include <cmath>

namespace engine {
namespace {
bool sameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
}  // namespace

bool operator==(const LayoutCallbackKeyframe& a, const LayoutCallbackKeyframe& b)
{
    return sameFloat(a.time, b.time) && a.selector == b.selector && a.target == b.target;
}

bool operator==(const LayoutSoundKeyframe& a, const LayoutSoundKeyframe& b)
{
    return sameFloat(a.time, b.time) && a.file == b.file && sameFloat(a.pitch, b.pitch) && sameFloat(a.pan, b.pan)
        && sameFloat(a.gain, b.gain);
}

bool operator==(const LayoutSequence& a, const LayoutSequence& b)
{
    return a.id == b.id && a.name == b.name && sameFloat(a.duration, b.duration)
        && a.chainedSequenceId == b.chainedSequenceId && a.callbacks == b.callbacks && a.sounds == b.sounds;
}

}  // namespace engine
