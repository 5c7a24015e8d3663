#include "audio/CSound.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

CSound __sound;

namespace {

engine::AudioEngine* audioEngine = nullptr;

}  // namespace

CSound::CSound() : musicPlaying(false), keptEffectId(kNoEffectId), effectCount(0)
{
    audioEngine = engine::AudioEngine::getInstance();
}

CSound::~CSound()
{
    if (musicPlaying) stopBackMusic();
    allUnLoad();
    // At process exit the engine may have ended already; ending again does nothing.
    audioEngine->end();
}

CSound* CSound::getSingleton() { return &__sound; }

void CSound::preLoadEffectMusic(const char* name)
{
    for (int32_t i = 0; i < effectCount; ++i)
        if (effectNames[i] == name) return;
    preLoadNoCheckEffectMusic(name);
}

void CSound::preLoadNoCheckEffectMusic(const char* name)
{
    if (effectCount >= kEffectNameCapacity) {
        engine::log(
            "CSound: the effect list is full (%d names); '%s' is not preloaded and loads "
            "when it is first played",
            kEffectNameCapacity, name);
        return;
    }
    audioEngine->preloadEffect(name);
    effectNames[effectCount] = name;
    ++effectCount;
}

void CSound::preLoadBackMusic(const char* name)
{
    if (backMusicName == name) return;
    audioEngine->preloadBackgroundMusic(name);
    backMusicName = name;
}

uint32_t CSound::playEffectMusic(const char* name, bool keepId)
{
    preLoadEffectMusic(name);
    const uint32_t soundId = audioEngine->playEffect(name, false, 1.0f, 0.0f, 1.0f);
    if (keepId) keptEffectId = soundId;
    return soundId;
}

void CSound::stopEffectMusic(uint32_t soundId)
{
    if (soundId != kNoEffectId) {
        audioEngine->stopEffect(soundId);
        return;
    }
    if (keptEffectId == kNoEffectId) return;
    audioEngine->stopEffect(keptEffectId);
    keptEffectId = kNoEffectId;
}

void CSound::playBackMusic(const char* name)
{
    if (musicPlaying) stopBackMusic();
    musicPlaying = true;
    preLoadBackMusic(name);
    audioEngine->playBackgroundMusic(name, true);
}

void CSound::playBackMusic(std::string name) { playBackMusic(name.c_str()); }

void CSound::resumeBackMusic()
{
    if (backMusicName.empty() || musicPlaying) return;
    audioEngine->resumeBackgroundMusic();
    musicPlaying = true;
}

void CSound::pauseBackMusic()
{
    if (!musicPlaying) return;
    musicPlaying = false;
    audioEngine->pauseBackgroundMusic();
}

void CSound::stopBackMusic()
{
    if (!musicPlaying) return;
    musicPlaying = false;
    audioEngine->stopBackgroundMusic(false);
}

void CSound::setBackVolume(float volume) { audioEngine->setBackgroundMusicVolume(volume); }

float CSound::getBackVolume() { return audioEngine->getBackgroundMusicVolume(); }

void CSound::setEffectVolume(float volume) { audioEngine->setEffectsVolume(volume); }

float CSound::getEffectVolume() { return audioEngine->getEffectsVolume(); }

void CSound::allUnLoad()
{
    for (int32_t i = 0; i < effectCount; ++i) {
        audioEngine->unloadEffect(effectNames[i]);
        effectNames[i].clear();
    }
    effectCount = 0;
}

bool CSound::nowMusicPlay() { return musicPlaying; }
