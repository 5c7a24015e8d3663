// The interpreter step on small inline scripts: the text each step returns, where the cursor
// stands, what the commands change, and that every step that moves writes the state through to
// the host exactly once.
#include "StoryTestSupport.h"

#include "engine/base/Log.h"

namespace {

using storytest::Lines;
using storytest::StoryTest;

struct Step {
    std::string text;
    int lineNo;
};

struct InterpreterCase {
    const char* name;
    Lines lines;
    std::vector<Step> steps;
    std::function<void(const kSceneMgr&)> check = nullptr;
};

class Interpreter : public StoryTest {};

TEST_F(Interpreter, StepsOverInlineScripts)
{
    const InterpreterCase cases[] = {
        {"text up to a pause, then to the end", {"a", "b", "pause", "c"}, {{"ab", 3}, {"c", 4}, {"", 4}}},
        {"an empty line is a line break", {"a", "", "b", "pause"}, {{"a\nb", 4}}},
        {"setgeji sets the maximum and resets the count",
         {"setgeji 30", "text", "pause"},
         {{"text", 3}},
         [](const kSceneMgr& s) {
             EXPECT_EQ(s.gejiMax, 30);
             EXPECT_EQ(s.gejiCount, 0);
         }},
        {"getdata sets the target and ends the step",
         {"getdata 5", "text"},
         {{"", 1}, {"text", 2}},
         [](const kSceneMgr& s) { EXPECT_EQ(s.gejiTarget, 5); }},
        {"getdata is matched on its first seven bytes",
         {"getdataA 4", "text"},
         {{"", 1}},
         [](const kSceneMgr& s) { EXPECT_EQ(s.gejiTarget, 4); }},
        {"a pause line with more text only ends the step", {"pause 3", "text"}, {{"", 1}, {"text", 2}}},
        {"viewchange sets the picture number and reads on",
         {"viewchange 7", "text", "pause"},
         {{"text", 3}},
         [](const kSceneMgr& s) { EXPECT_EQ(s.playerView, 7); }},
        {"missing arguments read as 0",
         {"setgeji", "getdata"},
         {{"", 2}},
         [](const kSceneMgr& s) {
             EXPECT_EQ(s.gejiMax, 0);
             EXPECT_EQ(s.gejiTarget, 0);
         }},
        {"a command with extra spaces reads its empty token",
         {"setgeji  30", "x", "pause"},
         {{"x", 3}},
         [](const kSceneMgr& s) { EXPECT_EQ(s.gejiMax, 0); }},
        {"an empty script", {}, {{"", 0}}},
    };
    for (const InterpreterCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManagement manager;
        useScenario(manager, 1, c.lines);
        manager.sceneMgr.gejiCount = 7;
        manager.sceneMgr.gejiMax = 9;
        manager.sceneMgr.gejiTarget = 9;
        takeSaves();
        for (const Step& step : c.steps) {
            const int before = manager.sceneMgr.lineNo;
            EXPECT_EQ(manager.next(true, nullptr), step.text);
            EXPECT_EQ(manager.sceneMgr.lineNo, step.lineNo);
            const std::vector<kSaveData> saves = takeSaves();
            if (before == step.lineNo) {
                EXPECT_TRUE(saves.empty()) << "a step that does not move writes nothing";
            } else {
                ASSERT_EQ(saves.size(), 1u) << "one write per step";
                EXPECT_TRUE(storytest::sameState(saves[0].sceneMgr, manager.sceneMgr))
                    << storytest::describe(saves[0].sceneMgr);
                EXPECT_EQ(saves[0].initMark, 1);
            }
        }
        if (c.check) c.check(manager.sceneMgr);
        EXPECT_FALSE(manager.waitFlag);
    }
}

TEST_F(Interpreter, WithoutSaveTheStateReachesSaveDataButNotTheHost)
{
    SceneManagement manager;
    useScenario(manager, 1, {"a", "pause"});
    manager.sceneMgr.stockCount = 12;
    EXPECT_EQ(manager.next(false, nullptr), "a");
    EXPECT_TRUE(takeSaves().empty());
    EXPECT_TRUE(storytest::sameState(saveData.sceneMgr, manager.sceneMgr));
}

TEST_F(Interpreter, SoundCommands)
{
    __sound.playBackMusic("bgm.mp3");
    SceneManagement manager;
    // endbgm is classified by five bytes but acted on only when exact.
    useScenario(manager, 1, {"endbgm 1", "text", "playeffect se.mp3", "endbgm", "more", "pause"});
    audio_->clearCalls();

    EXPECT_EQ(manager.next(true, nullptr), "");
    EXPECT_EQ(manager.sceneMgr.lineNo, 1);
    EXPECT_TRUE(__sound.nowMusicPlay()) << "endbgm 1 does nothing";
    EXPECT_TRUE(audio_->calls().empty());

    EXPECT_EQ(manager.next(true, nullptr), "textmore");
    EXPECT_EQ(manager.sceneMgr.lineNo, 6);
    EXPECT_FALSE(__sound.nowMusicPlay());
    EXPECT_EQ(audio_->calls(),
              (std::vector<std::string>{"preloadEffect se.mp3", "playEffect se.mp3 once pitch=1 pan=0 gain=1 -> 1",
                                        "stopMusic keep"}));
}

TEST_F(Interpreter, FileChangeReadsOnAtTheFirstLineOfTheNewFile)
{
    writeScenario(3, {"x", "pause", "y"});
    SceneManagement manager;
    useScenario(manager, 0, {"before", "filechange 3", "never"});
    manager.sceneMgr.sectionLine = 0;
    EXPECT_EQ(manager.next(true, nullptr), "beforex");
    EXPECT_EQ(manager.sceneMgr.fileNo, 3);
    EXPECT_EQ(manager.sceneMgr.lineNo, 2);
    EXPECT_EQ(manager.sceneMgr.sectionLine, 0);
    const std::vector<kSaveData> saves = takeSaves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].sceneMgr.fileNo, 3);
    EXPECT_EQ(saves[0].sceneMgr.lineNo, 2);
    EXPECT_EQ(manager.next(true, nullptr), "y");

    // A file that does not exist is an empty script: the reader stays at its line 0.
    useScenario(manager, 0, {"filechange 9", "never"});
    manager.sceneMgr.lineNo = 0;
    EXPECT_EQ(manager.next(true, nullptr), "");
    EXPECT_EQ(manager.scenarioData, nullptr);
    EXPECT_EQ(manager.sceneMgr.fileNo, 9);
    EXPECT_EQ(manager.sceneMgr.lineNo, 0);
    EXPECT_EQ(manager.next(true, nullptr), "");
}

