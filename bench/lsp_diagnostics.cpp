// The language server's work after an edit (storycheck --lsp): the editor's text of an open file
// changes by one line, the whole story is checked again from that text (the changed file written
// into the server's scratch folder, read by the game's loader, the rules, the walk, the path
// analysis) and what the editor asks about lines is made ready (LineReach). The server waits
// LanguageServer::kDebounceMs after the last change before it starts; that wait is not counted.
// Goals: the generated 100,000-line story under 200 ms, the sample story under 5 ms.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "GeneratedStory.h"
#include "lsp/StoryWorkspace.h"
#include "storycheck/StoryFolders.h"

namespace {

void runEdits(benchmark::State& state, const std::string& folder)
{
    const storycheck::CheckOptions options =
        storycheck::StoryFolders::resolve(folder, {}, STORY_BUILT_ASSETS_DIR, STORY_SOURCE_ASSETS_DIR);
    storylsp::StoryWorkspace workspace(options, false);
    const std::string path = folder + "/scenario0.txt";
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A typed line of story text after the first line, there and gone again.
    const std::string edited = text.substr(0, text.find('\n') + 1) + "書きかけの一行\n" + text.substr(text.find('\n') + 1);
    workspace.open(path, text);
    std::string error;
    if (!workspace.check(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        workspace.change(path, toggle ? edited : text);
        if (!workspace.check(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(workspace.reach());
    }
    state.counters["findings"] = double(workspace.result().findings.size());
    state.counters["states"] = double(workspace.result().walk.states);
}

void BM_EditGeneratedStory(benchmark::State& state) { runEdits(state, benchstory::generatedStory().path()); }
void BM_EditSampleStory(benchmark::State& state)
{
    runEdits(state, std::string(STORY_SOURCE_ASSETS_DIR) + "/scenario");
}

BENCHMARK(BM_EditGeneratedStory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditSampleStory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
