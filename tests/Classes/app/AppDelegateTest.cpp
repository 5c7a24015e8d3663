// The application object: the display it sets up at launch and the music and animation loop in
// the background and foreground.
#include "Classes/screens/AppScreenTestSupport.h"

#include "app/AppDelegate.h"
#include "engine/runtime/DisplayView.h"
#include "screens/LoadingSceneLayer.h"

namespace {

using apptest::AppScreenTest;

class Application : public AppScreenTest {
protected:
    void SetUp() override
    {
        AppScreenTest::SetUp();
        // The application fills the mode table itself.
        SceneModeTable::clear();
    }
};

TEST_F(Application, LaunchStretchesTheDesignAreaOverTheWholeScreenAndRunsTheLoadingScreen)
{
    // A phone screen of 1080 x 1920 pixels, with settings left over from elsewhere.
    engine::DisplayView view(engine::Size(1080, 1920));
    view.setDisplayStats(true);
    director().setAnimationInterval(1.0 / 30);

    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());

    EXPECT_FALSE(view.isDisplayStats());
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(view.getDesignResolutionSize(), engine::Size(640, 960));
    EXPECT_EQ(view.getResolutionPolicy(), engine::ResolutionPolicy::ExactFit);
    EXPECT_EQ(director().getDesignSize(), engine::Size(640, 960));
    EXPECT_EQ(_windowSize, engine::Size(640, 960));
    // Exact fit: each axis stretched on its own, more in height than in width, no borders.
    EXPECT_FLOAT_EQ(view.getScaleX(), 1080.0f / 640);
    EXPECT_FLOAT_EQ(view.getScaleY(), 2.0f);
    const engine::Vec2 topLeft = view.frameToDesign(engine::Vec2(0, 0));
    const engine::Vec2 bottomRight = view.frameToDesign(engine::Vec2(1080, 1920));
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 960);
    EXPECT_FLOAT_EQ(bottomRight.x, 640);
    EXPECT_FLOAT_EQ(bottomRight.y, 0);

    EXPECT_NE(shown<LoadingSceneLayer>(), nullptr);
    EXPECT_NE(SceneModeTable::find(10), nullptr) << "the story screens are registered";
}

TEST_F(Application, BackgroundPausesTheMusicAndForegroundResumesItInTheAudioEngine)
{
    AppDelegate app;
    CSound* sound = CSound::getSingleton();
    sound->playBackMusic("game.mp3");
    audio_->clearCalls();

    app.applicationDidEnterBackground();
    EXPECT_FALSE(director().isAnimating());
    EXPECT_EQ(audio_->calls(), std::vector<std::string>{"pauseMusic"});
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_TRUE(sound->nowMusicPlay()) << "the sound manager is passed by";

    app.applicationWillEnterForeground();
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(audio_->calls(), (std::vector<std::string>{"pauseMusic", "resumeMusic"}));
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_TRUE(sound->nowMusicPlay());
}

}  // namespace
