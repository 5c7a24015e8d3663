#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "story/CScenarioCsv.h"

namespace {

using Tokens = std::vector<std::string>;
using Lines = std::vector<Tokens>;

// A temporary asset folder that is the only search path while a test runs.
class ScenarioFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/story-scenario-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        saved_ = engine::FileUtils::getInstance().getSearchPaths();
        engine::FileUtils::getInstance().setSearchPaths({folder_});
    }
    void TearDown() override
    {
        engine::FileUtils::getInstance().setSearchPaths(saved_);
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    void write(int fileNo, const std::string& bytes) const
    {
        std::ofstream(folder_ + "/scenario" + std::to_string(fileNo) + ".txt", std::ios::binary) << bytes;
    }
    // Parses bytes as file 1 with a fresh loader; the loader keeps the data.
    kScenarioData* load(CScenarioCsv& loader, const std::string& bytes) const
    {
        write(1, bytes);
        loader.setFileNo(1);
        return loader.getData(true);
    }

private:
    std::string folder_;
    std::vector<std::string> saved_;
};

struct LineCase {
    std::string line;
    bool isCommand;
    Tokens tokens;
};

TEST_F(ScenarioFiles, EachLineIsClassifiedByTheFirstMatchingKeywordPrefix)
{
    const LineCase cases[] = {
        {"pause", true, {"pause"}},
        {"pause 3", true, {"pause 3"}},
        {"pauseX a b", true, {"pauseX a b"}},
        {"paus", false, {"paus"}},
        {"modechange 2", true, {"modechange", "2"}},
        {"modechange  2", true, {"modechange", "", "2"}},
        {"modechange 2 ", true, {"modechange", "2"}},
        {"modechang 2", false, {"modechang 2"}},
        {"setgeji 30", true, {"setgeji", "30"}},
        {"setgeji  30", true, {"setgeji", "", "30"}},
        {"setgejiX 5", true, {"setgejiX", "5"}},
        {"setgeji\t30", true, {"setgeji\t30"}},
        {"filechange 12", true, {"filechange", "12"}},
        {"choices Q a1 t1 a2 t2", true, {"choices", "Q", "a1", "t1", "a2", "t2"}},
        {"viewchange 3", true, {"viewchange", "3"}},
        {"playeffect se_door.mp3", true, {"playeffect", "se_door.mp3"}},
        {"endbgm", true, {"endbgm"}},
        {"endbgx", true, {"endbgx"}},
        {"endbg fade out", true, {"endbg fade out"}},
        {"endb", false, {"endb"}},
        {"getdata 4", true, {"getdata", "4"}},
        {"getdataA 4", true, {"getdataA", "4"}},
        {"getdata", true, {"getdata"}},
        {"getdat 4", false, {"getdat 4"}},
        {" pause", false, {" pause"}},
        {"Pause", false, {"Pause"}},
        {"\xEF\xBB\xBFpause", false, {"\xEF\xBB\xBFpause"}},
        {"\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF pause",
         false,
         {"\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF pause"}},
        {"  two  spaces  ", false, {"  two  spaces  "}},
        {"label_a", false, {"label_a"}},
    };
    std::string file;
    for (const LineCase& c : cases) file += c.line + "\n";
    CScenarioCsv loader;
    kScenarioData* data = load(loader, file);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->lines.size(), std::size(cases));
    ASSERT_EQ(data->isCommand.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(data->isCommand[i], cases[i].isCommand) << cases[i].line;
        EXPECT_EQ(data->lines[i], cases[i].tokens) << cases[i].line;
    }
}

TEST_F(ScenarioFiles, FileIsCutIntoLinesAtLineFeedsWithEveryCarriageReturnRemoved)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"x\n\ny", {"x", "", "y"}},
        {"x\n\ny\n", {"x", "", "y"}},
        {"a\rb\r\r\nc", {"ab", "c"}},
        {"\r\npause\r 1\r\n", {"", "pause 1"}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"one", {"one"}},
        {"a\n\r", {"a", ""}},
        {"\xEF\xBB\xBFsetgeji 3\nsetgeji 3", {"\xEF\xBB\xBFsetgeji 3", "setgeji 3"}},
    };
    for (const Case& c : cases) {
        CScenarioCsv loader;
        kScenarioData* data = load(loader, c.bytes);
        ASSERT_NE(data, nullptr) << c.bytes;
        ASSERT_EQ(data->lines.size(), c.lines.size()) << c.bytes;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            std::string joined;
            for (size_t t = 0; t < data->lines[i].size(); ++t) joined += (t ? " " : "") + data->lines[i][t];
            EXPECT_EQ(joined, c.lines[i]) << c.bytes << " line " << i;
            EXPECT_FALSE(data->lines[i].empty());
        }
    }
}

