// Each rule on a fixture story holding its mistake: the findings at the expected lines and no
// others, so a rule that fires where it should not fails too.
#include "StoryCheckTestSupport.h"

#include <sys/stat.h>

#include "story/CScenarioCsv.h"
#include "storycheck/LineRules.h"

using storychecktest::Story;

namespace {

struct Case {
    const char* name;
    Story story;
    std::set<std::string> expected;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"misspelt commands are shown as text",
         {{0, {"modechange 4", "はじまり", "modechnge 2", "pause", "pasue", "おわり", "pause", "modechange 10"}}},
         {"scenario0.txt:3 misspelt-command", "scenario0.txt:5 misspelt-command"}},
        {"commands in capitals or after a space are shown as text",
         {{0,
           {"modechange 4", "はじまり", "Pause", "つぎ", " pause", "おわり", "\tPAUSE", "Paused ok", "pause",
            "modechange 10"}}},
         {"scenario0.txt:3 misspelt-command", "scenario0.txt:5 misspelt-command", "scenario0.txt:7 misspelt-command",
          "scenario0.txt:8 misspelt-command"}},
        {"a UTF-8 byte-order mark before a command, and before text",
         {{0, {"\xEF\xBB\xBFmodechange 4", "あ", "pause", "filechange 1"}},
          {1, {"\xEF\xBB\xBFい", "pause", "modechange 10"}}},
         {"scenario0.txt:1 encoding", "scenario1.txt:1 encoding"}},
        {"keywords matched by their prefix only",
         {{0,
           {"modechange 4", "あ", "pauseX", "い", "modechange2", "う", "getdataA 4", "え", "pause", "modechange 10"}}},
         {"scenario0.txt:3 inexact-keyword", "scenario0.txt:5 inexact-keyword", "scenario0.txt:7 inexact-keyword"}},
        {"missing and non-numeric numbers",
         {{0,
           {"modechange 2", "setgeji", "getdata x", "あ", "pause", "viewchange a", "modechange  4", "い", "pause",
            "modechange 10"}}},
         {"scenario0.txt:2 missing-argument", "scenario0.txt:3 bad-number", "scenario0.txt:6 bad-number",
          "scenario0.txt:7 missing-argument"}},
        {"labels before the choice, twice, or nowhere",
         {{0,
           {"modechange 1", "B0", "あ left", "choices 質問 A0 はい B0 いいえ", "A0", "い left", "pause", "A0",
            "う left", "choices 質問 Z9 はい C0 いいえ", "え left", "C0", "お left", "pause", "modechange 10"}}},
         {"scenario0.txt:4 label-before-choice", "scenario0.txt:4 duplicate-label", "scenario0.txt:10 missing-label"}},
        {"a choice with too few tokens",
         {{0, {"modechange 1", "あ left", "choices 質問 A はい", "A", "い left", "pause", "modechange 10"}}},
         {"scenario0.txt:3 choices-tokens"}},
        {"a choice off the chat screen and a mode outside the table",
         {{0,
           {"modechange 4", "あ", "choices 質問 A はい B いいえ", "A", "い", "B", "う", "pause", "modechange 7", "え",
            "pause", "modechange 10"}}},
         {"scenario0.txt:3 choice-off-chat", "scenario0.txt:9 unknown-mode"}},
        {"a picture, a sound and a file that do not exist",
         {{0, {"modechange 0", "viewchange 9", "あ", "playeffect nothing.mp3", "pause", "filechange 5"}}},
         {"scenario0.txt:2 missing-picture", "scenario0.txt:4 missing-sound", "scenario0.txt:6 missing-file",
          "scenario0.txt:6 dead-end"}},
        {"a gauge target above the gauge's maximum",
         {{0, {"modechange 2", "setgeji 3", "getdata 2", "あ", "pause", "getdata 5", "い", "pause", "modechange 10"}}},
         {"scenario0.txt:6 unreachable-target"}},
        {"a tap that shows nothing",
         {{0, {"modechange 4", "あ", "pause", "pause", "い", "pause", "modechange 10"}}},
         {"scenario0.txt:4 empty-paragraph"}},
        {"lines both answers jump past, and a file nobody enters",
         {{0,
           {"modechange 1", "あ left", "choices 質問 A はい B いいえ", "とばされる left", "A", "い left", "pause",
            "modechange 10", "B", "う left", "pause", "modechange 10"}},
          {3, {"だれも", "pause"}}},
         {"scenario0.txt:4 unreached", "scenario3.txt:1 unreached"}},
        {"no file 0 to start in",
         {{1, {"modechange 4", "あ", "pause", "modechange 10"}}},
         {"scenario0.txt:1 missing-file", "scenario0.txt:1 dead-end", "scenario1.txt:1 unreached"}},
        {"the story runs out before the ending",
         {{0, {"modechange 4", "あ", "pause", "い"}}},
         {"scenario0.txt:4 dead-end"}},
        {"a loop that cannot be left",
         {{0, {"modechange 4", "あ", "pause", "filechange 1"}}, {1, {"い", "pause", "filechange 0"}}},
         {"scenario0.txt:4 endless-loop"}},
        {"screen switches that come back round without a tap",
         {{0, {"modechange 2", "filechange 0"}}},
         {"scenario0.txt:2 endless-loop"}},
        {"the same through a mode outside the table",
         {{0, {"modechange -2147483648", "filechange 0"}}},
         {"scenario0.txt:1 unknown-mode", "scenario0.txt:2 endless-loop"}},
        {"a line past the game's bound, cut there",
         {{0, {"modechange 4", std::string(9000, 'a'), "pause", std::string(8193, 'b'), "pause", "modechange 10"}}},
         {"scenario0.txt:2 script-bound"}},
        {"a paragraph past the step's text bound",
         {{0,
           {"modechange 4", std::string(8000, 'a'), std::string(8000, 'b'), std::string(8000, 'c'), "pause",
            "modechange 10"}}},
         {"scenario0.txt:4 script-bound"}},
        {"a line in another encoding",
         {{0, {"modechange 4", "あ", "\x82\xa0\x82\xa2", "pause", "modechange 10"}}},
         {"scenario0.txt:3 encoding"}},
        {"a file saved as UTF-16",
         {{0,
           {std::string("\xff\xfe"
                        "m\0o\0",
                        6),
            "pause", "modechange 10"}}},
         {"scenario0.txt:1 encoding"}},
        {"a step that never stops",
         {{0,
           {"modechange 1", "あ left", "choices 質問 A はい B いいえ", "A", "filechange 1", "B", "い left", "pause",
            "modechange 10"}},
          {1, {"filechange 2"}},
          {2, {"filechange 1"}}},
         {"scenario1.txt:1 endless-step"}},
    };
    return table;
}

}  // namespace

