// The recovery screen's rewarded videos: the review flag, the video button, the automatic video,
// the message window and its states, and the posted reward, driven by the recording host's reports
// from a Java thread.
#include <string>
#include <vector>

#include "Classes/allowance/RecoveryTestSupport.h"
#include "android/HostNatives.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

namespace recoverytest {
namespace {

using engine::ControlButton;

constexpr const char* kLoading = "動画広告を読み込み中...\n\nしばらくお待ち下さい。";
constexpr const char* kExtraReads = "動画を視聴してくれたので、\nシナリオを読める数\n+20追加しました♪";
constexpr const char* kBonus =
    "動画を視聴してくれたので、\nボーナスタイム！\n30分間シナリオの進み具合が\n３倍になります！";
constexpr const char* kFullRecovery = "全回復しました！";
constexpr const char* kFailed = "動画の読み込みに失敗しました";

class RewardedVideoTest : public RecoveryTest {
protected:
    ControlButton* videoButton(MiniGameSceneLayer* screen) { return buttonTitled(screen, "動画で全回復"); }
    // The windows on the screen, oldest first.
    static std::vector<engine::Node*> windows(MiniGameSceneLayer* screen)
    {
        std::vector<engine::Node*> found;
        for (engine::Node* child : screen->getChildren())
            if (child->getTag() == MiniGameSceneLayer::kWindowTag) found.push_back(child);
        return found;
    }
    // The host reports from a Java thread; the bridge hands the report to the engine thread,
    // where dougaOk or dougaNg posts the screen's work for the step after.
    void report(bool watched) { jvmtest::RecordingHost::reportFromJavaThread(env_, watched); }
    static engine::Texture* textureOf(const std::string& picture)
    {
        engine::Sprite* sprite = engine::Sprite::create(picture);
        return sprite ? sprite->getTexture() : nullptr;
    }
    static engine::Texture* backgroundTexture(ControlButton* button)
    {
        engine::Scale9Sprite* background = button->getBackgroundSpriteForState(engine::Control::State::Normal);
        return background ? background->getTexture() : nullptr;
    }
};

TEST_F(RewardedVideoTest, FirstVideoButtonTapOpensTheStoreAndRaisesTheLevelForGood)
{
    MiniGameSceneLayer* screen = openScreen(1800, 0);
    ASSERT_NE(screen, nullptr);
    ControlButton* button = videoButton(screen);
    ASSERT_EQ(button, screen->btnDouga);
    ASSERT_NE(textureOf("btnDouga.png"), nullptr);
    EXPECT_NE(backgroundTexture(button), textureOf("btnDouga.png"));
    EXPECT_EQ(screen->lblAllHealTime->getString(), "全回復しています♪");
    takeCalls();

    tapNode(button);
    std::vector<kSaveData> saves;
    kSaveData record{};
    std::vector<std::string> hostCalls;
    for (const std::string& call : takeCalls()) {
        if (decodeSave(call, record)) saves.push_back(record);
        else hostCalls.push_back(call);
    }
    EXPECT_EQ(hostCalls, std::vector<std::string>{"viewStore()"});
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].reviewed, 1);
    EXPECT_EQ(saveData.reviewed, 1);
    EXPECT_EQ(backgroundTexture(button), textureOf("btnDouga.png"));
    EXPECT_TRUE(windows(screen).empty());
    EXPECT_FALSE(screen->buttonFlag);

    // From the next tick on the text counts towards 3600.
    engine::WallClock::advance(1);
    step();
    EXPECT_EQ(screen->lblAllHealTime->getString(), "全回復まであと0時間29分59秒");
}

