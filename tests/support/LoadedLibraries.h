// Whether a shared library is mapped into this test's process, for checking that a library is
// loaded only when it is first needed.
#pragma once

#include <fstream>
#include <string>

namespace testsupport {

// True when a mapping of this process names a file whose path contains `name`.
inline bool isLibraryLoaded(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos) return true;
    return false;
}

}  // namespace testsupport
