// What the walked graph says about each line: whether a path reads it, the fewest and most taps
// and reads it takes to get there, and the story state a reader is in right after the step that
// reads it on the shortest route (fewest taps, then fewest reads). Playing from a line starts the
// game in that state; the editor's hover shows the rest.
//
// The state holds the story position, screen, gauge, section start and picture as they are on
// that route; the reader's counters (reads in stock, heal time) are a fresh record's.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "persistence/kSceneMgr.h"
#include "storycheck/StoryGraph.h"

namespace storycheck {

struct LineVisit {
    bool reached = false;
    int64_t minTaps = 0, maxTaps = 0;
    int64_t minReads = 0, maxReads = 0;
    int edge = -1;  // the action that reads it on the shortest route; -1 for the first screen's step
    int node = 0;   // where that action leads
};

class LineReach {
public:
    explicit LineReach(const StoryGraph& graph);

    // The line (0-based) of a file; null when no path reads it.
    const LineVisit* at(int fileNo, int line) const;
    // The state after the step that reads a line `at` returned.
    kSceneMgr stateAfter(const LineVisit& visit) const;
    // The read line of the file closest to `line` (the earlier of two as close); -1 when the
    // walk reads no line of that file.
    int nearestReached(int fileNo, int line) const;

private:
    struct NodeCost {
        bool reached = false;
        int64_t minTaps = 0, minReads = 0, maxTaps = 0, maxReads = 0;
        int via = -1;  // the edge into it on the shortest route
    };
    void shortestRoutes();
    void longestRoutes();
    void visitLines(const std::vector<LineSpan>& spans, int edge, int node, int64_t minTaps, int64_t minReads,
                    int64_t maxTaps, int64_t maxReads);

    const StoryGraph& graph_;
    std::vector<NodeCost> nodes_;
    std::map<int, std::vector<LineVisit>> lines_;
};

}  // namespace storycheck
