#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>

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

    // Released, the data is gone without a read, and a reload of the same file brings it back.
    write(7, "seven again\n");
    loader.releaseData();
    EXPECT_EQ(loader.getData(false), nullptr);
    ASSERT_NE(loader.getData(true), nullptr);
    EXPECT_EQ(loader.getData(false)->lines, (Lines{{"seven again"}}));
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

namespace {

// `count` copies of the three-byte character あ.
std::string kana(size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) out += "あ";
    return out;
}

}  // namespace

// Past each bound the file or the line is cut on a character boundary, logged once for the file
// with the line, and noted for the checker; a file within the bounds is read whole, unnoted.
TEST_F(ScenarioFiles, FilesAndLinesPastTheirBoundsAreCutOnACharacterBoundary)
{
    const size_t fileBound = CScenarioCsv::kFileByteBound, lineBound = CScenarioCsv::kLineByteBound;
    {
        SCOPED_TRACE("a line past its bound, the bound inside a character");
        engine::LogCapture log;
        CScenarioCsv loader;
        // 8192 = 1 + 3 * 2730 + 1: the bound falls after the first byte of a character.
        const std::string longLine = "x" + kana(2731) + "tail";
        kScenarioData* data = load(loader, "first\n" + longLine + "\n" + longLine + "\nlast\n");
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->lines.size(), 4u);
        EXPECT_EQ(data->lines[1][0], "x" + kana(2730));
        EXPECT_EQ(data->lines[2][0], data->lines[1][0]);
        EXPECT_EQ(data->lines[3][0], "last");
        EXPECT_EQ(loader.lastReadNotes().firstLongLine, 1);
        EXPECT_EQ(loader.lastReadNotes().longLines, 2);
        EXPECT_EQ(loader.lastReadNotes().fileCutAtLine, -1);
        EXPECT_EQ(log.count("scenario1.txt:2: the line is longer than 8192 bytes"), 1u)
            << ::testing::PrintToString(log.lines());
        loader.getData(true);
        EXPECT_EQ(log.lines().size(), 1u) << "logged once for the file";
    }
    {
        SCOPED_TRACE("a file past its bound");
        engine::LogCapture log;
        CScenarioCsv loader;
        // Lines of 4095 bytes and a line feed, then one byte of a character across the bound.
        const std::string line = "y" + kana(1364) + "z\n";
        std::string text;
        while (text.size() + line.size() <= fileBound) text += line;
        const size_t whole = text.size() / line.size();
        text += std::string(fileBound - text.size() - 1, 'w') + "あ" + "more\nand more\n";
        kScenarioData* data = load(loader, text);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->lines.size(), whole + 1);
        EXPECT_EQ(data->lines[whole][0], std::string(fileBound - whole * line.size() - 1, 'w'));
        EXPECT_EQ(loader.lastReadNotes().fileCutAtLine, int(whole));
        EXPECT_TRUE(loader.lastReadNotes().cutByBytes);
        EXPECT_EQ(log.count("scenario1.txt:" + std::to_string(whole + 1)
                            + ": the file is longer than 4194304 bytes; it is read up to there, in this line"),
                  1u)
            << ::testing::PrintToString(log.lines());
    }
    {
        SCOPED_TRACE("a file of more lines than its bound");
        engine::LogCapture log;
        CScenarioCsv loader;
        std::string text;
        for (size_t i = 0; i < CScenarioCsv::kFileLineBound + 10; ++i) text += "pause\n";
        kScenarioData* data = load(loader, text);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->lines.size(), CScenarioCsv::kFileLineBound);
        EXPECT_EQ(loader.lastReadNotes().fileCutAtLine, int(CScenarioCsv::kFileLineBound) - 1);
        EXPECT_FALSE(loader.lastReadNotes().cutByBytes);
        EXPECT_EQ(log.count("has more than 65536 lines"), 1u) << ::testing::PrintToString(log.lines());
    }
    {
        SCOPED_TRACE("the same bounds for text given to getCsv");
        CScenarioCsv loader(2);
        loader.getData(true);  // no file: no data to parse into
        write(2, "a\n");
        loader.getData(true);
        ASSERT_TRUE(loader.getCsv(std::string(fileBound + 100, 'q')));
        EXPECT_EQ(loader.getData(false)->lines[0][0].size(), lineBound);
        EXPECT_EQ(loader.lastReadNotes().fileCutAtLine, 0);
    }
    {
        SCOPED_TRACE("a file within the bounds");
        engine::LogCapture log;
        CScenarioCsv loader;
        kScenarioData* data = load(loader, std::string(lineBound, 'k') + "\n" + kana(100) + "\n");
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->lines[0][0].size(), lineBound);
        EXPECT_EQ(loader.lastReadNotes().firstLongLine, -1);
        EXPECT_EQ(loader.lastReadNotes().fileCutAtLine, -1);
        EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
    }
}

