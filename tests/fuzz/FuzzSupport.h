// What the fuzz targets share: the game's log kept off standard error (a fuzzer runs millions of
// inputs; a report names the input, and running that input alone shows its log), a private folder
// of files written from the input, and the input cut into parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

// One folder for the whole run, removed at exit.
inline testsupport::TemporaryFolder& folder()
{
    static testsupport::TemporaryFolder instance("fuzz");
    return instance;
}

}  // namespace fuzzsupport

// AddressSanitizer holds freed memory back (256 MB by default) to catch a use after the free; that
// memory counts in the size of the process, which every run holds to 256 MB. A small quarantine
// still catches a use soon after the free. ASAN_OPTIONS given to the program override this.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