TEST(StoryCheckRules, EachMistakeIsFoundAtItsLine)
{
    for (const Case& c : cases()) {
        const storycheck::CheckResult result = storychecktest::check(c.story);
        EXPECT_EQ(storychecktest::places(result), c.expected) << c.name;
    }
}

// A file past the game's byte bound is reported at the line the game stops reading in.
TEST(StoryCheckRules, AFilePastItsBoundIsReportedWhereTheGameStopsReadingIt)
{
    std::vector<std::string> lines = {"modechange 4"};
    const std::string text(8000, 't');
    size_t bytes = lines[0].size() + 1;
    int lastRead = -1;  // 0-based: the line the bound falls in
    while (lastRead < 0) {
        for (const std::string& line : {text, std::string("pause")}) {
            lines.push_back(line);
            bytes += line.size() + 1;
            if (lastRead < 0 && bytes > CScenarioCsv::kFileByteBound) lastRead = int(lines.size()) - 1;
        }
    }
    lines.push_back("modechange 10");
    const storycheck::CheckResult result = storychecktest::check({{0, lines}});
    const std::set<std::string> expected = {"scenario0.txt:" + std::to_string(lastRead + 1) + " script-bound",
                                            "scenario0.txt:" + std::to_string(lastRead + 1) + " dead-end"};
    EXPECT_EQ(storychecktest::places(result), expected);
}

