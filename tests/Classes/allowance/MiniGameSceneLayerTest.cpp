// The recovery screen: notes from banked heal time, the heal tick per clock second, note taps,
// the remaining-time texts and the back button.
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/allowance/RecoveryTestSupport.h"
#include "ads/CMyKoukoku.h"
#include "engine/base/Log.h"

namespace recoverytest {
namespace {

using engine::ControlButton;

std::vector<int> tagsOf(const MiniGameSceneLayer* screen)
{
    std::vector<int> tags;
    for (const ControlButton* note : screen->noteButtons) tags.push_back(note->getTag());
    return tags;
}

// Puts the notes side by side, so that a tap hits exactly the note it aims at.
void spreadNotes(MiniGameSceneLayer* screen)
{
    float x = 60;
    for (ControlButton* note : screen->noteButtons) {
        note->setPosition(x, 400);
        x += 110;
    }
}

struct EntryCase {
    int32_t healSeconds;
    uint8_t reviewed;
    size_t notes;
};

TEST_F(RecoveryTest, OpensWithOneNotePerFull180SecondsAtRandomPlacesDrawnXBeforeY)
{
    const EntryCase cases[] = {{0, 0, 0},   {179, 0, 0},   {180, 0, 1},   {359, 0, 1},
                               {360, 0, 2}, {1800, 0, 10}, {3600, 1, 20}, {5000, 1, 20}};
    for (const EntryCase& c : cases) {
        SCOPED_TRACE("heal " + std::to_string(c.healSeconds));
        restart();
        saveData.reviewed = c.reviewed;
        MiniGameSceneLayer* screen = openScreen(c.healSeconds, 3);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->noteButtons.size(), c.notes);

        // The same draws again: the advert draw (two draws, as neither advert came), then x and
        // y of every note in turn, tags from 100.
        srand48(seed_);
        lrand48();
        lrand48();
        for (size_t i = 0; i < screen->noteButtons.size(); ++i) {
            const long x = 50 + lrand48() % 550;
            const long y = 300 + lrand48() % 500;
            ControlButton* note = screen->noteButtons[i];
            EXPECT_EQ(note->getPosition().x, float(x));
            EXPECT_EQ(note->getPosition().y, float(y));
            EXPECT_EQ(note->getTag(), int(100 + i));
            EXPECT_EQ(note->getParent(), screen);
            EXPECT_EQ(note->getPreferredSize().width, 100);
            EXPECT_EQ(note->getPreferredSize().height, 100);
        }
        ASSERT_NE(screen->lblCount, nullptr);
        EXPECT_EQ(screen->lblCount->getString(), "3 回");
    }
}

TEST_F(RecoveryTest, EntryBanksTheTimeAwayUpToTheLevelAndSaves)
{
    reading_->sceneMgr.healStamp = int32_t(kNow - 1000);
    reading_->sceneMgr.healSeconds = 1000;
    reading_->sceneMgr.stockCount = 2;
    seedFor(false, false);
    reading_->setModeChange(5, false);
    settle();
    auto* screen = dynamic_cast<MiniGameSceneLayer*>(director().getRunningScene()->getChildren().front());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->sceneMgr.healSeconds, 1800);
    EXPECT_EQ(screen->sceneMgr.healStamp, int32_t(kNow));
    EXPECT_EQ(saveData.sceneMgr.healSeconds, 1800);
    EXPECT_EQ(saveData.sceneMgr.mode, 5);
    EXPECT_EQ(screen->noteButtons.size(), 10u);
}

struct RemainingCase {
    uint8_t reviewed;
    int32_t healSeconds;
    const char* text;
};

