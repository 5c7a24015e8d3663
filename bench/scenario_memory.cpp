// Memory a script file costs the reader, per byte read: for each shape of file, in a process of its
// own, the peak resident memory a load adds (VmHWM after a reset, over VmRSS before) and the heap
// the parsed lines keep, over the bytes the reader takes in (a file past the reader's bound is
// read only up to it).
//
//   build/bench/scenario_memory
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "GeneratedScenario.h"
#include "engine/base/FileUtils.h"
#include "story/CScenarioCsv.h"
#include "story/kScenarioData.h"

namespace {

constexpr size_t kMegabyte = 1024 * 1024;

struct Shape {
    const char* name;
    std::string bytes;
};

long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::string(field).size(), field) == 0) return std::atol(line.c_str() + line.find(':') + 1);
    return -1;
}

std::string repeated(const std::string& piece, size_t bytes)
{
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) out += piece;
    return out;
}

// In the child: loads the file and prints one row.
void measure(const Shape& shape, const std::string& folder)
{
    engine::FileUtils::getInstance().setSearchPaths({folder});
    const size_t read = std::min(shape.bytes.size(), CScenarioCsv::kFileByteBound);
    const size_t heapBefore = mallinfo2().uordblks;
    const long rssBefore = statusKilobytes("VmRSS:");
    // Resets the peak to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    CScenarioCsv loader(0);
    const kScenarioData* data = loader.getData(true);
    const long peak = statusKilobytes("VmHWM:");
    const size_t kept = mallinfo2().uordblks - heapBefore;
    const double peakAdded = double(peak - rssBefore) * 1024;
    std::printf("%-34s %9.1f MB %9.2f MB %8zu %9.1f MB %7.2f %9.1f MB %7.2f\n", shape.name,
                double(shape.bytes.size()) / kMegabyte, double(read) / kMegabyte, data ? data->lines.size() : 0,
                peakAdded / kMegabyte, peakAdded / double(read), double(kept) / kMegabyte, double(kept) / double(read));
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/scenario-memory-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("scenario_memory: cannot create a temporary folder");
        return 1;
    }
    const std::string folder = pattern;
    const std::vector<Shape> shapes = {
        {"story text and commands, 50 MB", makeScenario(50 * kMegabyte)},
        {"story text and commands, 1 MB", makeScenario(kMegabyte)},
        {"one line, 50 MB", repeated("\xE3\x81\x82", 50 * kMegabyte)},
        {"empty lines, 4 MiB", std::string(CScenarioCsv::kFileByteBound, '\n')},
        {"commands of spaces, 4 MiB", repeated("setgeji        \n", CScenarioCsv::kFileByteBound)},
        {"choices of 8 KiB, 4 MiB", repeated("choices " + repeated("a ", 4090) + "\n", CScenarioCsv::kFileByteBound)},
    };
    std::printf("%-34s %12s %12s %8s %12s %7s %12s %7s\n", "file", "size", "read", "lines", "peak added", "/byte",
                "kept", "/byte");
    for (const Shape& shape : shapes) {
        std::ofstream(folder + "/scenario0.txt", std::ios::binary) << shape.bytes;
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            measure(shape, folder);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
