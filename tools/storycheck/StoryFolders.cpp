#include "storycheck/StoryFolders.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

namespace storycheck {

bool StoryFolders::holdsScenarios(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (length > 12 && std::strncmp(entry->d_name, "scenario", 8) == 0
            && std::strcmp(entry->d_name + length - 4, ".txt") == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

CheckOptions StoryFolders::resolve(const std::string& storyFolder, const std::vector<std::string>& assetFolders,
                                   const std::string& builtAssets, const std::string& sourceAssets)
{
    CheckOptions options;
    options.scenarioFolder = storyFolder;
    if (options.scenarioFolder.empty()) {
        const auto story = std::find_if(assetFolders.begin(), assetFolders.end(), holdsScenarios);
        options.scenarioFolder = story != assetFolders.end() ? *story : sourceAssets + "/scenario";
    }
    for (const std::string& folder : assetFolders)
        if (folder != options.scenarioFolder) options.assetFolders.push_back(folder);
    for (const std::string& folder : CheckOptions::storyAssetFolders(builtAssets, sourceAssets))
        options.assetFolders.push_back(folder);
    return options;
}

}  // namespace storycheck
