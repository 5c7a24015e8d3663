// Watches asset folders for files that change (written and closed, moved in, or deleted) through
// Linux's inotify, on a thread of its own. Once the folders have been quiet for a moment the
// changed paths go, as one batch, to the engine thread's queue: posting is what wakes a run loop
// waiting for events, and the callback then runs on the engine thread.
//
// Hidden files, editors' backup and swap files and ".tmp" files are ignored. Folders are watched
// as they are, not their subfolders; a folder that does not exist is skipped.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class FileWatcher {
public:
    using Callback = std::function<void(const std::vector<std::string>& changedPaths)>;

    // Null (logged) when inotify cannot be had or none of the folders can be watched.
    static std::unique_ptr<FileWatcher> create(const std::vector<std::string>& folders, Callback onChange);
    // Stops the thread; a batch already posted still runs.
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // How long the folders must stay quiet before a batch is posted.
    static constexpr int kQuietMilliseconds = 80;

private:
    FileWatcher() = default;
    void watch();

    int inotify_ = -1;
    int stopEvent_ = -1;
    std::vector<std::pair<int, std::string>> watches_;  // watch descriptor, folder
    Callback onChange_;
    std::thread thread_;
};

}  // namespace engine
