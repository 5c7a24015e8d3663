// An audio back end for tests: plays nothing and writes every call, in order, as one line of text.
//
// Line forms: "preloadMusic F", "playMusic F loop|once", "pauseMusic", "resumeMusic",
// "stopMusic keep|release", "setMusicVolume V", "preloadEffect F",
// "playEffect F loop|once pitch=P pan=N gain=G -> ID", "stopEffect ID", "unloadEffect F",
// "setEffectsVolume V", "shutdown" (numbers as printf's %g). isMusicPlaying is answered from the
// calls seen so far and is not written.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class RecordingAudioBackend : public AudioBackend {
public:
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool releaseData) override;
    bool isMusicPlaying() const override { return musicStarted_ && !musicPaused_; }
    void setMusicVolume(float volume) override;

    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void unloadEffect(const std::string& file) override;
    void setEffectsVolume(float volume) override;

    void shutdown() override;

private:
    void record(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::vector<std::string> calls_;
    bool musicStarted_ = false;
    bool musicPaused_ = false;
    // Ids count up from 1, as a real back end's would.
    unsigned lastEffectId_ = 0;
};

}  // namespace engine
