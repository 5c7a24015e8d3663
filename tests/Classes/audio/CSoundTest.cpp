// CSound against the recording audio back end: what reaches the audio engine, and in which order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/CSound.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"

namespace {

using Calls = std::vector<std::string>;

class SoundManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto recording = std::make_unique<engine::RecordingAudioBackend>();
        backend = recording.get();
        audio->setBackend(std::move(recording));
        sound = std::make_unique<CSound>();
    }
    void TearDown() override
    {
        sound.reset();
        audio->end();
    }

    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    engine::RecordingAudioBackend* backend = nullptr;
    std::unique_ptr<CSound> sound;
};

TEST(SoundSingleton, IsTheGlobalAndStartsStoppedWithNothingLoaded)
{
    EXPECT_EQ(CSound::getSingleton(), &__sound);
    EXPECT_FALSE(__sound.nowMusicPlay());
    EXPECT_EQ(__sound.keptEffectId, 0xFFFFFFFFu);
    EXPECT_EQ(__sound.effectCount, 0);
    EXPECT_EQ(__sound.backMusicName, "");
    for (const std::string& name : __sound.effectNames) EXPECT_EQ(name, "");
}

TEST_F(SoundManager, EffectsArePreloadedOnceByExactNameAndPlayedEveryTime)
{
    const uint32_t first = sound->playEffectMusic("a.mp3", false);
    const uint32_t second = sound->playEffectMusic("a.mp3", false);
    sound->playEffectMusic("A.mp3", false);
    EXPECT_EQ(backend->calls(),
              (Calls{"preloadEffect a.mp3", "playEffect a.mp3 once pitch=1 pan=0 gain=1 -> 1",
                     "playEffect a.mp3 once pitch=1 pan=0 gain=1 -> 2", "preloadEffect A.mp3",
                     "playEffect A.mp3 once pitch=1 pan=0 gain=1 -> 3"}));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(sound->effectCount, 2);
    EXPECT_EQ(sound->effectNames[0], "a.mp3");
    EXPECT_EQ(sound->effectNames[1], "A.mp3");
    EXPECT_EQ(sound->keptEffectId, 0xFFFFFFFFu) << "keepId false must not keep the id";
}

TEST_F(SoundManager, UncheckedPreloadAppendsEvenTwiceAndALaterPlayFindsTheName)
{
    sound->preLoadNoCheckEffectMusic("ef_button.mp3");
    sound->playEffectMusic("ef_button.mp3", false);
    EXPECT_EQ(sound->effectCount, 1);
    sound->preLoadNoCheckEffectMusic("ef_button.mp3");
    sound->preLoadEffectMusic("ef_button.mp3");
    EXPECT_EQ(sound->effectCount, 2);
    EXPECT_EQ(sound->effectNames[1], "ef_button.mp3");
    EXPECT_EQ(backend->calls(),
              (Calls{"preloadEffect ef_button.mp3", "playEffect ef_button.mp3 once pitch=1 pan=0 gain=1 -> 1",
                     "preloadEffect ef_button.mp3"}));
}

TEST_F(SoundManager, PlayingMusicAgainRestartsItWithoutAnotherPreload)
{
    sound->playBackMusic("game.mp3");
    sound->playBackMusic("game.mp3");
    sound->playBackMusic(std::string("furi.mp3"));
    EXPECT_EQ(backend->calls(),
              (Calls{"preloadMusic game.mp3", "playMusic game.mp3 loop", "stopMusic keep", "playMusic game.mp3 loop",
                     "stopMusic keep", "preloadMusic furi.mp3", "playMusic furi.mp3 loop"}));
    EXPECT_TRUE(sound->nowMusicPlay());
    EXPECT_EQ(sound->backMusicName, "furi.mp3");
}

TEST_F(SoundManager, PauseResumeAndStopPassOnlyWhenTheyMakeSense)
{
    struct Step {
        const char* action;
        Calls reached;
        bool playingAfter;
    };
    // One session from a fresh manager; each step lists what it alone sends to the audio engine.
    const Step steps[] = {
        {"resume", {}, false},  // no music was ever started
        {"pause", {}, false},
        {"stop", {}, false},
        {"play", {"preloadMusic kaiso.mp3", "playMusic kaiso.mp3 loop"}, true},
        {"resume", {}, true},  // already playing
        {"pause", {"pauseMusic"}, false},
        {"pause", {}, false},
        {"stop", {}, false},  // paused music is not playing, so stop does nothing
        {"resume", {"resumeMusic"}, true},
        {"stop", {"stopMusic keep"}, false},
        {"stop", {}, false},
        {"resume", {"resumeMusic"}, true},  // the name is kept after a stop
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        backend->clearCalls();
        const std::string action = step.action;
        if (action == "resume") sound->resumeBackMusic();
        if (action == "pause") sound->pauseBackMusic();
        if (action == "stop") sound->stopBackMusic();
        if (action == "play") sound->playBackMusic("kaiso.mp3");
        EXPECT_EQ(backend->calls(), step.reached);
        EXPECT_EQ(sound->nowMusicPlay(), step.playingAfter);
        EXPECT_EQ(sound->musicPlaying, step.playingAfter);
    }
    EXPECT_EQ(sound->backMusicName, "kaiso.mp3");
}

