// Files for the tool tests: the layout editor's samples beside the repository, a scratch folder,
// and running layoutc as a separate process.
#pragma once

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

inline std::string fixturePath(const std::string& name)
{
    return std::string(PROJECT_SOURCE_DIR) + "/../shared/fixtures/layouts/" + name;
}

inline const std::vector<std::string>& fixtureNames()
{
    static const std::vector<std::string> names = {"TestButtons.ccbi", "TestLabels.ccbi",
        "TestSprites.ccbi", "TestMenus.ccbi", "TestScrollViews.ccbi", "TestScrollViewsContentA.ccbi",
        "TestHeader.ccbi", "MainMenuScene.ccbi"};
    return names;
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::string text = readText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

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
