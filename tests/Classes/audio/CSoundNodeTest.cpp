// CSoundNode fading the global sound manager's music, with frames stepped by hand on a running
// scene and the recording audio back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/CSound.h"
#include "audio/CSoundNode.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace {

using Calls = std::vector<std::string>;

class SoundFade : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto recording = std::make_unique<engine::RecordingAudioBackend>();
        backend = recording.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(recording));
        director.reset();
        scene = engine::Scene::create();
        director.runWithScene(scene);
        node = CSoundNode::create();
        // Held by the test too, so it can be inspected after it removed itself.
        node->retain();
        scene->addChild(node);
    }
    void TearDown() override
    {
        node->release();
        director.reset();
        __sound.stopBackMusic();
        __sound.allUnLoad();
        __sound.backMusicName.clear();
        engine::AudioEngine::getInstance()->end();
    }

    void startMusicAt(float volume)
    {
        __sound.playBackMusic("game.mp3");
        __sound.setBackVolume(volume);
        backend->clearCalls();
    }

    // Steps `frames` frames of 0.1 s; returns what reached the audio engine in each frame.
    std::vector<Calls> step(int frames)
    {
        std::vector<Calls> perFrame;
        for (int i = 0; i < frames; ++i) {
            const size_t before = backend->calls().size();
            director.mainLoopStep(0.1f);
            perFrame.emplace_back(backend->calls().begin() + before, backend->calls().end());
        }
        return perFrame;
    }

    static std::vector<float> volumesSet(const std::vector<Calls>& perFrame)
    {
        std::vector<float> volumes;
        for (const Calls& frame : perFrame)
            for (const std::string& call : frame) {
                float volume;
                if (std::sscanf(call.c_str(), "setMusicVolume %f", &volume) == 1) volumes.push_back(volume);
            }
        return volumes;
    }

    Calls callsOtherThanVolume() const
    {
        Calls other;
        for (const std::string& call : backend->calls())
            if (call.rfind("setMusicVolume", 0) != 0) other.push_back(call);
        return other;
    }

    engine::Director& director = engine::Director::getInstance();
    engine::Scene* scene = nullptr;
    CSoundNode* node = nullptr;
    engine::RecordingAudioBackend* backend = nullptr;
};

TEST_F(SoundFade, StepsAreTheWholeTenthsOfTheDurationInSinglePrecision)
{
    struct Case {
        float duration;
        int steps;
    };
    // 0.7 / 0.1 is 6.99... in double precision but exactly 7 in single precision.
    for (const Case& c : {Case{1.0f, 10}, Case{0.7f, 7}, Case{0.25f, 2}, Case{0.05f, 1}, Case{0.0f, 1}}) {
        SCOPED_TRACE(c.duration);
        CSoundNode* fade = CSoundNode::create();
        fade->setSoundVolumeAndRun(true, c.duration, "");
        EXPECT_EQ(fade->stepsLeft, c.steps);
        EXPECT_TRUE(fade->fadeIn);
    }
}

TEST_F(SoundFade, FadeOutLowersTheVolumeEachTenthThenStartsTheNextMusicAtFullVolume)
{
    startMusicAt(1.0f);
    node->setSoundVolumeAndRun(false, 1.0f, "ending.mp3");
    EXPECT_EQ(node->nextMusic, "ending.mp3");
    const std::vector<Calls> frames = step(12);

    // The last of the ten steps, on the tenth frame, switches the music and puts the volume back.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const bool last = i == 9;
        EXPECT_EQ(std::count(frames[i].begin(), frames[i].end(), "stopMusic keep"), last ? 1 : 0);
        if (last) {
            EXPECT_EQ(frames[i],
                      (Calls{"stopMusic keep", "preloadMusic ending.mp3", "playMusic ending.mp3 loop",
                             "setMusicVolume 1"}));
        }
    }
    // Each step before takes 1 / (steps left) off until the volume is 0; silent music is not
    // touched again.
    const std::vector<float> volumes = volumesSet(frames);
    ASSERT_GE(volumes.size(), 3u);
    EXPECT_NEAR(volumes[0], 1.0f - 1.0f / 9, 1e-6);
    EXPECT_NEAR(volumes[1], 1.0f - 1.0f / 9 - 1.0f / 8, 1e-6);
    for (size_t i = 1; i + 1 < volumes.size(); ++i) EXPECT_LT(volumes[i], volumes[i - 1]);
    EXPECT_EQ(volumes[volumes.size() - 2], 0.0f);
    EXPECT_EQ(volumes.back(), 1.0f);
    EXPECT_EQ(__sound.getBackVolume(), 1.0f);
    EXPECT_TRUE(__sound.nowMusicPlay());
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(node->isScheduled("soundVolumeCallBack"));
    backend->clearCalls();
    step(5);
    EXPECT_EQ(backend->calls(), Calls{}) << "the fade went on after it removed itself";
}

TEST_F(SoundFade, FadeInRaisesTheVolumeToExactlyFullAndLeavesTheMusicPlaying)
{
    startMusicAt(0.5f);
    node->setSoundVolumeAndRun(true, 0.5f, "ignored.mp3");
    const std::vector<Calls> frames = step(7);
    const std::vector<float> set = volumesSet(frames);
    ASSERT_EQ(set.size(), 5u) << "one step per frame of 0.1 s";
    EXPECT_NEAR(set.front(), 0.5f + 1.0f / 4, 1e-6);
    for (size_t i = 1; i < set.size(); ++i) EXPECT_GE(set[i], set[i - 1]);
    EXPECT_EQ(set.back(), 1.0f);
    EXPECT_EQ(frames[4].back(), "setMusicVolume 1");
    EXPECT_EQ(callsOtherThanVolume(), Calls{}) << "a fade-in neither stops nor starts music";
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SoundFade, SilentMusicStaysSilentAndTheNodeStillRemovesItself)
{
    struct Case {
        bool fadeIn;
        Calls calls;
    };
    for (const Case& c : {Case{true, {}}, Case{false, {"stopMusic keep", "setMusicVolume 1"}}}) {
        SCOPED_TRACE(c.fadeIn);
        startMusicAt(0.0f);
        CSoundNode* fade = CSoundNode::create();
        scene->addChild(fade);
        fade->setSoundVolumeAndRun(c.fadeIn, 0.3f, "");
        step(5);
        EXPECT_EQ(backend->calls(), c.calls);
        EXPECT_EQ(scene->getChildrenCount(), 1u) << "only the fixture's idle node is left";
    }
}

TEST_F(SoundFade, ADurationUnderATenthFadesInOneStepAtTheNextFrame)
{
    startMusicAt(0.8f);
    node->setSoundVolumeAndRun(false, 0.05f, "");
    step(1);
    EXPECT_EQ(backend->calls(), (Calls{"setMusicVolume 0", "stopMusic keep", "setMusicVolume 1"}));
    EXPECT_FALSE(__sound.nowMusicPlay());
    EXPECT_EQ(node->getParent(), nullptr);
}

}  // namespace