TEST_F(SoundManager, PauseAndStopIgnoreMusicStartedBehindTheManagersBack)
{
    audio->playBackgroundMusic("akuma.mp3");
    backend->clearCalls();
    sound->pauseBackMusic();
    sound->stopBackMusic();
    EXPECT_EQ(backend->calls(), Calls{});
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(SoundManager, TheKeptEffectIdIsStoppedOnceThroughTheNoIdValue)
{
    sound->stopEffectMusic(0xFFFFFFFFu);
    EXPECT_EQ(backend->calls(), Calls{}) << "no kept id: nothing to stop";
    sound->playEffectMusic("a.mp3", false);
    const uint32_t kept = sound->playEffectMusic("b.mp3", true);
    sound->playEffectMusic("a.mp3", false);
    EXPECT_EQ(sound->keptEffectId, kept);
    backend->clearCalls();
    sound->stopEffectMusic(0xFFFFFFFFu);
    sound->stopEffectMusic(0xFFFFFFFFu);
    sound->stopEffectMusic(7);
    EXPECT_EQ(backend->calls(), (Calls{"stopEffect " + std::to_string(kept), "stopEffect 7"}));
    EXPECT_EQ(sound->keptEffectId, 0xFFFFFFFFu);
}

TEST_F(SoundManager, VolumesGoToTheAudioEngineAndReadBack)
{
    sound->setBackVolume(0.25f);
    sound->setEffectVolume(0.75f);
    EXPECT_EQ(sound->getBackVolume(), 0.25f);
    EXPECT_EQ(sound->getEffectVolume(), 0.75f);
    EXPECT_EQ(backend->calls(), (Calls{"setMusicVolume 0.25", "setEffectsVolume 0.75"}));
}

TEST_F(SoundManager, UnloadingAllEmptiesTheListSoTheNextPlayPreloadsAgain)
{
    sound->preLoadEffectMusic("a.mp3");
    sound->preLoadEffectMusic("b.mp3");
    backend->clearCalls();
    sound->allUnLoad();
    EXPECT_EQ(backend->calls(), (Calls{"unloadEffect a.mp3", "unloadEffect b.mp3"}));
    EXPECT_EQ(sound->effectCount, 0);
    EXPECT_EQ(sound->effectNames[0], "");
    EXPECT_EQ(sound->effectNames[1], "");
    backend->clearCalls();
    sound->playEffectMusic("b.mp3", false);
    EXPECT_EQ(backend->calls().front(), "preloadEffect b.mp3");
    EXPECT_EQ(sound->effectNames[0], "b.mp3");
}

TEST_F(SoundManager, DestructionStopsMusicUnloadsEffectsAndEndsTheEngine)
{
    sound->preLoadEffectMusic("ef_button.mp3");
    sound->playEffectMusic("a.mp3", false);
    sound->playBackMusic("ending.mp3");
    backend->clearCalls();
    sound.reset();
    EXPECT_EQ(backend->calls(),
              (Calls{"stopMusic keep", "unloadEffect ef_button.mp3", "unloadEffect a.mp3", "shutdown"}));
    EXPECT_TRUE(audio->hasEnded());
}

TEST_F(SoundManager, DestructionAfterTheEngineHasEndedIsSafeAndReachesNothing)
{
    sound->playEffectMusic("a.mp3", false);
    sound->playBackMusic("game.mp3");
    audio->end();
    backend->clearCalls();
    sound.reset();
    EXPECT_EQ(backend->calls(), Calls{});
}

TEST_F(SoundManager, A201stEffectNameIsRefusedButStillPlays)
{
    for (int i = 0; i < CSound::kEffectNameCapacity; ++i)
        sound->preLoadEffectMusic(("e" + std::to_string(i) + ".mp3").c_str());
    ASSERT_EQ(sound->effectCount, 200);
    backend->clearCalls();
    engine::LogCapture capture;
    sound->preLoadNoCheckEffectMusic("extra.mp3");
    sound->playEffectMusic("e199.mp3", false);
    const uint32_t id = sound->playEffectMusic("extra.mp3", false);
    EXPECT_EQ(sound->effectCount, 200);
    EXPECT_EQ(sound->effectNames[199], "e199.mp3");
    EXPECT_EQ(backend->calls(),
              (Calls{"playEffect e199.mp3 once pitch=1 pan=0 gain=1 -> 1",
                     "playEffect extra.mp3 once pitch=1 pan=0 gain=1 -> 2"}));
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(capture.count("CSound: the effect list is full (200 names); 'extra.mp3'"), 2u);
}

}  // namespace
