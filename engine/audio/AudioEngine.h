// The process-wide audio service: one background-music channel and any number of short effects.
//
// Every call goes to the current back end. Unless a back end was set first, the SDL2_mixer back end
// is created on first use (it opens the audio device on its own first use). Engine thread only.
//
// end() shuts the back end down; every later call is ignored until setBackend gives a new one, so
// globals may still call in while the process exits. The instance is never destroyed for the same
// reason.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioEngine {
public:
    static AudioEngine* getInstance();

    // Shuts the current back end down (if it is still running) and makes this one current. A new
    // back end starts with both volumes at 1.0.
    void setBackend(std::unique_ptr<AudioBackend> backend);

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void setBackgroundMusicVolume(float volume);

    void preloadEffect(const std::string& file);
    // pitch 1.0 is normal speed, pan -1.0 (left) to 1.0 (right), gain 0.0 to 1.0 on top of the
    // effects volume. Returns the effect's id (0 when nothing plays).
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void unloadEffect(const std::string& file);
    float getEffectsVolume() const { return effectsVolume_; }
    void setEffectsVolume(float volume);

    // Safe to call any number of times.
    void end();
    // end() for a process about to exit: the back end's shutdownForExit, which may leave the
    // device to the process's end.
    void endForExit();
    bool hasEnded() const { return ended_; }

private:
    AudioEngine() = default;
    // The back end to call, created on first use; null once the engine has ended.
    AudioBackend* backend();

    std::unique_ptr<AudioBackend> backend_;
    bool ended_ = false;
    // Volumes live here so they can be read back whatever the back end is.
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace engine
