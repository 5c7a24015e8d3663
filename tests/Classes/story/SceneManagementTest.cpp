// The scene manager's state operations: restoring at start-up, the recovery timer, the click
// guard, file switches and the character picture, each checked against what reaches the host.
#include "StoryTestSupport.h"

#include <fstream>

#include "engine/base/Log.h"
#include "engine/render/ImageFixtures.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace {

using storytest::Lines;
using storytest::StoryTest;

class StartUp : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        registerTestScreens({0, 1, 2, 3, 4, 10});
    }
};

TEST_F(StartUp, LoadOpensTheScreenTheSavedStateCallsFor)
{
    struct Case {
        const char* name;
        int savedMode;
        int savedLine;
        Lines script;  // empty: no script file
        int screen;
        bool restore;
        int handedLine;
        int handedSection;
        int savedModeAfter;
        std::string firstText;
    };
    const Case cases[] = {
        {"recovery screen resumes as the game screen", 5, 2, {"a", "b", "c", "pause"}, 2, true, 2, 0, 2, "c"},
        {"ending resumes the ending", 10, 2, {"a", "b", "c"}, 10, true, 2, 0, 10, ""},
        {"first line modechange at line 0", 2, 0, {"modechange 4", "first", "pause"}, 4, false, 1, 1, 4, "first"},
        {"first line modechange past line 0", 1, 1, {"modechange 4", "first", "pause"}, 1, true, 1, 0, 1, "first"},
        {"first line only starts with modechange", 3, 0, {"modechange4", "first"}, 3, true, 0, 0, 3, ""},
        {"any other saved mode", 1, 3, {"a", "b", "c", "d", "pause"}, 1, true, 3, 0, 1, "d"},
        {"missing script", 4, 0, {}, 4, true, 0, 0, 4, ""},
        {"saved mode outside the table", 7, 1, {"a", "b", "pause"}, 2, true, 1, 0, 2, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearBuilt();
        folder_.write("scenario6.txt", "");
        if (!c.script.empty()) writeScenario(6, c.script);
        saveData.initialData();
        saveData.sceneMgr.fileNo = 6;
        saveData.sceneMgr.mode = c.savedMode;
        saveData.sceneMgr.lineNo = c.savedLine;
        saveData.sceneMgr.stockCount = 4;
        takeSaves();

        SceneManagement loader;
        loader.load(true, true);

        ASSERT_EQ(built.size(), 1u);
        storytest::TestScreen* screen = built[0];
        EXPECT_EQ(screen->builtFor(), c.screen);
        EXPECT_EQ(screen->restoreFlag, c.restore);
        const kSceneMgr& handed = c.screen == 10 ? screen->sceneMgr : screen->handedOver;
        EXPECT_EQ(handed.lineNo, c.handedLine);
        EXPECT_EQ(handed.sectionLine, c.handedSection);
        EXPECT_EQ(handed.mode, c.screen);
        EXPECT_EQ(handed.stockCount, 4);
        EXPECT_EQ(handed.healSeconds, 1800) << "the recovery timer ran first";
        EXPECT_EQ(handed.healStamp, kNow);
        EXPECT_EQ(screen->firstText, c.firstText);

        const std::vector<kSaveData> saves = takeSaves();
        ASSERT_FALSE(saves.empty());
        EXPECT_EQ(saves.front().sceneMgr.healSeconds, 1800) << "the heal-time save comes first";
        EXPECT_EQ(saves.back().sceneMgr.mode, c.savedModeAfter);
        EXPECT_EQ(saves.back().endingSeen, c.screen == 10 ? 1 : 0);
        EXPECT_EQ(shownScreen(), screen);
    }
}

TEST_F(StartUp, ASavedPositionInAFileThatCannotBeReadStartsOverFromFileZeroKeepingTheCounters)
{
    writeScenario(0, {"はじめの文。", "pause"});
    saveData.initialData();
    saveData.sceneMgr.fileNo = 999;
    saveData.sceneMgr.lineNo = 5;
    saveData.sceneMgr.sectionLine = 3;
    saveData.sceneMgr.mode = 2;
    saveData.sceneMgr.stockCount = 7;
    saveData.sceneMgr.gejiCount = 3;
    saveData.sceneMgr.healStamp = int32_t(kNow - 100);
    saveData.sceneMgr.healSeconds = 200;
    saveData.sceneMgr.bonusEndTime = int32_t(kNow + 50);
    saveData.endingSeen = 1;
    saveData.reviewed = 1;
    takeSaves();
    engine::LogCapture log;

    SceneManagement loader;
    loader.load(true, true);

    EXPECT_EQ(log.count("scenario999.txt"), 2u) << "the loader's line and the manager's, once each";
    EXPECT_TRUE(log.contains("CScenarioCsv: scenario999.txt is missing or empty"));
    EXPECT_TRUE(log.contains("the story starts over from scenario0.txt"));
    ASSERT_EQ(built.size(), 1u);
    storytest::TestScreen* screen = built[0];
    EXPECT_EQ(screen->builtFor(), SceneManagement::kRestartMode);
    EXPECT_EQ(screen->firstText, "はじめの文。");
    const kSaveData saved = takeSaves().back();
    EXPECT_EQ(saved.sceneMgr.fileNo, 0);
    EXPECT_EQ(saved.sceneMgr.lineNo, 2);
    EXPECT_EQ(saved.sceneMgr.mode, SceneManagement::kRestartMode);
    EXPECT_EQ(saved.sceneMgr.stockCount, 7);
    EXPECT_EQ(saved.sceneMgr.gejiCount, 3);
    EXPECT_EQ(saved.sceneMgr.healSeconds, 300) << "the heal time banked as at any start";
    EXPECT_EQ(saved.sceneMgr.bonusEndTime, int32_t(kNow + 50));
    EXPECT_EQ(saved.endingSeen, 1);
    EXPECT_EQ(saved.reviewed, 1);
}

TEST_F(StartUp, LoadWithoutStartScreenOnlyRestoresAndReloads)
{
    writeScenario(2, {"x"});
    saveData.sceneMgr.fileNo = 2;
    saveData.sceneMgr.mode = 5;
    saveData.sceneMgr.lineNo = 0;
    SceneManagement manager;
    manager.load(false, true);
    EXPECT_TRUE(storytest::sameState(manager.sceneMgr, saveData.sceneMgr));
    EXPECT_EQ(manager.sceneMgr.mode, 5);
    ASSERT_NE(manager.scenarioData, nullptr);
    EXPECT_EQ(manager.scenarioData->lines.size(), 1u);
    EXPECT_TRUE(built.empty());
    EXPECT_TRUE(takeSaves().empty());
}

TEST_F(StoryTest, RecoveryTimerBanksElapsedTimeUpToItsCap)
{
    struct Case {
        int32_t stamp;
        int32_t banked;
        uint8_t reviewed;
        int32_t expected;
    };
    const int32_t now = int32_t(kNow);
    const Case cases[] = {
        {0, 5, 1, 1800},  // never stamped: 1800 whatever the cap
        {0, 3000, 0, 1800},
        {now - 100, 1750, 0, 1800},  // capped at 1800
        {now - 100, 1750, 1, 1850},  // reviewed: capped at 3600
        {now - 5000, 10, 1, 3600},
        {now - 10, 100, 0, 110},
        {now, 1800, 0, 1800},
        // A hostile record: a stamp far ahead of the clock on a sum already at the bottom holds
        // there instead of wrapping round to a large positive time (and as many notes).
        {INT32_MAX, INT32_MIN, 0, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stamp << " " << c.banked << " " << int(c.reviewed));
        saveData.reviewed = c.reviewed;
        SceneManagement manager;
        manager.sceneMgr.healStamp = c.stamp;
        manager.sceneMgr.healSeconds = c.banked;
        manager.sceneMgr.lineNo = 3;
        manager.setTimerReNew();
        EXPECT_EQ(manager.sceneMgr.healSeconds, c.expected);
        EXPECT_EQ(manager.sceneMgr.healStamp, now);
        const std::vector<kSaveData> saves = takeSaves();
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_TRUE(storytest::sameState(saves[0].sceneMgr, manager.sceneMgr));
        EXPECT_EQ(saves[0].reviewed, c.reviewed);
    }
}

TEST_F(StoryTest, ClickGuardRefusesWhileAnActionRunsOrTheStoryWaits)
{
    struct Case {
        bool buttonFlag;
        bool waitFlag;
        bool withSound;
        bool accepted;
    };
    const Case cases[] = {{false, false, true, true},
                          {false, false, false, true},
                          {true, false, true, false},
                          {false, true, true, false},
                          {true, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttonFlag << c.waitFlag << c.withSound);
        SceneManagement manager;
        manager.buttonFlag = c.buttonFlag;
        manager.waitFlag = c.waitFlag;
        audio_->clearCalls();
        EXPECT_EQ(manager.setButtonFlag(c.withSound), c.accepted);
        EXPECT_EQ(manager.buttonFlag, c.accepted || c.buttonFlag);
        EXPECT_EQ(manager.waitFlag, c.waitFlag);
        const bool played =
            !audio_->calls().empty() && audio_->calls().back().find("playEffect ef_button.mp3 once") == 0;
        EXPECT_EQ(played, c.accepted && c.withSound);
        // A second tap before the screen clears the flag is refused without a sound.
        audio_->clearCalls();
        EXPECT_FALSE(manager.setButtonFlag(true));
        EXPECT_TRUE(audio_->calls().empty());
    }
}

TEST_F(StoryTest, FileChangeMakesTheNewFileCurrentAndSaves)
{
    writeScenario(0, {"zero"});
    SceneManagement manager;
    useScenario(manager, 4, {"four"});
    manager.sceneMgr.lineNo = 9;
    manager.sceneMgr.sectionLine = 5;
    manager.fileChange(0, true);
    EXPECT_EQ(manager.sceneMgr.fileNo, 0);
    ASSERT_NE(manager.scenarioData, nullptr);
    EXPECT_EQ(manager.scenarioData->lines[0][0], "zero");
    const std::vector<kSaveData> saves = takeSaves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].sceneMgr.fileNo, 0);
    EXPECT_EQ(saves[0].sceneMgr.lineNo, -1);
    EXPECT_EQ(saves[0].sceneMgr.sectionLine, 0);

    manager.fileChange(4, false);
    EXPECT_EQ(manager.sceneMgr.fileNo, 4);
    EXPECT_TRUE(takeSaves().empty());
}

