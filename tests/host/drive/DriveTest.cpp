// The ./drive command as an author runs it: the desktop host in a real JVM with the built native
// library, headless, commands on standard input. Each run is a process of its own with its own
// save folder, so a second run with the same folder shows what the first one left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Utf8.h"
#include "engine/render/Image.h"
#include "host/drive/DriveTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryFolder.h"

extern char** environ;

namespace {

using namespace drive_test;

TEST(Drive, StartsOnTheLoadingScreenWithOnlyTheCommandsLinesOnStandardOutput)
{
    const DriveRun run = drive("# the loading screen before its first frame\n\ndump\nframes 3\nclock +5\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.errors;
    const std::string& dump = run.lines[0];
    EXPECT_EQ(dump.front(), '{');
    EXPECT_EQ(dump.back(), '}');
    EXPECT_EQ(field(dump, "screen"), "\"LoadingSceneLayer\"");
    EXPECT_TRUE(contains(field(dump, "texts"), "読み込み中")) << dump;
    // The loading screen read the record from the host as it was made.
    EXPECT_EQ(field(dump, "host").rfind("[\"fileRead\"", 0), 0u) << dump;
    EXPECT_EQ(field(dump, "ended"), "false");
    // Logs went to standard error.
    EXPECT_TRUE(contains(run.errors, "GameHost:")) << run.errors;
}

TEST(Drive, TheSaveFolderKeepsTheRecordForTheNextRun)
{
    testsupport::TemporaryFolder save("drive-save");
    const DriveRun first = drive("hostsave\nwait 1\nhostsave\n", {"--save-dir", save.path(), "--clock", "1000000"});
    ASSERT_EQ(first.status, 0) << first.errors;
    ASSERT_EQ(first.lines.size(), 2u) << first.errors;
    // The fresh game wrote its new record as soon as it found none.
    const std::string record = first.lines[1];
    ASSERT_EQ(record.size(), 128u) << record;
    EXPECT_EQ(record.substr(0, 8), "01000000");  // initMark 1
    const std::string file = readFile(save.file("savedat.sav"));
    ASSERT_EQ(file.size(), 64u);
    std::string fileHex;
    for (unsigned char byte : file) {
        static const char digits[] = "0123456789abcdef";
        fileHex += digits[byte >> 4];
        fileHex += digits[byte & 15];
    }
    EXPECT_EQ(fileHex, record);

    // The next run starts from that record: before its first frame the host holds it and the
    // game has read it (its heal stamp is the first run's clock).
    const DriveRun second = drive("hostsave\ndump\n", {"--save-dir", save.path(), "--clock", "2000000"});
    ASSERT_EQ(second.status, 0) << second.errors;
    ASSERT_EQ(second.lines.size(), 2u) << second.errors;
    EXPECT_EQ(second.lines[0], record);
    EXPECT_EQ(field(field(second.lines[1], "save"), "healStamp"), "1000000") << second.lines[1];
}

TEST(Drive, WithoutASaveFolderEveryRunStartsAfresh)
{
    const DriveRun first = drive("wait 1\ndump\n", {"--clock", "1000000"});
    ASSERT_EQ(first.status, 0) << first.errors;
    ASSERT_EQ(first.lines.size(), 1u) << first.errors;
    ASSERT_EQ(field(field(first.lines[0], "save"), "healStamp"), "1000000");
    // Only the fresh record, which the game writes when the host holds none.
    const DriveRun second = drive("dump\n");
    ASSERT_EQ(second.status, 0) << second.errors;
    ASSERT_EQ(second.lines.size(), 1u) << second.errors;
    EXPECT_EQ(field(field(second.lines[0], "save"), "healStamp"), "0") << second.lines[0];
}

TEST(Drive, ClockOptionFixesTheWallClockTheGameStampsWith)
{
    const DriveRun run = drive("wait 0.5\ndump\n", {"--clock", "1234567"});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.errors;
    EXPECT_EQ(field(field(run.lines[0], "save"), "healStamp"), "1234567") << run.lines[0];
}

TEST(Drive, ErrorsAreLinesOfTheirOwnAndTheDriverGoesOn)
{
    const DriveRun run = drive("tap btnNoSuchButton\nvideo ok\ntaptag 4242\nfly away\nframes many\nhostsave\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 6u) << run.errors;
    // Before the first frame the loading screen shows, which has no control.
    EXPECT_EQ(run.lines[0], "error: no control btnNoSuchButton; no control is visible");
    EXPECT_EQ(run.lines[1], "error: no video pending");
    EXPECT_EQ(run.lines[2], "error: no node with tag 4242");
    EXPECT_EQ(run.lines[3], "error: unknown command 'fly'");
    EXPECT_EQ(run.lines[4].rfind("error: ", 0), 0u);
    EXPECT_EQ(run.lines[5].size(), 128u) << run.lines[5];
}

TEST(Drive, CpuTimeIsTheEngineThreadsOwnAndGrowsWithTheWorkBetween)
{
    const DriveRun run = drive("cputime\ncputime\nframes 120\ncputime\ncputime extra\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 4u) << run.errors;
    const long long first = std::stoll(run.lines[0]), second = std::stoll(run.lines[1]);
    const long long third = std::stoll(run.lines[2]);
    EXPECT_GT(first, 0);
    EXPECT_GE(second, first);
    EXPECT_GT(third - second, second - first) << "120 frames cost more than reading one line";
    EXPECT_EQ(run.lines[3], "error: cputime takes no argument");
}

TEST(Drive, ScreenshotIsAPngOfTheDesignSizeShowingTheScreen)
{
    testsupport::TemporaryFolder folder("drive-shot");
    const std::string file = folder.file("loading.png");
    const DriveRun run = drive("frames 2\nscreenshot " + file + "\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.lines.empty()) << run.lines[0];

    engine::FileUtils::getInstance().setSearchPaths({});
    engine::Image image;
    ASSERT_TRUE(image.initWithImageFile(file));
    ASSERT_EQ(image.getWidth(), 640);
    ASSERT_EQ(image.getHeight(), 960);
    // The screen's dark background, and the light mark and caption drawn on it.
    const std::vector<uint8_t>& pixels = image.getPixels();
    size_t light = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        if (pixels[i] > 180 && pixels[i + 1] > 180 && pixels[i + 2] > 150) ++light;
    EXPECT_LT(int(pixels[0]) + pixels[1] + pixels[2], 3 * 100);
    EXPECT_GT(light, 1000u);
}

// A surface of another size shows the same design space stretched over its pixels: screenshots
// have its size, and everything the dump reports, being in design points, is unchanged.
TEST(Drive, SizeOptionRendersIntoThatManyPixelsWithTheSameLayout)
{
    testsupport::TemporaryFolder folder("drive-size");
    const std::string script =
        "wait 1\ndump\ntap btnNextClick\nwait 1\ndump\nscreenshot " + folder.file("shot.png") + "\n";
    const DriveRun design = drive(script, {"--clock", "1000000"});
    ASSERT_EQ(design.status, 0) << design.errors;
    const DriveRun phone = drive(script, {"--clock", "1000000", "--size", "1080x1920"});
    ASSERT_EQ(phone.status, 0) << phone.errors;
    ASSERT_EQ(phone.lines.size(), 2u);
    EXPECT_EQ(phone.lines, design.lines);
    engine::FileUtils::getInstance().setSearchPaths({});
    engine::Image image;
    ASSERT_TRUE(image.initWithImageFile(folder.file("shot.png")));
    EXPECT_EQ(image.getWidth(), 1080);
    EXPECT_EQ(image.getHeight(), 1920);

    for (const char* bad : {"0x960", "640x", "640x960x2", "9000x100"}) {
        const DriveRun refused = drive("dump\n", {"--size", bad});
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_TRUE(refused.lines.empty()) << bad;
        EXPECT_TRUE(contains(refused.errors, "--size")) << refused.errors;
    }
}

// The number of objects in a JSON array of objects (the pane).
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

size_t countObjects(const std::string& array)
{
    size_t count = 0;
    for (size_t at = array.find("{\"text\""); at != std::string::npos; at = array.find("{\"text\"", at + 1)) ++count;
    return count;
}

TEST(DriveSampleStory, OpensOnTheFlashbackScreenReadsOnByTapAndResumesWhereItWasLeft)
{
    testsupport::TemporaryFolder save("drive-sample");
    const std::vector<std::string> options = {"--save-dir", save.path(), "--clock", "1000000"};
    const DriveRun first = drive("wait 1\ndump\ntap btnNextClick\nwait 1\ndump\nback\n", options);
    ASSERT_EQ(first.status, 0) << first.errors;
    ASSERT_EQ(first.lines.size(), 2u) << first.errors;
    EXPECT_EQ(field(first.lines[0], "screen"), "\"FlashbackSceneLayer\"") << first.lines[0];
    EXPECT_EQ(countObjects(field(first.lines[0], "pane")), 1u) << first.lines[0];
    const std::string pane = field(first.lines[1], "pane");
    EXPECT_EQ(countObjects(pane), 2u) << first.lines[1];

    const DriveRun second = drive("wait 1\ndump\n", options);
    ASSERT_EQ(second.status, 0) << second.errors;
    ASSERT_EQ(second.lines.size(), 1u) << second.errors;
    EXPECT_EQ(field(second.lines[0], "screen"), "\"FlashbackSceneLayer\"") << second.lines[0];
    EXPECT_EQ(field(field(second.lines[0], "state"), "lineNo"), field(field(first.lines[1], "state"), "lineNo"));
    // The replayed section shows the same texts (only the newest in black).
    const std::string replayed = field(second.lines[0], "pane");
    ASSERT_EQ(countObjects(replayed), 2u) << second.lines[0];
    for (size_t at = pane.find("\"text\":"); at != std::string::npos; at = pane.find("\"text\":", at + 1)) {
        const std::string text = pane.substr(at, pane.find("\",", at) - at);
        EXPECT_TRUE(contains(replayed, text)) << text;
    }
}

// A story of its own, in a folder searched before the built-in assets.
class DriveStory : public ::testing::Test {
protected:
    void writeScenario(const std::string& text) { assets_.write("scenario0.txt", text); }
    std::vector<std::string> options(const std::string& clock)
    {
        return {"--assets", assets_.path(), "--save-dir", save_.path(), "--clock", clock};
    }
    testsupport::TemporaryFolder assets_{"drive-assets"};
    testsupport::TemporaryFolder save_{"drive-save"};
};

TEST_F(DriveStory, PlaysTheFlashbackScreenTakesTapsAndTheBackKeyAndResumesInTheNextRun)
{
    writeScenario("modechange 4\n一つめの段落。\npause\n二つめの段落。\npause\n三つめの段落。\npause\n");
    const DriveRun first = drive(
        "dump\nwait 1\ndump\ntap btnNextClick\nwait 1\ndump\nback\ndump\n"
        "frames 1\ntap btnNextClick\nhostsave\nquit\nframes 1\n",
        options("1000000"));
    ASSERT_EQ(first.status, 0) << first.errors;
    ASSERT_EQ(first.lines.size(), 7u) << first.errors;

    EXPECT_EQ(field(first.lines[0], "screen"), "\"LoadingSceneLayer\"");

    const std::string& shown = first.lines[1];
    EXPECT_EQ(field(shown, "screen"), "\"FlashbackSceneLayer\"") << shown;
    EXPECT_EQ(field(field(shown, "state"), "mode"), "4");
    EXPECT_EQ(field(shown, "pane").rfind("[{\"text\":\"一つめの段落。\"", 0), 0u) << shown;
    EXPECT_TRUE(contains(field(shown, "texts"), "\"一つめの段落。\"")) << shown;

    const std::string& tapped = first.lines[2];
    const std::string pane = field(tapped, "pane");
    EXPECT_TRUE(contains(pane, "一つめの段落。") && contains(pane, "\"text\":\"二つめの段落。\"")) << tapped;
    EXPECT_TRUE(contains(field(tapped, "effects"), "ef_button.mp3")) << tapped;
    EXPECT_TRUE(contains(field(tapped, "host"), "fileSave")) << tapped;
    const std::string lineNo = field(field(tapped, "state"), "lineNo");
    EXPECT_EQ(field(field(tapped, "save"), "lineNo"), lineNo);

    // The back key ends the game: no frame runs any more, dump and hostsave still answer.
    EXPECT_EQ(field(first.lines[3], "ended"), "true");
    EXPECT_EQ(first.lines[4], "error: ended");
    EXPECT_EQ(first.lines[5], "error: ended");
    ASSERT_EQ(first.lines[6].size(), 128u) << first.lines[6];

    // The next run reads that record and opens the flashback screen again with both paragraphs.
    const DriveRun second = drive("hostsave\nwait 1\ndump\n", options("1000100"));
    ASSERT_EQ(second.status, 0) << second.errors;
    ASSERT_EQ(second.lines.size(), 2u) << second.errors;
    EXPECT_EQ(second.lines[0], first.lines[6]);
    const std::string& resumed = second.lines[1];
    EXPECT_EQ(field(resumed, "screen"), "\"FlashbackSceneLayer\"") << resumed;
    EXPECT_EQ(field(field(resumed, "state"), "lineNo"), lineNo);
    const std::string replayed = field(resumed, "pane");
    EXPECT_TRUE(contains(replayed, "一つめの段落。") && contains(replayed, "二つめの段落。")) << resumed;
    EXPECT_FALSE(contains(replayed, "三つめの段落。")) << resumed;
}

// A section that switches screens again in its first step: the reader lands on the screen of the
// latest switch, with its first paragraph shown, its buttons working and the record saying so.
TEST_F(DriveStory, ASwitchInTheFirstStepOfANewScreenWinsOverTheSwitchThatOpenedIt)
{
    const struct {
        const char* form;
        const char* script;
    } cases[] = {
        {"switch after switch", "modechange 4\nmodechange 0\nフリの一つめ。\npause\nフリの二つめ。\npause\n"},
        {"text line, then the switch",
         "modechange 4\n回想の一行。\nmodechange 0\nフリの一つめ。\npause\nフリの二つめ。\npause\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        writeScenario(c.script);
        testsupport::TemporaryFolder save("drive-switch");
        const DriveRun run = drive("wait 2\ndump\ntap btnNextClick\nwait 1\ndump\n",
                                   {"--assets", assets_.path(), "--save-dir", save.path(), "--clock", "1000000"});
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_EQ(run.lines.size(), 2u) << run.errors;
        const std::string& shown = run.lines[0];
        EXPECT_EQ(field(shown, "screen"), "\"FuriSceneLayer\"") << shown;
        EXPECT_EQ(field(shown, "waitFlag"), "false") << shown;
        EXPECT_EQ(field(field(shown, "save"), "mode"), "0") << shown;
        EXPECT_EQ(field(field(shown, "save"), "lineNo"), field(field(shown, "state"), "lineNo")) << shown;
        EXPECT_TRUE(contains(field(shown, "pane"), "フリの一つめ。")) << shown;
        const std::string& tapped = run.lines[1];
        EXPECT_EQ(field(tapped, "screen"), "\"FuriSceneLayer\"") << tapped;
        EXPECT_TRUE(contains(field(tapped, "pane"), "フリの二つめ。")) << tapped;
    }
}

// A story of its own that changes to a file it lacks: the file is missing, as the checker says,
// and the sample story's file of that number is not read in its place.
TEST_F(DriveStory, AFileTheStoryLacksIsMissingNotTheSamplesFile)
{
    writeScenario("modechange 4\n一つめ。\npause\nfilechange 1\n");
    const DriveRun run = drive("wait 1\ntap btnNextClick\nwait 1\ndump\n", options("1000000"));
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u) << run.errors;
    EXPECT_EQ(field(run.lines[0], "screen"), "\"FlashbackSceneLayer\"") << run.lines[0];
    EXPECT_EQ(field(field(run.lines[0], "state"), "fileNo"), "1") << run.lines[0];
    EXPECT_EQ(field(field(run.lines[0], "state"), "lineNo"), "0") << run.lines[0];
    EXPECT_EQ(countOf(run.errors, "scenario1.txt is missing or empty"), 1u) << run.errors;
}

// Screen switches that come back round without a tap (the first step of each new main screen
// changes the file back to the switch): the chain is cut where it comes back, one log line names
// the place, the reader waits on the main screen, and every tap goes round once more.
TEST_F(DriveStory, ScreenSwitchesThatComeBackRoundWaitOnAScreenUntilTheNextTap)
{
    writeScenario("modechange 2\nfilechange 0\n");
    const DriveRun run =
        drive("wait 1\ndump\ntap btnNextClick\nwait 1\ndump\ntap btnNextClick\nwait 1\ndump\n", options("1000000"));
    ASSERT_EQ(run.status, 0) << run.errors.substr(run.errors.size() > 2000 ? run.errors.size() - 2000 : 0);
    ASSERT_EQ(run.lines.size(), 3u) << run.errors;
    for (const std::string& shown : run.lines) {
        EXPECT_EQ(field(shown, "screen"), "\"GameSceneLayer\"") << shown;
        EXPECT_EQ(field(shown, "waitFlag"), "false") << shown;
        EXPECT_EQ(field(field(shown, "state"), "lineNo"), "1") << shown;
        EXPECT_EQ(field(field(shown, "save"), "lineNo"), "1") << shown;
    }
    EXPECT_EQ(countOf(run.errors, "scenario0.txt:2: the screen switches since the reader's last tap come back"), 3u)
        << "one line at the start and one for each tap\n"
        << run.errors;
}

// A script with Shift-JIS bytes: the pane shows them as U+FFFD, as the labels do, the dump stays
// valid UTF-8 JSON, and the file is logged once with its name and the line.
TEST_F(DriveStory, TextThatIsNotUtf8IsDumpedAsTheLabelsShowItAndLoggedOnce)
{
    writeScenario("modechange 4\nはじめ\npause\n\x82\xa0\x82\xa2\\\"end\npause\n");
    const DriveRun run = drive("wait 1\ndump\ntap btnNextClick\nwait 1\ndump\n", options("1000000"));
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 2u) << run.errors;
    const std::string& shown = run.lines[1];
    EXPECT_EQ(engine::firstInvalidUtf8(shown), std::string::npos) << shown;
    EXPECT_TRUE(contains(field(shown, "pane"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\\\\\\\"end\""))
        << shown;
    EXPECT_EQ(countOf(run.errors, "scenario0.txt:4: the file holds bytes that are not UTF-8, first in this line"), 1u)
        << run.errors;
}

// A long chat whose first overflow is a tall bubble: dragged all the way down, the chat shows its
// first message inside the view, and every later one lies inside the container.
TEST_F(DriveStory, EveryMessageOfALongChatCanBeDraggedIntoView)
{
    const std::string tall =
        "おまえの願いをひとつだけかなえてやろう。そのかわり、おまえの大切なものをひとつもらう。"
        "さあ、よく考えて答えるがいい。";
    std::string story = "modechange 1\nはじめまして。 left\npause\n";
    for (int i = 0; i < 6; ++i) story += tall + (i % 2 ? " left" : " right") + "\npause\n";
    writeScenario(story);
    std::string script = "wait 1\n";
    for (int i = 0; i < 6; ++i) script += "tap btnNextClick\nwait 0.6\n";
    script += "dump\n";
    // Finger down the chat view (20, 150, 600 x 435): the content follows it, towards the top.
    for (int i = 0; i < 4; ++i) script += "drag 320 560 320 170\nwait 1\n";
    script += "dump\n";
    const DriveRun run = drive(script, options("1000000"));
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 2u) << run.errors;

    const auto numbers = [](const std::string& views, const std::string& key) {
        const size_t at = views.find("\"" + key + "\":[");
        const char* start = views.c_str() + at + key.size() + 4;
        char* end = nullptr;
        const double first = std::strtod(start, &end);
        return std::make_pair(first, std::strtod(end + 1, nullptr));
    };
    const std::string& newest = run.lines[0];
    EXPECT_EQ(field(newest, "screen"), "\"AkumaTalkSceneLayer\"") << newest;
    const std::string views = field(newest, "scrollViews");
    const double viewHeight = numbers(views, "view").second, contentHeight = numbers(views, "content").second;
    ASSERT_GT(contentHeight, viewHeight) << "the chat has grown: " << views;
    EXPECT_DOUBLE_EQ(numbers(views, "offset").second, 0) << "scrolled to the newest message";

    const std::string& top = run.lines[1];
    const std::string dragged = field(top, "scrollViews");
    const double offset = numbers(dragged, "offset").second;
    EXPECT_DOUBLE_EQ(offset, viewHeight - contentHeight) << "dragged to the top of the chat: " << dragged;
    std::vector<double> tops;
    const std::string pane = field(top, "pane");
    for (size_t at = pane.find("\"y\":"); at != std::string::npos; at = pane.find("\"y\":", at + 1))
        tops.push_back(std::atof(pane.c_str() + at + 4));
    ASSERT_EQ(tops.size(), 7u) << pane;
    // The first message's first line lies inside the view (a line is 28 points and a little).
    EXPECT_LE(offset + tops[0], viewHeight) << pane;
    EXPECT_GE(offset + tops[0] - 36, 0) << pane;
    for (double labelTop : tops) EXPECT_LE(labelTop, contentHeight) << pane;
}

TEST_F(DriveStory, VideoResultComesFromTheDriverThroughTheHostsThread)
{
    writeScenario("modechange 5\n");
    // The first tap on the video button opens the store page for a review; the second asks the
    // host for a video, which the host never reports by itself under the driver.
    const DriveRun run = drive(
        "wait 1\nvideo ok\ntap btnDougaClick\ntap btnDougaClick\ndump\nwait 5\ndump\n"
        "video ok\ndump\nvideo ng\n",
        options("1000000"));
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 5u) << run.errors;
    EXPECT_EQ(run.lines[0], "error: no video pending");
    const std::string& asked = run.lines[1];
    EXPECT_EQ(field(asked, "screen"), "\"MiniGameSceneLayer\"") << asked;
    EXPECT_TRUE(contains(field(asked, "host"), "\"viewStore\"")) << asked;
    EXPECT_TRUE(contains(field(asked, "host"), "\"koukokuAdfurikunMovieStart\"")) << asked;
    // Five seconds later nothing has been reported: the window still says it is loading.
    EXPECT_EQ(field(run.lines[2], "notes"), field(asked, "notes"));
    EXPECT_FALSE(contains(field(run.lines[2], "texts"), "全回復しました")) << run.lines[2];
    EXPECT_TRUE(contains(field(run.lines[2], "texts"), "読み込み中")) << run.lines[2];
    // "video ok" prints nothing and has the reward shown when it returns: a full recovery after
    // the review is an hour of heal time, twenty notes.
    const std::string& rewarded = run.lines[3];
    EXPECT_EQ(field(field(rewarded, "state"), "healSeconds"), "3600") << rewarded;
    EXPECT_EQ(field(rewarded, "notes"), "20") << rewarded;
    EXPECT_TRUE(contains(field(rewarded, "texts"), "全回復しました")) << rewarded;
    EXPECT_EQ(run.lines[4], "error: no video pending");
}

TEST_F(DriveStory, HouseAdServerOptionPointsTheBannerAtAnotherServer)
{
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isRunning());
    server.route("/ad/adandroid.txt", 200, "640,100," + server.url("/img/") + "\n");
    writeScenario("modechange 5\n");
    const std::string address = "http://127.0.0.1:" + std::to_string(server.port());
    std::vector<std::string> withServer = options("1000000");
    withServer.insert(withServer.end(), {"--house-ad-server", address});
    // The recovery screen opens the banner; the list is asked for on the HTTP worker, in the
    // wall clock's time and not the frames', so the game plays on until the server has seen it.
    {
        DriveSession session(withServer);
        session.send("wait 1");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server.requestCount("/ad/adandroid.txt") == 0 && std::chrono::steady_clock::now() < deadline)
            session.send("frames 10");
        session.send("frames 10");
        EXPECT_EQ(server.requestCount("/ad/adandroid.txt"), 1u) << session.errors();
        EXPECT_TRUE(contains(session.errors(), "house adverts come from " + address + "/ad/adandroid.txt"))
            << session.errors();
    }

    for (const char* bad : {"ftp://127.0.0.1", "http://127.0.0.1/ad", "127.0.0.1:8080"}) {
        SCOPED_TRACE(bad);
        std::vector<std::string> refused = options("1000000");
        refused.insert(refused.end(), {"--house-ad-server", bad});
        const DriveRun failed = drive("dump\n", refused);
        EXPECT_EQ(failed.status, 2);
        EXPECT_TRUE(failed.lines.empty());
        EXPECT_TRUE(contains(failed.errors, std::string("--house-ad-server needs a scheme and host"))) << failed.errors;
    }
}

TEST(Drive, RefusesToStartWhenTheSaveFolderCannotHoldTheRecord)
{
    testsupport::TemporaryFolder folder("drive-save-check");
    folder.write("plain-file", "not a folder");
    std::filesystem::create_directories(folder.path() + "/blocked/savedat.sav");
    const struct {
        const char* name;
        std::string saveDir;
        std::string reason;
    } cases[] = {
        {"a file, not a folder", folder.path() + "/plain-file", "plain-file exists and is not a folder"},
        {"the record's name taken by a folder", folder.path() + "/blocked",
         "blocked/savedat.sav is a folder, so the record cannot be written there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DriveRun run = drive("dump\n", {"--save-dir", c.saveDir});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.lines.empty());
        EXPECT_TRUE(contains(run.errors, "the story cannot be saved: ")) << run.errors;
        EXPECT_TRUE(contains(run.errors, c.reason)) << run.errors;
        EXPECT_TRUE(contains(run.errors, "--save-dir naming a folder that can be written")) << run.errors;
    }
}

TEST(Drive, RefusesToRunWhenTheProjectIsNotBuilt)
{
    testsupport::TemporaryFolder empty("drive-unbuilt");
    const DriveRun run = runProcess({"/bin/bash", DRIVE_COMMAND}, "dump\n", {"BUILD_DIR=" + empty.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_TRUE(contains(run.errors, "not built")) << run.errors;
    EXPECT_TRUE(contains(run.errors, "./build.sh")) << run.errors;
}

TEST(Drive, RefusesUnknownOptions)
{
    const DriveRun run = drive("dump\n", {"--fast"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_TRUE(contains(run.errors, "--fast")) << run.errors;

    // A story folder that is not there is refused, rather than the sample story played in its place.
    testsupport::TemporaryFolder scratch("drive-no-story");
    const DriveRun misnamed = drive("dump\n", {"--assets", scratch.file("mystroy")});
    EXPECT_EQ(misnamed.status, 2);
    EXPECT_TRUE(misnamed.lines.empty());
    EXPECT_TRUE(contains(misnamed.errors, "mystroy: no such folder")) << misnamed.errors;
}

TEST(Drive, SurfaceOnlyMakesTheGlSurfaceAndEndsWithoutStartingTheGame)
{
    const DriveRun run = drive("dump\n", {"--surface-only"});
    EXPECT_EQ(run.status, 0) << run.errors;
    // No command was read and the game was never started (its start logs "storyAppInit").
    EXPECT_TRUE(run.lines.empty());
    EXPECT_TRUE(contains(run.errors, "GL surface:")) << run.errors;
    EXPECT_FALSE(contains(run.errors, "storyAppInit")) << run.errors;
}

// A process whose standard input the test writes and whose output and error it reads line by
// line as they come, each read giving up after a deadline so that a hung process fails the test.
class LiveProcess {
public:
    LiveProcess(const std::vector<std::string>& command, const std::vector<std::string>& environment)
    {
        std::vector<std::string> args = command;
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) env.push_back(*entry);
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);

        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            ADD_FAILURE() << "could not start " << argv[0];
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        close(err[1]);
        input_ = in[1];
        output_ = out[0];
        errors_ = err[0];
    }
    ~LiveProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {input_, output_, errors_})
            if (fd >= 0) close(fd);
    }

    void write(const std::string& text) { ASSERT_EQ(::write(input_, text.data(), text.size()), ssize_t(text.size())); }
    void closeInput()
    {
        close(input_);
        input_ = -1;
    }
    // The next line of standard output (or error); false at its end or after the deadline.
    bool readLine(std::string& line, bool fromErrors = false)
    {
        std::string& buffer = fromErrors ? errorBuffer_ : outputBuffer_;
        const int fd = fromErrors ? errors_ : output_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (buffer.find('\n') == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0) return false;
            char chunk[4096];
            const ssize_t got = read(fd, chunk, sizeof chunk);
            if (got <= 0) return false;
            buffer.append(chunk, size_t(got));
        }
        line = buffer.substr(0, buffer.find('\n'));
        buffer.erase(0, line.size() + 1);
        return true;
    }
    // Reads standard error until a line contains `part`; false when none does.
    bool waitForError(const std::string& part)
    {
        for (std::string line; readLine(line, true);)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    void signal(int number) { kill(pid_, number); }
    // The exit status, or -1 when the process did not exit normally within the deadline (it is
    // killed then).
    int wait()
    {
        // Whatever the process still writes is drained, so it never blocks on a full pipe.
        for (std::string line; readLine(line, true);) {}
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            poll(nullptr, 0, 20);
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1, errors_ = -1;
    std::string outputBuffer_, errorBuffer_;
};

// The JVM's status for a process ended by a signal it handles: 128 plus the signal.
TEST(DesktopPlayer, EndsCleanlyWhenTheProcessIsInterruptedMidFrame)
{
    testsupport::TemporaryFolder save("player-interrupt");
    for (int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(number);
        // A window of SDL's offscreen driver: the player's own loop, not the driver's.
        LiveProcess player({JAVA_EXECUTABLE, "-XX:ErrorFile=" + save.file("crash-%p.log"),
                            "-Djava.library.path=" NATIVE_LIBRARY_DIR, "-jar", STORY_HOST_JAR, "--save-dir",
                            save.path()},
                           {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
        // The loading screen has handed over to the story: frames are running.
        ASSERT_TRUE(player.waitForError("LoadingSceneLayer Destructor"));
        player.signal(number);
        EXPECT_EQ(player.wait(), 128 + number);
    }
    for (const auto& entry : std::filesystem::directory_iterator(save.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("crash-", 0), std::string::npos) << entry.path();
}

// The engine thread stuck in a host call: the save record is a pipe that the test has opened for
// writing but never writes to, so the host's first read of the record never returns.
TEST(DesktopPlayer, AnEngineThreadThatDoesNotStopIsLeftRunningAndTheProcessEndsWithoutExitHandlers)
{
    testsupport::TemporaryFolder save("player-stuck");
    const std::string record = save.file("savedat.sav");
    ASSERT_EQ(mkfifo(record.c_str(), 0600), 0);
    LiveProcess player({JAVA_EXECUTABLE, "-XX:ErrorFile=" + save.file("crash-%p.log"),
                        "-Djava.library.path=" NATIVE_LIBRARY_DIR, "-jar", STORY_HOST_JAR, "--drive", "--save-dir",
                        save.path()},
                       {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    // Opening the write end succeeds once the host's read has opened the other end; the read
    // then waits for bytes that never come.
    int writer = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((writer = open(record.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && std::chrono::steady_clock::now() < deadline)
        poll(nullptr, 0, 10);
    ASSERT_GE(writer, 0) << "the host never read its record";

    player.signal(SIGTERM);
    EXPECT_TRUE(player.waitForError("the engine did not stop within 3 s; ending the process at once with status 3"));
    EXPECT_EQ(player.wait(), 3);
    close(writer);
    for (const auto& entry : std::filesystem::directory_iterator(save.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("crash-", 0), std::string::npos) << entry.path();
}

TEST(DesktopPlayer, SizeOptionIsTheWindowsFirstSize)
{
    testsupport::TemporaryFolder save("player-size");
    LiveProcess player({JAVA_EXECUTABLE, "-Djava.library.path=" NATIVE_LIBRARY_DIR, "-jar", STORY_HOST_JAR,
                        "--save-dir", save.path(), "--size", "720x1280"},
                       {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    EXPECT_TRUE(player.waitForError("surface 720x1280 pixels"));
    player.signal(SIGTERM);
    EXPECT_EQ(player.wait(), 128 + SIGTERM);
}

TEST(Drive, EndsCleanlyWhenInterruptedInTheMiddleOfACommand)
{
    LiveProcess driver({"/bin/bash", DRIVE_COMMAND}, {std::string("BUILD_DIR=") + PROJECT_BINARY_DIR});
    driver.write("dump\n");
    std::string line;
    ASSERT_TRUE(driver.readLine(line)) << "no dump line";
    driver.write("wait 100000\n");
    driver.signal(SIGTERM);
    // bash waits for the JVM and reports its status.
    EXPECT_EQ(driver.wait(), 128 + SIGTERM);
}

// --remove-save-dir makes the save folder a temporary one: the host removes it with the record when
// it ends, by quit or by a signal (./drive passes it with the folder it makes); without the
// option the folder and the record stay.
TEST(DesktopPlayer, ATemporarySaveFolderGoesWithItsRecordWhenTheHostEndsOrIsInterrupted)
{
    testsupport::TemporaryFolder temporary("host-remove");
    struct Case {
        bool remove;
        bool interrupted;
    };
    for (const Case& run : {Case{true, false}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(::testing::Message() << "remove " << run.remove << ", interrupted " << run.interrupted);
        const std::string folder =
            temporary.file(std::string("save-") + (run.remove ? "r" : "k") + (run.interrupted ? "i" : "q"));
        std::vector<std::string> command = {JAVA_EXECUTABLE, "-Djava.library.path=" NATIVE_LIBRARY_DIR, "-jar",
                                            STORY_HOST_JAR};
        command.insert(command.end(), {"--drive", "--save-dir", folder});
        if (run.remove) command.push_back("--remove-save-dir");
        LiveProcess host(command, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
        host.write("wait 1\nhostsave\n");
        std::string line;
        ASSERT_TRUE(host.readLine(line)) << "no record line";
        ASSERT_NE(line, "none");
        ASSERT_TRUE(std::filesystem::exists(folder + "/savedat.sav"));
        if (run.interrupted) {
            host.write("wait 100000\n");
            host.signal(SIGTERM);
            EXPECT_EQ(host.wait(), 128 + SIGTERM);
        } else {
            host.write("quit\n");
            EXPECT_EQ(host.wait(), 0);
        }
        EXPECT_EQ(std::filesystem::exists(folder), !run.remove);
    }
}

TEST(DesktopPlayer, WithoutADisplaySaysSoAndHowToRunHeadless)
{
    testsupport::TemporaryFolder save("player-save");
    const DriveRun run = runProcess({JAVA_EXECUTABLE, "-Djava.library.path=" NATIVE_LIBRARY_DIR, "-jar", STORY_HOST_JAR,
                                     "--save-dir", save.path()},
                                    "", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.errors, "no display")) << run.errors;
    EXPECT_TRUE(contains(run.errors, "./drive")) << run.errors;
}

}  // namespace