TEST_F(Interpreter, StepsThatWouldNeverStopAreCutWhereTheyComeBack)
{
    using Reason = SceneManagement::StepCut::Reason;
    struct CutCase {
        const char* name;
        std::map<int, Lines> files;  // file 1 is where reading starts
        std::string text;
        int fileNo;
        int lineNo;
    };
    const CutCase cases[] = {
        {"a file changing to itself", {{1, {"a", "filechange 1"}}}, "a", 1, 0},
        {"two files changing to each other", {{1, {"a", "filechange 2"}}, {2, {"b", "filechange 1"}}}, "ab", 1, 0},
        {"back into the middle of the first file",
         {{1, {"a", "b", "filechange 2"}}, {2, {"c", "filechange 1"}}},
         "bca",
         1,
         1},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [fileNo, lines] : c.files) writeScenario(fileNo, lines);
        SceneManagement manager;
        useScenario(manager, 1, c.files.at(1));
        manager.sceneMgr.lineNo = c.lineNo;
        takeSaves();
        for (int step = 0; step < 2; ++step) {
            engine::LogCapture log;
            EXPECT_EQ(manager.next(true, nullptr), c.text);
            const SceneManagement::StepCut& cut = manager.lastStepCut();
            EXPECT_TRUE(cut.cut);
            EXPECT_EQ(cut.reason, Reason::LineVisitedTwice);
            EXPECT_EQ(cut.fileNo, c.fileNo);
            EXPECT_EQ(cut.lineNo, c.lineNo);
            EXPECT_EQ(manager.sceneMgr.fileNo, c.fileNo);
            EXPECT_EQ(manager.sceneMgr.lineNo, c.lineNo) << "the cursor stays on the line";
            EXPECT_TRUE(log.contains("scenario" + std::to_string(c.fileNo) + ".txt:" + std::to_string(c.lineNo + 1)
                                     + ": the step comes back to this line"))
                << ::testing::PrintToString(log.lines());
            const std::vector<kSaveData> saves = takeSaves();
            ASSERT_EQ(saves.size(), 1u) << "saved as at a pause";
            EXPECT_TRUE(storytest::sameState(saves[0].sceneMgr, manager.sceneMgr));
        }
    }

    // A story that merely reads on stops at its stopping lines and is never cut.
    SceneManagement manager;
    writeScenario(2, {"b", "pause"});
    useScenario(manager, 1, {"a", "filechange 2"});
    EXPECT_EQ(manager.next(true, nullptr), "ab");
    EXPECT_FALSE(manager.lastStepCut().cut);
}

