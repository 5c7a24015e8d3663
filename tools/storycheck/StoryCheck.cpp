#include "storycheck/StoryCheck.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "screens/StoryScreens.h"
#include "story/SceneModeTable.h"
#include "storycheck/LineRules.h"
#include "storycheck/ReadRules.h"
#include "storycheck/ScenarioSet.h"
#include "storycheck/ScreenAssets.h"
#include "storycheck/StoryWalk.h"
#include "story/kScenarioData.h"

namespace storycheck {
namespace {

constexpr int kFreshMode = 0;

// The mode table as the screens fill it, with every row's facts, but building no screen: a switch
// then only stores the mode, which is all the walk needs.
void registerWalkModes(const std::function<void()>& registerModes)
{
    SceneModeTable::clear();
    if (registerModes) {
        registerModes();
    } else {
        registerStoryScreens();
    }
    for (int mode : SceneModeTable::modes()) {
        SceneModeTable::Entry walkRow = *SceneModeTable::find(mode);
        walkRow.build = nullptr;
        walkRow.start = nullptr;
        SceneModeTable::registerMode(mode, std::move(walkRow));
    }
}

void sortOnce(std::vector<Finding>& findings)
{
    auto order = [](const Finding& f) { return std::tie(f.fileNo, f.line, f.column, f.rule, f.message); };
    std::stable_sort(findings.begin(), findings.end(),
                     [&](const Finding& a, const Finding& b) { return order(a) < order(b); });
    findings.erase(std::unique(findings.begin(), findings.end(),
                               [&](const Finding& a, const Finding& b) { return order(a) == order(b); }),
                   findings.end());
}

}  // namespace

std::vector<std::string> CheckOptions::storyAssetFolders(const std::string& builtAssets,
                                                         const std::string& sourceAssets)
{
    std::vector<std::string> folders{builtAssets};
    for (const char* kind : {"sounds", "pictures", "fonts"}) folders.push_back(sourceAssets + "/" + kind);
    return folders;
}

bool StoryCheck::run(const CheckOptions& options, CheckResult& result, std::string& error)
{
    engine::LogCapture quiet(true);
    std::vector<std::string> search{options.scenarioFolder};
    search.insert(search.end(), options.assetFolders.begin(), options.assetFolders.end());
    engine::FileUtils::getInstance().setSearchPaths(search);
    // Music and effects go nowhere; no device is opened.
    engine::AudioEngine::getInstance()->end();
    registerWalkModes(options.registerModes);

    ScenarioSet story;
    if (!story.load(options.scenarioFolder)) {
        error = "no scenario files (scenarioN.txt) in " + options.scenarioFolder;
        return false;
    }
    result = CheckResult();
    ScreenAssets screens;
    ReadRules::check(story, search, result.findings);
    LineRules::check(story, screens, result.findings);
    // Without a first line "modechange" the story opens on the screen of a fresh record's mode.
    const kScenarioData* first = story.data(0);
    if (!first) {
        result.findings.push_back(
            Finding{0, 1, 1, Severity::Error, "missing-file",
                    "the story starts in " + scenarioFileName(0) + ", which is missing or has no lines"});
    } else if (!(first->isCommand[0] && first->lines[0][0] == "modechange")) {
        for (const std::string& problem : screens.missing(kFreshMode))
            result.findings.push_back(
                Finding{0, 1, 1, Severity::Error, "missing-screen-asset",
                        "the first screen (mode " + std::to_string(kFreshMode) + "): " + problem});
    }

    StoryWalk walk(story, result.findings);
    result.graph = walk.run();
    result.walk = PathAnalysis::analyse(result.graph, result.findings);
    // After a walk stopped at its bound, lines beyond it are not known to be unreached.
    if (!walk.stoppedAtBound())
        PathAnalysis::unreachedLines(story, walk.reachedLines(), walk.labelLines(), result.findings);

    sortOnce(result.findings);
    for (const Finding& finding : result.findings)
        (finding.severity == Severity::Error ? result.errors : result.warnings) += 1;
    return true;
}

}  // namespace storycheck