// A folder named as a script or a picture is reported; the game passes over it.
TEST(StoryCheckRules, AFolderTakingAnAssetsNameIsReported)
{
    testsupport::TemporaryFolder folder("storycheck-folder");
    storychecktest::writeStory(folder, {{1, {"modechange 4", "あ", "pause", "modechange 10"}}});
    ASSERT_EQ(mkdir(folder.file("scenario0.txt").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(folder.file("playview001.png").c_str(), 0700), 0);
    storycheck::CheckOptions options;
    options.scenarioFolder = folder.path();
    options.assetFolders = storychecktest::sampleAssetFolders();
    storycheck::CheckResult result;
    std::string error;
    ASSERT_TRUE(storycheck::StoryCheck::run(options, result, error)) << error;
    std::vector<std::string> folders;
    for (const storycheck::Finding& f : result.findings)
        if (f.rule == "asset-folder") folders.push_back(storycheck::scenarioFileName(f.fileNo) + ": " + f.message);
    EXPECT_EQ(folders,
              (std::vector<std::string>{
                  "scenario0.txt: " + folder.file("playview001.png")
                      + " is a folder: the game passes over it and reads playview001.png from the next "
                        "asset folder that holds such a file",
                  "scenario0.txt: " + folder.file("scenario0.txt")
                      + " is a folder: the game passes over it and reads scenario0.txt from the next asset "
                        "folder that holds such a file"}));
    EXPECT_TRUE(storychecktest::places(result).count("scenario0.txt:1 missing-file"));
}

// Mistakes put together are all found: none hides another, and the walk goes on past a step that
// never stops.
TEST(StoryCheckRules, FindingsAreIndependent)
{
    const Story story = {
        {0, {"modechange 1", "あ left", "pasue", "choices 質問 A はい Z いいえ", "A", "filechange 1", "modechange 10"}},
        {1, {"filechange 2"}},
        {2, {"filechange 1"}},
        {4, {"だれも", "pause"}},
        {5, {"modechange 4", "い", "pause", "modechnge 10"}},
    };
    const storycheck::CheckResult result = storychecktest::check(story);
    const std::set<std::string> expected = {"scenario0.txt:3 misspelt-command", "scenario0.txt:4 missing-label",
                                            "scenario1.txt:1 endless-step",     "scenario0.txt:7 unreached",
                                            "scenario4.txt:1 unreached",        "scenario5.txt:1 unreached",
                                            "scenario5.txt:4 misspelt-command"};
    EXPECT_EQ(storychecktest::places(result), expected);
}

// Assets that hold only pictures and sounds: every screen the story opens lacks its layout.
TEST(StoryCheckRules, ScreensWithoutTheirAssetsAreNamed)
{
    const std::vector<std::string> noLayouts = {std::string(STORY_SOURCE_ASSETS_DIR) + "/sounds",
                                                std::string(STORY_SOURCE_ASSETS_DIR) + "/pictures"};
    const storycheck::CheckResult result = storychecktest::check({{0, {"あ", "pause", "modechange 10"}}}, &noLayouts);
    std::vector<std::string> missing;
    for (const storycheck::Finding& f : result.findings)
        if (f.rule == "missing-screen-asset") missing.push_back(std::to_string(f.line) + ": " + f.message);
    EXPECT_EQ(missing,
              (std::vector<std::string>{
                  "1: the first screen (mode 0): the layout \"FuriSceneLayer.ccbi\" is not among the assets",
                  "3: modechange 10: the layout \"EndingSceneLayer.ccbi\" is not among the assets"}));
}

// The panel has two buttons: a third answer (label and title) or a stray token is named as
// something no reader will see, and the first two answers are still checked.
TEST(StoryCheckRules, AnswersBeyondTheSecondAreNamed)
{
    const storycheck::CheckResult result = storychecktest::check(
        {{0,
          {"modechange 1", "あ left", "choices 手紙をどうする？ kaesu 返す yomu 読む suteru 捨てる 余り", "kaesu",
           "い left", "pause", "modechange 10", "yomu", "う left", "pause", "modechange 10", "suteru", "え left",
           "pause", "modechange 10"}}});
    std::vector<std::string> found;
    for (const storycheck::Finding& f : result.findings)
        if (f.rule == "choices-tokens") found.push_back(std::to_string(f.line) + ": " + f.message);
    EXPECT_EQ(found,
              (std::vector<std::string>{"3: choices has 9 tokens, not 6: the panel shows two answers, so "
                                        "\"捨てる\" (label \"suteru\"), \"余り\" will never show"}));
    EXPECT_EQ(result.errors, 1);
}

TEST(StoryCheckRules, EditDistanceCountsASwapAsOneSlip)
{
    EXPECT_EQ(storycheck::LineRules::editDistance("pasue", "pause"), 1);
    EXPECT_EQ(storycheck::LineRules::editDistance("modechnge", "modechange"), 1);
    EXPECT_EQ(storycheck::LineRules::editDistance("pause", "pause"), 0);
    EXPECT_EQ(storycheck::LineRules::editDistance("choices", "viewchange"), 8);
}
