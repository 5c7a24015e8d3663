// What each path asks of a reader: the characters it shows (the devil-talk screen's side word
// left out), the minutes they take, and the reads spent at each gauge stop on the way.
#include "StoryCheckTestSupport.h"

#include "storycheck/CheckReport.h"
#include "storycheck/PathStatistics.h"

TEST(StoryCheckStatistics, EachPathCountsItsCharactersMinutesAndGaugeStops)
{
    const storycheck::CheckResult result = storychecktest::check(
        {{0,
          {"modechange 2", "setgeji 5", "getdata 2", "あいう", "pause", "getdata 5", "え", "pause", "modechange 1",
           "えお left", "choices 問い A はい B いいえ", "A", "かきくけこ left", "pause", "modechange 10", "B",
           "さ right", "pause", "modechange 10"}}});
    ASSERT_EQ(result.errors, 0) << storycheck::CheckReport::text(result);
    ASSERT_EQ(result.walk.paths.size(), 2u);
    const std::vector<storycheck::PathStatistics> statistics =
        storycheck::PathStatisticsCount::count(result.graph, result.walk);
    ASSERT_EQ(statistics.size(), 2u);
    // Paths by where they end: the first answer's ending (line 15), then the second's (line 19).
    EXPECT_EQ(result.walk.paths[0].line, 15);
    EXPECT_EQ(statistics[0].minCharacters, 3 + 1 + 2 + 5);
    EXPECT_EQ(statistics[1].minCharacters, 3 + 1 + 2 + 1);
    EXPECT_EQ(statistics[1].maxCharacters, statistics[1].minCharacters);
    EXPECT_DOUBLE_EQ(statistics[0].minMinutes, 11 / storycheck::PathStatisticsCount::kCharactersPerMinute);
    for (const storycheck::PathStatistics& path : statistics) {
        ASSERT_EQ(path.stops.size(), 2u);
        EXPECT_EQ(path.stops[0].line, 3);
        EXPECT_EQ(path.stops[0].reads, 2);
        EXPECT_EQ(path.stops[1].line, 6);
        EXPECT_EQ(path.stops[1].reads, 3);
    }
    const std::string text = storycheck::CheckReport::text(result);
    EXPECT_NE(text.find("; characters 11, about 0.0 minutes of reading; reads spent at scenario0.txt:3 (2), "
                        "scenario0.txt:6 (3)\n"),
              std::string::npos)
        << text;
}

// Routes that rejoin: the path's characters are the fewest and the most over them.
TEST(StoryCheckStatistics, RejoiningRoutesGiveARange)
{
    const storycheck::CheckResult result =
        storychecktest::check({{0,
                                {"modechange 1", "あ left", "choices 問い A はい B いいえ", "A", "かきく left", "pause",
                                 "filechange 1", "B", "さ left", "pause", "filechange 1"}},
                               {1, {"modechange 4", "おわり", "pause", "modechange 10"}}});
    ASSERT_EQ(result.walk.paths.size(), 1u) << storycheck::CheckReport::text(result);
    const storycheck::PathStatistics path = storycheck::PathStatisticsCount::count(result.graph, result.walk).front();
    EXPECT_EQ(path.minCharacters, 1 + 1 + 3);
    EXPECT_EQ(path.maxCharacters, 1 + 3 + 3);
    EXPECT_TRUE(path.stops.empty());
}
