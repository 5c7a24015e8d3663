// The game's one sound manager: background music and effects through the engine's audio engine.
// It keeps the names of the preloaded effects so each is loaded once, the name of the music loaded
// last, and its own flag telling whether music plays, so that pause, resume and stop reach the
// audio engine only when they make sense. Engine thread only.
#pragma once

#include <cstdint>
#include <string>

class CSound {
public:
    // Room in effectNames. A preload beyond it is refused (logged, nothing stored or preloaded);
    // the effect still plays, loaded by the audio engine when it is first played.
    static constexpr int kEffectNameCapacity = 200;
    // keptEffectId when no effect is kept, and the id stopEffectMusic reads as "the kept one".
    static constexpr uint32_t kNoEffectId = 0xFFFFFFFFu;

    CSound();
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    static CSound* getSingleton();

    void preLoadEffectMusic(const char* name);
    // Appends without looking for the name first, so a name can appear twice.
    void preLoadNoCheckEffectMusic(const char* name);
    void preLoadBackMusic(const char* name);
    uint32_t playEffectMusic(const char* name, bool keepId);
    void stopEffectMusic(uint32_t soundId);
    // Restarts the music from the beginning even when it is the one playing.
    void playBackMusic(const char* name);
    void playBackMusic(std::string name);
    void resumeBackMusic();
    void pauseBackMusic();
    // Keeps the music's data and backMusicName.
    void stopBackMusic();
    void setBackVolume(float volume);
    float getBackVolume();
    void setEffectVolume(float volume);
    float getEffectVolume();
    void allUnLoad();
    bool nowMusicPlay();

    // True from playBackMusic or resumeBackMusic until pauseBackMusic or stopBackMusic.
    bool musicPlaying;
    uint32_t keptEffectId;
    // The first effectCount entries are the preloaded effects in preload order; the rest are empty.
    std::string effectNames[kEffectNameCapacity];
    int32_t effectCount;
    std::string backMusicName;
};

// Constructed when the library is loaded, destroyed at process exit.
extern CSound __sound;
