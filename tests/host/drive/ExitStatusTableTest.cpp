// The README's table of exit statuses against the sources that end the programs: every status the
// window's host, the driver's script or the checker can end with has a row for that program.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "host/drive/DriveTestSupport.h"

namespace {

using drive_test::readFile;

// The numbers `pattern`'s first group matches in `text`.
std::set<int> statusesIn(const std::string& text, const std::string& pattern)
{
    std::set<int> found;
    const std::regex expression(pattern);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), expression); match != std::sregex_iterator();
         ++match)
        found.insert(std::stoi((*match)[1].str()));
    return found;
}

// The body of the function whose definition starts with `head`.
std::string functionBody(const std::string& text, const std::string& head)
{
    const size_t start = text.find(head);
    if (start == std::string::npos) return {};
    return text.substr(start, text.find("\n}\n", start) - start);
}

// program cell -> statuses of the README's exit-status table.
std::multimap<std::string, int> readmeTable()
{
    const std::string readme = readFile(PROJECT_SOURCE_DIR "/README.md");
    const size_t start = readme.find("## Exit statuses");
    const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
    std::multimap<std::string, int> rows;
    const std::regex row(R"(\n\| ([^|]+) \| (\d+) \|)");
    for (auto match = std::sregex_iterator(section.begin(), section.end(), row); match != std::sregex_iterator();
         ++match)
        rows.emplace((*match)[1].str(), std::stoi((*match)[2].str()));
    return rows;
}

bool listed(const std::multimap<std::string, int>& rows, const std::string& program, int status)
{
    for (const auto& [programs, listedStatus] : rows)
        if (listedStatus == status && programs.find(program) != std::string::npos) return true;
    return false;
}

TEST(ExitStatusTable, EveryStatusTheProgramsEndWithIsListedWithItsProgram)
{
    const auto rows = readmeTable();
    ASSERT_FALSE(rows.empty()) << "README.md has no \"## Exit statuses\" table";

    const std::string host = readFile(PROJECT_SOURCE_DIR "/host/GameHost.java.in");
    std::set<int> hostStatuses = statusesIn(host, R"(System\.exit\((\d+)\))");
    for (int status : statusesIn(host, R"(STUCK_STATUS = (\d+))")) hostStatuses.insert(status);
    const std::string engine = readFile(PROJECT_SOURCE_DIR "/desktop/DesktopEngine.cpp");
    for (int status : statusesIn(functionBody(engine, "STORY_HOST_NATIVE(runEngine)"), R"(return (\d+);)"))
        hostStatuses.insert(status);
    for (int status : statusesIn(functionBody(engine, "STORY_HOST_NATIVE(runEngine)"), R"(\? (\d+) : (?:\d+))"))
        hostStatuses.insert(status);
    EXPECT_TRUE(hostStatuses.count(3)) << "the stuck engine thread's status is read";
    for (int status : hostStatuses) {
        EXPECT_TRUE(listed(rows, "window", status)) << "window, status " << status;
        EXPECT_TRUE(listed(rows, "driver", status)) << "driver, status " << status;
    }
    for (int status : statusesIn(readFile(PROJECT_SOURCE_DIR "/drive"), R"(exit (\d+))"))
        EXPECT_TRUE(listed(rows, "driver", status)) << "driver, status " << status;

    const std::string checker = readFile(PROJECT_SOURCE_DIR "/tools/storycheck.cpp");
    std::set<int> checkerStatuses = statusesIn(functionBody(checker, "int main("), R"(return (\d+);)");
    for (int status : statusesIn(functionBody(checker, "int main("), R"(\? (\d+) : (\d+))"))
        checkerStatuses.insert(status);
    for (int status : statusesIn(functionBody(checker, "int main("), R"(\? \d+ : (\d+))"))
        checkerStatuses.insert(status);
    EXPECT_EQ(checkerStatuses, (std::set<int>{0, 1, 2}));
    for (int status : checkerStatuses)
        EXPECT_TRUE(listed(rows, "storycheck", status)) << "storycheck, status " << status;
}

}  // namespace