TEST_F(RecoveryTest, RemainingTimeTextCountsTowardsTheLevel)
{
    const RemainingCase cases[] = {
        {0, 0, "全回復まであと0時間30分0秒"},     {1, 0, "全回復まであと1時間0分0秒"},
        {1, 1, "全回復まであと0時間59分59秒"},    {0, 1620, "全回復まであと0時間3分0秒"},
        {0, 1799, "全回復まであと0時間0分1秒"},   {0, 1800, "全回復しています♪"},
        {1, 1800, "全回復まであと0時間30分0秒"},  {1, 3600, "全回復しています♪"},
        {0, -100, "全回復まであと0時間31分40秒"},
    };
    for (const RemainingCase& c : cases) {
        SCOPED_TRACE("reviewed " + std::to_string(c.reviewed) + " heal " + std::to_string(c.healSeconds));
        restart();
        saveData.reviewed = c.reviewed;
        MiniGameSceneLayer* screen = openScreen(c.healSeconds, 0);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->lblAllHealTime, nullptr);
        EXPECT_EQ(screen->lblAllHealTime->getString(), c.text);
    }
}

TEST_F(RecoveryTest, HealTicksOncePerClockSecondWhileFramesAreStepped)
{
    MiniGameSceneLayer* screen = openScreen(178, 0);
    ASSERT_NE(screen, nullptr);
    takeSaves();
    // The clock stands still: frames change nothing and write nothing.
    for (int i = 0; i < 10; ++i) step(1.0f / 60);
    EXPECT_EQ(screen->sceneMgr.healSeconds, 178);
    EXPECT_TRUE(takeSaves().empty());

    engine::WallClock::advance(1);
    for (int i = 0; i < 10; ++i) step(1.0f / 60);
    EXPECT_EQ(screen->sceneMgr.healSeconds, 179);
    EXPECT_EQ(screen->sceneMgr.healStamp, int32_t(kNow + 1));
    std::vector<kSaveData> saves = takeSaves();
    ASSERT_EQ(saves.size(), 1u) << "one write per clock second, however many frames";
    EXPECT_EQ(saves[0].sceneMgr.healSeconds, 179);
    EXPECT_TRUE(screen->noteButtons.empty());
    EXPECT_EQ(screen->lblAllHealTime->getString(), "全回復まであと0時間27分1秒");

    engine::WallClock::advance(1);
    step(1.0f / 60);
    EXPECT_EQ(screen->sceneMgr.healSeconds, 180);
    EXPECT_EQ(tagsOf(screen), std::vector<int>{100});

    // A jump of several seconds banks them all at once, and still adds one note per tick.
    engine::WallClock::advance(400);
    step(1.0f / 60);
    EXPECT_EQ(screen->sceneMgr.healSeconds, 580);
    EXPECT_EQ(tagsOf(screen), (std::vector<int>{100, 101}));
    engine::WallClock::advance(1);
    step(1.0f / 60);
    EXPECT_EQ(tagsOf(screen), (std::vector<int>{100, 101, 102}));
    engine::WallClock::advance(1);
    step(1.0f / 60);
    EXPECT_EQ(screen->noteButtons.size(), 3u);
    EXPECT_EQ(takeSaves().size(), 4u);
}

TEST_F(RecoveryTest, StayingPastFullRecoveryKeepsAddingNotesWithoutACap)
{
    MiniGameSceneLayer* screen = openScreen(1800, 0);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->noteButtons.size(), 10u);
    engine::WallClock::advance(179);
    step();
    EXPECT_EQ(screen->sceneMgr.healSeconds, 1979);
    EXPECT_EQ(screen->noteButtons.size(), 10u);
    engine::WallClock::advance(1);
    step();
    EXPECT_EQ(screen->sceneMgr.healSeconds, 1980);
    EXPECT_EQ(screen->noteButtons.size(), 11u);
    EXPECT_EQ(screen->noteButtons.back()->getTag(), 110);
    EXPECT_EQ(screen->lblAllHealTime->getString(), "全回復しています♪");
}

