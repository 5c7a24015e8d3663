// storycheck: checks a story's scenario files and plays every path through them.
//   storycheck [--assets DIR]... [--json] [--map FILE.svg|FILE.dot] [--werror] [SCENARIO_DIR]
// Exit status: 0 without errors, 1 with errors (or warnings under --werror), 2 when it cannot run.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "storycheck/CheckReport.h"
#include "storycheck/StoryCheck.h"
#include "storycheck/StoryMap.h"

namespace {

constexpr const char* kUsage =
    "usage: storycheck [--assets DIR]... [--json] [--map FILE.svg|FILE.dot] [--werror] [SCENARIO_DIR]\n"
    "  SCENARIO_DIR  the folder of scenarioN.txt files (default: the sample story's)\n"
    "  --assets DIR  searched after SCENARIO_DIR for layouts, pictures and sounds, in order given\n"
    "                (default: the sample story's built and source asset folders)\n"
    "  --json        print the findings, paths and summary as one JSON document\n"
    "  --map FILE    draw the story map: .svg through Graphviz's dot, .dot the source alone\n"
    "  --werror      warnings count as errors for the exit status\n";

}  // namespace

int main(int argc, char** argv)
{
    storycheck::CheckOptions options;
    bool json = false, werror = false;
    std::string mapFile;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--assets" && hasValue) {
            options.assetFolders.push_back(argv[++i]);
        } else if (word == "--map" && hasValue) {
            mapFile = argv[++i];
        } else if (word == "--json") {
            json = true;
        } else if (word == "--werror") {
            werror = true;
        } else if (word == "--help" || word == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (!word.empty() && word[0] != '-' && options.scenarioFolder.empty()) {
            options.scenarioFolder = word;
        } else {
            std::cerr << "storycheck: unknown or incomplete argument '" << word << "'\n" << kUsage;
            return 2;
        }
    }
    if (options.scenarioFolder.empty()) options.scenarioFolder = std::string(STORY_SOURCE_ASSETS_DIR) + "/scenario";
    if (options.assetFolders.empty())
        options.assetFolders =
            storycheck::CheckOptions::storyAssetFolders(STORY_BUILT_ASSETS_DIR, STORY_SOURCE_ASSETS_DIR);
    if (!mapFile.empty() && !storycheck::StoryMap::knownFormat(mapFile)) {
        std::cerr << "storycheck: --map needs a file ending in .svg or .dot, not '" << mapFile << "'\n";
        return 2;
    }

    storycheck::CheckResult result;
    std::string error;
    if (!storycheck::StoryCheck::run(options, result, error)) {
        std::cerr << "storycheck: " << error << "\n";
        return 2;
    }
    std::cout << (json ? storycheck::CheckReport::json(result) : storycheck::CheckReport::text(result));
    if (!mapFile.empty() && !storycheck::StoryMap::write(result, mapFile, error)) {
        std::cerr << "storycheck: the map cannot be written: " << error << "\n";
        return 2;
    }
    return result.errors > 0 || (werror && result.warnings > 0) ? 1 : 0;
}
