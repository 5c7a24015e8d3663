// Asset access: an ordered list of folders searched for a file name, and whole-file reads.
// A missing file reads as empty; callers treat empty as absent.
#pragma once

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
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;

private:
    FileUtils() = default;
    std::vector<std::string> searchPaths_;
};

}  // namespace engine
