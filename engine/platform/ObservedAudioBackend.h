// An audio back end that forwards every call to another one and remembers what was asked of it:
// the music started last and not stopped since, and the effects played since the last look. The
// headless driver reports these, so they come from the calls and not from the device (a missing
// file or a silent driver still shows what the game asked for).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class ObservedAudioBackend : public AudioBackend {
public:
    explicit ObservedAudioBackend(std::unique_ptr<AudioBackend> inner);

    // "" when no music was started or it was stopped; paused music still counts.
    const std::string& getMusic() const { return music_; }
    // The effect files played since the previous call, in order; the list starts over.
    std::vector<std::string> takeEffects();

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
    void shutdownForExit() override;

private:
    std::unique_ptr<AudioBackend> inner_;
    std::string music_;
    std::vector<std::string> effects_;
};

}  // namespace engine
