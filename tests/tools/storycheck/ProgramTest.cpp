// The storycheck program as editors and CI run it: exit statuses, the compiler-style lines, the
// JSON document, the sample story's paths and the map drawn through Graphviz.
#include "StoryCheckTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include "JsonValue.h"

using storychecktest::Story;

namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProgramRun runStorycheck(const std::vector<std::string>& args, const testsupport::TemporaryFolder& scratch)
{
    std::string command = "'" + std::string(STORYCHECK_PATH) + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " >'" + scratch.file("stdout") + "' 2>'" + scratch.file("stderr") + "'";
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readText(scratch.file("stdout"));
    run.err = readText(scratch.file("stderr"));
    return run;
}

// The bytes of a picture the sample holds, standing in for one of the writer's own.
std::string samplePicture() { return readText(std::string(STORY_SOURCE_ASSETS_DIR) + "/pictures/playview001.png"); }

const Story kBrokenStory = {
    {0, {"modechange 1", "あ left", "choices 質問 L1 はい L3 いいえ", "L1", "い left", "pause", "modechange 10"}},
};

}  // namespace

TEST(StoryCheckProgram, TheSampleStoryPassesAndReachesTheEnding)
{
    testsupport::TemporaryFolder scratch("storycheck-program");
    const ProgramRun run = runStorycheck({}, scratch);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find(": error:"), std::string::npos) << run.out;
    // Both answers of the devil's choice rejoin in scenario2.txt: one path, two routes. The main
    // screen's gauge targets 2, 4 and 6 in a section whose gauge starts at 0 cost six reads.
    EXPECT_NE(run.out.find("path 1: ending at scenario2.txt:12;"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("reads 6, files 0 1 2, modes 0 1 2 3 4 10, routes 2"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("path 2:"), std::string::npos) << run.out;
    // The branches differ by four characters; the reads are spent at the three gauge stops.
    EXPECT_NE(run.out.find("routes 2; characters 384-388, about 1.1 minutes of reading; reads spent at "
                           "scenario1.txt:3 (2), scenario1.txt:9 (2), scenario1.txt:12 (2)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("minutes at 357 characters a minute"), std::string::npos) << run.out;
    // The game's log lines stay inside the check.
    EXPECT_EQ(run.err, "");
}

TEST(StoryCheckProgram, ErrorsGiveStatusOneWithCompilerStyleLines)
{
    testsupport::TemporaryFolder scratch("storycheck-program");
    storychecktest::writeStory(scratch, kBrokenStory);
    const ProgramRun run = runStorycheck({scratch.path()}, scratch);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(
                  "scenario0.txt:3:1: error: choice label \"L3\" is not found after this line [missing-label]\n"),
              std::string::npos)
        << run.out;
}

// --assets names the story folder, searched before the built-in assets as ./drive searches it:
// the sample's layouts are still found, and the folder's own picture is too.
TEST(StoryCheckProgram, AssetsFolderIsTheStorySearchedBeforeTheBuiltInAssets)
{
    testsupport::TemporaryFolder scratch("storycheck-program"), pictures("storycheck-pictures");
    storychecktest::writeStory(scratch, {{0, {"modechange 0", "viewchange 42", "あ", "pause", "modechange 10"}}});
    const ProgramRun missing = runStorycheck({"--assets", scratch.path()}, scratch);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("scenario0.txt:2:1: error: viewchange 42: the character picture \"playview042.png\" is "
                               "not among the assets [missing-picture]"),
              std::string::npos)
        << missing.out;
    EXPECT_EQ(missing.out.find("missing-screen-asset"), std::string::npos) << missing.out;
    pictures.write("playview042.png", samplePicture());
    const ProgramRun found = runStorycheck({"--assets", pictures.path(), "--assets", scratch.path()}, scratch);
    EXPECT_EQ(found.status, 0) << found.out;
    EXPECT_EQ(runStorycheck({"--assets", pictures.path(), scratch.path()}, scratch).status, 0);
}

TEST(StoryCheckProgram, WarningsFailOnlyUnderWerror)
{
    testsupport::TemporaryFolder scratch("storycheck-program");
    storychecktest::writeStory(scratch,
                               {{0, {"modechange 4", "あ", "pause", "pause", "い", "pause", "modechange 10"}}});
    EXPECT_EQ(runStorycheck({scratch.path()}, scratch).status, 0);
    const ProgramRun strict = runStorycheck({"--werror", scratch.path()}, scratch);
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.out.find("scenario0.txt:4:1: warning:"), std::string::npos) << strict.out;
}