// A command line of many spaces makes at most kLineTokenBound tokens, the last holding the rest
// of the line; lines of six tokens or fewer are cut as before.
TEST_F(ScenarioFiles, CommandLinesAreCutIntoABoundedNumberOfTokens)
{
    CScenarioCsv loader;
    const std::string spaces(5000, ' ');
    kScenarioData* data =
        load(loader, "setgeji" + spaces + "30\nchoices 問 A はい B いいえ\nsetgeji a b c d e f g h i\n");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->lines[0].size(), CScenarioCsv::kLineTokenBound);
    EXPECT_EQ(data->lines[0][0], "setgeji");
    EXPECT_EQ(data->lines[0][1], "");
    EXPECT_EQ(data->lines[0].back(), std::string(5000 - 7, ' ') + "30");
    EXPECT_EQ(data->lines[1], (Tokens{"choices", "問", "A", "はい", "B", "いいえ"}));
    EXPECT_EQ(data->lines[2], (Tokens{"setgeji", "a", "b", "c", "d", "e", "f", "g h i"}));
}

// A UTF-16 file, a file with Shift-JIS bytes and one with a UTF-8 byte-order mark are read byte
// for byte as before, and each is logged once with its name (and the first line that is not UTF-8).
TEST_F(ScenarioFiles, TextThatIsNotUtf8IsReadAsItStandsAndLoggedOnce)
{
    engine::LogCapture log;
    CScenarioCsv loader;
    const std::string utf16(
        "\xff\xfe"
        "a\0\n\0",
        6);
    kScenarioData* data = load(loader, utf16);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->lines[0][0],
              std::string("\xff\xfe"
                          "a\0",
                          4));
    EXPECT_TRUE(loader.lastReadNotes().utf16Mark);
    EXPECT_EQ(loader.lastReadNotes().firstNonUtf8Line, 0);
    loader.getData(true);
    EXPECT_EQ(log.count("scenario1.txt begins with a UTF-16 byte-order mark"), 1u)
        << ::testing::PrintToString(log.lines());

    write(3, "あいう\n\x82\xa0\x82\xa2\npause\n");
    loader.setFileNo(3);
    data = loader.getData(true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->lines[1][0], "\x82\xa0\x82\xa2");
    EXPECT_FALSE(loader.lastReadNotes().utf16Mark);
    EXPECT_EQ(loader.lastReadNotes().firstNonUtf8Line, 1);
    loader.getData(true);
    EXPECT_EQ(log.count("scenario3.txt:2: the file holds bytes that are not UTF-8, first in this line"), 1u)
        << ::testing::PrintToString(log.lines());

    write(4, "\xef\xbb\xbfmodechange 4\nあ\n");
    loader.setFileNo(4);
    data = loader.getData(true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->lines[0], (Tokens{"\xef\xbb\xbfmodechange 4"}));
    EXPECT_FALSE(data->isCommand[0]);
    EXPECT_TRUE(loader.lastReadNotes().utf8Mark);
    EXPECT_EQ(loader.lastReadNotes().firstNonUtf8Line, -1);
    loader.getData(true);
    EXPECT_EQ(log.count("scenario4.txt:1: the file begins with a UTF-8 byte-order mark, which is kept"), 1u)
        << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.lines().size(), 3u) << ::testing::PrintToString(log.lines());
}

// A folder of a script's name in the first asset folder is passed over, with a log line, and the
// next folder's file of that name is read.
TEST_F(ScenarioFiles, AFolderOfAScriptsNameIsLoggedAndPassedOver)
{
    char pattern[] = "/tmp/story-scenario-behind-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string behind = pattern;
    std::ofstream(behind + "/scenario5.txt") << "behind\n";
    const std::vector<std::string> paths = engine::FileUtils::getInstance().getSearchPaths();
    const std::string shadow = paths[0] + "/scenario5.txt";
    ASSERT_EQ(mkdir(shadow.c_str(), 0700), 0);
    engine::FileUtils::getInstance().setSearchPaths({paths[0], behind});
    engine::LogCapture log;
    CScenarioCsv loader(5);
    kScenarioData* data = loader.getData(true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->lines[0][0], "behind");
    loader.getData(true);
    EXPECT_EQ(log.count(shadow + " is a folder, not a file"), 1u) << ::testing::PrintToString(log.lines());
    std::system(("rm -rf '" + behind + "'").c_str());
}
