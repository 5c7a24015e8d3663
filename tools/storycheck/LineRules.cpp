#include "storycheck/LineRules.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "engine/base/FileUtils.h"
#include "story/SceneModeTable.h"
#include "story/ScriptCommandTable.h"
#include "story/kScenarioData.h"
#include "storycheck/ScenarioSet.h"
#include "storycheck/ScreenAssets.h"

namespace storycheck {
namespace {

using Keyword = ScriptCommand;

const Keyword* classOf(const std::string& line) { return ScriptCommandTable::classify(line); }

// Token 1 is read as a number.
bool readsNumber(const Keyword& keyword)
{
    return !keyword.arguments.empty() && ScriptCommandTable::isNumber(keyword.arguments[0]);
}

bool isNumber(const std::string& token)
{
    size_t i = token.size() > 1 && (token[0] == '-' || token[0] == '+') ? 1 : 0;
    if (i == token.size()) return false;
    for (; i < token.size(); ++i)
        if (token[i] < '0' || token[i] > '9') return false;
    return true;
}

// The first word of a text line when it looks like a keyword typed wrong: ASCII letters, close
// to one keyword. Keywords match only in lower case at the line's very start, so a keyword in
// capitals or after a space or tab is a slip too. Returns that keyword, or null.
const char* misspeltKeyword(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return nullptr;
    std::string word = text.substr(start, text.find(' ', start) - start);
    if (word.size() < 4 || word.size() > 12) return nullptr;
    bool altered = start > 0;
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
            altered = true;
        }
        if (c < 'a' || c > 'z') return nullptr;
    }
    const char* best = nullptr;
    int bestDistance = 3;
    for (const Keyword& keyword : ScriptCommandTable::commands()) {
        const int distance = LineRules::editDistance(word, keyword.keyword);
        // Short keywords take one slip, long ones two.
        const int allowed = std::string(keyword.keyword).size() <= 6 ? 1 : 2;
        if ((distance > 0 || altered) && distance <= allowed && distance < bestDistance) {
            best = keyword.keyword;
            bestDistance = distance;
        }
    }
    return best;
}

class FileRules {
public:
    FileRules(int fileNo, const kScenarioData& data, ScreenAssets& screens, std::vector<Finding>& findings)
        : fileNo_(fileNo),
          data_(data),
          screens_(screens),
          findings_(findings)
    {
        for (const auto& tokens : data.lines) {
            if (tokens[0] != "choices") continue;
            for (size_t i : {size_t{2}, size_t{4}})
                if (i < tokens.size()) labels_.insert(tokens[i]);
        }
        // Where each named label stands: the lines that are exactly that one token, which is
        // what the game's label search (getNextPtr) matches.
        for (size_t i = 0; i < data.lines.size(); ++i)
            if (data.lines[i].size() == 1 && labels_.count(data.lines[i][0]))
                labelLines_[data.lines[i][0]].push_back(int(i));
    }

    void run()
    {
        for (size_t i = 0; i < data_.lines.size(); ++i) {
            line_ = static_cast<int>(i);
            const std::vector<std::string>& tokens = data_.lines[i];
            if (!data_.isCommand[i]) {
                textLine(tokens[0]);
            } else {
                commandLine(tokens);
            }
        }
    }

private:
    void add(Severity severity, const std::string& rule, const std::string& message)
    {
        findings_.push_back(Finding{fileNo_, line_ + 1, 1, severity, rule, message});
    }

    void textLine(const std::string& text)
    {
        if (labels_.count(text)) return;
        if (const char* keyword = misspeltKeyword(text)) {
            add(Severity::Error, "misspelt-command",
                "\"" + text + "\" is shown as story text; did you mean \"" + keyword + "\"?");
        }
    }

    void commandLine(const std::vector<std::string>& tokens)
    {
        const std::string& first = tokens[0];
        const Keyword* keyword = classOf(first);
        if (!keyword) return;
        const std::string word = keyword->keyword;
        if (first != word) {
            // A one-token line that a choice names is a label; as a pause-class line it also ends
            // the step on purpose.
            if (tokens.size() == 1 && labels_.count(first)) return;
            if (keyword->actsOnPrefix) {
                add(Severity::Warning, "inexact-keyword",
                    "\"" + first + "\" is read as \"" + word + "\" because only its first "
                        + std::to_string(keyword->prefix) + " letters are compared; write \"" + word + "\"");
            } else {
                add(Severity::Error, "inexact-keyword",
                    "\"" + shortened(first) + "\" starts like \"" + word + "\" but is not exactly it: "
                    "the line does nothing and ends the step; write \"" + word + "\" and its arguments "
                    "separated by one space");
            }
            if (!keyword->actsOnPrefix) return;
        }
        if (readsNumber(*keyword)) numberArgument(tokens, word);
        if (word == "choices") choices(tokens);
        if (word == "modechange") modeChange(tokens);
        if (word == "filechange" && numbered(tokens) && !ScenarioSet::exists(std::atoi(tokens[1].c_str())))
            add(Severity::Error, "missing-file",
                "filechange " + tokens[1] + ": " + scenarioFileName(std::atoi(tokens[1].c_str()))
                    + " is not among the assets; the reader would get an empty screen");
        if (word == "viewchange" && numbered(tokens)) {
            char name[32];
            std::snprintf(name, sizeof name, "playview%03d.png", std::atoi(tokens[1].c_str()));
            if (!engine::FileUtils::getInstance().isFileExist(name))
                add(Severity::Error, "missing-picture",
                    std::string("viewchange ") + tokens[1] + ": the character picture \"" + name
                        + "\" is not among the assets");
        }
        if (word == "playeffect") {
            if (tokens.size() < 2 || tokens[1].empty()) {
                add(Severity::Error, "missing-argument", "playeffect names no sound");
            } else if (!engine::FileUtils::getInstance().isFileExist(tokens[1])) {
                add(Severity::Error, "missing-sound",
                    "playeffect: the sound \"" + tokens[1] + "\" is not among the assets");
            }
        }
    }

