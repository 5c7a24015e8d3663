// A whole check of one story: the line rules, the walk over every path and what it says about the
// paths and the lines nobody reads, with the findings sorted and each reported once.
//
// It sets up the engine as the checks need it and nothing more: the asset search path (the story
// folder first), no audio device, the game's mode table with rows that build no screen, and the
// game's log lines kept off standard error while it runs. Engine thread only; one at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "storycheck/Finding.h"
#include "storycheck/PathAnalysis.h"
#include "storycheck/StoryGraph.h"

namespace storycheck {

struct CheckOptions {
    // The folder holding the scenario files.
    std::string scenarioFolder;
    // Searched after the scenario folder for layouts, pictures and sounds.
    std::vector<std::string> assetFolders;
    // Fills the mode table the check reads; empty: the game's own screens (registerStoryScreens).
    std::function<void()> registerModes;

    // A built story's asset folders: the built assets (compiled layouts), then the source
    // folders of sounds, pictures and fonts (not its scenario folder).
    static std::vector<std::string> storyAssetFolders(const std::string& builtAssets, const std::string& sourceAssets);
};

struct CheckResult {
    std::vector<Finding> findings;  // by file, line, rule; each once
    WalkSummary walk;
    StoryGraph graph;
    int errors = 0;
    int warnings = 0;
};

class StoryCheck {
public:
    // False, with `error` saying why, when it cannot run (no scenario files).
    static bool run(const CheckOptions& options, CheckResult& result, std::string& error);
};

}  // namespace storycheck
