// What each path asks of a reader: the characters of text read on it (fewest and most over its
// routes), the reading time those take, and the reads it costs with the gauge stops they are
// spent at.
//
// Reading time assumes kCharactersPerMinute, the mean reading speed of the native Japanese readers
// in the International Reading Speed Texts study (Trauzettel-Klosinski, Dietz and the IReST Study
// Group, "Standardized Assessment of Reading Performance: The New International Reading Speed
// Texts IReST", Investigative Ophthalmology & Visual Science 53(9), 2012): 357 characters a
// minute for adults reading ordinary prose aloud from paper. Reading to oneself is faster, so the
// estimate errs long. Taps, fades and the music are not counted.
#pragma once

#include <cstdint>
#include <vector>

#include "storycheck/PathAnalysis.h"
#include "storycheck/StoryGraph.h"

namespace storycheck {

struct GaugeStop {
    int fileNo = 0;
    int line = 1;       // 1-based: the line that set the target
    int64_t reads = 0;  // the reads filling the gauge there (the most over the routes)
};

struct PathStatistics {
    int64_t minCharacters = 0, maxCharacters = 0;
    double minMinutes = 0, maxMinutes = 0;
    std::vector<GaugeStop> stops;  // in story order
};

class PathStatisticsCount {
public:
    static constexpr double kCharactersPerMinute = 357;
    // One entry per path of `walk`, in its order.
    static std::vector<PathStatistics> count(const StoryGraph& graph, const WalkSummary& walk);
};

}  // namespace storycheck
