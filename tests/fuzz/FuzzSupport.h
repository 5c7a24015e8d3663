// What the fuzz targets share: the game's log kept off standard error (a fuzzer runs millions of
// inputs; a report names the input, and running that input alone shows its log), a private folder
// of files written from the input, and the input cut into parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "support/TemporaryFolder.h"

namespace fuzzsupport {

// Set FUZZ_LOG=1 to see the game's log lines while reproducing one input.
inline void quietLog()
{
    static engine::LogCapture* capture = nullptr;
    const char* wanted = std::getenv("FUZZ_LOG");
    if (!capture && !(wanted && *wanted == '1')) capture = new engine::LogCapture(true);
    if (capture) capture->clear();
}

// The input cut at every byte `separator`; at most `most` parts (the last takes the rest).
inline std::vector<std::string> split(const uint8_t* data, size_t size, char separator, size_t most)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (char(data[i]) == separator && parts.size() < most) {
            parts.emplace_back();
        } else {
            parts.back() += char(data[i]);
        }
    }
    return parts;
}

// One folder for the whole run, removed at exit. Inputs are written to it at every run, so it is
// made in memory (/dev/shm) where there is such a place and TMPDIR does not choose another: on a
// disk, the file system's work for each write took a tenth of a run.
inline testsupport::TemporaryFolder& folder()
{
    static testsupport::TemporaryFolder instance = [] {
        std::error_code ignored;
        if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", ignored)) {
            ::setenv("TMPDIR", "/dev/shm", 0);
        }
        return testsupport::TemporaryFolder("fuzz");
    }();
    return instance;
}

// Writes scenario0.txt, scenario1.txt, ... from the first `files` parts into folder(); a file
// with no part is removed, so a "filechange" to it finds nothing.
inline void writeScripts(const std::vector<std::string>& parts, size_t files)
{
    for (size_t i = 0; i < files; ++i) {
        const std::string name = "scenario" + std::to_string(i) + ".txt";
        if (i < parts.size()) {
            folder().write(name, parts[i]);
        } else {
            std::remove(folder().file(name).c_str());
        }
    }
}

}  // namespace fuzzsupport

// AddressSanitizer holds freed memory back (256 MB by default) to catch a use after the free; that
// memory counts in the size of the process, which every run holds to 256 MB. A small quarantine
// still catches a use soon after the free. ASAN_OPTIONS given to the program override this.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
