// Loading SDL2_mixer on a worker or at the first sound.
#include "engine/audio/MixerLibrary.h"

#include <future>
#include <mutex>

#include "engine/base/SharedLibrary.h"

namespace engine {

// SDL2_mixer's current ABI.
constexpr const char* kMixerLibrary = SharedLibrary::fileNameFor("libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so");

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
        state.loaded = std::async(onWorker ? std::launch::async : std::launch::deferred, [&state] {
                           return state.library.load(state.error);
                       }).share();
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
    const SharedLibrary library(kMixerLibrary, error);
    return library.isLoaded() && library.lookUp("Mix_Init", init, error) && library.lookUp("Mix_Quit", quit, error)
        && library.lookUp("Mix_OpenAudioDevice", openAudioDevice, error)
        && library.lookUp("Mix_CloseAudio", closeAudio, error)
        && library.lookUp("Mix_AllocateChannels", allocateChannels, error)
        && library.lookUp("Mix_GroupAvailable", groupAvailable, error)
        && library.lookUp("Mix_LoadMUS", loadMusic, error) && library.lookUp("Mix_FreeMusic", freeMusic, error)
        && library.lookUp("Mix_PlayMusic", playMusic, error) && library.lookUp("Mix_HaltMusic", haltMusic, error)
        && library.lookUp("Mix_PauseMusic", pauseMusic, error) && library.lookUp("Mix_ResumeMusic", resumeMusic, error)
        && library.lookUp("Mix_PlayingMusic", playingMusic, error)
        && library.lookUp("Mix_PausedMusic", pausedMusic, error)
        && library.lookUp("Mix_VolumeMusic", volumeMusic, error) && library.lookUp("Mix_LoadWAV", loadWav, error)
        && library.lookUp("Mix_FreeChunk", freeChunk, error) && library.lookUp("Mix_PlayChannel", playChannel, error)
        && library.lookUp("Mix_HaltChannel", haltChannel, error) && library.lookUp("Mix_Volume", volume, error)
        && library.lookUp("Mix_SetPanning", setPanning, error);
}

}  // namespace engine
