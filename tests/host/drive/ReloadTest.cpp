// Live reload through the driver: an edited scenario file shows on the screen at the same saved
// position without a restart, a file that fails keeps its previous version and says why, and
// with --watch the folder watcher picks a change up by itself.
#include "DriveTestSupport.h"

#include <chrono>
#include <thread>

namespace {

using drive_test::contains;
using drive_test::field;

const char* const kOldParagraph = "棚のいちばん奥に、題名のない本が一冊だけ眠っていた。";
const char* const kNewParagraph = "棚のいちばん奥に、青い表紙の本が眠っていた。";

// The sample's scenario files in a folder searched before the built-in assets.
class StoryCopy {
public:
    StoryCopy()
    {
        for (int file = 0; file < 3; ++file) {
            const std::string name = "scenario" + std::to_string(file) + ".txt";
            folder.write(name, drive_test::readFile(std::string(PROJECT_SOURCE_DIR) + "/assets/scenario/" + name));
        }
    }
    void replaceInFirstFile(const std::string& from, const std::string& to) const
    {
        std::string text = drive_test::readFile(folder.file("scenario0.txt"));
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), to);
        // Written beside and moved over the file, as editors save.
        folder.write("scenario0.txt.tmp", text);
        ASSERT_EQ(std::rename(folder.file("scenario0.txt.tmp").c_str(), folder.file("scenario0.txt").c_str()), 0);
    }
    testsupport::TemporaryFolder folder{"reload-assets"};
};

std::vector<std::string> errorLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> errors;
    for (const std::string& line : lines)
        if (line.rfind("error:", 0) == 0) errors.push_back(line);
    return errors;
}

// From a fresh start to the flashback's second paragraph; `dump` is the dump there.
void readToTheSecondParagraph(drive_test::DriveSession& session, std::string& dump)
{
    const std::vector<std::string> lines = session.send("wait 1\ntap btnNextClick\nwait 1");
    ASSERT_FALSE(lines.empty()) << session.errors();
    dump = lines.back();
    ASSERT_TRUE(contains(field(dump, "pane"), kOldParagraph)) << dump;
}

}  // namespace

TEST(Reload, AnEditedParagraphShowsAtTheSamePositionWithoutARestart)
{
    StoryCopy story;
    drive_test::DriveSession session({"--assets", story.folder.path(), "--clock", "1000000"});
    std::string before;
    ASSERT_NO_FATAL_FAILURE(readToTheSecondParagraph(session, before));

    story.replaceInFirstFile(kOldParagraph, kNewParagraph);
    const std::vector<std::string> lines = session.send("reload\nwait 1");
    EXPECT_EQ(errorLines(lines), std::vector<std::string>()) << session.errors();
    const std::string after = lines.back();
    EXPECT_EQ(field(after, "screen"), "\"FlashbackSceneLayer\"");
    EXPECT_TRUE(contains(field(after, "pane"), kNewParagraph)) << after;
    EXPECT_FALSE(contains(field(after, "pane"), kOldParagraph)) << after;
    EXPECT_EQ(field(after, "state"), field(before, "state"));

    // Reading goes on from there.
    const std::string next = session.send("tap btnNextClick\nwait 1").back();
    EXPECT_TRUE(contains(field(next, "pane"), "表紙を開いたとたん")) << next;
}

TEST(Reload, FilesThatFailKeepTheirPreviousVersion)
{
    StoryCopy story;
    drive_test::DriveSession session({"--assets", story.folder.path(), "--clock", "1000000"});
    std::string before;
    ASSERT_NO_FATAL_FAILURE(readToTheSecondParagraph(session, before));

    story.folder.write("scenario0.txt", "");
    story.folder.write("scviewbar.png", "not a picture");
    const std::vector<std::string> lines = session.send("reload\nwait 1");
    const std::vector<std::string> errors = errorLines(lines);
    ASSERT_EQ(errors.size(), 1u) << lines.back();
    EXPECT_TRUE(contains(errors[0], "scenario0.txt has no lines or cannot be read; the previous version stays"))
        << errors[0];
    EXPECT_TRUE(contains(errors[0], "picture \"scviewbar.png\" cannot be decoded; the previous version stays"))
        << errors[0];
    EXPECT_TRUE(contains(session.errors(), "StoryReload: scenario0.txt has no lines")) << session.errors();
    // The screen is rebuilt from the script as it was loaded.
    EXPECT_TRUE(contains(field(lines.back(), "pane"), kOldParagraph)) << lines.back();
    EXPECT_EQ(field(lines.back(), "state"), field(before, "state"));
}

TEST(Reload, TheWatcherPicksUpAChangeByItself)
{
    StoryCopy story;
    drive_test::DriveSession session({"--assets", story.folder.path(), "--clock", "1000000", "--watch"});
    std::string before;
    ASSERT_NO_FATAL_FAILURE(readToTheSecondParagraph(session, before));

    story.replaceInFirstFile(kOldParagraph, kNewParagraph);
    // The watcher posts once the folder has been quiet for a moment; frames then carry it out.
    std::string shown;
    for (int attempt = 0; attempt < 100 && !contains(shown, kNewParagraph); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::vector<std::string> lines = session.send("frames 3");
        ASSERT_FALSE(lines.empty()) << session.errors();
        shown = field(lines.back(), "pane");
    }
    EXPECT_TRUE(contains(shown, kNewParagraph)) << shown << "\n" << session.errors();
}

// A file cut short of the saved place: the screen is rebuilt at the start of its section, as a
// restart puts such a record right, and the next taps read what the file holds now.
TEST(Reload, AFileCutShortOfTheSavedPlaceReadsOnFromItsSection)
{
    StoryCopy story;
    drive_test::DriveSession session({"--assets", story.folder.path(), "--clock", "1000000"});
    std::string before;
    ASSERT_NO_FATAL_FAILURE(readToTheSecondParagraph(session, before));
    ASSERT_GT(std::stoi(field(field(before, "state"), "lineNo")), 4) << before;

    story.folder.write("scenario0.txt", "modechange 4\n短くなった。\npause\nfilechange 1\n");
    const std::vector<std::string> lines = session.send("reload\nwait 1");
    EXPECT_EQ(errorLines(lines), std::vector<std::string>()) << session.errors();
    EXPECT_EQ(field(lines.back(), "screen"), "\"FlashbackSceneLayer\"");
    EXPECT_EQ(field(field(lines.back(), "state"), "lineNo"), "1") << lines.back();
    EXPECT_TRUE(contains(session.errors(), "reading resumes at scenario0.txt:2, the start of its section"))
        << session.errors();

    const std::string shown = session.send("tap btnNextClick\nwait 1").back();
    EXPECT_TRUE(contains(field(shown, "pane"), "短くなった。")) << shown;
    const std::string next = session.send("tap btnNextClick\nwait 1").back();
    EXPECT_EQ(field(field(next, "state"), "fileNo"), "1") << next;
}