TEST_F(RewardedVideoTest, AReviewedPlayerSeesTheVideoPictureOnEntry)
{
    saveData.reviewed = 1;
    MiniGameSceneLayer* screen = openScreen(0, 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(backgroundTexture(screen->btnDouga), textureOf("btnDouga.png"));
}

TEST_F(RewardedVideoTest, WatchedButtonVideoGivesAFullRecoveryWithTheMissingNotes)
{
    saveData.reviewed = 1;
    MiniGameSceneLayer* screen = openScreen(500, 0);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->noteButtons.size(), 2u);
    takeCalls();
    audio_->clearCalls();

    tapNode(videoButton(screen));
    EXPECT_EQ(takeHostCalls(), std::vector<std::string>{"koukokuAdfurikunMovieStart()"});
    EXPECT_TRUE(audioHeard("stopMusic"));
    ASSERT_EQ(windows(screen).size(), 1u);
    ASSERT_NE(screen->msg, nullptr);
    EXPECT_EQ(screen->msg->getString(), kLoading);
    EXPECT_FALSE(screen->autoDouga);
    EXPECT_FALSE(screen->buttonFlag);
    EXPECT_EQ(adMovieTarget, static_cast<engine::Ref*>(screen));

    // The window is modal: a tap on a note does nothing.
    tapNode(screen->noteButtons[0]);
    EXPECT_EQ(screen->sceneMgr.stockCount, 0);

    report(true);
    step();  // the bridge delivers the report; the screen posts its work
    EXPECT_EQ(screen->sceneMgr.healSeconds, 500);
    takeSaves();
    step();  // the work runs
    EXPECT_EQ(screen->msg->getString(), kFullRecovery);
    ASSERT_NE(screen->btnCancel, nullptr);
    EXPECT_TRUE(screen->btnCancel->isVisible());
    EXPECT_EQ(screen->btnCancel->getTitleForState(engine::Control::State::Normal), "OK");
    EXPECT_EQ(screen->sceneMgr.healSeconds, 3600);
    EXPECT_EQ(screen->noteButtons.size(), 20u);
    EXPECT_EQ(screen->noteButtons[2]->getTag(), 102);
    EXPECT_EQ(screen->noteButtons.back()->getTag(), 119);
    EXPECT_EQ(screen->lblAllHealTime->getString(), "全回復しています♪");
    std::vector<kSaveData> saves = takeSaves();
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.back().sceneMgr.healSeconds, 3600);
    EXPECT_EQ(adMovieTarget, nullptr);

    // The window's button closes it, withdraws nothing further and brings the music back.
    audio_->clearCalls();
    tapNode(screen->btnCancel);
    const std::vector<std::string> calls = takeHostCalls();
    EXPECT_EQ(calls, (std::vector<std::string>{"visibleAdfurikun()", "koukokuAdfurikunMovieCancel()"}));
    EXPECT_TRUE(windows(screen).empty());
    EXPECT_EQ(screen->msg, nullptr);
    EXPECT_TRUE(audioHeard("playMusic minigame.mp3"));
    EXPECT_FALSE(screen->buttonFlag);
    step();
    // Notes work again; the newest is in front of the others.
    tapNode(screen->noteButtons.back());
    EXPECT_EQ(screen->sceneMgr.stockCount, 1);
}

TEST_F(RewardedVideoTest, FullRecoveryNeitherAddsNorRemovesNotesWhenMoreAreShown)
{
    saveData.reviewed = 1;
    MiniGameSceneLayer* screen = openScreen(3600, 0);
    ASSERT_NE(screen, nullptr);
    engine::WallClock::advance(180);
    step();
    ASSERT_EQ(screen->noteButtons.size(), 21u);
    ASSERT_EQ(screen->sceneMgr.healSeconds, 3780);
    tapNode(videoButton(screen));
    report(true);
    step();
    step();
    EXPECT_EQ(screen->sceneMgr.healSeconds, 3600);
    EXPECT_EQ(screen->noteButtons.size(), 21u);
    EXPECT_EQ(screen->msg->getString(), kFullRecovery);
}

TEST_F(RewardedVideoTest, FailedButtonVideoShowsTheFailureAndGivesNothing)
{
    saveData.reviewed = 1;
    MiniGameSceneLayer* screen = openScreen(500, 4);
    ASSERT_NE(screen, nullptr);
    tapNode(videoButton(screen));
    takeSaves();
    report(false);
    step();
    step();
    ASSERT_NE(screen->msg, nullptr);
    EXPECT_EQ(screen->msg->getString(), kFailed);
    EXPECT_EQ(screen->btnCancel->getTitleForState(engine::Control::State::Normal), "OK");
    EXPECT_EQ(screen->sceneMgr.healSeconds, 500);
    EXPECT_EQ(screen->noteButtons.size(), 2u);
    EXPECT_TRUE(takeSaves().empty()) << "a failure saves nothing";
    // A second report for the same request finds nothing pending.
    report(true);
    step();
    step();
    EXPECT_EQ(screen->msg->getString(), kFailed);
    EXPECT_EQ(screen->sceneMgr.healSeconds, 500);
}

