#include "engine/platform/ObservedAudioBackend.h"

namespace engine {

ObservedAudioBackend::ObservedAudioBackend(std::unique_ptr<AudioBackend> inner) : inner_(std::move(inner)) {}

std::vector<std::string> ObservedAudioBackend::takeEffects()
{
    std::vector<std::string> effects;
    effects.swap(effects_);
    return effects;
}

void ObservedAudioBackend::preloadMusic(const std::string& file) { inner_->preloadMusic(file); }

void ObservedAudioBackend::playMusic(const std::string& file, bool loop)
{
    music_ = file;
    inner_->playMusic(file, loop);
}

void ObservedAudioBackend::pauseMusic() { inner_->pauseMusic(); }
void ObservedAudioBackend::resumeMusic() { inner_->resumeMusic(); }

void ObservedAudioBackend::stopMusic(bool releaseData)
{
    music_.clear();
    inner_->stopMusic(releaseData);
}

bool ObservedAudioBackend::isMusicPlaying() const { return inner_->isMusicPlaying(); }
void ObservedAudioBackend::setMusicVolume(float volume) { inner_->setMusicVolume(volume); }
void ObservedAudioBackend::preloadEffect(const std::string& file) { inner_->preloadEffect(file); }

unsigned ObservedAudioBackend::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain)
{
    effects_.push_back(file);
    return inner_->playEffect(file, loop, pitch, pan, gain);
}

void ObservedAudioBackend::stopEffect(unsigned id) { inner_->stopEffect(id); }
void ObservedAudioBackend::unloadEffect(const std::string& file) { inner_->unloadEffect(file); }
void ObservedAudioBackend::setEffectsVolume(float volume) { inner_->setEffectsVolume(volume); }

void ObservedAudioBackend::shutdown()
{
    music_.clear();
    inner_->shutdown();
}

void ObservedAudioBackend::shutdownForExit()
{
    music_.clear();
    inner_->shutdownForExit();
}

}  // namespace engine
