#include "storycheck/LineReach.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <queue>
#include <tuple>

namespace storycheck {

LineReach::LineReach(const StoryGraph& graph) : graph_(graph), nodes_(graph.nodes.size())
{
    if (graph.nodes.empty()) return;
    shortestRoutes();
    longestRoutes();
    visitLines(graph.startLines, -1, graph.start, 0, 0, 0, 0);
    for (size_t e = 0; e < graph.edges.size(); ++e) {
        const StoryEdge& edge = graph.edges[e];
        const NodeCost& from = nodes_[edge.from];
        // A step that never stops leaves no state a reader could be started in.
        if (!from.reached || graph.nodes[edge.to].end == NodeEnd::EndlessStep) continue;
        visitLines(edge.lines, int(e), edge.to, from.minTaps + edge.taps, from.minReads + edge.reads,
                   from.maxTaps + edge.taps, from.maxReads + edge.reads);
    }
}

void LineReach::shortestRoutes()
{
    // Dijkstra over taps, then reads: every action costs at least one tap.
    using Entry = std::tuple<int64_t, int64_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    std::vector<char> done(graph_.nodes.size(), 0);
    nodes_[graph_.start].reached = true;
    queue.emplace(0, 0, graph_.start);
    while (!queue.empty()) {
        const auto [taps, reads, node] = queue.top();
        queue.pop();
        if (done[node]) continue;
        done[node] = 1;
        for (int e : graph_.out[node]) {
            const StoryEdge& edge = graph_.edges[e];
            NodeCost& to = nodes_[edge.to];
            const int64_t t = taps + edge.taps, r = reads + edge.reads;
            if (to.reached && std::tie(to.minTaps, to.minReads) <= std::tie(t, r)) continue;
            to.reached = true;
            to.minTaps = t;
            to.minReads = r;
            to.via = e;
            queue.emplace(t, r, edge.to);
        }
    }
}

void LineReach::longestRoutes()
{
    // Over the routes that go round a loop at most once: a depth-first order from the start in
    // which every edge but the back edges goes forwards.
    std::vector<char> back;
    const std::vector<int> order = forwardOrder(graph_, back);
    for (int node : order)
        for (int e : graph_.out[node]) {
            if (back[e]) continue;
            const StoryEdge& edge = graph_.edges[e];
            NodeCost& to = nodes_[edge.to];
            to.maxTaps = std::max(to.maxTaps, nodes_[node].maxTaps + edge.taps);
            to.maxReads = std::max(to.maxReads, nodes_[node].maxReads + edge.reads);
        }
}

void LineReach::visitLines(const std::vector<LineSpan>& spans, int edge, int node, int64_t minTaps, int64_t minReads,
                           int64_t maxTaps, int64_t maxReads)
{
    for (const LineSpan& span : spans) {
        std::vector<LineVisit>& file = lines_[span.fileNo];
        if (file.size() <= size_t(span.last)) file.resize(size_t(span.last) + 1);
        for (int line = span.first; line <= span.last; ++line) {
            LineVisit& visit = file[size_t(line)];
            if (!visit.reached || std::tie(minTaps, minReads) < std::tie(visit.minTaps, visit.minReads)) {
                visit.minTaps = minTaps;
                visit.minReads = minReads;
                visit.edge = edge;
                visit.node = node;
            }
            visit.maxTaps = visit.reached ? std::max(visit.maxTaps, maxTaps) : maxTaps;
            visit.maxReads = visit.reached ? std::max(visit.maxReads, maxReads) : maxReads;
            visit.reached = true;
        }
    }
}

const LineVisit* LineReach::at(int fileNo, int line) const
{
    const auto file = lines_.find(fileNo);
    if (file == lines_.end() || line < 0 || size_t(line) >= file->second.size()) return nullptr;
    const LineVisit& visit = file->second[size_t(line)];
    return visit.reached ? &visit : nullptr;
}

kSceneMgr LineReach::stateAfter(const LineVisit& visit) const
{
    kSceneMgr state = stateAt(graph_.nodes[visit.node].key);
    // The section start and the picture are the latest an action on the route set.
    for (int e = visit.edge; e >= 0 && (state.sectionLine < 0 || state.playerView < 0);
         e = nodes_[graph_.edges[e].from].via) {
        const StoryEdge& edge = graph_.edges[e];
        if (state.sectionLine < 0) state.sectionLine = edge.sectionLine;
        if (state.playerView < 0) state.playerView = edge.playerView;
    }
    if (state.sectionLine < 0) state.sectionLine = graph_.startSectionLine;
    if (state.playerView < 0) state.playerView = graph_.startPlayerView;
    return state;
}

int LineReach::nearestReached(int fileNo, int line) const
{
    const auto file = lines_.find(fileNo);
    if (file == lines_.end()) return -1;
    int best = -1;
    for (int i = 0; i < int(file->second.size()); ++i)
        if (file->second[size_t(i)].reached && (best < 0 || std::abs(i - line) < std::abs(best - line))) best = i;
    return best;
}

}  // namespace storycheck
