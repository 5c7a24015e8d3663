// Memory per paragraph shown in the message pane: the growth of the process's resident memory
// per added 200-character paragraph, over 2,000 paragraphs. The pane first shows ten paragraphs
// of the same text, so the glyphs are in the shared atlas and the layout's scratch buffers have
// their size; what is left to grow is what each paragraph keeps for itself.
//
// Resident memory comes from /proc/self/statm. Freed blocks stay with the allocator, so the
// figure is an upper bound on what the labels keep.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Label.h"
#include "PaneBenchSupport.h"

namespace {

double residentBytes()
{
    long pages = 0, resident = 0;
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) return 0;
    if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(file);
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

void paragraphMemory(benchmark::State& state)
{
    const int added = int(state.range(0));
    const std::string text = panebench::paragraph();
    double perParagraph = 0;
    for (auto _ : state) {
        panebench::PaneScreen screen;
        screen.fill(10, text);
        engine::AutoreleasePool::getInstance().drain();
        const double before = residentBytes();
        screen.fill(added, text);
        engine::AutoreleasePool::getInstance().drain();
        const double after = residentBytes();
        perParagraph = (after - before) / added;
        benchmark::DoNotOptimize(screen.msgContainer);
    }
    state.counters["bytes_per_paragraph"] = perParagraph;
    state.counters["label_object_bytes"] = double(sizeof(engine::Label));
    state.counters["goal_bytes"] = 4096;
}
BENCHMARK(paragraphMemory)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
