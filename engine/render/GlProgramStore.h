// Linked GL programs kept in a file between runs, so that a start makes its programs from their
// binaries (GL_OES_get_program_binary) instead of compiling GLSL. Besides the time, that keeps
// Mesa's GLSL compiler out of the process: once it has compiled one shader it holds some 6 MB of
// built-in function code for as long as the process lives.
//
// Each program is stored under a key the caller derives from everything that makes it (its
// sources and the driver's strings); the driver refuses a binary it did not make, which then
// counts as missing. The file holds the programs of the last start that had to compile one (so
// it does not grow with every change of a shader) and is replaced whole, written aside and then
// renamed, so processes sharing it read either the old file or the new one.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

class GlProgramStore {
public:
    using GetProcAddress = void* (*)(const char* name);

    // Reads `file` (missing, unreadable or malformed: empty). `getProcAddress` finds the
    // extension's functions; the store does nothing without them, without the extension or
    // with an empty file name. Needs the GL context current, as do the calls below.
    GlProgramStore(std::string file, GetProcAddress getProcAddress);

    bool isUsable() const { return getBinary_ != nullptr && load_ != nullptr; }
    // Gives `program` (made by glCreateProgram) the binary stored under `key`: true when it is
    // linked from it, false when there is none or the driver refuses it.
    bool load(uint64_t key, unsigned program);
    // Keeps the binary of the linked `program` under `key`, for save.
    void keep(uint64_t key, unsigned program);
    // Writes the file with the programs loaded or kept, if any was kept; a failure is logged.
    void save();

    // A key over the given texts (FNV-1a, with a separator between them).
    static uint64_t keyOf(const std::vector<std::string>& parts);

private:
    struct Binary {
        uint32_t format = 0;
        std::vector<uint8_t> bytes;
    };
    void read();

    std::string file_;
    void (*getBinary_)(unsigned, int, int*, unsigned*, void*) = nullptr;
    void (*load_)(unsigned, unsigned, const void*, int) = nullptr;
    std::map<uint64_t, Binary> binaries_;
    std::set<uint64_t> used_;  // loaded or kept by this process
    bool changed_ = false;
};

}  // namespace engine
