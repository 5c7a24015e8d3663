// What the walked graph says about the story's paths: where each path ends (the ending, a dead
// end, a step that never stops, a loop that cannot be left), the taps and reads it takes from the
// start, the files and screens it passes; and the lines no path reads.
//
// A path is counted per place it ends: routes that rejoin share a state and so share their end.
// Taps and reads are the shortest and longest over the routes to that end; a route goes round a
// loop at most once.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "storycheck/Finding.h"
#include "storycheck/StoryGraph.h"

namespace storycheck {

class ScenarioSet;

struct PathReport {
    NodeEnd end = NodeEnd::DeadEnd;  // Ending, DeadEnd, EndlessStep; None for a loop
    int fileNo = 0;
    int line = 1;  // 1-based
    // Saturated at INT64_MAX, which no story reaches in fact.
    int64_t minTaps = 0, maxTaps = 0;
    int64_t minReads = 0, maxReads = 0;
    double routes = 0;  // distinct routes from the start that end here
    std::vector<int> files;
    std::vector<int> modes;
};

struct WalkSummary {
    size_t states = 0;
    std::vector<PathReport> paths;
};

class PathAnalysis {
public:
    static WalkSummary analyse(const StoryGraph& graph, std::vector<Finding>& findings);
    // Lines of the set that no path processed; label lines a choice jumps to are not counted.
    static void unreachedLines(const ScenarioSet& story, const std::map<int, std::vector<char>>& reached,
                               const std::map<int, std::vector<char>>& labels, std::vector<Finding>& findings);
    static const char* endName(NodeEnd end);
};

}  // namespace storycheck
