// Sound in a browser page through Web Audio: the page's audio object decodes the asset's bytes
// (MP3 included) and plays one music track and any number of effects. Browsers start sound only
// after the reader's first tap, so what is asked for before it waits and plays from then on.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace engine {

class WebAudioBackend : public AudioBackend {
public:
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

private:
    // Hands the file's bytes to the page once; false when the file cannot be read.
    bool load(const std::string& file);

    std::unordered_map<std::string, bool> loaded_;  // file -> readable
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    unsigned lastEffect_ = 0;
};

}  // namespace engine
