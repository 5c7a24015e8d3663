// Throughput of a full script reload through CScenarioCsv on a generated 4 MiB scenario file (the
// largest the reader reads), beside
// plain line counts of the same bytes (in memory, and read through FileUtils) as the floor to
// compare against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <stdlib.h>

#include "engine/base/FileUtils.h"
#include "GeneratedScenario.h"
#include "story/CScenarioCsv.h"

namespace {

// The reader's bound: a larger file is read only up to it.
constexpr size_t kTargetBytes = CScenarioCsv::kFileByteBound;
constexpr int kFileNo = 1;
const char* const kFileName = "scenario1.txt";

// The generated file in a temporary asset folder that is the only search path.
class ScenarioFolder {
public:
    ScenarioFolder()
    {
        char pattern[] = "/tmp/scenario-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("scenario_reader: cannot create a temporary folder");
            std::exit(1);
        }
        folder_ = pattern;
        bytes_ = makeScenario(kTargetBytes);
        std::ofstream(folder_ + "/" + kFileName, std::ios::binary) << bytes_;
        engine::FileUtils::getInstance().setSearchPaths({folder_});
    }
    ~ScenarioFolder() { std::system(("rm -rf '" + folder_ + "'").c_str()); }
    const std::string& bytes() const { return bytes_; }

private:
    std::string folder_;
    std::string bytes_;
};

const ScenarioFolder* gFolder = nullptr;

void BM_ScenarioReload(benchmark::State& state)
{
    CScenarioCsv loader(kFileNo);
    size_t lines = 0;
    for (auto _ : state) {
        kScenarioData* data = loader.getData(true);
        if (!data) {
            state.SkipWithError("the scenario file did not load");
            return;
        }
        lines = data->lines.size();
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(gFolder->bytes().size()));
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_LineCountInMemory(benchmark::State& state)
{
    const std::string& bytes = gFolder->bytes();
    for (auto _ : state) {
        size_t lines = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_LineCountOfFile(benchmark::State& state)
{
    size_t size = 0;
    for (auto _ : state) {
        std::string bytes = engine::FileUtils::getInstance().getStringFromFile(kFileName);
        size = bytes.size();
        size_t lines = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

BENCHMARK(BM_ScenarioReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineCountInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineCountOfFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ScenarioFolder folder;
    gFolder = &folder;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
