#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/CSound.h"
#include "Classes/screens/ReadScreenTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/platform/support/RecordingHost.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/render/TextureCache.h"
#include "persistence/CSaveData.h"
#include "screens/GameSceneLayer.h"
#include "story/CScenarioCsv.h"
#include "story/SceneModeTable.h"
#include "support/TemporaryFolder.h"

namespace {

using readtest::Lines;

// A section with a gauge: its first step sets the gauge and shows the opening, the second asks
// for five on the gauge, and the paragraphs after it follow one per step.
const Lines kSection = {
    "setgeji 10",      // 0
    "はじまりの文。",  // 1
    "getdata 5",       // 2
    "ふたつめの文。",  // 3
    "pause",           // 4
    "みっつめの文。",  // 5
    "pause",           // 6
    "よっつめの文。",  // 7
    "pause",           // 8
};

// The main reading screen built from the compiled layouts through the mode table, with the story
// files in a private folder searched first, the recording host in a real JVM, the recording
// audio back end and a fixed wall clock. Taps go through the event dispatcher.
class GameSceneLayerTest : public readtest::ReadingScreenTest {
protected:
    void SetUp() override
    {
        ReadingScreenTest::SetUp();
        registerGameSceneLayerMode();
        director().runWithScene(engine::Scene::create());
        takeCalls();
    }

    // A state in the gauge section after its opening: the next step shows "ふたつめの文。".
    static kSceneMgr gauged(int count, int stock)
    {
        kSceneMgr state{};
        state.mode = GameSceneLayer::kMode;
        state.lineNo = 3;
        state.sectionLine = 3;
        state.gejiMax = 10;
        state.gejiCount = count;
        state.gejiTarget = 5;
        state.stockCount = stock;
        return state;
    }

    // Opens the screen as a mode switch does, with `lines` as file state.fileNo, and lets the
    // fade run to its end.
    GameSceneLayer* open(const kSceneMgr& state, const Lines& lines = kSection, bool restore = true)
    {
        return ReadingScreenTest::open<GameSceneLayer>(GameSceneLayer::kMode, lines, state, restore);
    }

