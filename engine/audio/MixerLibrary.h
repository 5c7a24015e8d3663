// SDL2_mixer, loaded at run time rather than linked: the library brings every decoder it was
// built with (FluidSynth with GLib and JACK, modplug, FLAC, Opus, Vorbis, ...), about forty
// libraries whose load would otherwise be paid by every start before the first screen. preload()
// loads it on a worker thread while the engine starts; the first sound waits for that load, or
// loads it itself when nothing preloaded it. (The dynamic loader admits one load or symbol look-up
// at a time in the whole process, so a thread that loads libraries meanwhile, as the GL surface's
// set-up does, still waits for part of it.) Only the calls the SDL2_mixer back end makes are
// looked up. Never unloaded.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace engine {

class MixerLibrary {
public:
    // Starts loading on a worker thread, from any thread; later calls do nothing.
    static void preload();
    // The loaded library, waiting for a preload under way, or loading it on the calling thread
    // when none was started; null, with the reason in `error`, when it cannot be loaded.
    static const MixerLibrary* get(std::string& error);

    decltype(&Mix_Init) init = nullptr;
    decltype(&Mix_Quit) quit = nullptr;
    decltype(&Mix_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_GroupAvailable) groupAvailable = nullptr;
    decltype(&Mix_LoadMUS) loadMusic = nullptr;
    decltype(&Mix_FreeMusic) freeMusic = nullptr;
    decltype(&Mix_PlayMusic) playMusic = nullptr;
    decltype(&Mix_HaltMusic) haltMusic = nullptr;
    decltype(&Mix_PauseMusic) pauseMusic = nullptr;
    decltype(&Mix_ResumeMusic) resumeMusic = nullptr;
    decltype(&Mix_PlayingMusic) playingMusic = nullptr;
    decltype(&Mix_PausedMusic) pausedMusic = nullptr;
    decltype(&Mix_VolumeMusic) volumeMusic = nullptr;
    decltype(&Mix_LoadWAV) loadWav = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_PlayChannel) playChannel = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
    decltype(&Mix_SetPanning) setPanning = nullptr;

private:
    MixerLibrary() = default;
    bool load(std::string& error);
    struct Loading;
    static Loading& loading();
    static void start(bool onWorker);
};

}  // namespace engine
