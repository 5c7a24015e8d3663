#include "engine/base/FileUtils.h"

#include <fstream>
#include <sys/stat.h>

namespace engine {
namespace {

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Sizes the buffer first and reads in one call: scenario files run to megabytes.
template <typename Container>
Container readWhole(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    if (!stream) return {};
    std::streamoff size = stream.tellg();
    if (size <= 0) return {};
    Container bytes(static_cast<size_t>(size), 0);
    stream.seekg(0);
    stream.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<size_t>(stream.gcount()));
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
    if (name[0] == '/') return isRegularFile(name) ? name : std::string();
    for (const std::string& folder : searchPaths_) {
        std::string candidate = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::string FileUtils::getStringFromFile(const std::string& name) const
{
    std::string path = fullPathForFilename(name);
    return path.empty() ? std::string() : readWhole<std::string>(path);
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const
{
    std::string path = fullPathForFilename(name);
    return path.empty() ? std::vector<unsigned char>() : readWhole<std::vector<unsigned char>>(path);
}

}  // namespace engine
