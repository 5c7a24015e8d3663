// Files for the tool tests: the layout files the layout suites share (our own, and the layout
// editor's samples when they are beside the repository), a scratch folder, and running layoutc as
// a separate process.
#pragma once

#include "engine/layout/LayoutFixtures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tools_test {

using layout_test::readBytes;
using layout_test::readText;

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline bool exists(const std::string& path) { return std::ifstream(path).good(); }

// A folder of its own for each test: every test case runs in its own process, and the folder is
// removed when that process ends.
inline std::string scratchFolder()
{
    static testsupport::TemporaryFolder folder("layoutc-test");
    return folder.path();
}

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs layoutc with the arguments (each quoted), capturing both streams.
inline Run layoutc(const std::vector<std::string>& args, const std::string& folder)
{
    std::string command = "'" + std::string(LAYOUTC_PATH) + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " >'" + folder + "/stdout' 2>'" + folder + "/stderr'";
    int raw = std::system(command.c_str());
    Run run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readText(folder + "/stdout");
    run.err = readText(folder + "/stderr");
    return run;
}

}  // namespace tools_test
