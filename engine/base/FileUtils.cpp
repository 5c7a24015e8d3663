#include "engine/base/FileUtils.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"

namespace engine {
namespace {

enum class Entry { None, File, Folder, Other };

Entry entryAt(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Entry::None;
    return S_ISREG(info.st_mode) ? Entry::File : S_ISDIR(info.st_mode) ? Entry::Folder : Entry::Other;
}

// Sizes the buffer first and reads straight into it: scripts run to megabytes, and a file stream
// would add a buffer of its own and its seeks to every read.
template <typename Container>
Container readWhole(const std::string& path, size_t maxBytes = SIZE_MAX, bool* cut = nullptr)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    Container bytes;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        size_t size = static_cast<size_t>(info.st_size);
        if (cut) *cut = size > maxBytes;
        if (size > maxBytes) size = maxBytes;
        bytes.resize(size);
        size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(fd, reinterpret_cast<char*>(bytes.data()) + done, size - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

FileUtils& FileUtils::getInstance()
{
    static FileUtils instance;
    return instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& folders) { searchPaths_ = folders; }

void FileUtils::addSearchPath(const std::string& folder, bool front)
{
    if (front) searchPaths_.insert(searchPaths_.begin(), folder);
    else searchPaths_.push_back(folder);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const
{
    if (name.empty()) return {};
    if (name[0] == '/') return entryAt(name) == Entry::File ? name : std::string();
    for (const std::string& folder : searchPaths_) {
        std::string candidate = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
        const Entry entry = entryAt(candidate);
        if (entry == Entry::File) return candidate;
        if (entry == Entry::Folder) reportFolder(candidate);
    }
    return {};
}

void FileUtils::reportFolder(const std::string& path) const
{
    const std::lock_guard<std::mutex> lock(reportedMutex_);
    if (!reportedFolders_.insert(path).second) return;
    log("FileUtils: %s is a folder, not a file; it is passed over, and the next asset folder that holds a "
        "file of that name is used",
        path.c_str());
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::string FileUtils::getStringFromFile(const std::string& name) const
{
    std::string path = fullPathForFilename(name);
    return path.empty() ? std::string() : readWhole<std::string>(path);
}

std::string FileUtils::getStringFromFile(const std::string& name, size_t maxBytes, bool& cut) const
{
    cut = false;
    std::string path = fullPathForFilename(name);
    return path.empty() ? std::string() : readWhole<std::string>(path, maxBytes, &cut);
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const
{
    std::string path = fullPathForFilename(name);
    return path.empty() ? std::vector<unsigned char>() : readWhole<std::vector<unsigned char>>(path);
}

}  // namespace engine