// A paragraph past the step's text bound is shown in parts: the step stops in front of the line
// that would take it past, logs the place, and the next step goes on from that line.
TEST_F(Interpreter, AStepStopsInFrontOfTheLineThatTakesItPastItsTextBound)
{
    const size_t third = SceneManagement::kStepTextBound / 3 + 1;
    const std::string a(third, 'a'), b(third, 'b'), c(third, 'c');
    SceneManagement manager;
    useScenario(manager, 1, {a, b, c, "pause", "d"});
    takeSaves();
    engine::LogCapture log;
    EXPECT_EQ(manager.next(true, nullptr), a + b);
    EXPECT_EQ(manager.lastStepCut().reason, SceneManagement::StepCut::Reason::TextBound);
    EXPECT_EQ(manager.sceneMgr.lineNo, 2);
    EXPECT_TRUE(log.contains("scenario1.txt:3: the step has gathered")) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(takeSaves().size(), 1u) << "saved as at a pause";
    EXPECT_EQ(manager.next(true, nullptr), c);
    EXPECT_FALSE(manager.lastStepCut().cut);
}

// Every step ends by the revisit rule, so a long run of lines that do not stop is read whole:
// twenty thousand gauge lines before the paragraph still show it.
TEST_F(Interpreter, AStepReadsEveryLineUpToItsStopHoweverMany)
{
    Lines lines(20004, "setgeji 0");
    lines.push_back("段落");
    lines.push_back("pause");
    SceneManagement manager;
    useScenario(manager, 1, lines);
    EXPECT_EQ(manager.next(true, nullptr), "段落");
    EXPECT_FALSE(manager.lastStepCut().cut);
    EXPECT_EQ(manager.sceneMgr.lineNo, 20006);
}

TEST_F(Interpreter, ReplayWorksOnTheScratchRecordOnly)
{
    SceneManagement manager;
    useScenario(manager, 1, {"a", "playeffect se.mp3", "b", "pause", "c"});
    manager.sceneMgr.lineNo = 4;
    saveData.sceneMgr.stockCount = 5;
    const kSaveData before = saveData;
    audio_->clearCalls();

    kSceneMgr scratch = manager.sceneMgr;
    scratch.lineNo = 0;
    EXPECT_EQ(manager.next(false, &scratch), "ab");
    EXPECT_EQ(scratch.lineNo, 4);
    EXPECT_EQ(manager.sceneMgr.lineNo, 4);
    EXPECT_EQ(std::memcmp(&saveData, &before, sizeof before), 0) << "saveData untouched";
    EXPECT_TRUE(takeSaves().empty());
    EXPECT_EQ(audio_->calls().size(), 2u) << "the effect plays again";

    // Even with save true a replay writes nothing.
    scratch.lineNo = 0;
    EXPECT_EQ(manager.next(true, &scratch), "ab");
    EXPECT_TRUE(takeSaves().empty());
}

