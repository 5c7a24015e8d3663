#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"

namespace {

using Calls = std::vector<std::string>;

class AudioEngineFacade : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto recording = std::make_unique<engine::RecordingAudioBackend>();
        // Taken before the move, which hands ownership to the engine. This pointer only observes:
        // it stays readable after end(), but dangles once another setBackend destroys the object.
        backend = recording.get();
        audio->setBackend(std::move(recording));
    }
    void TearDown() override { audio->end(); }

    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    engine::RecordingAudioBackend* backend = nullptr;
};

TEST_F(AudioEngineFacade, ForwardsEveryCallInOrderWithTheGameDefaults)
{
    audio->preloadBackgroundMusic("game.mp3");
    audio->playBackgroundMusic("game.mp3");
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    audio->stopBackgroundMusic();
    audio->stopBackgroundMusic(true);
    audio->preloadEffect("ef_button.mp3");
    const unsigned first = audio->playEffect("ef_button.mp3");
    const unsigned second = audio->playEffect("a.mp3", true, 1.5f, -0.5f, 0.25f);
    audio->stopEffect(first);
    audio->unloadEffect("ef_button.mp3");
    EXPECT_EQ(backend->calls(),
              (Calls{"preloadMusic game.mp3", "playMusic game.mp3 loop", "pauseMusic", "resumeMusic", "stopMusic keep",
                     "stopMusic release", "preloadEffect ef_button.mp3",
                     "playEffect ef_button.mp3 once pitch=1 pan=0 gain=1 -> 1",
                     "playEffect a.mp3 loop pitch=1.5 pan=-0.5 gain=0.25 -> 2", "stopEffect 1",
                     "unloadEffect ef_button.mp3"}));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
}

TEST_F(AudioEngineFacade, VolumesAreClampedToTheUnitRangeAndReadBack)
{
    struct Case {
        float asked;
        float kept;
    };
    for (const Case& c :
         {Case{0.25f, 0.25f}, Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}, Case{std::nanf(""), 0.0f}, Case{1.0f, 1.0f}}) {
        SCOPED_TRACE(c.asked);
        backend->clearCalls();
        audio->setBackgroundMusicVolume(c.asked);
        audio->setEffectsVolume(c.asked);
        EXPECT_EQ(audio->getBackgroundMusicVolume(), c.kept);
        EXPECT_EQ(audio->getEffectsVolume(), c.kept);
        char kept[32];
        std::snprintf(kept, sizeof kept, "%g", c.kept);
        EXPECT_EQ(backend->calls(),
                  (Calls{std::string("setMusicVolume ") + kept, std::string("setEffectsVolume ") + kept}));
    }
    audio->playEffect("a.mp3", false, 1.0f, 3.0f, 7.0f);
    audio->playEffect("a.mp3", false, 1.0f, -3.0f, -1.0f);
    EXPECT_EQ(backend->calls().at(2), "playEffect a.mp3 once pitch=1 pan=1 gain=1 -> 1");
    EXPECT_EQ(backend->calls().at(3), "playEffect a.mp3 once pitch=1 pan=-1 gain=0 -> 2");
}

TEST_F(AudioEngineFacade, EndingTwiceShutsDownOnceAndLaterCallsAreIgnored)
{
    audio->playBackgroundMusic("game.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->end();
    audio->end();
    EXPECT_TRUE(audio->hasEnded());
    // What a global's destructor does at exit, after the engine has gone.
    audio->stopBackgroundMusic();
    audio->unloadEffect("ef_button.mp3");
    // Id 0 means nothing was started; real ids begin at 1.
    EXPECT_EQ(audio->playEffect("ef_button.mp3"), 0u);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(backend->calls(), (Calls{"playMusic game.mp3 loop", "shutdown"}));
}

// A recording back end that leaves its calls behind when setBackend destroys it.
class OutlivedBackend : public engine::RecordingAudioBackend {
public:
    explicit OutlivedBackend(Calls& afterDestruction) : afterDestruction_(afterDestruction) {}
    // Runs before the base destructor, so the recorded calls still exist to be copied out. The
    // referenced list must outlive this object.
    ~OutlivedBackend() override { afterDestruction_ = calls(); }

private:
    Calls& afterDestruction_;
};

TEST_F(AudioEngineFacade, ANewBackendShutsTheOldOneAndStartsAtFullVolume)
{
    Calls replacedCalls;
    // Destroys the fixture's back end, so its pointer must not be used from here on.
    audio->setBackend(std::make_unique<OutlivedBackend>(replacedCalls));
    audio->setBackgroundMusicVolume(0.5f);
    audio->setEffectsVolume(0.5f);
    auto next = std::make_unique<engine::RecordingAudioBackend>();
    engine::RecordingAudioBackend* nextBackend = next.get();
    audio->setBackend(std::move(next));
    EXPECT_EQ(replacedCalls, (Calls{"setMusicVolume 0.5", "setEffectsVolume 0.5", "shutdown"}));
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
    audio->preloadEffect("b.mp3");
    // The full volume is not announced to the new back end: its log holds the preload alone.
    EXPECT_EQ(nextBackend->calls(), (Calls{"preloadEffect b.mp3"}));

    // After end() a new back end brings the engine back.
    audio->end();
    next = std::make_unique<engine::RecordingAudioBackend>();
    nextBackend = next.get();
    audio->setBackend(std::move(next));
    EXPECT_FALSE(audio->hasEnded());
    audio->playBackgroundMusic("furi.mp3", false);
    EXPECT_EQ(nextBackend->calls(), (Calls{"playMusic furi.mp3 once"}));
}

}  // namespace
