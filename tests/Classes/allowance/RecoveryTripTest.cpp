// The whole way through the real screens: the main reading screen's game button opens the
// recovery screen, a note is spent there, and the back button brings the read home.
#include <string>

#include "Classes/allowance/RecoveryTestSupport.h"
#include "screens/GameSceneLayer.h"

namespace recoverytest {
namespace {

// The first button below `root` that the layout gave this callback.
engine::ControlButton* buttonWithCallback(engine::Node* root, const std::string& callback)
{
    for (engine::Node* child : root->getChildren()) {
        auto* button = dynamic_cast<engine::ControlButton*>(child);
        if (button && button->getLayoutCallbackName() == callback) return button;
        if (engine::ControlButton* found = buttonWithCallback(child, callback)) return found;
    }
    return nullptr;
}

engine::Node* shownScreen()
{
    engine::Scene* running = engine::Director::getInstance().getRunningScene();
    return running && !running->getChildren().empty() ? running->getChildren().front() : nullptr;
}

TEST_F(RecoveryTest, FromTheReadingScreenToTheRecoveryScreenAndBackWithARead)
{
    registerGameSceneLayerMode();
    reading_->sceneMgr.mode = 2;
    reading_->sceneMgr.healStamp = int32_t(kNow);
    reading_->sceneMgr.healSeconds = 360;
    reading_->setModeChange(2, true);
    settle();
    auto* game = dynamic_cast<GameSceneLayer*>(shownScreen());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->sceneMgr.stockCount, 0);
    engine::ControlButton* gameButton = buttonWithCallback(game, "btnGameClick");
    ASSERT_NE(gameButton, nullptr);

    seedFor(false, false);
    tapNode(gameButton);
    settle();
    auto* recovery = dynamic_cast<MiniGameSceneLayer*>(shownScreen());
    ASSERT_NE(recovery, nullptr);
    EXPECT_EQ(recovery->sceneMgr.mode, 5);
    ASSERT_EQ(recovery->noteButtons.size(), 2u);
    tapNode(recovery->noteButtons.back());
    EXPECT_EQ(recovery->sceneMgr.stockCount, 1);
    EXPECT_EQ(recovery->lblCount->getString(), "1 回");

    engine::ControlButton* back = buttonWithCallback(recovery, "btnBackClick");
    ASSERT_NE(back, nullptr);
    tapNode(back);
    settle();
    auto* home = dynamic_cast<GameSceneLayer*>(shownScreen());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->sceneMgr.mode, 2);
    EXPECT_EQ(home->sceneMgr.stockCount, 1);
    EXPECT_EQ(home->sceneMgr.healSeconds, 180);
    ASSERT_NE(home->lblStock, nullptr);
    EXPECT_EQ(home->lblStock->getString(), "1");
    EXPECT_EQ(saveData.sceneMgr.stockCount, 1);
}

}  // namespace
}  // namespace recoverytest
