// The ending: its music, the restart of the story 88 seconds after it opened with the counters
// kept, the back key, and the record of the ending written before its screen is built.
#include "AppScreenTestSupport.h"

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "screens/EndingSceneLayer.h"
#include "screens/FlashbackSceneLayer.h"

namespace {

using apptest::AppScreenTest;

class Ending : public AppScreenTest {
protected:
    void SetUp() override
    {
        AppScreenTest::SetUp();
        director().runWithScene(engine::Scene::create());
    }

    // The state a reader has when the script reaches the ending: file 2, some counters of every
    // kind.
    static kSceneMgr reader()
    {
        kSceneMgr state{};
        state.fileNo = 2;
        state.mode = 2;
        state.playerView = 3;
        state.gejiMax = 9;
        state.gejiCount = 4;
        state.gejiTarget = 6;
        state.stockCount = 7;
        state.healStamp = int32_t(kNow - 100);
        state.healSeconds = 900;
        state.tweetTime = int32_t(kNow - 5000);
        state.bonusEndTime = int32_t(kNow + 600);
        state.reserved = 42;
        return state;
    }

    // The script switches to the ending; the fade runs to its end.
    EndingSceneLayer* openEnding()
    {
        writeScenario(2, {"さいごの一行。", "modechange 10"});
        SceneManagement reading;
        reading.sceneMgr = reader();
        reading.scenarioCsv->setFileNo(2);
        reading.scenarioData = reading.scenarioCsv->getData(true);
        EXPECT_EQ(reading.next(true, nullptr), "さいごの一行。");
        frames(1.0);
        return shown<EndingSceneLayer>();
    }
};

TEST_F(Ending, RestartsFromFileZeroInModeFourAfter88SecondsWithTheCountersKept)
{
    EndingSceneLayer* ending = openEnding();
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(audioCalls("playMusic ending.mp3 loop"), 1u);
    EXPECT_EQ(ending->getSceneMgr().mode, 10);
    EXPECT_EQ(ending->getSceneMgr().lineNo, 2);
    takeSaves();

    frames(86.5);
    EXPECT_TRUE(takeSaves().empty()) << "nothing happens before the 88 seconds are up";
    EXPECT_EQ(shown<EndingSceneLayer>(), ending);

    engine::LogCapture log;
    frames(1.0);
    const std::vector<kSaveData> saves = takeSaves();
    ASSERT_GE(saves.size(), 3u);
    // File 0 made current (lineNo -1), then the restart point, then the heal time brought up to
    // date by the restore, then whatever the next screen's first step saves.
    EXPECT_EQ(saves[0].sceneMgr.fileNo, 0);
    EXPECT_EQ(saves[0].sceneMgr.lineNo, -1);
    EXPECT_EQ(saves[0].sceneMgr.mode, 10);

    const kSceneMgr& restart = saves[1].sceneMgr;
    kSceneMgr expected = reader();
    expected.fileNo = 0;
    expected.lineNo = 0;
    expected.sectionLine = 0;
    expected.mode = 4;
    expected.gejiMax = 0;  // cleared by the script's switch to the ending
    EXPECT_EQ(std::memcmp(&restart, &expected, sizeof expected), 0)
        << "file " << restart.fileNo << " line " << restart.lineNo << " mode " << restart.mode << " stock "
        << restart.stockCount << " heal " << restart.healSeconds << " reserved " << restart.reserved;
    EXPECT_EQ(saves[1].endingSeen, 1);

    const kSceneMgr& healed = saves[2].sceneMgr;
    EXPECT_EQ(healed.healStamp, kNow + 88);
    EXPECT_EQ(healed.healSeconds, 900 + 188);
    EXPECT_EQ(healed.stockCount, 7);
    EXPECT_EQ(healed.mode, 4);

    // Scenario file 0 begins with "modechange 4": the flashback opens on its first paragraph.
    frames(1.0);
    auto* next = shown<FlashbackSceneLayer>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getSceneMgr().mode, 4);
    EXPECT_EQ(next->getSceneMgr().fileNo, 0);
    EXPECT_EQ(next->getSceneMgr().sectionLine, 1);
    EXPECT_EQ(next->getSceneMgr().stockCount, 7);
    EXPECT_FALSE(next->restoreFlag);
    ASSERT_EQ(next->msgContainer->getChildren().size(), 1u);
    auto* paragraph = dynamic_cast<engine::Label*>(next->msgContainer->getChildren().front());
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->getString(), "はじめの段落。");
    EXPECT_EQ(saveData.sceneMgr.lineNo, 3);
    EXPECT_TRUE(log.contains("EndingSceneLayer Destructor"));
}

TEST_F(Ending, BackKeyEndsTheApplicationWithTheEndingStillSaved)
{
    ASSERT_NE(openEnding(), nullptr);
    frames(10);
    takeSaves();

    releaseKey(engine::KeyCode::None);
    EXPECT_FALSE(director().isEndRequested()) << "other keys are ignored";
    releaseKey(engine::KeyCode::Back);
    EXPECT_TRUE(director().isEndRequested());
    EXPECT_TRUE(takeSaves().empty()) << "the back key saves nothing";
    EXPECT_EQ(saveData.sceneMgr.mode, 10);
    EXPECT_EQ(saveData.endingSeen, 1);
}

TEST_F(Ending, IsRecordedInTheSaveFileBeforeItsScreenIsBuilt)
{
    SceneModeTable::Entry row = *SceneModeTable::find(10);
    const auto build = row.build;
    std::vector<kSaveData> savedBeforeBuild;
    row.build = [&](const SceneModeTable::Entry& entry) {
        savedBeforeBuild = takeSaves();
        return build(entry);
    };
    SceneModeTable::registerMode(10, row);

    SceneManagement reading;
    reading.sceneMgr = reader();
    reading.setModeChange(10, false);
    ASSERT_EQ(savedBeforeBuild.size(), 1u);
    EXPECT_EQ(savedBeforeBuild[0].endingSeen, 1);
    EXPECT_EQ(savedBeforeBuild[0].sceneMgr.mode, 10);
    EXPECT_EQ(savedBeforeBuild[0].sceneMgr.stockCount, 7);
    frames(1.0);
    EXPECT_NE(shown<EndingSceneLayer>(), nullptr);
}

}  // namespace
