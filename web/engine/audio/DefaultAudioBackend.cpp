#include "engine/audio/DefaultAudioBackend.h"

#include "engine/audio/WebAudioBackend.h"

namespace engine {

std::unique_ptr<AudioBackend> makeDefaultAudioBackend() { return std::make_unique<WebAudioBackend>(); }

}  // namespace engine
