// storycheck's two ways of printing a result: lines in the form compilers use
// ("scenario1.txt:14:1: error: ... [rule]"), then one line per path and a summary; or one JSON
// document with the findings, the paths and the summary.
#pragma once

#include <string>

#include "storycheck/StoryCheck.h"

namespace storycheck {

class CheckReport {
public:
    static std::string text(const CheckResult& result);
    static std::string json(const CheckResult& result);
};

}  // namespace storycheck
