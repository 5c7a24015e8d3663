#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/DefaultAudioBackend.h"

namespace engine {

namespace {

// NaN counts as silent and centred.
float clampUnit(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }
float clampPan(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f); }

}  // namespace

AudioEngine* AudioEngine::getInstance()
{
    static AudioEngine* instance = new AudioEngine();
    return instance;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend)
{
    if (backend_ && !ended_) backend_->shutdown();
    backend_ = std::move(backend);
    ended_ = false;
    musicVolume_ = 1.0f;
    effectsVolume_ = 1.0f;
}

AudioBackend* AudioEngine::backend()
{
    if (ended_) return nullptr;
    if (!backend_) setBackend(makeDefaultAudioBackend());
    return backend_.get();
}

void AudioEngine::preloadBackgroundMusic(const std::string& file)
{
    if (auto* b = backend()) b->preloadMusic(file);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop)
{
    if (auto* b = backend()) b->playMusic(file, loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData)
{
    if (auto* b = backend()) b->stopMusic(releaseData);
}

void AudioEngine::pauseBackgroundMusic()
{
    if (auto* b = backend()) b->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic()
{
    if (auto* b = backend()) b->resumeMusic();
}

bool AudioEngine::isBackgroundMusicPlaying()
{
    auto* b = backend();
    return b && b->isMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float volume)
{
    musicVolume_ = clampUnit(volume);
    if (auto* b = backend()) b->setMusicVolume(musicVolume_);
}

void AudioEngine::preloadEffect(const std::string& file)
{
    if (auto* b = backend()) b->preloadEffect(file);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain)
{
    auto* b = backend();
    if (!b) return 0;
    return b->playEffect(file, loop, pitch, clampPan(pan), clampUnit(gain));
}

void AudioEngine::stopEffect(unsigned id)
{
    if (auto* b = backend()) b->stopEffect(id);
}

void AudioEngine::unloadEffect(const std::string& file)
{
    if (auto* b = backend()) b->unloadEffect(file);
}

void AudioEngine::setEffectsVolume(float volume)
{
    effectsVolume_ = clampUnit(volume);
    if (auto* b = backend()) b->setEffectsVolume(effectsVolume_);
}

void AudioEngine::end()
{
    if (ended_) return;
    ended_ = true;
    if (backend_) backend_->shutdown();
}

void AudioEngine::endForExit()
{
    if (ended_) return;
    ended_ = true;
    if (backend_) backend_->shutdownForExit();
}

}  // namespace engine
