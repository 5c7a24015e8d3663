// The checks on how the story's files read, before any line means anything: a file or line past
// the loader's bounds (the game cuts it there), text that is not UTF-8, and a folder in an asset
// folder that takes the name of a file the game reads (the game passes over it).
#pragma once

#include <string>
#include <vector>

#include "storycheck/Finding.h"

namespace storycheck {

class ScenarioSet;

class ReadRules {
public:
    // searchFolders: the story folder, then the asset folders, in the game's search order.
    static void check(const ScenarioSet& story, const std::vector<std::string>& searchFolders,
                      std::vector<Finding>& findings);
};

}  // namespace storycheck
