// The loading screen: what reaches the host while it is built and 0.02 seconds later, and which
// screen each saved record leads to, including modes no screen exists for.
#include "AppScreenTestSupport.h"

#include "engine/base/Log.h"
#include "screens/EndingSceneLayer.h"
#include "screens/FlashbackSceneLayer.h"
#include "screens/GameSceneLayer.h"
#include "screens/LoadingSceneLayer.h"
#include "ui/LayoutBuilderHelper.h"

namespace {

using apptest::AppScreenTest;

class Loading : public AppScreenTest {
protected:
    LoadingSceneLayer* start()
    {
        engine::Scene* scene =
            LayoutBuilderHelper::createBuilderScene(LoadingSceneLayer::kLayoutFile, LoadingSceneLayer::kClassName,
                                                    LoadingSceneLayerLoader::loader());
        director().runWithScene(scene);
        return shown<LoadingSceneLayer>();
    }
};

TEST_F(Loading, FirstStartSendsAFreshRecordThenTheHealTimeAfterTwoHundredthsOfASecond)
{
    LoadingSceneLayer* loading = start();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->owner, loading);
    std::vector<std::string> calls = takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "fileRead()");
    kSaveData fresh;
    ASSERT_TRUE(decodeSave(calls[1], fresh));
    kSaveData expected{};
    CSaveData::initialData(expected);
    CSaveData::writeOption(expected);
    EXPECT_EQ(std::memcmp(&fresh, &expected, sizeof fresh), 0);

    director().mainLoopStep(0.015f);
    EXPECT_TRUE(takeCalls().empty()) << "the start-up step waits 0.02 seconds";
    EXPECT_EQ(audioCalls("preloadEffect ef_button.mp3"), 0u);

    director().mainLoopStep(0.01f);
    calls = takeCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "koukokuAdfurikunMovieInitial()");
    kSaveData healed;
    ASSERT_TRUE(decodeSave(calls[1], healed));
    EXPECT_EQ(healed.sceneMgr.healSeconds, 1800);
    EXPECT_EQ(healed.sceneMgr.healStamp, kNow);
    EXPECT_EQ(healed.sceneMgr.mode, 0);
    EXPECT_EQ(healed.sceneMgr.lineNo, 0);
    EXPECT_EQ(audioCalls("preloadEffect ef_button.mp3"), 1u);

    engine::LogCapture log;
    frames(1.0);
    auto* next = shown<FlashbackSceneLayer>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getSceneMgr().mode, 4);
    EXPECT_TRUE(log.contains("LoadingSceneLayer Destructor"));
}

// A saved record leads to its screen; modes the table does not hold (and the recovery screen,
// which has no screen yet) open the main reading screen instead of failing.
TEST_F(Loading, EachSavedRecordOpensItsScreenAndUnknownModesOpenTheMainReadingScreen)
{
    struct Case {
        const char* name;
        int savedMode;
        int fileNo;
        int lineNo;
        int screenMode;
        bool restore;
        const char* logged;  // null: no such line expected
    };
    const Case cases[] = {
        {"mode outside the table", 7, 1, 2, 2, true, "screen mode 7 is not in the mode table"},
        {"negative mode", -3, 1, 2, 2, true, "screen mode -3 is not in the mode table"},
        {"mode above the ending", 11, 1, 2, 2, true, "screen mode 11 is not in the mode table"},
        {"recovery screen resumes on the main reading screen", 5, 1, 2, 2, true, nullptr},
        {"ending resumes the ending", 10, 1, 2, 10, true, nullptr},
        {"first line switches modes", 2, 0, 0, 4, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director().reset();
        saveData.initialData();
        audio_->clearCalls();
        kSaveData record{};
        CSaveData::initialData(record);
        record.sceneMgr.fileNo = c.fileNo;
        record.sceneMgr.lineNo = c.lineNo;
        record.sceneMgr.mode = c.savedMode;
        record.sceneMgr.stockCount = 5;
        hostHolds(record);
        takeCalls();

        engine::LogCapture log;
        ASSERT_NE(start(), nullptr);
        frames(1.0);
        auto* screen = dynamic_cast<SceneManagement*>(shownScreen());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getSceneMgr().mode, c.screenMode);
        EXPECT_EQ(screen->getSceneMgr().stockCount, 5);
        EXPECT_EQ(screen->restoreFlag, c.restore);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        } else {
            EXPECT_FALSE(log.contains("is not in the mode table"));
        }
        if (c.screenMode == 10) {
            EXPECT_NE(dynamic_cast<EndingSceneLayer*>(screen), nullptr);
            EXPECT_EQ(audioCalls("playMusic ending.mp3 loop"), 1u);
        }
        if (c.screenMode == 2) {
            EXPECT_NE(dynamic_cast<GameSceneLayer*>(screen), nullptr);
        }
        if (c.screenMode == 4) {
            EXPECT_NE(dynamic_cast<FlashbackSceneLayer*>(screen), nullptr);
        }
        const std::vector<kSaveData> saves = takeSaves();
        ASSERT_FALSE(saves.empty());
        EXPECT_EQ(saves.back().sceneMgr.mode, c.screenMode) << "the opened screen's mode is saved";
        EXPECT_EQ(saveData.sceneMgr.mode, c.screenMode);
    }
}

}  // namespace
