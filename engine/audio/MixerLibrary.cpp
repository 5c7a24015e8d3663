// Loading SDL2_mixer on a worker or at the first sound.
#include "engine/audio/MixerLibrary.h"

#include <future>
#include <mutex>

#include "engine/base/SharedLibrary.h"

namespace engine {

namespace {

// SDL2_mixer's current ABI: its soname on Linux; an app's own libraries on Android are unversioned.
#ifdef __ANDROID__
const char* const kMixerLibrary = "libSDL2_mixer.so";
#else
const char* const kMixerLibrary = "libSDL2_mixer-2.0.so.0";
#endif

template <typename Function>
bool lookUp(void* library, const char* name, Function& function, std::string& error)
{
    return SharedLibrary::lookUp(library, kMixerLibrary, name, function, error);
}

}  // namespace

struct MixerLibrary::Loading {
    std::once_flag started;
    // Ready once the load has run; true when it succeeded.
    std::shared_future<bool> loaded;
    MixerLibrary library;
    std::string error;
};

MixerLibrary::Loading& MixerLibrary::loading()
{
    // Never destroyed: a preload may still be running while the process exits.
    static Loading* const state = new Loading();
    return *state;
}

void MixerLibrary::start(bool onWorker)
{
    Loading& state = loading();
    std::call_once(state.started, [&state, onWorker] {
        // A deferred load runs on the first thread that waits for it.
        state.loaded = std::async(onWorker ? std::launch::async : std::launch::deferred,
                                  [&state] { return state.library.load(state.error); })
                           .share();
    });
}

void MixerLibrary::preload() { start(true); }

const MixerLibrary* MixerLibrary::get(std::string& error)
{
    start(false);
    Loading& state = loading();
    if (state.loaded.get()) return &state.library;
    error = state.error;
    return nullptr;
}

bool MixerLibrary::load(std::string& error)
{
    void* library = SharedLibrary::open(kMixerLibrary, error);
    return library && lookUp(library, "Mix_Init", init, error) && lookUp(library, "Mix_Quit", quit, error) &&
           lookUp(library, "Mix_OpenAudioDevice", openAudioDevice, error) &&
           lookUp(library, "Mix_CloseAudio", closeAudio, error) &&
           lookUp(library, "Mix_AllocateChannels", allocateChannels, error) &&
           lookUp(library, "Mix_GroupAvailable", groupAvailable, error) &&
           lookUp(library, "Mix_LoadMUS", loadMusic, error) && lookUp(library, "Mix_FreeMusic", freeMusic, error) &&
           lookUp(library, "Mix_PlayMusic", playMusic, error) && lookUp(library, "Mix_HaltMusic", haltMusic, error) &&
           lookUp(library, "Mix_PauseMusic", pauseMusic, error) &&
           lookUp(library, "Mix_ResumeMusic", resumeMusic, error) &&
           lookUp(library, "Mix_PlayingMusic", playingMusic, error) &&
           lookUp(library, "Mix_PausedMusic", pausedMusic, error) &&
           lookUp(library, "Mix_VolumeMusic", volumeMusic, error) && lookUp(library, "Mix_LoadWAV", loadWav, error) &&
           lookUp(library, "Mix_FreeChunk", freeChunk, error) &&
           lookUp(library, "Mix_PlayChannel", playChannel, error) &&
           lookUp(library, "Mix_HaltChannel", haltChannel, error) && lookUp(library, "Mix_Volume", volume, error) &&
           lookUp(library, "Mix_SetPanning", setPanning, error);
}

}  // namespace engine
