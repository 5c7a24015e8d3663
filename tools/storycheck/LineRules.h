// The checks that need only the lines themselves: misspelt and inexact keywords, missing or
// non-numeric arguments, choices and their labels, modes outside the mode table, and files,
// pictures and sounds a line names that the assets do not hold.
//
// A label is found as the game's label search (SceneManagement::getNextPtr) finds it: the first
// line after the choice that is exactly that one token. Modes are looked up in the game's mode table, which
// must be filled before check runs.
#pragma once

#include <vector>

#include "storycheck/Finding.h"

namespace storycheck {

class ScenarioSet;
class ScreenAssets;

class LineRules {
public:
    // Appends the findings of every file of the set.
    static void check(const ScenarioSet& story, ScreenAssets& screens, std::vector<Finding>& findings);
    // Optimal string alignment distance (a swap of two neighbours counts one edit).
    static int editDistance(const std::string& a, const std::string& b);
};

}  // namespace storycheck
