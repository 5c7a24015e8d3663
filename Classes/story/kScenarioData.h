// One parsed script file: each line cut into tokens, with a parallel flag for command lines.
#pragma once

#include <string>
#include <vector>

struct kScenarioData {
    // One entry per script line, in file order; every entry holds at least one token. Line numbers
    // are indices into both lists.
    std::vector<std::vector<std::string>> lines;
    // Same length and order as lines; true for command lines.
    std::vector<bool> isCommand;
};
