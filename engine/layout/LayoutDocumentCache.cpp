#include "engine/layout/LayoutDocumentCache.h"

#include <sys/stat.h>

#include <chrono>
#include <tuple>

#include "engine/base/FileUtils.h"
#include "engine/layout/LayoutReader.h"

namespace engine {

namespace {

// File times come from a coarse clock (a few milliseconds a tick); a file written this recently
// before its read may be written again without its stamp changing.
constexpr int64_t kSettledNanoseconds = 2'000'000'000;

int64_t nanoseconds(const struct timespec& time) { return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

int64_t nowNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<std::chrono::nanoseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

bool LayoutDocumentCache::Stamp::operator==(const Stamp& other) const
{
    return std::tie(device, inode, size, modified, changed)
        == std::tie(other.device, other.inode, other.size, other.modified, other.changed);
}

LayoutDocumentCache& LayoutDocumentCache::getInstance()
{
    static LayoutDocumentCache cache;
    return cache;
}

bool LayoutDocumentCache::stampOf(const std::string& path, Stamp& stamp)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return false;
    stamp.device = uint64_t(status.st_dev);
    stamp.inode = uint64_t(status.st_ino);
    stamp.size = uint64_t(status.st_size);
    stamp.modified = nanoseconds(status.st_mtim);
    stamp.changed = nanoseconds(status.st_ctim);
    return true;
}

std::shared_ptr<const LayoutDocument> LayoutDocumentCache::document(const std::string& fileName)
{
    const std::string path = FileUtils::getInstance().fullPathForFilename(fileName);
    Stamp stamp;
    // Stamped before the read: a change during the read leaves a stamp that no longer matches.
    const bool stamped = !path.empty() && stampOf(path, stamp);
    if (stamped) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = entries_.find(path);
        if (found != entries_.end() && found->second.stamp == stamp) return found->second.document;
    }
    std::shared_ptr<const LayoutDocument> document = LayoutReader::readFile(fileName);
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t settled = nowNanoseconds() - kSettledNanoseconds;
    if (document && stamped && stamp.modified < settled) entries_[path] = {stamp, document};
    else if (!path.empty()) entries_.erase(path);
    return document;
}

void LayoutDocumentCache::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

size_t LayoutDocumentCache::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

}  // namespace engine
