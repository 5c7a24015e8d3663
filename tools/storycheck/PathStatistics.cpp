#include "storycheck/PathStatistics.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace storycheck {
namespace {

// Where a path of the analysis ends, as it names it: the stop line of an end, the state's line
// of a loop.
std::pair<int, int> endPlace(const StoryNode& node)
{
    if (node.end != NodeEnd::None && node.stopFile >= 0) return {node.stopFile, node.stopLine + 1};
    return {node.key.fileNo, node.key.lineNo + 1};
}

}  // namespace

std::vector<PathStatistics> PathStatisticsCount::count(const StoryGraph& graph, const WalkSummary& walk)
{
    std::vector<PathStatistics> out(walk.paths.size());
    const size_t n = graph.nodes.size();
    if (n == 0) return out;

    // Fewest and most characters to each state over routes that go round a loop at most once:
    // a depth-first order from the start with its back edges left out.
    std::vector<char> back;
    const std::vector<int> order = forwardOrder(graph, back);
    std::vector<char> reached(n, 0);
    for (int node : order) reached[node] = 1;
    std::vector<int64_t> fewest(n, INT64_MAX), most(n, 0);
    fewest[graph.start] = most[graph.start] = graph.startCharacters;
    for (int node : order)
        for (int e : graph.out[node]) {
            if (back[e]) continue;
            const StoryEdge& edge = graph.edges[e];
            fewest[edge.to] = std::min(fewest[edge.to], fewest[node] + edge.characters);
            most[edge.to] = std::max(most[edge.to], most[node] + edge.characters);
        }

    std::vector<std::vector<int>> into(n);
    for (size_t e = 0; e < graph.edges.size(); ++e) into[graph.edges[e].to].push_back(int(e));
    std::map<std::pair<int, int>, size_t> pathAt;
    for (size_t p = 0; p < walk.paths.size(); ++p) pathAt[{walk.paths[p].fileNo, walk.paths[p].line}] = p;

    std::vector<char> filled(walk.paths.size(), 0);
    for (size_t node = 0; node < n; ++node) {
        const auto found = pathAt.find(endPlace(graph.nodes[node]));
        if (found == pathAt.end() || !reached[node]) continue;
        // A loop's path is named by the first state of the loop; the others at its place are not it.
        if (graph.nodes[node].end != walk.paths[found->second].end || filled[found->second]) continue;
        filled[found->second] = 1;
        PathStatistics& stats = out[found->second];
        stats.minCharacters = fewest[node];
        stats.maxCharacters = most[node];
        stats.minMinutes = double(fewest[node]) / kCharactersPerMinute;
        stats.maxMinutes = double(most[node]) / kCharactersPerMinute;
        // The gauge stops on some route to this end: edges whose far side leads here.
        std::vector<char> leads(n, 0);
        std::vector<int> pending{int(node)};
        leads[node] = 1;
        std::map<std::pair<int, int>, int64_t> spent;
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            for (int e : into[at]) {
                const StoryEdge& edge = graph.edges[e];
                if (edge.reads > 0) {
                    const StoryNode& stop = graph.nodes[edge.from];
                    const std::pair<int, int> place = stop.stopFile >= 0
                        ? std::make_pair(stop.stopFile, stop.stopLine + 1)
                        : std::make_pair(stop.key.fileNo, stop.key.lineNo + 1);
                    spent[place] = std::max(spent[place], int64_t(edge.reads));
                }
                if (!leads[edge.from] && reached[edge.from]) {
                    leads[edge.from] = 1;
                    pending.push_back(edge.from);
                }
            }
        }
        for (const auto& [place, reads] : spent) stats.stops.push_back(GaugeStop{place.first, place.second, reads});
    }
    return out;
}

}  // namespace storycheck
