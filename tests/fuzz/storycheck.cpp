// Fuzz target: the story checker on a random story folder. The input is up to four script files,
// scenario0.txt to scenario3.txt, separated by form feeds (0x0C), checked against the sample
// story's assets as `storycheck` checks a folder; the text, JSON and map reports are made from the
// result. The checker must end within its own bounds, which are this target's limits, and its
// JSON report must always parse.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "JsonValue.h"
#include "storycheck/CheckReport.h"
#include "storycheck/StoryCheck.h"
#include "storycheck/StoryMap.h"

namespace {

constexpr size_t kFiles = 4;

void check(bool promise)
{
    if (!promise) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzsupport::QuietInput quiet;
    fuzzsupport::writeScripts(fuzzsupport::split(data, size, '\f', kFiles), kFiles);

    storycheck::CheckOptions options;
    options.scenarioFolder = fuzzsupport::folder().path();
    options.assetFolders = storycheck::CheckOptions::storyAssetFolders(std::string(PROJECT_BINARY_DIR) + "/assets",
                                                                       std::string(PROJECT_SOURCE_DIR) + "/assets");
    storycheck::CheckResult result;
    std::string error;
    if (!storycheck::StoryCheck::run(options, result, error)) return 0;
    check(!storycheck::CheckReport::text(result).empty());
    tools::JsonValue parsed;
    tools::JsonError jsonError;
    check(tools::JsonValue::parse(storycheck::CheckReport::json(result), parsed, jsonError));
    check(!storycheck::StoryMap::dot(result).empty());
    return 0;
}