TEST_F(Interpreter, ReplayStopsInFrontOfScreenAndFileSwitches)
{
    registerTestScreens({0, 1, 2, 3, 4});
    writeScenario(3, {"other file"});
    for (const char* line : {"modechange 4", "filechange 3"}) {
        SCOPED_TRACE(line);
        SceneManagement manager;
        useScenario(manager, 1, {"a", line, "b"});
        manager.sceneMgr.lineNo = 3;
        kSceneMgr scratch = manager.sceneMgr;
        scratch.lineNo = 0;
        EXPECT_EQ(manager.next(false, &scratch), "a");
        EXPECT_EQ(scratch.lineNo, 1);
        EXPECT_EQ(manager.next(false, &scratch), "");
        EXPECT_EQ(scratch.lineNo, 1) << "the cursor stands still, so a replay loop ends";
        EXPECT_EQ(scratch.fileNo, 1);
        EXPECT_FALSE(manager.waitFlag);
        EXPECT_TRUE(built.empty()) << "no screen is built";
        ASSERT_NE(manager.scenarioData, nullptr);
        EXPECT_EQ(manager.scenarioData->lines.size(), 3u) << "the script is not reloaded";
        EXPECT_TRUE(takeSaves().empty());
    }
}

TEST_F(Interpreter, CursorOutsideTheScriptChangesNothing)
{
    SceneManagement manager;
    useScenario(manager, 1, {"a", "pause"});
    for (int lineNo : {2, 7, -5}) {
        SCOPED_TRACE(lineNo);
        manager.sceneMgr.lineNo = lineNo;
        saveData.sceneMgr.lineNo = 99;
        EXPECT_EQ(manager.next(true, nullptr), "");
        EXPECT_EQ(manager.sceneMgr.lineNo, lineNo);
        EXPECT_EQ(saveData.sceneMgr.lineNo, 99) << "nothing copied";
        EXPECT_TRUE(takeSaves().empty());
    }
}

class ScreenSwitch : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        registerTestScreens({0, 1, 2, 3, 4, 10});
    }
};

TEST_F(ScreenSwitch, TextBeforeModeChangeGoesToTheOldScreenAndTheNewOneReadsOn)
{
    SceneManagement manager;
    useScenario(manager, 1, {"text", "modechange 4", "more", "pause"});
    manager.sceneMgr.mode = 2;
    manager.sceneMgr.gejiMax = 30;
    manager.sceneMgr.stockCount = 8;
    takeCalls();

    EXPECT_EQ(manager.next(true, nullptr), "text");
    EXPECT_TRUE(manager.waitFlag);
    EXPECT_EQ(manager.sceneMgr.mode, 4);

    ASSERT_EQ(built.size(), 1u);
    storytest::TestScreen* screen = built[0];
    EXPECT_EQ(screen->builtFor(), 4);
    EXPECT_EQ(screen->handedOver.lineNo, 2);
    EXPECT_EQ(screen->handedOver.sectionLine, 2);
    EXPECT_EQ(screen->handedOver.gejiMax, 0);
    EXPECT_EQ(screen->handedOver.stockCount, 8);
    EXPECT_FALSE(screen->handedOverRestore);
    EXPECT_FALSE(screen->waitFlag) << "the new screen's manager starts clear";
    EXPECT_EQ(screen->starts, 1);
    EXPECT_EQ(screen->firstText, "more");

    // The new screen's first step, then the old screen's own write, both with the new state.
    const std::vector<kSaveData> saves = takeSaves();
    ASSERT_EQ(saves.size(), 2u);
    for (const kSaveData& record : saves) {
        EXPECT_EQ(record.sceneMgr.mode, 4);
        EXPECT_EQ(record.sceneMgr.lineNo, 4);
        EXPECT_EQ(record.sceneMgr.sectionLine, 2);
    }
    EXPECT_EQ(shownScreen(), screen) << "the fade ends on the new screen";
}

