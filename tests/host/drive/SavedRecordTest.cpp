// Records the game itself never writes, as a damaged or edited save file holds them, and records
// stamped on both sides of 2038: each is read by the real host from the save folder, put right
// where it must be, and the reader reads on by tapping.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/drive/DriveTestSupport.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace drive_test;

// The fourteen story-state words, in the record's order.
struct Words {
    int32_t fileNo = 0, lineNo = 0, sectionLine = 0, mode = 2, playerView = 0, gejiMax = 0, gejiCount = 0,
            gejiTarget = 0, stockCount = 0, healStamp = 0, healSeconds = 0, tweetTime = 0, bonusEndTime = 0,
            reserved = 0;
};

// The 64-byte record: initMark 1, the words little-endian, no flags, and the check bytes the game
// writes (they cover bytes 0 and 1 only).
std::string record(const Words& words)
{
    std::string bytes(64, '\0');
    auto put = [&bytes](size_t at, int32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char(uint32_t(value) >> (8 * i) & 0xff);
    };
    put(0, 1);
    const int32_t* word = &words.fileNo;
    for (int i = 0; i < 14; ++i) put(4 + 4 * i, word[i]);
    const uint8_t sum1 = uint8_t(uint8_t(bytes[0]) + uint8_t(bytes[1]));
    bytes[62] = char(sum1);
    bytes[63] = char(uint8_t(sum1 + uint8_t(bytes[0])));
    return bytes;
}

// The main reading screen's story: a gauge of 2 whose target the first tap after the opening
// reaches, then a paragraph a tap.
const char* const kStory =
    "modechange 2\n"    // 0
    "setgeji 2\n"       // 1
    "一つめの段落。\n"  // 2
    "getdata 1\n"       // 3
    "二つめの段落。\n"  // 4
    "pause\n"           // 5
    "三つめの段落。\n"  // 6
    "pause\n"           // 7
    "四つめの段落。\n"  // 8
    "pause\n";          // 9

class SavedRecord : public ::testing::Test {
protected:
    SavedRecord() { assets_.write("scenario0.txt", kStory); }
    DriveRun play(const Words& words, const std::string& script, const std::string& clock = "1000000")
    {
        save_.write("savedat.sav", record(words));
        return drive(script, {"--assets", assets_.path(), "--save-dir", save_.path(), "--clock", clock});
    }
    testsupport::TemporaryFolder assets_{"record-assets"};
    testsupport::TemporaryFolder save_{"record-save"};
};

TEST_F(SavedRecord, EachDamagedRecordIsPutRightWithALogLineAndTheReaderReadsOn)
{
    const struct {
        const char* name;
        Words words;
        std::vector<std::string> logged;
        const char* stock;  // the stock label after the tap
        const char* gauge;  // the gauge label after the tap
    } cases[] = {
        {"a cursor far past the end of its file, with 12 reads in stock",
         [] {
             Words w;
             w.lineNo = 2147483647, w.sectionLine = 4, w.gejiMax = 2, w.gejiCount = 1, w.gejiTarget = 1;
             w.stockCount = 12;
             return w;
         }(),
         {"saved record: lineNo 2147483647 lies outside scenario0.txt (10 lines); reading resumes at scenario0.txt:5, "
          "the start of its section"},
         "11",
         "2 / 2"},
        {"a cursor past the end whose section is outside the file too",
         [] {
             Words w;
             w.lineNo = 11, w.sectionLine = -7, w.gejiMax = 2, w.gejiCount = 1, w.gejiTarget = 1, w.stockCount = 12;
             return w;
         }(),
         {"saved record: lineNo 11 lies outside scenario0.txt (10 lines); reading resumes at scenario0.txt:1, the "
          "top of the file"},
         "11",
         "2 / 2"},
        {"a stock of -5 and a gauge of -100 / -1",
         [] {
             Words w;
             w.lineNo = 4, w.sectionLine = 4, w.gejiMax = -1, w.gejiCount = -100, w.gejiTarget = -3;
             w.stockCount = -5;
             return w;
         }(),
         {"saved record: stockCount is -5, below 0, which the game never writes; it is read as 0",
          "saved record: gejiMax is -1, below 0", "saved record: gejiCount is -100, below 0",
          "saved record: gejiTarget is -3, below 0"},
         "0",
         "0 / 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DriveRun run = play(c.words, "wait 2\ndump\ntap btnNextClick\nwait 1\ndump\n");
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_EQ(run.lines.size(), 2u) << run.errors;
        for (const std::string& line : c.logged) EXPECT_TRUE(contains(run.errors, line)) << line << "\n" << run.errors;
        const std::string& opened = run.lines[0];
        EXPECT_EQ(field(opened, "screen"), "\"GameSceneLayer\"") << opened;
        const std::string& tapped = run.lines[1];
        EXPECT_EQ(field(tapped, "screen"), "\"GameSceneLayer\"") << tapped;
        // The tap showed a paragraph the screen did not show before it.
        EXPECT_GT(field(tapped, "pane").size(), field(opened, "pane").size()) << opened << "\n" << tapped;
        EXPECT_TRUE(contains(field(tapped, "texts"), std::string("\"") + c.stock + "\"")) << tapped;
        EXPECT_TRUE(contains(field(tapped, "texts"), std::string("\"") + c.gauge + "\"")) << tapped;
        EXPECT_FALSE(contains(field(tapped, "texts"), "\"-")) << tapped;
        EXPECT_EQ(field(field(tapped, "save"), "lineNo"), field(field(tapped, "state"), "lineNo"));
    }
}

// The driver's measurement: at 2147484000 a record stamped 2147482000 with 100 s of heal time
// once gave a heal time of -2147483648.
TEST_F(SavedRecord, HealTimeIsBankedAcrossTheYear2038)
{
    Words words;
    words.lineNo = 4, words.sectionLine = 4, words.gejiMax = 2, words.gejiCount = 1, words.gejiTarget = 1;
    words.healStamp = int32_t(uint32_t(2147482000u));
    words.healSeconds = 100;
    const DriveRun run = play(words, "wait 2\ndump\n", "2147484000");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.errors;
    const std::string saved = field(run.lines[0], "save");
    EXPECT_EQ(field(saved, "healSeconds"), "1800") << saved;
    EXPECT_EQ(field(saved, "healStamp"), "2147484000") << saved;
}

}  // namespace