TEST_F(StoryTest, CopyTakesTheStateAndTheRestoreFlagOnly)
{
    SceneManagement source;
    source.sceneMgr.fileNo = 3;
    source.sceneMgr.reserved = -7;
    source.waitFlag = true;
    source.buttonFlag = true;
    source.choice1Label = "L1";
    SceneManagement target;
    target.copy(&source, true);
    EXPECT_TRUE(storytest::sameState(target.sceneMgr, source.sceneMgr));
    EXPECT_TRUE(target.restoreFlag);
    EXPECT_FALSE(target.waitFlag);
    EXPECT_FALSE(target.buttonFlag);
    EXPECT_EQ(target.choice1Label, "");
}

TEST_F(StoryTest, DestructorLogsItsClassName)
{
    engine::LogCapture log;
    {
        SceneManagement manager;
    }
    EXPECT_EQ(log.count("SceneManagement Destructor"), 1u);
}

TEST_F(StoryTest, CharacterPictureShowsOnlyWhereThereIsOne)
{
    engine::TextureCache::getInstance().removeAll();
    const std::vector<uint8_t> pixels(3 * 5 * 4, 200);
    const std::vector<unsigned char> png = fixtures::encodePng(3, 5, pixels);
    folder_.write("playview007.png", std::string(png.begin(), png.end()));

    SceneManagement noPicture;
    noPicture.setPlayerView(7);  // no picture member: nothing to do

    SceneManagement manager;
    engine::Sprite* picture = engine::Sprite::create();
    manager.playerSprite = picture;
    useScenario(manager, 1, {"viewchange 7", "text", "pause"});
    EXPECT_EQ(manager.next(true, nullptr), "text");
    ASSERT_NE(picture->getTexture(), nullptr);
    EXPECT_EQ(picture->getTexture(), engine::TextureCache::getInstance().getTextureForKey("playview007.png"));

    // A picture that cannot be loaded leaves the old one.
    engine::LogCapture log;
    manager.setPlayerView(8);
    EXPECT_EQ(picture->getTexture(), engine::TextureCache::getInstance().getTextureForKey("playview007.png"));
    EXPECT_TRUE(log.contains("playview008.png"));
    engine::TextureCache::getInstance().removeAll();
}

}  // namespace
