// The story as the editor has it: the scenario files of the story folder, with the text of every
// open one as the editor holds it (saved or not). A check runs the whole story checker over that
// text: the open files are written into a scratch folder beside links to the others, which is
// searched first, so the checker and the game's loader read exactly the editor's lines.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storycheck/LineReach.h"
#include "storycheck/StoryCheck.h"
#include "story/CScenarioCsv.h"
#include "story/kScenarioData.h"

namespace storylsp {

class StoryWorkspace {
public:
    // options: the story folder and the asset folders as the command line named them.
    // folderFromDocuments: the story is the folder of the first scenario file opened.
    StoryWorkspace(storycheck::CheckOptions options, bool folderFromDocuments);
    ~StoryWorkspace();
    StoryWorkspace(const StoryWorkspace&) = delete;
    StoryWorkspace& operator=(const StoryWorkspace&) = delete;

    // The editor's workspace folder is the story when it holds scenario files and the command
    // line named none.
    void offerFolder(const std::string& folder);
    // The file number of a path in the story folder named "scenarioN.txt"; -1 for any other.
    int fileNumber(const std::string& path);
    std::string pathOf(int fileNo) const;
    const std::string& storyFolder() const { return options_.scenarioFolder; }
    const std::vector<std::string>& assetFolders() const { return options_.assetFolders; }

    void open(const std::string& path, const std::string& text);
    void change(const std::string& path, const std::string& text);
    void close(const std::string& path);

    // Checks the story again; false (with `error`) when it cannot run.
    bool check(std::string& error);
    const storycheck::CheckResult& result() const { return result_; }
    const storycheck::LineReach* reach() const { return reach_.get(); }
    // The lines of a file as the game's loader cuts them (the editor's text when open), as of
    // the last check; null when the file has none.
    const kScenarioData* lines(int fileNo);

    // A line's text as the editor shows it (trailing spaces kept, no "\r"); empty past the end.
    std::string rawLine(int fileNo, int line);

private:
    void syncScratch();

    storycheck::CheckOptions options_;
    bool folderFromDocuments_;
    std::string scratch_;
    std::map<std::string, std::string> open_;  // path -> text
    std::map<std::string, bool> written_;      // scratch file written since its text changed
    storycheck::CheckResult result_;
    std::unique_ptr<storycheck::LineReach> reach_;
    std::map<int, std::unique_ptr<CScenarioCsv>> parsed_;
    std::map<int, std::vector<std::string>> rawLines_;
};

}  // namespace storylsp
