// A whole first start, as the phone runs it: the start hook, the launch, the loading screen with
// no save record on the host, and the first screen the scenario asks for.
#include "Classes/screens/AppScreenTestSupport.h"

#include "android/StartHook.h"
#include "app/AppDelegate.h"
#include "engine/base/Log.h"
#include "engine/runtime/DisplayView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "screens/FlashbackSceneLayer.h"
#include "screens/LoadingSceneLayer.h"

namespace {

using apptest::AppScreenTest;

class WholeStart : public AppScreenTest {
protected:
    void SetUp() override
    {
        AppScreenTest::SetUp();
        SceneModeTable::clear();
    }
};

TEST_F(WholeStart, FreshStartOpensTheFlashbackOnItsFirstParagraph)
{
    engine::DisplayView view(engine::Size(720, 1280));
    engine::LogCapture log;
    storyAppInit(env_);
    EXPECT_TRUE(log.contains("D/main: storyAppInit"));
    auto* app = dynamic_cast<AppDelegate*>(engine::Application::getInstance());
    ASSERT_NE(app, nullptr);
    storyAppInit(env_);
    EXPECT_EQ(engine::Application::getInstance(), app) << "a second call keeps the application object";

    ASSERT_TRUE(app->applicationDidFinishLaunching());
    ASSERT_NE(shown<LoadingSceneLayer>(), nullptr);

    // Construction: the host has no record, so a fresh one is sent back at once.
    std::vector<kSaveData> saves = takeSaves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].initMark, 1);
    EXPECT_EQ(saves[0].sceneMgr.healStamp, 0);
    EXPECT_EQ(saves[0].sceneMgr.mode, 0);

    frames(1.0);
    auto* flashback = shown<FlashbackSceneLayer>();
    ASSERT_NE(flashback, nullptr);
    EXPECT_EQ(flashback->getSceneMgr().mode, 4);
    EXPECT_FALSE(flashback->restoreFlag);
    ASSERT_NE(flashback->msgContainer, nullptr);
    ASSERT_EQ(flashback->msgContainer->getChildren().size(), 1u) << "one paragraph in the pane";
    auto* paragraph = dynamic_cast<engine::Label*>(flashback->msgContainer->getChildren().front());
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->getString(), "はじめの段落。");
    EXPECT_TRUE(paragraph->isVisible());

    // The heal-time save of the restore, then the first step of the new screen with mode 4.
    saves = takeSaves();
    ASSERT_GE(saves.size(), 2u);
    EXPECT_EQ(saves[0].sceneMgr.healSeconds, 1800);
    EXPECT_EQ(saves[0].sceneMgr.healStamp, kNow);
    EXPECT_EQ(saves[0].sceneMgr.mode, 0);
    EXPECT_EQ(saves.back().sceneMgr.mode, 4);
    EXPECT_EQ(saves.back().sceneMgr.sectionLine, 1);
    EXPECT_EQ(saves.back().sceneMgr.lineNo, 3);
    EXPECT_EQ(saves.back().sceneMgr.healSeconds, 1800);
    EXPECT_TRUE(log.contains("LoadingSceneLayer Destructor"));
}

}  // namespace
