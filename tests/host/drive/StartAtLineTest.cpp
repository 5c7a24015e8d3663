// ./drive --at: the story started at a line is where a reader who played up to it is. Each start
// is compared with the sample's full playthrough at the point where it first holds the same story
// position: the screen, the story state and the pane (texts, colours, places) must be the same.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/drive/DriveTestSupport.h"
#include "support/TemporaryFolder.h"

using drive_test::drive;
using drive_test::field;

namespace {

// The texts of the pane's entries, in order.
std::vector<std::string> paneTexts(const std::string& dump)
{
    std::vector<std::string> texts;
    const std::string pane = field(dump, "pane");
    for (size_t at = pane.find("{\"text\":"); at != std::string::npos; at = pane.find("{\"text\":", at + 1))
        texts.push_back(field(pane.substr(at), "text"));
    return texts;
}

// The story state's words a reader's position is made of.
const char* const kPositionKeys[] = {"fileNo", "lineNo", "mode", "gejiMax", "gejiCount", "gejiTarget"};
const char* const kSectionKeys[] = {"sectionLine", "playerView"};

std::string position(const std::string& dump)
{
    std::string out;
    for (const char* key : kPositionKeys) out += std::string(key) + "=" + field(field(dump, "state"), key) + " ";
    return out;
}

// The playthrough with a dump after every command, so every state it passes is seen.
std::vector<std::string> playthroughDumps()
{
    std::istringstream script(drive_test::readFile(PROJECT_SOURCE_DIR "/tests/host/drive/playthrough.txt"));
    std::string line, dumping;
    while (std::getline(script, line)) {
        const std::string command = line.substr(0, line.find('#'));
        if (command.find_first_not_of(' ') == std::string::npos || command.rfind("dump", 0) == 0) continue;
        if (command.rfind("quit", 0) == 0) break;
        dumping += command + "\ndump\n";
    }
    const drive_test::DriveRun run = drive(dumping, {"--clock", "1000000"});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> dumps;
    for (const std::string& out : run.lines)
        if (!out.empty() && out[0] == '{') dumps.push_back(out);
    return dumps;
}

}  // namespace

TEST(DriveStartAtLine, EachScreenMatchesTheFullPlaythroughAtTheSameLine)
{
    const std::vector<std::string> full = playthroughDumps();
    ASSERT_GT(full.size(), 40u);
    // A line on each screen the sample shows: flashback, Furi (mode 0), main, devil talk, the
    // label of the branch the playthrough answers and a line of that branch, Furi (mode 3). After an answer the section starts at the
    // label, so a resumed game (and a start there) shows the branch alone, where the live game
    // still shows the talk before the choice above it.
    struct Start {
        const char* place;
        bool sectionFromChoice;
    };
    for (const Start start :
         {Start{"scenario0.txt:6", false}, Start{"scenario0.txt:16", false}, Start{"scenario1.txt:10", false},
          Start{"scenario1.txt:20", false}, Start{"scenario1.txt:27", true}, Start{"scenario1.txt:28", true},
          Start{"scenario2.txt:5", false}}) {
        SCOPED_TRACE(start.place);
        const drive_test::DriveRun run = drive("wait 1\ndump\n", {"--at", start.place, "--clock", "1000000"});
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_EQ(run.lines.size(), 1u) << run.errors;
        const std::string& started = run.lines[0];
        // The last dump of the first stretch of the playthrough at that position: the screen
        // has settled there as it has in the started game after its second.
        const std::string wanted = position(started);
        size_t match = full.size();
        for (size_t i = 0; i < full.size(); ++i) {
            if (position(full[i]) == wanted) match = i;
            else if (match < full.size()) break;
        }
        ASSERT_LT(match, full.size()) << "the playthrough never holds " << wanted;
        const std::string& played = full[match];
        EXPECT_EQ(field(started, "screen"), field(played, "screen"));
        for (const char* key : kSectionKeys)
            EXPECT_EQ(field(field(started, "state"), key), field(field(played, "state"), key)) << key;
        if (!start.sectionFromChoice) {
            EXPECT_EQ(field(started, "pane"), field(played, "pane"));
            continue;
        }
        const std::vector<std::string> shown = paneTexts(started), live = paneTexts(played);
        ASSERT_FALSE(shown.empty());
        ASSERT_GE(live.size(), shown.size());
        EXPECT_EQ(shown, std::vector<std::string>(live.end() - long(shown.size()), live.end()));
    }
}

TEST(DriveStartAtLine, ALineNoPathReachesNamesTheNearestOneAndExitsTwo)
{
    const drive_test::DriveRun past = drive("dump\n", {"--at", "scenario1.txt:99"});
    EXPECT_EQ(past.status, 2);
    EXPECT_TRUE(past.lines.empty());
    EXPECT_NE(past.errors.find("scenario1.txt:99: no path reaches this line; the nearest line a path reaches is "
                               "scenario1.txt:30"),
              std::string::npos)
        << past.errors;
    const drive_test::DriveRun bad = drive("dump\n", {"--at", "here"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.errors.find("--at needs a place such as scenario1.txt:40"), std::string::npos) << bad.errors;
}

// A story of one's own, named with --assets as for the window: the start is found in its walk.
TEST(DriveStartAtLine, AStoryOfItsOwnStartsAtItsLine)
{
    testsupport::TemporaryFolder story("start-at-story");
    story.write("scenario0.txt", "modechange 4\nはじめ\npause\nなかほど\npause\nおわり\npause\nmodechange 10\n");
    const drive_test::DriveRun run =
        drive("wait 1\ndump\n", {"--assets", story.path(), "--at", "scenario0.txt:4", "--clock", "1000000"});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.errors;
    EXPECT_EQ(field(run.lines[0], "screen"), "\"FlashbackSceneLayer\"");
    EXPECT_EQ(field(field(run.lines[0], "state"), "lineNo"), "5");
    EXPECT_EQ(paneTexts(run.lines[0]), (std::vector<std::string>{"\"はじめ\"", "\"なかほど\""}));
}
