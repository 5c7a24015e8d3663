#include "desktop/DesktopReload.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <tuple>

#include "app/StoryReload.h"
#include "engine/base/Log.h"
#include "engine/platform/DesktopRunLoop.h"
#include "engine/platform/SdlGlSurface.h"

extern char** environ;

namespace {

const std::string kLayoutSources = std::string(STORY_SOURCE_ASSETS_DIR) + "/layouts";

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string stem(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.rfind('.'));
}

std::vector<std::string> allLayoutSources()
{
    std::vector<std::string> sources;
    if (DIR* dir = opendir(kLayoutSources.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (endsWith(name, ".json")) sources.push_back(kLayoutSources + "/" + name);
        }
        closedir(dir);
    }
    std::sort(sources.begin(), sources.end());
    return sources;
}

bool newerThan(const std::string& a, const std::string& b)
{
    struct stat first {
    }, second{};
    if (stat(a.c_str(), &first) != 0) return false;
    if (stat(b.c_str(), &second) != 0) return true;
    return std::tie(first.st_mtim.tv_sec, first.st_mtim.tv_nsec)
        > std::tie(second.st_mtim.tv_sec, second.st_mtim.tv_nsec);
}

// layoutc SOURCE -o a scratch file of this process, renamed over the layout only when it
// compiled; a layout newer than its source is left as it is. "" when the layout is up to date,
// otherwise layoutc's complaint.
std::string compileLayout(const std::string& source)
{
    const std::string output = std::string(STORY_BUILT_ASSETS_DIR) + "/" + stem(source) + ".ccbi";
    if (!newerThan(source, output)) return std::string();
    const std::string scratch = output + "." + std::to_string(getpid()) + ".tmp";
    const std::string messages = output + "." + std::to_string(getpid()) + ".log.tmp";
    std::vector<std::string> args = {STORY_LAYOUTC_PATH, source, "-o", scratch};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    std::ifstream in(messages);
    std::string complaint((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(messages.c_str());
    if (spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0
        && std::rename(scratch.c_str(), output.c_str()) == 0)
        return std::string();
    std::remove(scratch.c_str());
    while (!complaint.empty() && complaint.back() == '\n') complaint.pop_back();
    if (spawned != 0) complaint = "layoutc cannot be started";
    return "layout \"" + stem(source) + ".json\" does not compile (" + complaint + "); the previous " + stem(source)
        + ".ccbi stays";
}

}  // namespace

std::string DesktopReload::run(const std::vector<std::string>& changedPaths)
{
    std::string errors;
    auto addError = [&errors](const std::string& error) { errors += (errors.empty() ? "" : "; ") + error; };
    std::vector<std::string> layouts;
    if (changedPaths.empty()) {
        layouts = allLayoutSources();
    } else {
        for (const std::string& path : changedPaths)
            if (endsWith(path, ".json") && path.compare(0, kLayoutSources.size() + 1, kLayoutSources + "/") == 0)
                layouts.push_back(path);
    }
    for (const std::string& source : layouts) {
        const std::string error = compileLayout(source);
        if (error.empty()) continue;
        engine::log("DesktopReload: %s", error.c_str());
        addError(error);
    }

    std::string storyError;
    if (!StoryReload::reload(changedPaths, storyError)) addError(storyError);

    if (engine::DesktopRunLoop* loop = engine::DesktopRunLoop::getInstance())
        loop->getSurface().setTitle(errors.empty() ? std::string("Story") : "Story - reload failed: " + errors);
    return errors;
}

std::vector<std::string> DesktopReload::watchedFolders(const std::vector<std::string>& assetFolders)
{
    // The built assets change only when their sources do, which are watched; watching them too
    // would reload a second time after every layout this reload compiles.
    std::vector<std::string> folders;
    for (const std::string& folder : assetFolders)
        if (folder != STORY_BUILT_ASSETS_DIR) folders.push_back(folder);
    folders.push_back(kLayoutSources);
    return folders;
}
