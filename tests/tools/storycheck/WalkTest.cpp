// The walk's reports per path: taps, reads, files and modes; rejoining routes walked once; the
// latest screen switch inside a new screen's first step being the one that counts.
#include "StoryCheckTestSupport.h"

#include "storycheck/CheckReport.h"
#include "storycheck/StoryWalk.h"

using storychecktest::Story;

namespace {

std::vector<std::string> rejoiningChoices(int count)
{
    std::vector<std::string> lines = {"modechange 1"};
    for (int i = 0; i < count; ++i) {
        const std::string a = "pauseA" + std::to_string(i), b = "pauseB" + std::to_string(i);
        for (const std::string& line : {"choices 問 " + a + " はい " + b + " いいえ", a, std::string("はい。 right"), b,
                                        std::string("まあいい。 left"), std::string("pause")})
            lines.push_back(line);
    }
    lines.push_back("modechange 10");
    return lines;
}

}  // namespace

TEST(StoryCheckWalk, RoutesThatRejoinAreWalkedOnceAndCountedAsOnePath)
{
    const storycheck::CheckResult result = storychecktest::check({{0, rejoiningChoices(20)}});
    EXPECT_TRUE(result.findings.empty()) << result.findings.size();
    ASSERT_EQ(result.walk.paths.size(), 1u);
    const storycheck::PathReport& path = result.walk.paths[0];
    EXPECT_EQ(path.end, storycheck::NodeEnd::Ending);
    EXPECT_DOUBLE_EQ(path.routes, 1048576.0);  // 2^20
    // Each choice: the answer, and a tap on to the next choice (the last one to the ending); the
    // first answer stops at the second label, which takes one tap more.
    EXPECT_EQ(path.minTaps, 20 * 2);
    EXPECT_EQ(path.maxTaps, 20 * 3);
    // A handful of states per choice, not one per route.
    EXPECT_LT(result.walk.states, 20u * 4 + 4);
}

TEST(StoryCheckWalk, EachEndIsAPathWithItsOwnTapsReadsFilesAndModes)
{
    const Story story = {
        {0,
         {"modechange 1", "あ left", "choices 問 A 近道 B 遠回り", "A", "filechange 1", "B", "い left", "pause",
          "filechange 2"}},
        {1, {"modechange 2", "setgeji 4", "getdata 3", "う", "pause", "modechange 10"}},
        {2, {"modechange 4", "え", "pause", "お", "pause", "modechange 10"}},
    };
    const storycheck::CheckResult result = storychecktest::check(story);
    EXPECT_TRUE(result.findings.empty()) << result.findings.size();
    ASSERT_EQ(result.walk.paths.size(), 2u);
    const storycheck::PathReport& shortcut = result.walk.paths[0];
    EXPECT_EQ(shortcut.fileNo, 1);
    EXPECT_EQ(shortcut.line, 6);
    // The answer, three gauge taps that each spend a read, and the tap that switches to the ending.
    EXPECT_EQ(shortcut.minTaps, 1 + 3 + 1);
    EXPECT_EQ(shortcut.minReads, 3);
    EXPECT_EQ(shortcut.files, (std::vector<int>{0, 1}));
    EXPECT_EQ(shortcut.modes, (std::vector<int>{1, 2, 10}));
    const storycheck::PathReport& longWay = result.walk.paths[1];
    EXPECT_EQ(longWay.fileNo, 2);
    EXPECT_EQ(longWay.minTaps, 1 + 1 + 1 + 1);
    EXPECT_EQ(longWay.maxReads, 0);
    EXPECT_EQ(longWay.files, (std::vector<int>{0, 2}));
    EXPECT_EQ(longWay.modes, (std::vector<int>{1, 4, 10}));
}

// The flashback screen's first step switches straight on to the main screen, whose gauge then
// holds the story: the walk stands on the main screen, as the game shows it, and the flashback
// screen, replaced before it showed anything, is not among the modes passed.
TEST(StoryCheckWalk, TheLatestSwitchInAFirstStepWins)
{
    const storycheck::CheckResult result = storychecktest::check(
        {{0, {"modechange 4", "modechange 2", "setgeji 2", "getdata 2", "あ", "pause", "modechange 10"}}});
    ASSERT_EQ(result.walk.paths.size(), 1u);
    const storycheck::PathReport& path = result.walk.paths[0];
    EXPECT_EQ(path.end, storycheck::NodeEnd::Ending);
    EXPECT_EQ(path.minReads, 2);
    EXPECT_EQ(path.minTaps, 2 + 1);
    EXPECT_EQ(path.modes, (std::vector<int>{2, 10}));
}

// A gauge target at the top of the 32-bit range: the taps to it and the taps around it add up past
// that range, and the path reports them whole.
TEST(StoryCheckWalk, TapsAndReadsAddUpPastThirtyTwoBits)
{
    const storycheck::CheckResult result =
        storychecktest::check({{0, {"getdata 2147483647", "modechange 2", "pause", "getdata 5"}}});
    ASSERT_EQ(result.walk.paths.size(), 1u);
    const storycheck::PathReport& path = result.walk.paths[0];
    EXPECT_EQ(path.end, storycheck::NodeEnd::DeadEnd);
    // A tap to the target, a tap into the main screen, one tap a gauge point.
    EXPECT_EQ(path.minTaps, 1 + 1 + int64_t{2147483647});
    EXPECT_EQ(path.maxTaps, path.minTaps);
    EXPECT_EQ(path.maxReads, int64_t{2147483647});
    EXPECT_NE(storycheck::CheckReport::text(result).find("taps 2147483649, reads 2147483647"), std::string::npos)
        << storycheck::CheckReport::text(result);
}

// A story of more states than the walk keeps: it stops at its bound with a finding there, and
// reports no line as unreached, since it did not walk them all.
TEST(StoryCheckWalk, AWalkPastItsStateBoundStopsThereWithAFinding)
{
    storychecktest::Story story;
    const size_t perFile = 30000;
    const size_t files = storycheck::StoryWalk::kStateBound / perFile + 1;
    for (size_t f = 0; f < files; ++f) {
        std::vector<std::string>& lines = story[int(f)];
        if (f == 0) lines.push_back("modechange 4");
        for (size_t i = 0; i < perFile; ++i) {
            lines.push_back("あ");
            lines.push_back("pause");
        }
        lines.push_back(f + 1 < files ? "filechange " + std::to_string(f + 1) : "modechange 10");
    }
    const storycheck::CheckResult result = storychecktest::check(story);
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].rule, "walk-bound");
    EXPECT_EQ(result.walk.states, storycheck::StoryWalk::kStateBound);
}
