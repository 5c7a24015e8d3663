#include "engine/audio/DefaultAudioBackend.h"

#include "engine/audio/SdlMixerAudioBackend.h"

namespace engine {

std::unique_ptr<AudioBackend> makeDefaultAudioBackend() { return std::make_unique<SdlMixerAudioBackend>(); }

}  // namespace engine
