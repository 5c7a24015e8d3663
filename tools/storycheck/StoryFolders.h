// Which folder is the story and where its assets are looked for, from the command line as the
// game's launchers read it: each --assets folder is searched before the built-in assets, and the
// story is the first of them that holds scenario files (the checker's positional folder names it
// directly); without one it is the sample story.
#pragma once

#include <string>
#include <vector>

#include "storycheck/StoryCheck.h"

namespace storycheck {

class StoryFolders {
public:
    // storyFolder: the positional folder, or empty. builtAssets, sourceAssets: the built-in ones.
    static CheckOptions resolve(const std::string& storyFolder, const std::vector<std::string>& assetFolders,
                                const std::string& builtAssets, const std::string& sourceAssets);
    // Whether the folder holds a "scenarioN.txt".
    static bool holdsScenarios(const std::string& folder);
};

}  // namespace storycheck
