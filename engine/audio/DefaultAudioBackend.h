// The back end the audio engine makes for itself when none was set: the platform's own (the
// build chooses the file that makes it; SDL2_mixer on the desktop).
#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

std::unique_ptr<AudioBackend> makeDefaultAudioBackend();

}  // namespace engine
