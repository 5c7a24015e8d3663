// The recovery screen on both sides of 2038-01-19 03:14:08 UTC (2^31 seconds), the first second
// a signed 32-bit count cannot hold: heal time banked on entry and by the tick, and the bonus
// time a video grants. Stamps written before that second keep their bytes and their meaning.
#include <string>
#include <vector>

#include "Classes/allowance/RecoveryTestSupport.h"

namespace recoverytest {
namespace {

constexpr int64_t kWrap = int64_t{1} << 31;

class StampsPast2038 : public RecoveryTest {
protected:
    // Opens the recovery screen at `now` from a reading screen whose heal time was brought up to
    // date at `stamp`. No advert is drawn unless `autoVideo`.
    MiniGameSceneLayer* enter(int64_t now, int64_t stamp, int32_t healSeconds, bool autoVideo = false)
    {
        engine::WallClock::setFixed(time_t(now));
        reading_->sceneMgr.mode = 2;
        reading_->sceneMgr.healStamp = stampWord(stamp);
        reading_->sceneMgr.healSeconds = healSeconds;
        seedFor(false, autoVideo);
        reading_->setModeChange(MiniGameSceneLayer::kMode, false);
        settle();
        engine::Scene* running = director().getRunningScene();
        if (!running || running->getChildren().empty()) return nullptr;
        return dynamic_cast<MiniGameSceneLayer*>(running->getChildren().front());
    }
};

TEST_F(StampsPast2038, EntryBanksTheTimeAwayOnEitherSideOfTheBoundary)
{
    const struct {
        const char* name;
        int64_t stamp, now;
        int32_t healBefore, healAfter;
    } cases[] = {
        {"across it (2000 s away, capped)", kWrap - 1648, kWrap + 352, 100, 1800},
        {"across it by one second", kWrap - 1, kWrap, 100, 101},
        {"before it, as before", kWrap - 600, kWrap - 100, 100, 600},
        {"after it", kWrap + 500, kWrap + 1000, 100, 600},
        {"in 2106, the last second an unsigned word holds", (int64_t{1} << 32) - 501, (int64_t{1} << 32) - 1, 100, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        MiniGameSceneLayer* screen = enter(c.now, c.stamp, c.healBefore);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->sceneMgr.healSeconds, c.healAfter);
        EXPECT_EQ(stampSeconds(screen->sceneMgr.healStamp), c.now);
        const std::vector<kSaveData> saves = takeSaves();
        ASSERT_FALSE(saves.empty());
        EXPECT_EQ(saves.back().sceneMgr.healSeconds, c.healAfter);
        // Bytes 40 to 43 of the record hold the clock second as an unsigned little-endian word.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&saves.back());
        const uint32_t word = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | uint32_t(bytes[43]) << 24;
        EXPECT_EQ(int64_t{word}, c.now);
    }
}

TEST_F(StampsPast2038, TheHealTickCountsTheSecondThatCrossesTheBoundary)
{
    MiniGameSceneLayer* screen = enter(kWrap - 1, kWrap - 1, 179);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->noteButtons.empty());
    takeSaves();
    engine::WallClock::advance(1);
    step(1.0f / 60);
    EXPECT_EQ(screen->sceneMgr.healSeconds, 180);
    EXPECT_EQ(stampSeconds(screen->sceneMgr.healStamp), kWrap);
    EXPECT_EQ(screen->noteButtons.size(), 1u);
    EXPECT_EQ(takeSaves().size(), 1u);
    // The next frame in the same second does nothing.
    step(1.0f / 60);
    EXPECT_EQ(screen->sceneMgr.healSeconds, 180);
    EXPECT_TRUE(takeSaves().empty());
}

TEST_F(StampsPast2038, AVideosBonusTimeEndsAfterTheBoundaryAndStillRunsThere)
{
    // Watched 600 s before the boundary, the bonus time ends 1200 s after it.
    MiniGameSceneLayer* screen = enter(kWrap - 600, kWrap - 600, 0, true);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->autoDouga);
    jvmtest::RecordingHost::reportFromJavaThread(env_, true);
    step();
    step();
    EXPECT_EQ(stampSeconds(screen->sceneMgr.bonusEndTime), kWrap + 1200);
    EXPECT_EQ(stampSeconds(takeSaves().back().sceneMgr.bonusEndTime), kWrap + 1200);

    // Before the boundary and after it, it still runs: a second video gives 20 reads instead.
    for (const int64_t now : {kWrap - 100, kWrap + 1000}) {
        SCOPED_TRACE(now - kWrap);
        restart();
        reading_->sceneMgr.bonusEndTime = stampWord(kWrap + 1200);
        reading_->sceneMgr.stockCount = 3;
        screen = enter(now, now, 0, true);
        ASSERT_NE(screen, nullptr);
        jvmtest::RecordingHost::reportFromJavaThread(env_, true);
        step();
        step();
        EXPECT_EQ(screen->sceneMgr.stockCount, 23);
        EXPECT_EQ(stampSeconds(screen->sceneMgr.bonusEndTime), kWrap + 1200);
    }
}

}  // namespace
}  // namespace recoverytest