TEST_F(ScenarioFiles, ByteOrderMarkMakesTheFirstLineText)
{
    CScenarioCsv loader;
    kScenarioData* data = load(loader, "\xEF\xBB\xBFmodechange 2\nmodechange 2\n");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->lines.size(), 2u);
    EXPECT_FALSE(data->isCommand[0]);
    EXPECT_EQ(data->lines[0], Tokens{"\xEF\xBB\xBFmodechange 2"});
    EXPECT_TRUE(data->isCommand[1]);
    EXPECT_EQ(data->lines[1], (Tokens{"modechange", "2"}));
}

TEST_F(ScenarioFiles, GetFileSplitCutsAtTheSeparatorAndDropsCarriageReturns)
{
    CScenarioCsv loader;
    EXPECT_EQ(loader.getFileSplit("a\r\nb\r\n", '\n'), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(loader.getFileSplit("a\r,\rb,,", ','), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_TRUE(loader.getFileSplit("", '\n').empty());
}

TEST_F(ScenarioFiles, EmptyOrMissingFileGivesNoData)
{
    write(2, "");
    CScenarioCsv loader(2);
    EXPECT_EQ(loader.getData(true), nullptr);
    EXPECT_EQ(loader.getData(false), nullptr);
    loader.setFileNo(3);
    EXPECT_EQ(loader.getData(true), nullptr);

    CScenarioCsv unset;
    EXPECT_EQ(unset.getData(true), nullptr);
}

TEST_F(ScenarioFiles, AFileThatCannotBeReadIsLoggedOnceWithItsName)
{
    engine::LogCapture log;
    CScenarioCsv loader(9);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loader.getData(true), nullptr);
    EXPECT_EQ(log.count("scenario9.txt is missing or empty"), 1u);
    write(4, "");
    loader.setFileNo(4);
    loader.getData(true);
    EXPECT_EQ(log.count("scenario4.txt is missing or empty"), 1u);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(ScenarioFiles, ReloadReplacesTheDataAndAMissingFileLeavesNone)
{
    write(0, "first\n");
    write(12, "pause\ntwelve\n");
    CScenarioCsv loader(0);
    EXPECT_EQ(loader.getData(false), nullptr);  // nothing loaded yet, whatever the number

    kScenarioData* first = loader.getData(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->lines, (Lines{{"first"}}));
    EXPECT_EQ(loader.getData(false), first);

    loader.setFileNo(12);
    EXPECT_EQ(loader.getData(false), first);  // choosing a file loads nothing
    kScenarioData* twelve = loader.getData(true);
    ASSERT_NE(twelve, nullptr);
    EXPECT_EQ(twelve->lines, (Lines{{"pause"}, {"twelve"}}));
    EXPECT_EQ(twelve->isCommand, (std::vector<bool>{true, false}));

    loader.setFileNo(99);
    EXPECT_EQ(loader.getData(true), nullptr);
    EXPECT_EQ(loader.getData(false), nullptr);

    // The file number is used in decimal without leading zeros.
    write(7, "seven\n");
    write(70, "seventy\n");
    loader.setFileNo(7);
    ASSERT_NE(loader.getData(true), nullptr);
    EXPECT_EQ(loader.getData(false)->lines, (Lines{{"seven"}}));
}

TEST_F(ScenarioFiles, GetCsvParsesGivenTextIntoTheCurrentData)
{
    write(4, "from file\n");
    CScenarioCsv loader(4);
    EXPECT_FALSE(loader.getCsv("pause\n"));  // no current data to fill
    ASSERT_NE(loader.getData(true), nullptr);

    EXPECT_TRUE(loader.getCsv("getdata 9\ntext"));
    kScenarioData* data = loader.getData(false);
    EXPECT_EQ(data->lines, (Lines{{"getdata", "9"}, {"text"}}));
    EXPECT_EQ(data->isCommand, (std::vector<bool>{true, false}));

    // An empty text reads the current file instead.
    EXPECT_TRUE(loader.getCsv(""));
    EXPECT_EQ(data->lines, (Lines{{"from file"}}));
    loader.setFileNo(5);
    EXPECT_FALSE(loader.getCsv(""));
    EXPECT_TRUE(data->lines.empty());
}

TEST_F(ScenarioFiles, SingletonStartsWithoutDataAndLoadsTheChosenFile)
{
    CScenarioCsv* loader = CScenarioCsv::getSingleton();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(CScenarioCsv::getSingleton(), loader);
    EXPECT_EQ(loader->getData(false), nullptr);

    write(3, "viewchange 1\n");
    loader->setFileNo(3);
    kScenarioData* data = loader->getData(true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->lines, (Lines{{"viewchange", "1"}}));
    EXPECT_EQ(CScenarioCsv::getSingleton()->getData(false), data);
}

}  // namespace
