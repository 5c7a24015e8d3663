// One thing storycheck reports about a story: where it is (scenario file, 1-based line and
// column), how bad it is, the rule that found it and what it means for the reader.
#pragma once

#include <string>

namespace storycheck {

enum class Severity { Warning, Error };

struct Finding {
    int fileNo = 0;
    int line = 1;
    int column = 1;
    Severity severity = Severity::Error;
    std::string rule;
    std::string message;
};

// "scenario3.txt"
std::string scenarioFileName(int fileNo);

}  // namespace storycheck
