// The script command table against what is written down elsewhere: the fuzz dictionary holds each
// keyword as a script begins it, and the reader cuts a line of each command as the table says.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "story/CScenarioCsv.h"
#include "story/ScriptCommandTable.h"
#include "story/kScenarioData.h"
#include "engine/base/FileUtils.h"
#include "support/TemporaryFolder.h"

namespace {

// The entries of a libFuzzer dictionary, unquoted (escapes kept as written).
std::set<std::string> dictionaryEntries(const std::string& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::set<std::string> entries;
    const std::regex entry(R"re(^\s*(\w+=)?"(.*)"\s*$)re");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch match;
        if (std::regex_match(line, match, entry)) entries.insert(match[2]);
    }
    return entries;
}

TEST(ScriptCommandTable, FuzzDictionaryHoldsEveryKeywordAsAScriptBeginsIt)
{
    const std::set<std::string> entries = dictionaryEntries(PROJECT_SOURCE_DIR "/tests/fuzz/scenario.dict");
    // A command followed by its arguments begins with the keyword and a space; one without
    // arguments is the keyword alone.
    std::set<std::string> expected;
    for (const ScriptCommand& command : ScriptCommandTable::commands())
        expected.insert(std::string(command.keyword) + (command.arguments.empty() ? "" : " "));
    std::set<std::string> keywordEntries;
    const std::regex keywordLike("[a-z]+ ?");
    for (const std::string& entry : entries)
        if (std::regex_match(entry, keywordLike)) keywordEntries.insert(entry);
    EXPECT_EQ(keywordEntries, expected) << "tests/fuzz/scenario.dict and the script command table disagree";
}

// A full line of each command, the line with one byte of the keyword's prefix missing, and the
// line written with its prefix alone, read by the loader.
TEST(ScriptCommandTable, ReaderCutsEachCommandAsTheTableSays)
{
    testsupport::TemporaryFolder folder("script-commands");
    const std::vector<std::string> saved = engine::FileUtils::getInstance().getSearchPaths();
    engine::FileUtils::getInstance().setSearchPaths({folder.path()});
    CScenarioCsv reader(1);
    for (const ScriptCommand& command : ScriptCommandTable::commands()) {
        SCOPED_TRACE(command.keyword);
        std::string full = command.keyword;
        for (size_t i = 0; i < command.arguments.size(); ++i) full += " a" + std::to_string(i);
        const std::string prefixOnly = std::string(command.keyword, command.prefix) + "X y";
        const std::string shortPrefix = std::string(command.keyword, command.prefix - 1);
        folder.write("scenario1.txt", full + "\n" + prefixOnly + "\n" + shortPrefix + "\n");
        const kScenarioData* data = reader.getData(true);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->lines.size(), 3u);

        EXPECT_TRUE(data->isCommand[0]);
        EXPECT_EQ(data->lines[0].size(), command.splitsOnSpaces ? command.tokenCount() : 1u);
        EXPECT_EQ(ScriptCommandTable::classify(full), &command);

        // A line that begins with the prefix is the command's class; the interpreter acts on it
        // only when the command says so.
        EXPECT_TRUE(data->isCommand[1]);
        EXPECT_EQ(ScriptCommandTable::classify(prefixOnly), &command);
        EXPECT_EQ(ScriptCommandTable::acting(data->lines[1][0]), command.actsOnPrefix ? &command : nullptr);

        // One byte short of the prefix it is not this command (the shorter keywords do not
        // begin any longer one).
        EXPECT_NE(ScriptCommandTable::classify(shortPrefix), &command);
    }
    engine::FileUtils::getInstance().setSearchPaths(saved);
}

}  // namespace
