// docs/writing-stories.md against the tables it describes and the checker: its list of commands
// is the command table's (words, arguments, whether the step goes on), its list of screens the
// mode table's (numbers, names, choices, music), and every example in it is a story the checker
// finds exactly what the document says of it in.
#include "StoryCheckTestSupport.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "lsp/ScriptVocabulary.h"
#include "story/SceneModeTable.h"
#include "story/ScriptCommandTable.h"
#include "storycheck/CheckReport.h"

namespace {

struct Heading {
    std::string title;
    std::vector<std::string> lines;  // up to the next heading of any level
};

struct Example {
    int line = 0;                    // where its fence opens
    std::set<std::string> mistakes;  // the rules named ("mistake=a,b"); empty for none
    storychecktest::Story story;
};

std::string reference()
{
    std::ifstream in(PROJECT_SOURCE_DIR "/docs/writing-stories.md");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The "### " headings inside the "## " section of that title, fenced blocks left out.
std::vector<Heading> subheadings(const std::string& text, const std::string& section)
{
    std::vector<Heading> out;
    std::istringstream lines(text);
    std::string line;
    bool inSection = false, fenced = false;
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        if (fenced) continue;
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## " + section;
            continue;
        }
        if (!inSection) continue;
        if (line.rfind("### ", 0) == 0) out.push_back(Heading{line.substr(4), {}});
        else if (!out.empty()) out.back().lines.push_back(line);
    }
    return out;
}

// The value of a "- Name: value" line of a heading.
std::string fact(const Heading& heading, const std::string& name)
{
    for (const std::string& line : heading.lines)
        if (line.rfind("- " + name + ": ", 0) == 0) return line.substr(name.size() + 4);
    return "<no " + name + ">";
}

std::vector<Example> examples(const std::string& text)
{
    std::vector<Example> out;
    std::istringstream lines(text);
    std::string line;
    int number = 0, file = 0;
    bool open = false;
    while (std::getline(lines, line)) {
        ++number;
        if (!open && line.rfind("```story", 0) == 0) {
            open = true;
            file = 0;
            Example example;
            example.line = number;
            const size_t mistake = line.find("mistake=");
            if (mistake != std::string::npos) {
                std::istringstream rules(line.substr(mistake + 8));
                std::string rule;
                while (std::getline(rules, rule, ',')) example.mistakes.insert(rule);
            }
            out.push_back(example);
        } else if (open && line == "```") {
            open = false;
        } else if (open && line.rfind("--- scenario", 0) == 0) {
            file = std::atoi(line.c_str() + 12);
        } else if (open) {
            out.back().story[file].push_back(line);
        }
    }
    return out;
}

}  // namespace

TEST(WritersReference, ItsCommandsAreTheCommandTable)
{
    const std::vector<Heading> headings = subheadings(reference(), "Commands");
    const std::vector<ScriptCommand>& table = ScriptCommandTable::commands();
    ASSERT_EQ(headings.size(), table.size());
    const std::vector<storylsp::ScriptVocabulary::Command> written = storylsp::ScriptVocabulary::commands();
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].keyword);
        EXPECT_EQ(headings[i].title, "`" + std::string(table[i].keyword) + "`");
        EXPECT_EQ(fact(headings[i], "Written"), "`" + written[i].syntax + "`");
        EXPECT_EQ(fact(headings[i], "Ends the step"), table[i].goesOn ? "no" : "yes");
    }
}

TEST(WritersReference, ItsScreensAreTheModeTable)
{
    // A check registers the game's screens with everything the checker knows of them.
    storychecktest::check({{0, {"modechange 4", "あ", "pause", "modechange 10"}}});
    const std::vector<Heading> headings = subheadings(reference(), "Screens");
    const std::vector<int> modes = SceneModeTable::modes();
    ASSERT_EQ(headings.size(), modes.size());
    for (size_t i = 0; i < modes.size(); ++i) {
        const SceneModeTable::Entry& row = *SceneModeTable::find(modes[i]);
        SCOPED_TRACE(row.className);
        EXPECT_EQ(headings[i].title,
                  "Mode " + std::to_string(modes[i]) + ": " + storylsp::ScriptVocabulary::screenName(modes[i]));
        EXPECT_EQ(fact(headings[i], "Shows choices"), row.showsChoices ? "yes" : "no");
        EXPECT_EQ(fact(headings[i], "Music"), "`" + row.music + "`");
    }
}

TEST(WritersReference, EveryExampleGivesTheFindingItNamesAndNoOther)
{
    const std::vector<Example> all = examples(reference());
    ASSERT_GE(all.size(), 20u);
    std::set<std::string> mistakes;
    for (const Example& example : all) {
        SCOPED_TRACE("the example at docs/writing-stories.md:" + std::to_string(example.line));
        const storycheck::CheckResult result = storychecktest::check(example.story);
        std::set<std::string> rules;
        for (const storycheck::Finding& f : result.findings) rules.insert(f.rule);
        EXPECT_EQ(rules, example.mistakes) << storycheck::CheckReport::text(result);
        mistakes.insert(example.mistakes.begin(), example.mistakes.end());
    }
    EXPECT_GE(mistakes.size(), 10u);
}

namespace {

// The backticked names in the first column of the Markdown table whose header row starts with
// `header`.
std::set<std::string> firstColumnNames(const std::string& text, const std::string& header)
{
    std::set<std::string> names;
    std::istringstream lines(text);
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (line.rfind(header, 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.rfind("|", 0) != 0) break;
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
            const size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            names.insert(cell.substr(open + 1, close - open - 1));
            open = close;
        }
    }
    return names;
}

}  // namespace

// The writer's list of rules is the README's: a rule added to the checker and its README table
// needs its line for writers too.
TEST(WritersReference, ItsRulesAreTheReadmesRules)
{
    std::ifstream in(PROJECT_SOURCE_DIR "/README.md");
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::set<std::string> documented = firstColumnNames(readme, "| rule | finds |");
    ASSERT_GE(documented.size(), 20u);
    EXPECT_EQ(firstColumnNames(reference(), "| rule | what it means | fix |"), documented);
}
