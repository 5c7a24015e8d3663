// storycheck over a generated story and over the sample story: reading every file, the line
// rules, the walk over every path through the game's interpreter and the path analysis, on one
// thread.
//
// The generated story has 100,000 lines in 20 files: ten files of the main line, each opening on
// the main screen with a gauge and then a devil-talk section with 100 choices whose answers
// rejoin a few lines later and 5 choices whose first answer leads into one of ten side files of
// its own, which end the story. Goals: the generated story under 0.2 s, the sample under 20 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "storycheck/StoryCheck.h"
#include "GeneratedStory.h"

namespace {

void runCheck(benchmark::State& state, const std::string& scenarioFolder)
{
    storycheck::CheckOptions options;
    options.scenarioFolder = scenarioFolder;
    options.assetFolders = storycheck::CheckOptions::storyAssetFolders(STORY_BUILT_ASSETS_DIR, STORY_SOURCE_ASSETS_DIR);
    storycheck::CheckResult result;
    std::string error;
    for (auto _ : state) {
        if (!storycheck::StoryCheck::run(options, result, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(result.findings.data());
    }
    state.counters["states"] = double(result.walk.states);
    state.counters["paths"] = double(result.walk.paths.size());
    state.counters["findings"] = double(result.findings.size());
}

void BM_GeneratedStory(benchmark::State& state) { runCheck(state, benchstory::generatedStory().path()); }
BENCHMARK(BM_GeneratedStory)->Unit(benchmark::kMillisecond);

void BM_SampleStory(benchmark::State& state) { runCheck(state, std::string(STORY_SOURCE_ASSETS_DIR) + "/scenario"); }
BENCHMARK(BM_SampleStory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