TEST_F(ScreenSwitch, ModeChangeAsFirstLineSavesTheOldModeFirst)
{
    SceneManagement manager;
    useScenario(manager, 1, {"modechange 4", "more"});
    manager.sceneMgr.mode = 2;
    takeCalls();
    EXPECT_EQ(manager.next(true, nullptr), "");

    const std::vector<std::string> calls = takeCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], "visibleAdfurikun()");
    kSaveData saves[2];
    ASSERT_TRUE(decodeSave(calls[0], saves[0]));
    ASSERT_TRUE(decodeSave(calls[2], saves[1]));
    EXPECT_EQ(saves[0].sceneMgr.mode, 2) << "the copy before the switch holds the old mode";
    EXPECT_EQ(saves[0].sceneMgr.lineNo, 1);
    EXPECT_EQ(saves[0].sceneMgr.sectionLine, 1);
    EXPECT_EQ(saves[1].sceneMgr.mode, 4);
    EXPECT_EQ(saves[1].sceneMgr.lineNo, 2);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0]->firstText, "more");
}

TEST_F(ScreenSwitch, ModesOutsideTheTableOpenTheMainReadingScreen)
{
    for (int mode : {5, 7, 11, -1}) {
        SCOPED_TRACE(mode);
        clearBuilt();
        engine::LogCapture log;
        SceneManagement manager;
        useScenario(manager, 1, {"modechange " + std::to_string(mode), "more"});
        manager.next(true, nullptr);
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(built[0]->builtFor(), 2);
        EXPECT_EQ(built[0]->firstText, "more");
        EXPECT_EQ(manager.sceneMgr.mode, 2);
        EXPECT_EQ(saveData.sceneMgr.mode, 2);
        EXPECT_TRUE(log.contains("screen mode " + std::to_string(mode) + " is not in the mode table"));
    }
}

TEST_F(ScreenSwitch, WithoutAnyScreenForTheModeTheCurrentScreenStays)
{
    SceneModeTable::clear();
    engine::LogCapture log;
    SceneManagement manager;
    manager.setModeChange(4, false);
    EXPECT_EQ(manager.sceneMgr.mode, 2);
    EXPECT_TRUE(log.contains("no screen is registered for mode 2"));
    engine::Scene* before = director().getRunningScene();
    director().mainLoopStep(0.1f);
    EXPECT_EQ(director().getRunningScene(), before);
}

TEST_F(ScreenSwitch, EndingIsRecordedBeforeItsScreenIsBuilt)
{
    std::vector<kSaveData> savesBeforeBuild;
    storytest::TestScreen::onCreate = [&] { savesBeforeBuild = takeSaves(); };
    SceneManagement manager;
    manager.sceneMgr.lineNo = 17;
    manager.setModeChange(10, true);
    ASSERT_EQ(savesBeforeBuild.size(), 1u);
    EXPECT_EQ(savesBeforeBuild[0].endingSeen, 1);
    EXPECT_EQ(savesBeforeBuild[0].sceneMgr.mode, 10);
    EXPECT_EQ(savesBeforeBuild[0].sceneMgr.lineNo, 17);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0]->starts, 0) << "the ending starts itself";
    EXPECT_TRUE(built[0]->restoreFlag);
    EXPECT_EQ(built[0]->sceneMgr.lineNo, 17);
}

TEST_F(ScreenSwitch, SwitchReplacesTheSceneThroughAHalfSecondFade)
{
    SceneManagement manager;
    manager.setModeChange(1, true);
    ASSERT_EQ(built.size(), 1u);
    director().mainLoopStep(0.0f);
    auto* transition = dynamic_cast<engine::TransitionScene*>(director().getRunningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_FLOAT_EQ(transition->getDuration(), 0.5f);
    EXPECT_EQ(shownScreen(), built[0]);
    EXPECT_TRUE(built[0]->handedOverRestore);
}

}  // namespace