TEST(StoryCheckProgram, StatusTwoWhenItCannotRun)
{
    testsupport::TemporaryFolder scratch("storycheck-program");
    testsupport::TemporaryFolder empty("storycheck-empty");
    const ProgramRun noFiles = runStorycheck({empty.path()}, scratch);
    EXPECT_EQ(noFiles.status, 2);
    EXPECT_NE(noFiles.err.find("no scenario files"), std::string::npos) << noFiles.err;
    EXPECT_EQ(runStorycheck({"--bogus"}, scratch).status, 2);
    const ProgramRun misnamed = runStorycheck({"--assets", scratch.file("no-such-story")}, scratch);
    EXPECT_EQ(misnamed.status, 2) << "not the sample story in its place\n" << misnamed.out;
    EXPECT_NE(misnamed.err.find("no-such-story: no such folder"), std::string::npos) << misnamed.err;
    EXPECT_EQ(runStorycheck({"--map", scratch.file("map.png")}, scratch).status, 2);
}

TEST(StoryCheckProgram, JsonHoldsTheSameFindings)
{
    testsupport::TemporaryFolder scratch("storycheck-program");
    storychecktest::writeStory(scratch, kBrokenStory);
    const ProgramRun run = runStorycheck({"--json", scratch.path()}, scratch);
    EXPECT_EQ(run.status, 1);
    tools::JsonValue document;
    tools::JsonError error;
    ASSERT_TRUE(tools::JsonValue::parse(run.out, document, error)) << error.message << " at " << error.line << "\n"
                                                                   << run.out;
    const tools::JsonValue* findings = document.find("findings");
    ASSERT_TRUE(findings && findings->isArray());
    ASSERT_EQ(findings->items().size(), 1u) << run.out;
    const tools::JsonValue& finding = findings->items()[0];
    EXPECT_EQ(finding.find("file")->text(), "scenario0.txt");
    EXPECT_EQ(finding.find("line")->text(), "3");
    EXPECT_EQ(finding.find("column")->text(), "1");
    EXPECT_EQ(finding.find("severity")->text(), "error");
    EXPECT_EQ(finding.find("rule")->text(), "missing-label");
    EXPECT_EQ(finding.find("message")->text(), "choice label \"L3\" is not found after this line");
    const tools::JsonValue* paths = document.find("paths");
    ASSERT_TRUE(paths && paths->isArray());
    ASSERT_EQ(paths->items().size(), 1u);
    const tools::JsonValue& path = paths->items()[0];
    EXPECT_EQ(path.find("end")->text(), "ending");
    const tools::JsonValue* characters = path.find("characters");
    ASSERT_TRUE(characters && characters->isArray());
    EXPECT_EQ(characters->items()[0].text(), "2");  // "あ", then "い" after the first answer
    ASSERT_TRUE(path.find("gaugeStops") && path.find("gaugeStops")->isArray());
    EXPECT_EQ(document.find("summary")->find("charactersPerMinute")->text(), "357");
}

TEST(StoryCheckProgram, TheMapRendersThroughGraphviz)
{
    testsupport::TemporaryFolder scratch("storycheck-program");
    storychecktest::writeStory(scratch, kBrokenStory);
    ASSERT_EQ(runStorycheck({"--map", scratch.file("map.dot"), scratch.path()}, scratch).status, 1);
    const std::string dot = readText(scratch.file("map.dot"));
    EXPECT_EQ(dot.rfind("digraph story {", 0), 0u) << dot;
    // The choice's titles are its edges, the section holding the broken choice is red and the
    // ending is marked.
    // Each edge also says what reading up to it costs.
    EXPECT_NE(dot.find("label=\"はい\\n2 chars\""), std::string::npos) << dot;
    EXPECT_NE(dot.find("label=\"いいえ\\n1 chars\""), std::string::npos) << dot;
    EXPECT_NE(dot.find("color=red"), std::string::npos) << dot;
    EXPECT_NE(dot.find("shape=doubleoctagon"), std::string::npos) << dot;

    const ProgramRun svg = runStorycheck({"--map", scratch.file("map.svg"), scratch.path()}, scratch);
    ASSERT_EQ(svg.status, 1) << svg.err;
    const std::string picture = readText(scratch.file("map.svg"));
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    EXPECT_NE(picture.find("はい"), std::string::npos);
}
