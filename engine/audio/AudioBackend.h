// The interface every audio back end implements; AudioEngine forwards each of its calls here.
//
// Files are asset names resolved through FileUtils. Volumes and gains arrive already clamped to
// 0.0..1.0 and pans to -1.0..1.0. A back end never throws: a file it cannot load is logged and
// plays nothing.
#pragma once

#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void preloadMusic(const std::string& file) = 0;
    // Replaces whatever music is playing; loop repeats it until stopped.
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void pauseMusic() = 0;
    // Continues paused music from where it stopped; music that is not paused is left alone.
    virtual void resumeMusic() = 0;
    // releaseData false keeps the loaded music so that playing it again does not reload it.
    virtual void stopMusic(bool releaseData) = 0;
    // True while music plays and is not paused.
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual void preloadEffect(const std::string& file) = 0;
    // Returns the new effect's id, never 0 and never 0xFFFFFFFF; 0 when nothing plays.
    virtual unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) = 0;
    // An id whose effect has ended or was never played is ignored.
    virtual void stopEffect(unsigned id) = 0;
    // Stops the effect where it plays and frees its data.
    virtual void unloadEffect(const std::string& file) = 0;
    virtual void setEffectsVolume(float volume) = 0;

    // Stops everything, frees all data and closes the device. Nothing is called after it.
    virtual void shutdown() = 0;
    // For a process that is about to exit: stops every sound at once and may leave the device and
    // the loaded data to the process's end instead of closing them (closing can wait for the
    // device to drain). Nothing is called after it.
    virtual void shutdownForExit() { shutdown(); }
};

}  // namespace engine