TEST_F(RecoveryTest, ATappedNoteBecomesOneReadAndIsSavedAtOnce)
{
    MiniGameSceneLayer* screen = openScreen(1800, 5);
    ASSERT_NE(screen, nullptr);
    spreadNotes(screen);
    ControlButton* tapped = screen->noteButtons[3];
    takeSaves();
    audio_->clearCalls();
    tapNode(tapped);

    EXPECT_EQ(screen->sceneMgr.healSeconds, 1620);
    EXPECT_EQ(screen->sceneMgr.stockCount, 6);
    EXPECT_EQ(screen->lblCount->getString(), "6 回");
    EXPECT_EQ(screen->lblAllHealTime->getString(), "全回復まであと0時間3分0秒");
    EXPECT_EQ(tagsOf(screen), (std::vector<int>{100, 101, 102, 104, 105, 106, 107, 108, 109}));
    EXPECT_EQ(screen->getChildByTag(103), nullptr);
    std::vector<kSaveData> saves = takeSaves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].sceneMgr.healSeconds, 1620);
    EXPECT_EQ(saves[0].sceneMgr.stockCount, 6);
    EXPECT_TRUE(audioHeard("playEffect ef_button.mp3 once"));
    // Notes skip the click guard.
    EXPECT_FALSE(screen->buttonFlag);
    step();
}

TEST_F(RecoveryTest, ANoteTappedWithTheStockAtItsLimitKeepsItThere)
{
    MiniGameSceneLayer* screen = openScreen(1800, INT32_MAX);
    ASSERT_NE(screen, nullptr);
    spreadNotes(screen);
    takeSaves();
    tapNode(screen->noteButtons[0]);
    EXPECT_EQ(screen->sceneMgr.stockCount, INT32_MAX);
    std::vector<kSaveData> saves = takeSaves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].sceneMgr.stockCount, INT32_MAX);
    step();
}

TEST_F(RecoveryTest, TagsContinueFromTheLastNoteAfterATap)
{
    MiniGameSceneLayer* screen = openScreen(900, 0);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(tagsOf(screen), (std::vector<int>{100, 101, 102, 103, 104}));
    spreadNotes(screen);
    tapNode(screen->noteButtons[1]);
    EXPECT_EQ(screen->sceneMgr.healSeconds, 720);
    EXPECT_EQ(tagsOf(screen), (std::vector<int>{100, 102, 103, 104}));
    engine::WallClock::advance(180);
    step();
    EXPECT_EQ(tagsOf(screen), (std::vector<int>{100, 102, 103, 104, 105}));
}

TEST_F(RecoveryTest, ExtraNotesStayTappableAndTheHealTimeMayGoBelowZero)
{
    MiniGameSceneLayer* screen = openScreen(360, 0);
    ASSERT_NE(screen, nullptr);
    // More notes than the heal time covers, as after a full recovery that lowered it.
    screen->sceneMgr.healSeconds = 100;
    screen->sceneMgr.healStamp = int32_t(kNow);
    step();
    EXPECT_EQ(screen->noteButtons.size(), 2u);
    spreadNotes(screen);
    tapNode(screen->noteButtons[0]);
    EXPECT_EQ(screen->sceneMgr.healSeconds, -80);
    EXPECT_EQ(screen->lblAllHealTime->getString(), "全回復まであと0時間31分20秒");
    engine::WallClock::advance(1);
    step();
    EXPECT_EQ(screen->noteButtons.size(), 1u) << "the tick neither adds nor removes notes";
}

TEST_F(RecoveryTest, EntrySetsUpMusicBannerAndAdverts)
{
    engine::LogCapture log;
    MiniGameSceneLayer* screen = openScreen(0, 0, false, true);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(audioHeard("playMusic minigame.mp3"));
    const std::vector<std::string> calls = takeHostCalls();
    EXPECT_TRUE(contains(calls, "koukokuAdfurikunBannerDown()"));
    EXPECT_TRUE(contains(calls, "koukokuAdfurikunPopview()"));
    EXPECT_FALSE(contains(calls, "koukokuAdfurikunMovieStart()"));
    EXPECT_FALSE(screen->autoDouga);
    ASSERT_NE(screen->myKoukoku, nullptr);
    EXPECT_EQ(screen->myKoukoku->getParent(), screen);
    EXPECT_EQ(screen->myKoukoku->getPosition(), engine::Vec2(0, 860));
    EXPECT_EQ(screen->myKoukoku->getLocalZOrder(), 1000);
    // Nothing of the layout is missing.
    EXPECT_FALSE(log.contains("function:"));
    EXPECT_NE(screen->btnDouga, nullptr);
    EXPECT_EQ(screen->msg, nullptr);
    EXPECT_EQ(screen->btnCancel, nullptr);
}

