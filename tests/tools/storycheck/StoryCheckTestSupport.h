// Fixture stories for the checker's tests: scenario files written into a folder of their own, the
// sample story's other assets beside them, and findings reduced to "file:line rule" for
// comparison.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "storycheck/StoryCheck.h"
#include "support/TemporaryFolder.h"

namespace storychecktest {

// File number -> its lines.
using Story = std::map<int, std::vector<std::string>>;

inline std::vector<std::string> sampleAssetFolders()
{
    return storycheck::CheckOptions::storyAssetFolders(STORY_BUILT_ASSETS_DIR, STORY_SOURCE_ASSETS_DIR);
}

inline void writeStory(const testsupport::TemporaryFolder& folder, const Story& story)
{
    for (const auto& [fileNo, lines] : story) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        folder.write("scenario" + std::to_string(fileNo) + ".txt", text);
    }
}

// The story checked against the sample's assets, or against `assetFolders` when given.
inline storycheck::CheckResult check(const Story& story, const std::vector<std::string>* assetFolders = nullptr)
{
    testsupport::TemporaryFolder folder("storycheck-test");
    writeStory(folder, story);
    storycheck::CheckOptions options;
    options.scenarioFolder = folder.path();
    options.assetFolders = assetFolders ? *assetFolders : sampleAssetFolders();
    storycheck::CheckResult result;
    std::string error;
    EXPECT_TRUE(storycheck::StoryCheck::run(options, result, error)) << error;
    return result;
}

// "scenario0.txt:3 misspelt-command" for each finding.
inline std::set<std::string> places(const storycheck::CheckResult& result)
{
    std::set<std::string> out;
    for (const storycheck::Finding& f : result.findings)
        out.insert("scenario" + std::to_string(f.fileNo) + ".txt:" + std::to_string(f.line) + " " + f.rule);
    return out;
}

}  // namespace storychecktest