    static bool numbered(const std::vector<std::string>& tokens) { return tokens.size() > 1 && isNumber(tokens[1]); }

    static std::string shortened(const std::string& text)
    {
        return text.size() > 24 ? text.substr(0, 24) + "..." : text;
    }

    void numberArgument(const std::vector<std::string>& tokens, const std::string& word)
    {
        if (tokens.size() < 2) {
            add(Severity::Error, "missing-argument", word + " has no number; it reads as 0");
        } else if (tokens[1].empty()) {
            add(Severity::Error, "missing-argument",
                word + " is followed by two spaces: its number is the empty token and reads as 0");
        } else if (!isNumber(tokens[1])) {
            add(Severity::Error, "bad-number",
                word + " \"" + tokens[1] + "\" is not a number; it reads as "
                    + std::to_string(std::atoi(tokens[1].c_str())));
        }
    }

    void modeChange(const std::vector<std::string>& tokens)
    {
        if (!numbered(tokens)) return;
        const int mode = std::atoi(tokens[1].c_str());
        if (!SceneModeTable::find(mode)) {
            add(Severity::Error, "unknown-mode",
                "modechange " + tokens[1] + ": mode " + std::to_string(mode)
                    + " is not in the mode table; the game opens the main reading screen (mode 2) instead");
            return;
        }
        for (const std::string& problem : screens_.missing(mode))
            add(Severity::Error, "missing-screen-asset", "modechange " + tokens[1] + ": " + problem);
    }

    void choices(const std::vector<std::string>& tokens)
    {
        if (tokens.size() < 6) {
            add(Severity::Error, "choices-tokens",
                "choices has " + std::to_string(tokens.size()) +
                    " tokens, not 6 (choices question label-1 title-1 label-2 title-2; no spaces inside "
                    "them)");
        } else if (tokens.size() > 6) {
            add(Severity::Error, "choices-tokens", extraAnswers(tokens));
        }
        for (size_t i : {size_t{2}, size_t{4}}) {
            const std::string label = i < tokens.size() ? tokens[i] : std::string();
            const std::string which = i == 2 ? "first" : "second";
            if (label.empty()) {
                if (tokens.size() >= 6)
                    add(Severity::Error, "missing-label", "the " + which + " label of the choice is empty");
                continue;
            }
            const int found = labelAt(label, line_ + 1);
            if (found < 0) {
                const int before = labelAt(label, 0);
                if (before >= 0 && before < line_) {
                    add(Severity::Error, "label-before-choice",
                        "choice label \"" + label + "\" is only at line " + std::to_string(before + 1)
                            + ", before this line; labels are searched forward only");
                } else {
                    add(Severity::Error, "missing-label",
                        "choice label \"" + label + "\" is not found after this line");
                }
                continue;
            }
            const int second = labelAt(label, found + 1);
            if (second >= 0) {
                add(Severity::Warning, "duplicate-label",
                    "choice label \"" + label + "\" is at line " + std::to_string(found + 1) + " and again at line "
                        + std::to_string(second + 1) + "; the first after this line (line " + std::to_string(found + 1)
                        + ") is taken");
            }
        }
    }

    // The panel has two buttons: tokens after the second title are answers no reader sees.
    static std::string extraAnswers(const std::vector<std::string>& tokens)
    {
        // The reader keeps the rest of a long line in its last token; it is cut at its spaces
        // here to name each word.
        std::vector<std::string> extra;
        for (size_t i = 6; i < tokens.size(); ++i)
            for (size_t start = 0;;) {
                const size_t space = tokens[i].find(' ', start);
                extra.push_back(tokens[i].substr(start, space - start));
                if (space == std::string::npos) break;
                start = space + 1;
            }
        std::string unseen;
        for (size_t i = 0; i < extra.size(); i += 2) {
            unseen += unseen.empty() ? "" : ", ";
            unseen +=
                i + 1 < extra.size() ? "\"" + extra[i + 1] + "\" (label \"" + extra[i] + "\")" : "\"" + extra[i] + "\"";
        }
        return "choices has " + std::to_string(6 + extra.size()) + " tokens, not 6: the panel shows two answers, so "
            + unseen + " will never show";
    }

    int fileNo_;
    const kScenarioData& data_;
    ScreenAssets& screens_;
    std::vector<Finding>& findings_;
    // The first line at or after start that is the label; -1 if none.
    int labelAt(const std::string& label, int start) const
    {
        const auto found = labelLines_.find(label);
        if (found == labelLines_.end()) return -1;
        const auto at = std::lower_bound(found->second.begin(), found->second.end(), start);
        return at == found->second.end() ? -1 : *at;
    }

    std::set<std::string> labels_;
    std::map<std::string, std::vector<int>> labelLines_;
    int line_ = 0;
};

}  // namespace

int LineRules::editDistance(const std::string& a, const std::string& b)
{
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = int(i);
    for (size_t j = 0; j <= m; ++j) d[0][j] = int(j);
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

void LineRules::check(const ScenarioSet& story, ScreenAssets& screens, std::vector<Finding>& findings)
{
    for (int fileNo : story.fileNumbers()) {
        if (const kScenarioData* data = story.data(fileNo)) FileRules(fileNo, *data, screens, findings).run();
    }
}

}  // namespace storycheck
