#include "storycheck/ReadRules.h"

#include <dirent.h>
#include <sys/stat.h>

#include "story/CScenarioCsv.h"
#include "story/ScriptCommandTable.h"
#include "story/kScenarioData.h"
#include "storycheck/ScenarioSet.h"

namespace storycheck {
namespace {

bool endsWith(const std::string& name, const std::string& suffix)
{
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The kinds of file the game reads by name: scripts, layouts, pictures, sounds, fonts.
bool isAssetName(const std::string& name)
{
    for (const char* suffix : {".txt", ".ccbi", ".png", ".jpg", ".jpeg", ".mp3", ".ogg", ".wav", ".ttf"})
        if (endsWith(name, suffix)) return true;
    return false;
}

void fileNotes(int fileNo, const CScenarioCsv::ReadNotes& notes, std::vector<Finding>& findings)
{
    auto add = [&](int line, const std::string& rule, const std::string& message) {
        findings.push_back(Finding{fileNo, line + 1, 1, Severity::Error, rule, message});
    };
    if (notes.fileCutAtLine >= 0) {
        add(notes.fileCutAtLine, "script-bound",
            notes.cutByBytes ? "the file is longer than " + std::to_string(CScenarioCsv::kFileByteBound)
                    + " bytes: the game reads it up to there, in this line, and leaves the rest out"
                             : "the file has more than " + std::to_string(CScenarioCsv::kFileLineBound)
                    + " lines: the game reads it up to this line and leaves the rest out");
    }
    if (notes.firstLongLine >= 0) {
        const std::string more = notes.longLines > 1
            ? " (" + std::to_string(notes.longLines - 1) + " more lines of the file are as long)"
            : "";
        add(notes.firstLongLine, "script-bound",
            "the line is longer than " + std::to_string(CScenarioCsv::kLineByteBound) + " bytes: the game cuts it there"
                + more);
    }
    if (notes.utf16Mark) {
        add(0, "encoding",
            "the file begins with a UTF-16 byte-order mark: the game reads scripts as UTF-8, so its text shows "
            "garbled and no command is found; save it as UTF-8");
    } else if (notes.firstNonUtf8Line >= 0) {
        add(notes.firstNonUtf8Line, "encoding",
            "the line holds bytes that are not UTF-8 (another encoding, such as Shift-JIS?): they show as "
            "replacement characters; save the file as UTF-8");
    }
}

// Editors that save "UTF-8 with BOM" put three bytes before the first line. The game keeps them
// (it removes no mark), so that line is text: a command there does nothing and shows as words.
void utf8Mark(int fileNo, const kScenarioData& data, std::vector<Finding>& findings)
{
    static const std::string kMark = "\xEF\xBB\xBF";
    if (data.lines.empty() || data.lines[0].empty() || data.lines[0][0].compare(0, kMark.size(), kMark) != 0) return;
    const std::string rest = data.lines[0][0].substr(kMark.size());
    if (const ScriptCommand* command = ScriptCommandTable::classify(rest)) {
        findings.push_back(Finding{fileNo, 1, 1, Severity::Error, "encoding",
                                   "the file begins with a UTF-8 byte-order mark, so the game reads \"" + rest
                                       + "\" as story text and the " + command->keyword
                                       + " does nothing; save the file as UTF-8 without a byte-order mark"});
    } else {
        findings.push_back(Finding{fileNo, 1, 1, Severity::Warning, "encoding",
                                   "the file begins with a UTF-8 byte-order mark, which the game keeps in front of "
                                   "this line's text; save the file as UTF-8 without a byte-order mark"});
    }
}

void folders(const std::vector<std::string>& searchFolders, std::vector<Finding>& findings)
{
    for (const std::string& folder : searchFolders) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) continue;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (!isAssetName(name)) continue;
            struct stat info {};
            if (::stat((folder + "/" + name).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
            int fileNo = 0;
            if (!ScenarioSet::scenarioNumber(name, fileNo)) fileNo = 0;
            findings.push_back(Finding{fileNo, 1, 1, Severity::Error, "asset-folder",
                                       folder + "/" + name + " is a folder: the game passes over it and reads " + name
                                           + " from the next asset folder that holds such a file"});
        }
        closedir(dir);
    }
}

}  // namespace

void ReadRules::check(const ScenarioSet& story, const std::vector<std::string>& searchFolders,
                      std::vector<Finding>& findings)
{
    for (int fileNo : story.fileNumbers()) {
        if (const CScenarioCsv* loader = story.loader(fileNo)) fileNotes(fileNo, loader->lastReadNotes(), findings);
        if (const kScenarioData* data = story.data(fileNo)) utf8Mark(fileNo, *data, findings);
    }
    folders(searchFolders, findings);
}

}  // namespace storycheck
