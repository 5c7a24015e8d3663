// What the fuzz targets share: the game's log kept off standard error (a fuzzer runs millions of
// inputs; a report names the input, and running that input alone shows its log), a private folder
// of files written from the input, and the input cut into parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

// One input's log: kept quiet as quietLog does, and its lines dropped when the input ends. libFuzzer
// runs an input again, to look for a leak, whenever the input allocated more than it freed; lines
// kept until the next input began made that true of every input that logged more than the one
// before it.
class QuietInput {
public:
    QuietInput() { quietLog(); }
    ~QuietInput() { quietLog(); }
    QuietInput(const QuietInput&) = delete;
    QuietInput& operator=(const QuietInput&) = delete;
};

// The input cut at every byte `separator`; at most `most` parts (the last takes the rest).
inline std::vector<std::string> split(const uint8_t* data, size_t size, char separator, size_t most)
{
    std::vector<std::string> parts;
    const char* p = reinterpret_cast<const char*>(data);
    const char* const end = p + size;
    for (;;) {
        const char* cut = p < end && parts.size() + 1 < most
            ? static_cast<const char*>(std::memchr(p, separator, size_t(end - p)))
            : nullptr;
        if (!cut) {
            parts.emplace_back(p, end);
            return parts;
        }
        parts.emplace_back(p, cut);
        p = cut + 1;
    }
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

// The file at path made to hold bytes, with no stream and its buffer in between.
inline void writeFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) break;
        done += size_t(wrote);
    }
    ::close(fd);
}

// Writes scenario0.txt, scenario1.txt, ... from the first `files` parts into folder(); a file
// with no part is removed, so a "filechange" to it finds nothing. A file that would get the bytes
// it already holds is left as it is: a mutation mostly changes one part, and the file system's work
// for writing all of them again was a good share of a run.
inline void writeScripts(const std::vector<std::string>& parts, size_t files)
{
    // What each file holds now (the folder starts empty). The copies keep their memory from one
    // input to the next: an input frees what it allocates (see QuietInput).
    struct Written {
        bool present = false;
        std::string bytes;
    };
    static std::vector<Written> written;
    if (written.size() < files) written.resize(files);
    for (size_t i = 0; i < files; ++i) {
        Written& file = written[i];
        const std::string name = "scenario" + std::to_string(i) + ".txt";
        if (i < parts.size()) {
            if (file.present && file.bytes == parts[i]) continue;
            writeFile(folder().file(name), parts[i]);
            file.present = true;
            file.bytes.assign(parts[i]);
        } else if (file.present) {
            std::remove(folder().file(name).c_str());
            file.present = false;
        }
    }
}

}  // namespace fuzzsupport

// AddressSanitizer holds freed memory back (256 MB by default) to catch a use after the free; that
// memory counts in the size of the process, which every run holds to 256 MB. A small quarantine
// still catches a use soon after the free. ASAN_OPTIONS given to the program override this.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
