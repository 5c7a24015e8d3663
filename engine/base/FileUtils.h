// Asset access: an ordered list of folders searched for a file name, and whole-file reads.
// A missing file reads as empty; callers treat empty as absent. A folder that holds a folder of
// the name is passed over as holding no such file, and that is logged once for each path.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    // Folders searched in order; the first that holds the file wins.
    void setSearchPaths(const std::vector<std::string>& folders);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void addSearchPath(const std::string& folder, bool front = false);

    // The path of the file: an absolute name as it stands if it exists, otherwise the name under
    // the first search folder that holds it; empty when no folder does.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;
    // At most maxBytes of the file; cut tells whether the file holds more.
    std::string getStringFromFile(const std::string& name, size_t maxBytes, bool& cut) const;
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;

private:
    FileUtils() = default;
    void reportFolder(const std::string& path) const;

    std::vector<std::string> searchPaths_;
    // Paths of folders met where a file was looked for, each logged once. Guarded: asset reads
    // also happen on loading threads.
    mutable std::mutex reportedMutex_;
    mutable std::set<std::string> reportedFolders_;
};

}  // namespace engine