TEST_F(RewardedVideoTest, WindowButtonWhileLoadingWithdrawsTheRequest)
{
    saveData.reviewed = 1;
    MiniGameSceneLayer* screen = openScreen(500, 0);
    ASSERT_NE(screen, nullptr);
    tapNode(videoButton(screen));
    takeCalls();
    // The window keeps the back button and the video button out of reach.
    tapNode(buttonTitled(screen, "もどる"));
    tapNode(videoButton(screen));
    EXPECT_TRUE(takeHostCalls().empty());
    EXPECT_FALSE(screen->buttonFlag);
    audio_->clearCalls();
    tapNode(screen->btnCancel);
    EXPECT_EQ(takeHostCalls(), (std::vector<std::string>{"visibleAdfurikun()", "koukokuAdfurikunMovieCancel()"}));
    EXPECT_EQ(adMovieTarget, nullptr);
    EXPECT_TRUE(windows(screen).empty());
    EXPECT_TRUE(audioHeard("playMusic minigame.mp3"));
    report(true);
    step();
    step();
    EXPECT_EQ(screen->sceneMgr.healSeconds, 500);
    EXPECT_TRUE(windows(screen).empty());
}

struct AutoCase {
    int32_t bonusEndOffset;  // bonusEndTime - now; 0 with bonusEndTime 0 for "never had one"
    bool neverHadBonus;
    bool extraReads;
    int32_t stock = 3;
    int32_t stockAfter = 23;  // with extra reads
};

TEST_F(RewardedVideoTest, WatchedAutomaticVideoGivesBonusTimeOr20Reads)
{
    const AutoCase cases[] = {{0, true, false},
                              {-1, false, false},
                              {0, false, true},
                              {100, false, true},
                              {100, false, true, INT32_MAX - 5, INT32_MAX}};
    for (const AutoCase& c : cases) {
        SCOPED_TRACE("bonus end offset " + std::to_string(c.bonusEndOffset) + (c.neverHadBonus ? " (none)" : ""));
        restart();
        reading_->sceneMgr.bonusEndTime = c.neverHadBonus ? 0 : int32_t(kNow) + c.bonusEndOffset;
        audio_->clearCalls();
        MiniGameSceneLayer* screen = openScreen(200, c.stock, true);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->autoDouga);
        EXPECT_TRUE(contains(takeHostCalls(), "koukokuAdfurikunMovieStart()"));
        EXPECT_TRUE(audioHeard("stopMusic"));
        EXPECT_TRUE(windows(screen).empty());

        report(true);
        step();
        step();
        EXPECT_FALSE(screen->autoDouga);
        ASSERT_EQ(windows(screen).size(), 1u);
        ASSERT_NE(screen->msg, nullptr);
        EXPECT_EQ(screen->btnCancel->getTitleForState(engine::Control::State::Normal), "OK");
        kSaveData saved{};
        std::vector<kSaveData> saves = takeSaves();
        ASSERT_FALSE(saves.empty());
        saved = saves.back();
        if (c.extraReads) {
            EXPECT_EQ(screen->msg->getString(), kExtraReads);
            EXPECT_EQ(screen->sceneMgr.stockCount, c.stockAfter);
            EXPECT_EQ(screen->lblCount->getString(), std::to_string(c.stockAfter) + " 回");
            EXPECT_EQ(saved.sceneMgr.stockCount, c.stockAfter);
            EXPECT_EQ(saved.sceneMgr.bonusEndTime, int32_t(kNow) + c.bonusEndOffset);
        } else {
            EXPECT_EQ(screen->msg->getString(), kBonus);
            EXPECT_EQ(screen->sceneMgr.stockCount, c.stock);
            EXPECT_EQ(screen->sceneMgr.bonusEndTime, int32_t(kNow) + 1800);
            EXPECT_EQ(saved.sceneMgr.bonusEndTime, int32_t(kNow) + 1800);
        }
        // Never a full recovery.
        EXPECT_EQ(screen->sceneMgr.healSeconds, 200);
    }
}

TEST_F(RewardedVideoTest, VideoButtonDuringTheAutomaticVideoOnlyOpensALoadingWindow)
{
    saveData.reviewed = 1;
    MiniGameSceneLayer* screen = openScreen(200, 0, true);
    ASSERT_NE(screen, nullptr);
    takeCalls();
    tapNode(videoButton(screen));
    EXPECT_FALSE(contains(takeHostCalls(), "koukokuAdfurikunMovieStart()")) << "no new request";
    ASSERT_EQ(windows(screen).size(), 1u);
    EXPECT_EQ(screen->msg->getString(), kLoading);
    engine::Node* loadingWindow = windows(screen)[0];

    report(true);
    step();
    step();
    // The automatic reward, in a second window on top.
    std::vector<engine::Node*> open = windows(screen);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0], loadingWindow);
    EXPECT_EQ(screen->msg->getString(), kBonus);
    EXPECT_EQ(screen->sceneMgr.healSeconds, 200);

    // The first press closes the earlier window, the second the other.
    tapNode(screen->btnCancel);
    open = windows(screen);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(open[0], loadingWindow);
    ControlButton* topButton = nullptr;
    for (engine::Node* child : open[0]->getChildren())
        if (auto* button = dynamic_cast<ControlButton*>(child)) topButton = button;
    ASSERT_NE(topButton, nullptr);
    tapNode(topButton);
    EXPECT_TRUE(windows(screen).empty());
    EXPECT_EQ(screen->modalListener, nullptr);
}

