// The shell functions ./build.sh play and ./drive share (tools/story-launch.sh): which folder is
// the story, where each story keeps its progress, and a fresh start that leaves the others alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "host/drive/DriveTestSupport.h"
#include "support/TemporaryFolder.h"

namespace {

// The output of `commands` run by bash with the functions loaded, HOME and XDG_DATA_HOME set.
std::string launch(const std::string& commands, const std::string& dataHome)
{
    const drive_test::DriveRun run =
        drive_test::runProcess({"/bin/bash", "-c",
                                "source '" PROJECT_SOURCE_DIR "/tools/story-launch.sh' && " + commands},
                               "", {"XDG_DATA_HOME=" + dataHome, "HOME=" + dataHome + "/home"});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::string out;
    for (const std::string& line : run.lines) out += line + "\n";
    return out;
}

}  // namespace

TEST(StoryLaunch, TheStoryIsTheFirstAssetFolderWithScenarioFiles)
{
    testsupport::TemporaryFolder pictures("launch-pictures"), story("launch-story"), data("launch-data");
    pictures.write("playview009.png", "");
    story.write("scenario0.txt", "modechange 10\n");
    EXPECT_EQ(launch("story_folder --size 9x9 --assets '" + pictures.path() + "' --assets '" + story.path() + "'",
                     data.path()),
              story.path() + "\n");
    EXPECT_EQ(launch("story_folder --assets '" + pictures.path() + "'", data.path()), "");
    // Characters a shell pattern would read are part of the folder's name.
    mkdir(story.file("draft [2]*?").c_str(), 0755);
    story.write("draft [2]*?/scenario0.txt", "modechange 10\n");
    EXPECT_EQ(launch("story_folder --assets '" + story.file("draft [2]*?") + "'", data.path()),
              story.file("draft [2]*?") + "\n");
}

TEST(StoryLaunch, EachStoryKeepsItsProgressInAFolderOfItsOwn)
{
    testsupport::TemporaryFolder data("launch-data"), first("launch-a"), second("launch-b");
    mkdir(first.file("mystory").c_str(), 0755);
    mkdir(second.file("mystory").c_str(), 0755);
    const std::string sample = launch("story_save_dir ''", data.path());
    const std::string one = launch("story_save_dir '" + first.file("mystory") + "'", data.path());
    const std::string other = launch("story_save_dir '" + second.file("mystory") + "'", data.path());
    EXPECT_EQ(sample, data.path() + "/storyreader\n");
    EXPECT_EQ(one.rfind(data.path() + "/storyreader/stories/mystory-", 0), 0u) << one;
    // Two folders of one name keep apart; the same folder always comes to the same place.
    EXPECT_NE(one, other);
    EXPECT_EQ(launch("story_save_dir '" + first.file("mystory") + "'", data.path()), one);
    // A relative path names the same story as the whole one.
    first.write("mystory/scenario0.txt", "modechange 10\n");
    EXPECT_EQ(launch("cd '" + first.path() + "' && story_save_dir \"$(story_folder --assets ./mystory)\"", data.path()),
              one);
}

TEST(StoryLaunch, AFreshStartKeepsTheOldRecordBesideAndOtherStoriesAlone)
{
    testsupport::TemporaryFolder data("launch-data"), mine("launch-mine"), other("launch-other");
    mine.write("savedat.sav", "mine");
    other.write("savedat.sav", "other");
    launch("story_fresh_start '" + mine.path() + "' && story_fresh_start '" + data.path() + "'", data.path());
    EXPECT_EQ(drive_test::readFile(mine.file("savedat.sav.before-fresh")), "mine");
    struct stat info {};
    EXPECT_NE(stat(mine.file("savedat.sav").c_str(), &info), 0);
    EXPECT_EQ(drive_test::readFile(other.file("savedat.sav")), "other");
}