TEST_F(RecoveryTest, NeitherAdvertComesOnMostOtherEntries)
{
    MiniGameSceneLayer* screen = openScreen(0, 0, false, false);
    ASSERT_NE(screen, nullptr);
    const std::vector<std::string> calls = takeHostCalls();
    EXPECT_FALSE(contains(calls, "koukokuAdfurikunPopview()"));
    EXPECT_FALSE(contains(calls, "koukokuAdfurikunMovieStart()"));
    EXPECT_FALSE(screen->autoDouga);
}

TEST_F(RecoveryTest, BackButtonReturnsToTheReadingScreenWithTheState)
{
    engine::LogCapture log;
    MiniGameSceneLayer* screen = openScreen(400, 7);
    ASSERT_NE(screen, nullptr);
    spreadNotes(screen);
    tapNode(screen->noteButtons[0]);
    takeCalls();
    ControlButton* back = buttonTitled(screen, "もどる");
    ASSERT_NE(back, nullptr);
    tapNode(back);
    const std::vector<std::string> calls = takeHostCalls();
    EXPECT_TRUE(contains(calls, "visibleAdfurikun()"));
    EXPECT_FALSE(contains(calls, "koukokuAdfurikunMovieCancel()")) << "no video was pending";
    EXPECT_TRUE(screen->buttonFlag);
    EXPECT_EQ(screen->myKoukoku, nullptr);
    settle();

    ASSERT_NE(returnedTo_, nullptr);
    EXPECT_EQ(director().getRunningScene()->getChildren().front(), returnedTo_);
    EXPECT_EQ(returnedTo_->starts, 1);
    EXPECT_TRUE(returnedTo_->handedOverRestore);
    EXPECT_EQ(returnedTo_->handedOver.mode, 2);
    EXPECT_EQ(returnedTo_->handedOver.stockCount, 8);
    EXPECT_EQ(returnedTo_->handedOver.healSeconds, 220);
    EXPECT_TRUE(log.contains("MiniGameSceneLayer Destructor"));
}

TEST_F(RecoveryTest, ALeftScreenStopsItsHealTickWhileItFadesOut)
{
    MiniGameSceneLayer* screen = openScreen(400, 7);
    ASSERT_NE(screen, nullptr);
    ControlButton* back = buttonTitled(screen, "もどる");
    ASSERT_NE(back, nullptr);
    tapNode(back);
    takeCalls();

    // The fade still runs and the clock moves on: the state now belongs to the reading screen, so
    // the old screen must not bank time into its own copy nor write that copy over the record.
    engine::WallClock::advance(1);
    step(0.1f);
    ASSERT_TRUE(director().isInTransition());
    EXPECT_TRUE(takeSaves().empty());
    EXPECT_EQ(screen->sceneMgr.healSeconds, 400);
    settle();
    ASSERT_NE(returnedTo_, nullptr);
    EXPECT_EQ(returnedTo_->handedOver.healSeconds, 400);
}

TEST_F(RecoveryTest, BackKeyEndsTheApplication)
{
    ASSERT_NE(openScreen(0, 0), nullptr);
    director().getEventDispatcher().dispatchKeyReleased(5);
    EXPECT_FALSE(director().isEndRequested());
    director().getEventDispatcher().dispatchKeyReleased(int(engine::KeyCode::Back));
    EXPECT_TRUE(director().isEndRequested());
}

}  // namespace
}  // namespace recoverytest