TEST_F(RewardedVideoTest, FailedAutomaticVideoWithoutAWindowShowsNothingAndKeepsTheMusicOff)
{
    MiniGameSceneLayer* screen = openScreen(200, 0, true);
    ASSERT_NE(screen, nullptr);
    audio_->clearCalls();
    report(false);
    step();
    step();
    EXPECT_FALSE(screen->autoDouga);
    EXPECT_TRUE(windows(screen).empty());
    EXPECT_FALSE(audioHeard("playMusic"));
}

TEST_F(RewardedVideoTest, BackButtonWithdrawsThePendingAutomaticVideo)
{
    MiniGameSceneLayer* screen = openScreen(0, 0, true);
    ASSERT_NE(screen, nullptr);
    takeCalls();
    tapNode(buttonTitled(screen, "もどる"));
    const std::vector<std::string> calls = takeHostCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "koukokuAdfurikunMovieCancel()");
    EXPECT_EQ(calls[1], "visibleAdfurikun()");
    EXPECT_EQ(adMovieTarget, nullptr);
}

// The report has been delivered and the screen's work posted, then the player leaves: the work
// must find the screen gone and do nothing.
TEST_F(RewardedVideoTest, PostedRewardDoesNothingOnceTheScreenIsLeft)
{
    engine::LogCapture log;
    MiniGameSceneLayer* screen = openScreen(200, 3, true);
    ASSERT_NE(screen, nullptr);
    // The bridge has taken the report and runs dougaOk: its work waits in the queue.
    screen->dougaOk();
    ASSERT_GE(engine::EngineThreadQueue::getInstance().pendingCount(), 1u);
    tapNode(buttonTitled(screen, "もどる"));
    takeSaves();
    settle();
    EXPECT_TRUE(log.contains("MiniGameSceneLayer Destructor"));
    EXPECT_TRUE(takeSaves().empty()) << "no reward was saved";
    EXPECT_EQ(saveData.sceneMgr.bonusEndTime, 0);
    ASSERT_NE(returnedTo_, nullptr);
    EXPECT_EQ(returnedTo_->sceneMgr.bonusEndTime, 0);
}

TEST_F(RewardedVideoTest, PostedRewardDoesNothingOnceTheScreenIsDestroyed)
{
    engine::LogCapture log;
    MiniGameSceneLayer* screen = openScreen(200, 3, true);
    ASSERT_NE(screen, nullptr);
    screen->dougaOk();
    screen->dougaNg();
    // The screen goes away without its back button (the scene is torn down) while it is still the
    // video target: it forgets the request itself.
    director().reset();
    engine::AutoreleasePool::getInstance().drain();
    ASSERT_TRUE(log.contains("MiniGameSceneLayer Destructor"));
    EXPECT_EQ(adMovieTarget, nullptr);
    EXPECT_GE(engine::EngineThreadQueue::getInstance().runPending(), 2u);
    // A late report from the host finds nothing pending.
    report(true);
    engine::EngineThreadQueue::getInstance().runPending();
    engine::EngineThreadQueue::getInstance().runPending();
    EXPECT_EQ(saveData.sceneMgr.bonusEndTime, 0);
}

TEST_F(RewardedVideoTest, TheExportedNativeReportsLikeTheHostThread)
{
    saveData.reviewed = 1;
    MiniGameSceneLayer* screen = openScreen(500, 0);
    ASSERT_NE(screen, nullptr);
    tapNode(videoButton(screen));
    STORY_HOST_NATIVE(koukokuAdfurikunMovieOk)(nullptr, nullptr);
    EXPECT_EQ(screen->sceneMgr.healSeconds, 500) << "nothing happens on the caller's thread";
    step();
    EXPECT_EQ(screen->sceneMgr.healSeconds, 500);
    step();
    EXPECT_EQ(screen->sceneMgr.healSeconds, 3600);
}

}  // namespace
}  // namespace recoverytest
