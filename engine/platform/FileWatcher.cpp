#include "engine/platform/FileWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/base/EngineThreadQueue.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

bool ignored(const std::string& name)
{
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
    };
    return name.empty() || name[0] == '.' || name.back() == '~' || endsWith(".swp") || endsWith(".swx")
        || endsWith(".tmp");
}

}  // namespace

std::unique_ptr<FileWatcher> FileWatcher::create(const std::vector<std::string>& folders, Callback onChange)
{
    std::unique_ptr<FileWatcher> watcher(new FileWatcher());
    watcher->onChange_ = std::move(onChange);
    watcher->inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watcher->stopEvent_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (watcher->inotify_ < 0 || watcher->stopEvent_ < 0) {
        log("FileWatcher: inotify is not available (%s); asset changes are not picked up by themselves",
            std::strerror(errno));
        return nullptr;
    }
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        const int wd = inotify_add_watch(watcher->inotify_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
        if (wd >= 0) watcher->watches_.emplace_back(wd, folder);
    }
    if (watcher->watches_.empty()) {
        log("FileWatcher: none of the %zu asset folders can be watched; asset changes are not picked up by "
            "themselves",
            folders.size());
        return nullptr;
    }
    watcher->thread_ = std::thread([w = watcher.get()] { w->watch(); });
    return watcher;
}

FileWatcher::~FileWatcher()
{
    if (thread_.joinable()) {
        const uint64_t one = 1;
        if (::write(stopEvent_, &one, sizeof one) < 0) log("FileWatcher: cannot signal the watch thread to stop");
        thread_.join();
    }
    if (inotify_ >= 0) close(inotify_);
    if (stopEvent_ >= 0) close(stopEvent_);
}

void FileWatcher::watch()
{
    std::vector<std::string> changed;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {stopEvent_, POLLIN, 0}};
        // Wait for the first change without end; then gather until the folders are quiet.
        const int ready = poll(fds, 2, changed.empty() ? -1 : kQuietMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (fds[1].revents & POLLIN)) return;
        if (ready == 0) {
            std::sort(changed.begin(), changed.end());
            changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
            EngineThreadQueue::getInstance().post(
                [callback = onChange_, paths = std::move(changed)] { callback(paths); });
            changed.clear();
            continue;
        }
        for (;;) {
            const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
            if (length <= 0) break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0) continue;
                const std::string name = event->name;
                if (ignored(name)) continue;
                for (const auto& [wd, folder] : watches_)
                    if (wd == event->wd) changed.push_back(folder + "/" + name);
            }
        }
    }
}

}  // namespace engine
