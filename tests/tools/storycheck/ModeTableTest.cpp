// The checker knows the screens only through the game's mode table: a mode registered with its
// facts is checked, walked and drawn with no other edit.
#include "StoryCheckTestSupport.h"

#include "screens/StoryScreens.h"
#include "story/SceneModeTable.h"
#include "storycheck/StoryMap.h"

using storychecktest::Story;

namespace {

constexpr int kNewMode = 7;

storycheck::CheckResult checkWith(const Story& story, std::function<void()> registerModes)
{
    testsupport::TemporaryFolder folder("storycheck-modes");
    storychecktest::writeStory(folder, story);
    storycheck::CheckOptions options;
    options.scenarioFolder = folder.path();
    options.assetFolders = storychecktest::sampleAssetFolders();
    options.registerModes = std::move(registerModes);
    storycheck::CheckResult result;
    std::string error;
    EXPECT_TRUE(storycheck::StoryCheck::run(options, result, error)) << error;
    return result;
}

// A quiz screen reusing the flashback screen's layout, with the choice panel, its own music (not
// among the assets) and its own colour.
void registerQuizMode()
{
    registerStoryScreens();
    SceneModeTable::Entry quiz = *SceneModeTable::find(4);
    quiz.screenName = "quiz";
    quiz.showsChoices = true;
    quiz.music = "quiz.mp3";
    quiz.mapColour = "#123456";
    SceneModeTable::registerMode(kNewMode, quiz);
}

TEST(StoryCheckModes, AModeRegisteredWithItsFactsIsKnownToTheChecker)
{
    const Story story = {{0,
                          {"modechange 7", "あ", "choices 質問 A はい B いいえ", "A", "い", "pause", "modechange 10",
                           "B", "う", "pause", "modechange 10"}}};

    // Without the row the mode is unknown, and the choice is off the chat screen.
    const storycheck::CheckResult before = checkWith(story, nullptr);
    EXPECT_TRUE(storychecktest::places(before).count("scenario0.txt:1 unknown-mode"));
    EXPECT_TRUE(storychecktest::places(before).count("scenario0.txt:3 choice-off-chat"));

    const storycheck::CheckResult result = checkWith(story, registerQuizMode);
    // Its assets are looked at (the layout is there, the music is not) and its choice is one.
    EXPECT_EQ(storychecktest::places(result), (std::set<std::string>{"scenario0.txt:1 missing-screen-asset"}));
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].message, "modechange 7: the screen's music \"quiz.mp3\" is not among the assets");
    // It takes its first step as it opens, as its facts say.
    EXPECT_EQ(result.graph.nodes[result.graph.start].text, "あ");
    // Both answers are walked, each to an ending of its own.
    EXPECT_EQ(result.walk.paths.size(), 2u);

    const std::string dot = storycheck::StoryMap::dot(result);
    EXPECT_NE(dot.find("quiz (mode 7)"), std::string::npos) << dot;
    EXPECT_NE(dot.find("#123456"), std::string::npos) << dot;
}

// Taking the facts away again changes what the checker says: it reads them, it does not know
// them itself.
TEST(StoryCheckModes, AScreenWithoutTheFirstStepOrThePanelIsWalkedSo)
{
    const Story story = {{0,
                          {"modechange 7", "あ", "choices 質問 A はい B いいえ", "A", "pause", "modechange 10", "B",
                           "pause", "modechange 10"}}};
    const storycheck::CheckResult result = checkWith(story, [] {
        registerQuizMode();
        SceneModeTable::Entry quiz = *SceneModeTable::find(kNewMode);
        quiz.firstStep = SceneModeTable::FirstStep::Never;
        quiz.showsChoices = false;
        quiz.music.clear();
        SceneModeTable::registerMode(kNewMode, quiz);
    });
    EXPECT_EQ(result.graph.nodes[result.graph.start].text, "");
    EXPECT_TRUE(storychecktest::places(result).count("scenario0.txt:3 choice-off-chat"));
    EXPECT_FALSE(storychecktest::places(result).count("scenario0.txt:1 missing-screen-asset"));
}

}  // namespace
