// storycheck: checks a story's scenario files and plays every path through them.
//   storycheck [--assets DIR]... [--json] [--map FILE.svg|FILE.dot] [--werror] [SCENARIO_DIR]
//   storycheck [--assets DIR]... --at FILE:LINE --save-record FILE [SCENARIO_DIR]
//   storycheck [--assets DIR]... --lsp
// Exit status: 0 without errors, 1 with errors (or warnings under --werror), 2 when it cannot run.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "storycheck/CheckReport.h"
#include "lsp/LanguageServer.h"
#include "storycheck/StartAtLine.h"
#include "storycheck/StoryCheck.h"
#include "storycheck/StoryFolders.h"
#include "storycheck/StoryMap.h"

namespace {

constexpr const char* kUsage =
    "usage: storycheck [--assets DIR]... [--json] [--map FILE.svg|FILE.dot] [--werror] [SCENARIO_DIR]\n"
    "       storycheck [--assets DIR]... --at FILE:LINE --save-record FILE [SCENARIO_DIR]\n"
    "       storycheck [--assets DIR]... --lsp\n"
    "  --assets DIR  searched before the built-in assets, in the order given; the first that holds\n"
    "                scenario files is the story (as for ./drive and ./build.sh play)\n"
    "  SCENARIO_DIR  the story folder, searched first (default: the first --assets DIR holding\n"
    "                scenarioN.txt files, else the sample story)\n"
    "  --json        print the findings, paths and summary as one JSON document\n"
    "  --map FILE    draw the story map: .svg through Graphviz's dot, .dot the source alone\n"
    "  --werror      warnings count as errors for the exit status\n"
    "  --at FILE:LINE --save-record FILE\n"
    "                write the save record of a reader who has just read that line on the\n"
    "                shortest path (exit 2, naming the nearest line a path reaches, when none does)\n"
    "  --lsp         serve the Language Server Protocol on standard input and output\n";

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> assetFolders;
    std::string storyFolder, mapFile, at, recordFile;
    bool json = false, werror = false, lsp = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--assets" && hasValue) {
            assetFolders.push_back(argv[++i]);
        } else if (word == "--map" && hasValue) {
            mapFile = argv[++i];
        } else if (word == "--at" && hasValue) {
            at = argv[++i];
        } else if (word == "--save-record" && hasValue) {
            recordFile = argv[++i];
        } else if (word == "--json") {
            json = true;
        } else if (word == "--werror") {
            werror = true;
        } else if (word == "--lsp") {
            lsp = true;
        } else if (word == "--help" || word == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (!word.empty() && word[0] != '-' && storyFolder.empty()) {
            storyFolder = word;
        } else {
            std::cerr << "storycheck: unknown or incomplete argument '" << word << "'\n" << kUsage;
            return 2;
        }
    }
    // A folder that is not there (a slip in its name) would otherwise leave the sample story to be
    // checked in its place, with no finding to show it.
    for (const std::string& folder : assetFolders) {
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            std::cerr << "storycheck: --assets " << folder << ": no such folder\n";
            return 2;
        }
    }
    storycheck::CheckOptions options =
        storycheck::StoryFolders::resolve(storyFolder, assetFolders, STORY_BUILT_ASSETS_DIR, STORY_SOURCE_ASSETS_DIR);
    if (lsp) {
        // "Play from here" opens the window through the build's launcher, on this build.
        setenv("BUILD_DIR", STORY_BUILD_DIR, 0);
        const char* launcher = std::getenv("STORYCHECK_PLAY_LAUNCHER");
        // Without a story named on the command line it is the folder of the first file opened.
        const bool storyNamed = !storyFolder.empty()
            || std::any_of(assetFolders.begin(), assetFolders.end(), storycheck::StoryFolders::holdsScenarios);
        storylsp::LanguageServer server(options, !storyNamed,
                                        {launcher && *launcher ? launcher : STORY_PLAY_LAUNCHER, "play"});
        return server.run(STDIN_FILENO, std::cout);
    }
    if (!mapFile.empty() && !storycheck::StoryMap::knownFormat(mapFile)) {
        std::cerr << "storycheck: --map needs a file ending in .svg or .dot, not '" << mapFile << "'\n";
        return 2;
    }
    int atFile = 0, atLine = 0;
    if (!at.empty() && !storycheck::StartAtLine::parsePlace(at, atFile, atLine)) {
        std::cerr << "storycheck: --at needs a place such as scenario1.txt:40, not '" << at << "'\n";
        return 2;
    }
    if (at.empty() != recordFile.empty()) {
        std::cerr << "storycheck: --at and --save-record go together\n";
        return 2;
    }

    storycheck::CheckResult result;
    std::string error;
    if (!storycheck::StoryCheck::run(options, result, error)) {
        std::cerr << "storycheck: " << error << "\n";
        return 2;
    }
    if (!at.empty()) {
        kSceneMgr state{};
        if (!storycheck::StartAtLine::find(result, atFile, atLine, state, error)) {
            std::cerr << "storycheck: " << error << "\n";
            return 2;
        }
        if (!storycheck::StartAtLine::writeRecord(state, recordFile, error)) {
            std::cerr << "storycheck: the save record cannot be written: " << error << "\n";
            return 2;
        }
        return 0;
    }
    std::cout << (json ? storycheck::CheckReport::json(result) : storycheck::CheckReport::text(result));
    if (!mapFile.empty() && !storycheck::StoryMap::write(result, mapFile, error)) {
        std::cerr << "storycheck: the map cannot be written: " << error << "\n";
        return 2;
    }
    return result.errors > 0 || (werror && result.warnings > 0) ? 1 : 0;
}
