// Throughput of a full script reload through CScenarioCsv on a generated 20 MB scenario file, beside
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
#include "story/CScenarioCsv.h"

namespace {

constexpr size_t kTargetBytes = 20u * 1024u * 1024u;
constexpr int kFileNo = 1;
const char* const kFileName = "scenario1.txt";

// A deterministic mix: about one line in five is a command, the rest is Japanese story text of
// varying length, with the occasional empty line.
std::string makeScenario(size_t targetBytes)
{
    static const char* const phrases[] = {
        "\xE3\x81\x9D\xE3\x81\xAE\xE6\x97\xA5\xE3\x80\x81",                          // その日、
        "\xE5\x83\x95\xE3\x81\xAF\xE6\x82\xAA\xE9\xAD\x94\xE3\x81\xA8",              // 僕は悪魔と
        "\xE5\xA5\x91\xE7\xB4\x84\xE3\x82\x92\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82",  // 契約をした。
        "\xE3\x80\x8C\xE3\x81\xAA\xE3\x81\x9C\xE3\x81\xA0\xEF\xBC\x9F\xE3\x80\x8D",  // 「なぜだ？」
        "\xE7\xAA\x93\xE3\x81\xAE\xE5\xA4\x96\xE3\x81\xA7\xE9\x9B\xA8\xE3\x81\x8C",  // 窓の外で雨が
        "\xE9\x99\x8D\xE3\x82\x8A\xE7\xB6\x9A\xE3\x81\x91\xE3\x81\xA6\xE3\x81\x84\xE3\x82\x8B\xE3\x80\x82",  // 降り続けている。
        "\xE2\x80\xA6\xE2\x80\xA6",                                                                          // ……
    };
    static const char* const commands[] = {
        "pause",
        "setgeji 30",
        "modechange 2",
        "playeffect se_door.mp3",
        "getdata 5",
        "choices \xE3\x81\xA9\xE3\x81\x86\xE3\x81\x99\xE3\x82\x8B\xEF\xBC\x9F label_a "
        "\xE9\x80\x83\xE3\x81\x92\xE3\x82\x8B label_b \xE6\x88\xA6\xE3\x81\x86",
        "viewchange 3",
        "endbgm",
        "filechange 2",
    };
    const size_t phraseCount = sizeof phrases / sizeof phrases[0];
    const size_t commandCount = sizeof commands / sizeof commands[0];

    std::string text;
    text.reserve(targetBytes + 256);
    unsigned state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    while (text.size() < targetBytes) {
        unsigned pick = next() % 10;
        if (pick < 2) {
            text += commands[next() % commandCount];
        } else if (pick < 9) {
            unsigned words = 2 + next() % 8;
            for (unsigned i = 0; i < words; ++i) text += phrases[next() % phraseCount];
        }
        text += '\n';
    }
    return text;
}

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
