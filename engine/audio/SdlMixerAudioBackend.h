// The audio back end that plays through SDL2_mixer: MP3 (and the other formats SDL2_mixer decodes)
// for music and effects.
//
// The device is opened on the first call that needs it, and only once: if opening fails the
// reason is logged and this back end stays silent. SDL2_mixer itself is loaded then too, unless
// preloadLibrary() has loaded it on a worker thread already (MixerLibrary). It runs on any SDL audio driver, including
// "dummy" and "disk" (set SDL_AUDIODRIVER before the first call). A file that is missing or cannot
// be decoded is logged once, naming the file and the reason, and plays nothing.
//
// SDL2_mixer cannot change pitch: effects always play at their own pitch, and a pitch other than
// 1.0 is noted in the log once and otherwise ignored.
#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SdlMixerAudioBackend : public AudioBackend {
public:
    // The output format asked of the device: interleaved signed 16-bit samples in the machine's
    // byte order, at this rate and channel count (what the disk driver writes).
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    // Starts loading SDL2_mixer on a worker thread, so that the first sound finds it loaded
    // instead of loading it on the engine thread. Optional; from any thread, at most once.
    static void preloadLibrary();

    SdlMixerAudioBackend();
    ~SdlMixerAudioBackend() override;

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool releaseData) override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;

    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void unloadEffect(const std::string& file) override;
    void setEffectsVolume(float volume) override;

    void shutdown() override;
    // Halts every channel and the music, so the device plays silence from its next buffer, and
    // leaves the device open: SDL's close waits two device buffers (46 ms) for a drain that a
    // process about to exit has no use for.
    void shutdownForExit() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
