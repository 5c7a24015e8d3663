// The story map: a Graphviz graph with a node per section (from the start, a label or a screen
// or file switch, on through plain reading to the next branch, switch or rejoin), edges for
// reading on, choices (with their button titles) and file or screen switches, a colour per screen
// mode, the ending marked, and sections holding an error drawn in red.
//
// ".dot" writes the graph source; ".svg" has Graphviz's dot command lay it out and draw it.
#pragma once

#include <string>

#include "storycheck/StoryCheck.h"

namespace storycheck {

class StoryMap {
public:
    static bool knownFormat(const std::string& file);
    static std::string dot(const CheckResult& result);
    // False, with `error`, when the file cannot be written or dot fails.
    static bool write(const CheckResult& result, const std::string& file, std::string& error);
};

}  // namespace storycheck
