#include "lsp/StoryWorkspace.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/base/FileUtils.h"
#include "story/CScenarioCsv.h"
#include "storycheck/Finding.h"
#include "storycheck/StoryFolders.h"

namespace storylsp {
namespace {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string canonical(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string out = resolved;
    std::free(resolved);
    return out;
}

int scenarioNumber(const std::string& name)
{
    if (name.size() <= 12 || name.compare(0, 8, "scenario") != 0 || name.compare(name.size() - 4, 4, ".txt") != 0)
        return -1;
    const std::string digits = name.substr(8, name.size() - 12);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int number = std::atoi(digits.c_str());
    return storycheck::scenarioFileName(number) == name ? number : -1;
}

void removeFolder(const std::string& folder)
{
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") unlink((folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

}  // namespace

StoryWorkspace::StoryWorkspace(storycheck::CheckOptions options, bool folderFromDocuments)
    : options_(std::move(options)),
      folderFromDocuments_(folderFromDocuments)
{
    options_.scenarioFolder = canonical(options_.scenarioFolder);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/storycheck-lsp-XXXXXX";
    if (mkdtemp(pattern.data())) scratch_ = pattern;
}

StoryWorkspace::~StoryWorkspace()
{
    if (!scratch_.empty()) removeFolder(scratch_);
}

void StoryWorkspace::offerFolder(const std::string& folder)
{
    if (!folderFromDocuments_ || folder.empty() || !storycheck::StoryFolders::holdsScenarios(folder)) return;
    folderFromDocuments_ = false;
    options_.scenarioFolder = canonical(folder);
}

int StoryWorkspace::fileNumber(const std::string& path)
{
    const int number = scenarioNumber(nameOf(path));
    if (number < 0) return -1;
    const std::string folder = canonical(folderOf(path));
    if (folderFromDocuments_) {
        // The first scenario file the editor opens names the story.
        folderFromDocuments_ = false;
        options_.scenarioFolder = folder;
    }
    return folder == options_.scenarioFolder ? number : -1;
}

std::string StoryWorkspace::pathOf(int fileNo) const
{
    return options_.scenarioFolder + "/" + storycheck::scenarioFileName(fileNo);
}

void StoryWorkspace::open(const std::string& path, const std::string& text) { change(path, text); }

void StoryWorkspace::change(const std::string& path, const std::string& text)
{
    const int number = fileNumber(path);
    if (number < 0) return;
    open_[pathOf(number)] = text;
    written_[pathOf(number)] = false;
    parsed_.erase(number);
    rawLines_.erase(number);
}

void StoryWorkspace::close(const std::string& path)
{
    const int number = fileNumber(path);
    if (number < 0) return;
    open_.erase(pathOf(number));
    written_[pathOf(number)] = false;
    parsed_.erase(number);
    rawLines_.erase(number);
}

void StoryWorkspace::syncScratch()
{
    // Links to the story's files on disk, replaced by the editor's text for open ones.
    std::map<std::string, bool> wanted;
    if (DIR* dir = opendir(options_.scenarioFolder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (scenarioNumber(entry->d_name) >= 0) wanted[entry->d_name] = false;
        closedir(dir);
    }
    for (const auto& [path, text] : open_) wanted[nameOf(path)] = true;
    if (DIR* dir = opendir(scratch_.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && !wanted.count(name)) unlink((scratch_ + "/" + name).c_str());
        }
        closedir(dir);
    }
    for (const auto& [name, isOpen] : wanted) {
        const std::string target = scratch_ + "/" + name, source = options_.scenarioFolder + "/" + name;
        struct stat info {};
        const bool exists = lstat(target.c_str(), &info) == 0;
        if (isOpen) {
            if (exists && !S_ISLNK(info.st_mode) && written_[source]) continue;
            unlink(target.c_str());
            std::ofstream(target, std::ios::binary) << open_[source];
            written_[source] = true;
        } else if (!exists || !S_ISLNK(info.st_mode)) {
            unlink(target.c_str());
            if (symlink(source.c_str(), target.c_str()) != 0) std::perror("storycheck --lsp: symlink");
        }
    }
}

bool StoryWorkspace::check(std::string& error)
{
    if (scratch_.empty()) {
        error = "no scratch folder for the editor's text";
        return false;
    }
    syncScratch();
    storycheck::CheckOptions options = options_;
    options.scenarioFolder = scratch_;
    options.assetFolders.insert(options.assetFolders.begin(), options_.scenarioFolder);
    reach_.reset();
    parsed_.clear();
    rawLines_.clear();
    if (!storycheck::StoryCheck::run(options, result_, error)) return false;
    reach_ = std::make_unique<storycheck::LineReach>(result_.graph);
    return true;
}

const kScenarioData* StoryWorkspace::lines(int fileNo)
{
    // Read by the game's loader from the scratch folder, first on the search path the last check
    // left: the editor's text for open files, the saved one for the others.
    auto found = parsed_.find(fileNo);
    if (found == parsed_.end()) {
        auto loader = std::make_unique<CScenarioCsv>(fileNo);
        loader->getData(true);
        found = parsed_.emplace(fileNo, std::move(loader)).first;
    }
    return found->second->getData(false);
}

std::string StoryWorkspace::rawLine(int fileNo, int line)
{
    auto found = rawLines_.find(fileNo);
    if (found == rawLines_.end()) {
        const auto text = open_.find(pathOf(fileNo));
        std::string content;
        if (text != open_.end()) {
            content = text->second;
        } else {
            std::ifstream in(pathOf(fileNo), std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find('\n', start);
            if (end == std::string::npos) end = content.size();
            std::string piece = content.substr(start, end - start);
            piece.erase(std::remove(piece.begin(), piece.end(), '\r'), piece.end());
            lines.push_back(std::move(piece));
            start = end + 1;
        }
        found = rawLines_.emplace(fileNo, std::move(lines)).first;
    }
    return line >= 0 && size_t(line) < found->second.size() ? found->second[size_t(line)] : std::string();
}

}  // namespace storylsp