    // The control whose layout callback is `callback`, anywhere below `root`.
    static engine::ControlButton* button(engine::Node* root, const std::string& callback)
    {
        if (auto* found = dynamic_cast<engine::ControlButton*>(root))
            if (found->getLayoutCallbackName() == callback) return found;
        for (engine::Node* child : root->getChildren())
            if (engine::ControlButton* found = button(child, callback)) return found;
        return nullptr;
    }
    // A press and release at the middle of `node`, in design coordinates.
    void tap(const engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        const engine::Size size = node->getContentSize();
        tapAt(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    }
    void tap(GameSceneLayer* screen, const std::string& callback)
    {
        engine::ControlButton* target = button(screen, callback);
        ASSERT_NE(target, nullptr) << callback;
        tap(target);
    }

    size_t buttonSounds() const { return effectPlays("ef_button.mp3"); }
    // The texts of the pane's paragraphs, oldest first.
    static std::vector<std::string> paragraphs(const GameSceneLayer* screen)
    {
        std::vector<std::string> texts;
        if (!screen->msgContainer) return texts;
        for (engine::Node* child : screen->msgContainer->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
        return texts;
    }
};

TEST_F(GameSceneLayerTest, OpensWithEveryPartBoundAndTheWindowHidden)
{
    engine::LogCapture log;
    GameSceneLayer* screen = open(gauged(4, 3));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(log.count("function:"), 0u) << "every member is bound with its kind";
    for (void* member :
         {(void*)screen->spGeji, (void*)screen->spWaku, (void*)screen->spPicture, (void*)screen->gejiBar,
          (void*)screen->lblGeji, (void*)screen->lblBonusTime, (void*)screen->btnOkame, (void*)screen->msgLayer,
          (void*)screen->scView, (void*)screen->scrollBar, (void*)screen->msgContainer, (void*)screen->lblStock})
        EXPECT_NE(member, nullptr);
    EXPECT_EQ(screen->playerSprite, screen->spPicture);
    EXPECT_EQ(screen->spPicture->getLocalZOrder(), 4);
    EXPECT_EQ(screen->spWaku->getLocalZOrder(), 5);
    EXPECT_EQ(screen->spPicture->getPosition(), screen->spWaku->getPosition());
    EXPECT_FLOAT_EQ(screen->spPicture->getScale(), 0.9f);
    EXPECT_FALSE(screen->msgLayer->isVisible());
    EXPECT_EQ(screen->msgLayer->getLocalZOrder(), 100);
    EXPECT_EQ(screen->lblStock->getParent(), screen->getChildByTag(GameSceneLayer::kStockTag));
    EXPECT_EQ(screen->lblStock->getString(), "3");
    EXPECT_EQ(screen->lblGeji->getString(), "4 / 10");
    EXPECT_FALSE(screen->lblBonusTime->isVisible()) << "no bonus time";
    EXPECT_EQ(screen->msgContainer->getContentSize(), engine::Size(540, 450));
    EXPECT_FALSE(screen->buttonFlag);
    EXPECT_TRUE(screen->sound->nowMusicPlay());
    EXPECT_EQ(screen->getNumberOfRunningActions(), 0u);
    bool bannerDown = false;
    for (const std::string& call : takeCalls()) bannerDown = bannerDown || call == "koukokuAdfurikunBannerDown()";
    EXPECT_TRUE(bannerDown);
}

TEST_F(GameSceneLayerTest, ANextTapSpendsAReadFillsTheGaugeAndShowsTheParagraphOnceTheTargetIsReached)
{
    struct Case {
        const char* name;
        int count, stock;
        bool bonus;
        int countAfter, stockAfter;
        const char* gaugeText;  // the gauge label after the tap
        float bar;              // the bar's percentage after the tap
        bool reads;             // the step was taken and the window opened
    } cases[] = {
        {"a read in stock", 4, 3, false, 5, 2, "5 / 10", 50, true},
        {"a read in stock in bonus time", 4, 3, true, 7, 2, "7 / 10", 70, true},
        {"no stock, below the target", 4, 0, false, 4, 0, "4 / 10", 40, false},
        {"no stock, the target reached", 6, 0, false, 6, 0, "6 / 10", 60, true},
        {"the gauge at its limit stays there", INT32_MAX, 3, false, INT32_MAX, 2, "2147483647 / 10", 100, true},
        {"bonus time near the limit stops at it", INT32_MAX - 1, INT32_MAX, true, INT32_MAX, INT32_MAX - 1,
         "2147483647 / 10", 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        kSceneMgr state = gauged(c.count, c.stock);
        if (c.bonus) state.bonusEndTime = int32_t(kNow + 600);
        GameSceneLayer* screen = open(state);
        ASSERT_NE(screen, nullptr);
        takeCalls();
        const size_t sounds = buttonSounds();

        tap(screen, "btnNextClick");
        EXPECT_EQ(buttonSounds(), sounds + 1);
        EXPECT_EQ(screen->sceneMgr.gejiCount, c.countAfter);
        EXPECT_EQ(screen->sceneMgr.stockCount, c.stockAfter);
        EXPECT_EQ(screen->lblGeji->getString(), c.gaugeText);
        EXPECT_FLOAT_EQ(screen->gejiBar->getPercentage(), c.bar);
        EXPECT_EQ(screen->lblStock->getString(), std::to_string(c.stockAfter));
        EXPECT_EQ(screen->msgLayer->isVisible(), c.reads);
        EXPECT_EQ(paragraphs(screen), c.reads ? Lines{"ふたつめの文。"} : Lines{});
        EXPECT_FALSE(screen->buttonFlag);
        EXPECT_EQ(screen->panelListener != nullptr, c.reads);
        const std::vector<kSaveData> saves = takeSaves();
        ASSERT_EQ(saves.size(), 1u) << "one write per tap";
        EXPECT_EQ(saves[0].sceneMgr.stockCount, c.stockAfter);
        EXPECT_EQ(saves[0].sceneMgr.gejiCount, c.countAfter);
        EXPECT_EQ(saves[0].sceneMgr.lineNo, c.reads ? 5 : 3);
    }
}

TEST_F(GameSceneLayerTest, TapsSpendNoReadsWhenThereIsNothingToRead)
{
    const struct {
        const char* name;
        Lines lines;  // empty: the script file cannot be read
        int lineNo;
    } cases[] = {
        {"a script that cannot be read", {}, 3},
        {"the cursor past the end of the script", {"a", "pause"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        kSceneMgr state = gauged(4, 3);
        state.lineNo = c.lineNo;
        GameSceneLayer* screen = open(state, c.lines);
        ASSERT_NE(screen, nullptr);
        takeCalls();
        for (int tap = 0; tap < 3; ++tap) this->tap(screen, "btnNextClick");
        EXPECT_EQ(screen->sceneMgr.stockCount, 3);
        EXPECT_EQ(screen->sceneMgr.gejiCount, 4);
        EXPECT_EQ(screen->lblStock->getString(), "3");
        EXPECT_TRUE(takeSaves().empty()) << "nothing changed, so nothing is written";
        EXPECT_FALSE(screen->buttonFlag) << "the buttons keep working";
    }
}

TEST_F(GameSceneLayerTest, TheGaugeBarStaysUntouchedAtZeroWhileItsLabelCounts)
{
    GameSceneLayer* screen = open(gauged(0, 0));
    ASSERT_NE(screen, nullptr);
    screen->gejiBar->setPercentage(30);
    screen->setGeji();
    EXPECT_FLOAT_EQ(screen->gejiBar->getPercentage(), 30);
    EXPECT_EQ(screen->lblGeji->getString(), "0 / 10");
    screen->sceneMgr.gejiCount = 3;
    screen->setGeji();
    EXPECT_FLOAT_EQ(screen->gejiBar->getPercentage(), 30);
    EXPECT_EQ(screen->lblGeji->getString(), "3 / 10");
    EXPECT_EQ(screen->gejiBar->getParent(), screen->spGeji);
    EXPECT_EQ(screen->lblGeji->getParent(), screen->spGeji);
    EXPECT_EQ(screen->spGeji->getChildren().back(), screen->lblGeji) << "the text is drawn over the bar";
}

TEST_F(GameSceneLayerTest, TheBonusTimeShowsWholeMinutesAndSecondsAndEndsAfterItsLastSecond)
{
    kSceneMgr state = gauged(4, 3);
    state.bonusEndTime = int32_t(kNow + 4500);
    GameSceneLayer* screen = open(state);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->lblBonusTime->isVisible());
    EXPECT_EQ(screen->lblBonusTime->getString(), "ボーナスタイム３倍！\nあと75分0秒");
    engine::WallClock::setFixed(kNow + 4500 - 61);
    frames(1.1f);
    EXPECT_EQ(screen->lblBonusTime->getString(), "ボーナスタイム３倍！\nあと1分1秒");

    // The last second still shows, with nothing left; the first tick after it hides the label.
    engine::WallClock::setFixed(kNow + 4500);
    frames(1.1f);
    EXPECT_EQ(screen->lblBonusTime->getString(), "ボーナスタイム３倍！\nあと0分0秒");
    EXPECT_TRUE(screen->lblBonusTime->isVisible());
    engine::WallClock::setFixed(kNow + 4501);
    frames(1.1f);
    EXPECT_FALSE(screen->lblBonusTime->isVisible());
    EXPECT_FALSE(screen->isScheduled("setBonusTime"));
}

TEST_F(GameSceneLayerTest, TwitterGrantsAFullRecoveryOncePerHourAndOtherwiseTellsTheMinutesLeft)
{
    struct Case {
        const char* name;
        long sinceLastGrant;  // -1: never posted
        int reviewed;
        bool grants;
        const char* box;  // the message box text when it does not grant
    } cases[] = {
        {"first use", -1, 0, true, nullptr},
        {"first use, reviewed", -1, 1, true, nullptr},
        {"the same second", 0, 0, false, "次のツイートは0分後可能です！"},
        {"after 1799 seconds", 1799, 0, false, "次のツイートは30分後可能です！"},
        {"after 3599 seconds", 3599, 0, false, "次のツイートは0分後可能です！"},
        {"after exactly 3600 seconds", 3600, 0, false, "次のツイートは0分後可能です！"},
        {"after 3601 seconds", 3601, 0, true, nullptr},
        {"after 3601 seconds, reviewed", 3601, 1, true, nullptr},
        // A record from the host may stamp the last post at the end of 32-bit time: the wait is
        // worked out in 64 bits, never by a sum that wraps.
        {"a post stamped at the last 32-bit second", long(kNow) - (INT32_MAX - 1), 0, false,
         "次のツイートは0分後可能です！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        saveData.reviewed = uint8_t(c.reviewed);
        kSceneMgr state = gauged(4, 3);
        state.healSeconds = 100;
        state.healStamp = int32_t(kNow - 5000);
        state.tweetTime = c.sinceLastGrant == -1 ? 0 : int32_t(kNow - c.sinceLastGrant);
        GameSceneLayer* screen = open(state);
        ASSERT_NE(screen, nullptr);
        takeCalls();

        tap(screen, "btnTwitterClick");
        EXPECT_FALSE(screen->buttonFlag);
        engine::Node* box = screen->getChildByTag(GameSceneLayer::kMessageBoxTag);
        if (c.grants) {
            EXPECT_EQ(box, nullptr);
            std::vector<std::string> calls = takeCalls();
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.front(), "createTweeterView(0)");
            // The record the host received carries the grant.
            std::vector<kSaveData> saves;
            kSaveData record;
            for (const std::string& call : calls)
                if (decodeSave(call, record)) saves.push_back(record);
            ASSERT_EQ(saves.size(), 1u);
            EXPECT_EQ(saves[0].sceneMgr.healSeconds, c.reviewed ? 3600 : 1800);
            EXPECT_EQ(saves[0].sceneMgr.healStamp, int32_t(kNow));
            EXPECT_EQ(saves[0].sceneMgr.tweetTime, int32_t(kNow));
            EXPECT_EQ(screen->sceneMgr.healSeconds, c.reviewed ? 3600 : 1800);
            EXPECT_EQ(screen->sceneMgr.healStamp, int32_t(kNow));
            EXPECT_EQ(screen->sceneMgr.tweetTime, int32_t(kNow));
        } else {
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->getLocalZOrder(), 100);
            ASSERT_NE(screen->msg, nullptr);
            EXPECT_EQ(screen->msg->getString(), c.box);
            ASSERT_NE(screen->btnCancel, nullptr);
            EXPECT_EQ(screen->btnCancel->getTitleForState(engine::Control::State::Normal), "OK");
            EXPECT_EQ(screen->btnCancel->getTitleForState(engine::Control::State::Highlighted), "OK");
            EXPECT_EQ(screen->btnCancel->getTitleForState(engine::Control::State::Selected), "OK");
            EXPECT_EQ(takeSaves().size(), 0u) << "nothing changes";
            EXPECT_EQ(screen->sceneMgr.healSeconds, 100);
        }
    }
}

// The record's stamps are unsigned 32-bit seconds: a bonus time or a post on either side of
// 2038-01-19 03:14:08 UTC (2^31 seconds) keeps counting, and what the screen writes reads back.
TEST_F(GameSceneLayerTest, TheBonusTimeAndTheTwitterIntervalCountAcrossTheYear2038)
{
    constexpr int64_t kWrap = int64_t{1} << 31;
    const struct {
        const char* name;
        int64_t now;
        int64_t bonusEnd;
    } bonusCases[] = {
        {"ends after the boundary, read before it", kWrap - 100, kWrap + 500},
        {"ends after the boundary, read after it", kWrap + 100, kWrap + 700},
        {"ends before the boundary", kWrap - 1000, kWrap - 400},
    };
    for (const auto& c : bonusCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        engine::WallClock::setFixed(time_t(c.now));
        kSceneMgr state = gauged(4, 3);
        state.bonusEndTime = stampWord(c.bonusEnd);
        GameSceneLayer* screen = open(state);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->lblBonusTime->isVisible());
        EXPECT_EQ(screen->lblBonusTime->getString(), "ボーナスタイム３倍！\nあと10分0秒");
        tap(screen, "btnNextClick");
        EXPECT_EQ(screen->sceneMgr.gejiCount, 7) << "three on the gauge in bonus time";
    }

    const struct {
        const char* name;
        int64_t now;
        int64_t lastPost;
        bool grants;
    } postCases[] = {
        {"a post a minute before the boundary, a minute after it", kWrap + 60, kWrap - 60, false},
        {"a post after the boundary, 3601 seconds on", kWrap + 3700, kWrap + 99, true},
        {"a post before the boundary, 3601 seconds on", kWrap + 1000, kWrap - 2601, true},
        {"a post after the boundary, read in the same second", kWrap + 5, kWrap + 5, false},
    };
    for (const auto& c : postCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        engine::WallClock::setFixed(time_t(c.now));
        kSceneMgr state = gauged(4, 3);
        state.tweetTime = stampWord(c.lastPost);
        GameSceneLayer* screen = open(state);
        ASSERT_NE(screen, nullptr);
        takeCalls();
        tap(screen, "btnTwitterClick");
        EXPECT_EQ(screen->getChildByTag(GameSceneLayer::kMessageBoxTag) == nullptr, c.grants);
        if (c.grants) {
            EXPECT_EQ(stampSeconds(screen->sceneMgr.tweetTime), c.now);
            EXPECT_EQ(stampSeconds(screen->sceneMgr.healStamp), c.now);
            const std::vector<kSaveData> saves = takeSaves();
            ASSERT_EQ(saves.size(), 1u);
            EXPECT_EQ(stampSeconds(saves[0].sceneMgr.tweetTime), c.now);
        }
    }
}

TEST_F(GameSceneLayerTest, TheMessageBoxKeepsTouchesFromTheScreenWhileItsOwnButtonWorks)
{
    kSceneMgr state = gauged(4, 3);
    state.tweetTime = int32_t(kNow - 60);
    GameSceneLayer* screen = open(state);
    ASSERT_NE(screen, nullptr);
    engine::ControlButton* next = button(screen, "btnNextClick");
    tap(screen, "btnTwitterClick");
    engine::Node* box = screen->getChildByTag(GameSceneLayer::kMessageBoxTag);
    ASSERT_NE(box, nullptr);
    takeCalls();
    const size_t sounds = buttonSounds();

    // Beneath the box: the next button and the empty screen around it take nothing.
    tap(next);
    dispatcher().dispatchTouchBegan(++touchId_, engine::Vec2(20, 940));
    dispatcher().dispatchTouchEnded(touchId_, engine::Vec2(20, 940));
    EXPECT_EQ(buttonSounds(), sounds);
    EXPECT_EQ(screen->sceneMgr.stockCount, 3);
    EXPECT_TRUE(takeSaves().empty());

    tap(screen->btnCancel);
    EXPECT_EQ(buttonSounds(), sounds + 1);
    EXPECT_EQ(screen->getChildByTag(GameSceneLayer::kMessageBoxTag), nullptr);
    EXPECT_EQ(screen->panelListener, nullptr);
    frames(0.1f);

    tap(next);
    EXPECT_EQ(screen->sceneMgr.stockCount, 2) << "the screen takes taps again";
}

TEST_F(GameSceneLayerTest, TheMessageWindowReadsOnWhileTheTargetAllowsAndKeepsTheScreenBeneathAway)
{
    GameSceneLayer* screen = open(gauged(4, 3));
    ASSERT_NE(screen, nullptr);
    tap(screen, "btnNextClick");
    ASSERT_TRUE(screen->msgLayer->isVisible());
    ASSERT_EQ(paragraphs(screen), Lines{"ふたつめの文。"});

    // The next button lies beneath the window, outside its panel: it takes nothing.
    takeCalls();
    const size_t sounds = buttonSounds();
    tap(screen, "btnNextClick");
    EXPECT_EQ(buttonSounds(), sounds);
    EXPECT_EQ(screen->sceneMgr.stockCount, 2);
    EXPECT_TRUE(takeSaves().empty());

    // The target (5) is reached: each tap in the window reads on, the newest black.
    tap(screen, "btnMsgClick");
    EXPECT_EQ(paragraphs(screen), (Lines{"ふたつめの文。", "みっつめの文。"}));
    EXPECT_TRUE(screen->msgLayer->isVisible());
    EXPECT_EQ(screen->sceneMgr.lineNo, 7);

    // Below the target the window tap closes the window.
    screen->sceneMgr.gejiTarget = 9;
    tap(screen, "btnMsgClick");
    EXPECT_FALSE(screen->msgLayer->isVisible());
    EXPECT_EQ(screen->panelListener, nullptr);
    EXPECT_EQ(paragraphs(screen).size(), 2u);
    EXPECT_FALSE(screen->buttonFlag);
}

TEST_F(GameSceneLayerTest, TheReviewButtonOpensTheWindowOnTheNewestTextWithoutAStep)
{
    struct Case {
        const char* name;
        int target;
        bool readsOn;
    } cases[] = {{"the target allows reading on", 5, true}, {"below the target", 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        kSceneMgr state = gauged(5, 0);
        state.gejiTarget = c.target;
        GameSceneLayer* screen = open(state);
        ASSERT_NE(screen, nullptr);
        takeCalls();
        tap(screen, "btnKakoClick");
        EXPECT_TRUE(screen->msgLayer->isVisible());
        EXPECT_TRUE(paragraphs(screen).empty()) << "an empty window";
        EXPECT_EQ(screen->sceneMgr.lineNo, 3);
        EXPECT_TRUE(takeSaves().empty());
        EXPECT_FALSE(screen->buttonFlag);

        tap(screen, "btnMsgClick");
        EXPECT_EQ(screen->msgLayer->isVisible(), c.readsOn);
        EXPECT_EQ(paragraphs(screen), c.readsOn ? Lines{"ふたつめの文。"} : Lines{});
    }
}

TEST_F(GameSceneLayerTest, TheReviewButtonShowsTheNewestTextOfALongSection)
{
    Lines lines;
    for (int i = 0; i < 12; ++i) {
        lines.push_back("長い段落の文がここに続きます。読み返すための文がいくつも並んで、窓からあふれていきます。");
        lines.push_back("pause");
    }
    kSceneMgr state{};
    state.mode = GameSceneLayer::kMode;
    state.gejiMax = 10;
    state.lineNo = 24;
    GameSceneLayer* screen = open(state, lines);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(paragraphs(screen).size(), 12u);
    ASSERT_GT(screen->msgContainer->getContentSize().height, 450);
    screen->scView->setContentOffset(screen->scView->minContainerOffset());
    tap(screen, "btnKakoClick");
    EXPECT_EQ(screen->scView->getContentOffset(), engine::Vec2(0, 0));
}

TEST_F(GameSceneLayerTest, TheLineButtonIsShownOnlyOnceTheEndingHasBeenSeen)
{
    for (int seen : {0, 1}) {
        SCOPED_TRACE(seen);
        TearDown();
        SetUp();
        saveData.endingSeen = uint8_t(seen);
        GameSceneLayer* screen = open(gauged(4, 3));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->btnOkame->isVisible(), seen == 1);
        if (seen != 1) continue;
        takeCalls();
        tap(screen->btnOkame);
        EXPECT_EQ(takeCalls(), std::vector<std::string>{"goLineView()"});
        EXPECT_FALSE(screen->buttonFlag);
    }
}

TEST_F(GameSceneLayerTest, ReplayRebuildsTheSectionsParagraphsAndStopsAtACorruptedCursor)
{
    struct Case {
        const char* name;
        int lineNo;
        Lines shown;
    } cases[] = {
        {"nothing read yet", 3, {}},
        {"two paragraphs read", 7, {"ふたつめの文。", "みっつめの文。"}},
        {"a cursor past the end of the file", 999, {"ふたつめの文。", "みっつめの文。", "よっつめの文。"}},
        {"a cursor past the end of the file, section at the end",
         9,
         {"ふたつめの文。", "みっつめの文。", "よっつめの文。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        kSceneMgr state = gauged(5, 0);
        state.lineNo = c.lineNo;
        GameSceneLayer* screen = open(state);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(paragraphs(screen), c.shown);
        EXPECT_EQ(screen->sceneMgr.lineNo, c.lineNo) << "the live cursor stays where it was saved";
        EXPECT_EQ(screen->scView->getContentOffset(), screen->scView->maxContainerOffset());
        EXPECT_FALSE(screen->msgLayer->isVisible());
        takeCalls();

        // The screen keeps working: at the end of the file a next tap shows nothing and the
        // buttons still answer.
        tap(screen, "btnNextClick");
        EXPECT_FALSE(screen->buttonFlag);
    }
}

TEST_F(GameSceneLayerTest, AReplayMeetingAScreenOrFileSwitchStopsThereWithoutActing)
{
    for (const char* line : {"modechange 4", "filechange 3"}) {
        SCOPED_TRACE(line);
        TearDown();
        SetUp();
        // A saved cursor past a switch inside the section (a changed scenario file).
        const Lines lines = {"ひとつめ。", "pause", line, "ふたつめ。", "pause"};
        kSceneMgr state{};
        state.mode = GameSceneLayer::kMode;
        state.gejiMax = 10;
        state.lineNo = 5;
        GameSceneLayer* screen = open(state, lines);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(paragraphs(screen), Lines{"ひとつめ。"});
        EXPECT_FALSE(screen->waitFlag);
        EXPECT_EQ(screen->sceneMgr.fileNo, 0);
        ASSERT_NE(screen->scenarioData, nullptr) << "file 3 does not exist: no reload happened";
        EXPECT_EQ(screen->scenarioData->lines.size(), lines.size());
        frames(1.0f);
        EXPECT_EQ(director().getRunningScene()->getChildren().front(), screen) << "no screen switch";
    }
}

TEST_F(GameSceneLayerTest, TheWindowClosesWhenNothingIsLeftToReadSoTheScreenStaysUsable)
{
    kSceneMgr state = gauged(5, 0);
    state.lineNo = 7;
    GameSceneLayer* screen = open(state);
    ASSERT_NE(screen, nullptr);
    tap(screen, "btnNextClick");
    ASSERT_TRUE(screen->msgLayer->isVisible());
    ASSERT_EQ(screen->sceneMgr.lineNo, 9) << "the end of the file";

    tap(screen, "btnMsgClick");
    EXPECT_FALSE(screen->msgLayer->isVisible());
    EXPECT_EQ(screen->panelListener, nullptr);
    EXPECT_FALSE(screen->buttonFlag);
    takeCalls();
    tap(screen, "btnOkameClick");
    tap(screen, "btnKakoClick");
    EXPECT_TRUE(screen->msgLayer->isVisible()) << "the review still opens the window";
}

TEST_F(GameSceneLayerTest, ASectionWithoutItsGaugeTakesItsFirstStepAndShowsItThroughTheReplay)
{
    kSceneMgr state{};
    state.mode = GameSceneLayer::kMode;
    GameSceneLayer* screen = open(state, kSection, false);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->sceneMgr.gejiMax, 10);
    EXPECT_EQ(screen->sceneMgr.gejiTarget, 5);
    EXPECT_EQ(screen->sceneMgr.lineNo, 3);
    EXPECT_EQ(paragraphs(screen), Lines{"はじまりの文。"});
    EXPECT_EQ(screen->lblGeji->getString(), "0 / 10");
    const std::vector<kSaveData> saves = takeSaves();
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.back().sceneMgr.mode, 2);
    EXPECT_EQ(saves.back().sceneMgr.lineNo, 3);
}

// The picture the state names shows on every start, also when the screen opens a section (the
// picture was chosen on the screen before); a "viewchange" in the section's first step wins.
TEST_F(GameSceneLayerTest, EveryStartShowsTheStatesPictureAndAFirstStepsViewChangeReplacesIt)
{
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    const struct {
        const char* name;
        int gejiMax;  // 0: the start takes the section's first step
        Lines lines;
        const char* picture;
    } cases[] = {
        {"opening a section", 0, kSection, "playview002.png"},
        {"opening a section that changes the picture", 0,
         Lines{"viewchange 3", "setgeji 10", "はじまりの文。", "getdata 5", "ふたつめの文。", "pause"},
         "playview003.png"},
        {"resuming inside a section", 10, kSection, "playview002.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kSceneMgr state = c.gejiMax == 0 ? kSceneMgr{} : gauged(4, 3);
        state.mode = GameSceneLayer::kMode;
        state.playerView = 2;
        GameSceneLayer* screen = open(state, c.lines, c.gejiMax != 0);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->spPicture, nullptr);
        EXPECT_EQ(screen->spPicture->getTexture(), textures.addImage(c.picture));
    }
}

TEST_F(GameSceneLayerTest, AnEmptyStepReleasesTheButtonsUnlessItStartedAScreenSwitch)
{
    // Two stopping lines in a row, then the end of the file.
    const Lines lines = {"ひとつめ。", "pause", "pause"};
    kSceneMgr state{};
    state.mode = GameSceneLayer::kMode;
    state.gejiMax = 10;
    state.lineNo = 2;
    GameSceneLayer* screen = open(state, lines);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        tap(screen, "btnNextClick");
        EXPECT_FALSE(screen->buttonFlag);
        EXPECT_FALSE(screen->msgLayer->isVisible());
    }
    EXPECT_EQ(screen->sceneMgr.lineNo, 3);

    // A step that starts a screen switch keeps the guard: the screen is going.
    TearDown();
    SetUp();
    const Lines switching = {"pause", "modechange 2", "つぎの場面。", "pause"};
    state.lineNo = 1;
    screen = open(state, switching);
    ASSERT_NE(screen, nullptr);
    screen->retain();
    tap(screen, "btnNextClick");
    EXPECT_TRUE(screen->waitFlag);
    EXPECT_TRUE(screen->buttonFlag);
    frames(1.0f);
    auto* next = dynamic_cast<GameSceneLayer*>(director().getRunningScene()->getChildren().front());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, screen);
    EXPECT_EQ(paragraphs(next), Lines{"つぎの場面。"});
    screen->release();
}

TEST_F(GameSceneLayerTest, TheGameButtonLeavesForTheRecoveryScreen)
{
    SceneModeTable::Entry recovery;
    recovery.layoutFile = "none.ccbi";
    recovery.className = "RecoveryStandIn";
    int built = 0;
    recovery.build = [&built](const SceneModeTable::Entry&) {
        ++built;
        return engine::Scene::create();
    };
    SceneModeTable::registerMode(5, recovery);
    GameSceneLayer* screen = open(gauged(4, 3));
    ASSERT_NE(screen, nullptr);
    takeCalls();
    tap(screen, "btnGameClick");
    EXPECT_EQ(built, 1);
    EXPECT_EQ(screen->sceneMgr.mode, 5);
    EXPECT_TRUE(screen->buttonFlag) << "the screen is being replaced";
    const std::vector<std::string> calls = takeCalls();
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls.front(), "visibleAdfurikun()");
}

TEST_F(GameSceneLayerTest, TheBackKeyEndsTheApplicationWithoutSavingAndTheScreenSaysGoodbye)
{
    GameSceneLayer* screen = open(gauged(4, 3));
    ASSERT_NE(screen, nullptr);
    takeCalls();
    dispatcher().dispatchKeyPressed(int(engine::KeyCode::Back));
    EXPECT_FALSE(director().isEndRequested()) << "on release, not on press";
    dispatcher().dispatchKeyReleased(int(engine::KeyCode::Back));
    EXPECT_TRUE(director().isEndRequested());
    EXPECT_TRUE(takeSaves().empty());

    engine::LogCapture log;
    director().replaceScene(engine::Scene::create());
    frames(0.1f);
    bool goodbye = false;
    for (const std::string& line : log.lines()) goodbye = goodbye || line == "GameSceneLayer Destructor";
    EXPECT_TRUE(goodbye);
}

}  // namespace
