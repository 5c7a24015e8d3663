#include "storycheck/PathAnalysis.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "story/kScenarioData.h"
#include "storycheck/ScenarioSet.h"

namespace storycheck {
namespace {

struct Reach {
    bool reached = false;
    int64_t minTaps = INT64_MAX, maxTaps = 0, minReads = INT64_MAX, maxReads = 0;
    double routes = 0;
};

int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? (b < 0 ? INT64_MIN : INT64_MAX) : sum;
}

// One set of small integers (file numbers, modes) per node, as bits over a dense numbering of
// the values that occur, in one flat array.
class NodeSets {
public:
    NodeSets(const std::vector<int>& values, size_t nodes) : values_(values)
    {
        std::sort(values_.begin(), values_.end());
        values_.erase(std::unique(values_.begin(), values_.end()), values_.end());
        words_ = (values_.size() + 63) / 64;
        bits_.assign(nodes * words_, 0);
    }
    void add(size_t node, int value)
    {
        const size_t i = size_t(std::lower_bound(values_.begin(), values_.end(), value) - values_.begin());
        bits_[node * words_ + i / 64] |= uint64_t{1} << (i % 64);
    }
    void merge(size_t into, size_t from)
    {
        for (size_t w = 0; w < words_; ++w) bits_[into * words_ + w] |= bits_[from * words_ + w];
    }
    std::vector<int> members(size_t node) const
    {
        std::vector<int> out;
        for (size_t i = 0; i < values_.size(); ++i)
            if (bits_[node * words_ + i / 64] >> (i % 64) & 1) out.push_back(values_[i]);
        return out;
    }

private:
    std::vector<int> values_;
    size_t words_ = 0;
    std::vector<uint64_t> bits_;
};

// Strongly connected components, iteratively (a story may have tens of thousands of states).
std::vector<int> components(const StoryGraph& graph, int& count)
{
    const int n = static_cast<int>(graph.nodes.size());
    std::vector<int> index(n, -1), low(n, 0), component(n, -1), stack;
    std::vector<char> onStack(n, 0);
    int nextIndex = 0;
    count = 0;
    struct Frame {
        int node;
        size_t edge;
    };
    for (int root = 0; root < n; ++root) {
        if (index[root] >= 0) continue;
        std::vector<Frame> frames{{root, 0}};
        index[root] = low[root] = nextIndex++;
        stack.push_back(root);
        onStack[root] = 1;
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const std::vector<int>& out = graph.out[frame.node];
            if (frame.edge < out.size()) {
                const int to = graph.edges[out[frame.edge++]].to;
                if (index[to] < 0) {
                    index[to] = low[to] = nextIndex++;
                    stack.push_back(to);
                    onStack[to] = 1;
                    frames.push_back({to, 0});
                } else if (onStack[to]) {
                    low[frame.node] = std::min(low[frame.node], index[to]);
                }
                continue;
            }
            const int node = frame.node;
            frames.pop_back();
            if (!frames.empty()) low[frames.back().node] = std::min(low[frames.back().node], low[node]);
            if (low[node] == index[node]) {
                int member;
                do {
                    member = stack.back();
                    stack.pop_back();
                    onStack[member] = 0;
                    component[member] = count;
                } while (member != node);
                ++count;
            }
        }
    }
    return component;
}

// The later of the two label lines the choice at `line` jumps to (first match after it each).
size_t farthestLabel(const kScenarioData& data, int line)
{
    const std::vector<std::string>& tokens = data.lines[line];
    size_t farthest = 0;
    for (size_t t : {size_t{2}, size_t{4}}) {
        if (t >= tokens.size()) continue;
        for (size_t i = line + 1; i < data.lines.size(); ++i) {
            if (data.lines[i].size() == 1 && data.lines[i][0] == tokens[t]) {
                farthest = std::max(farthest, i);
                break;
            }
        }
    }
    return farthest;
}

}  // namespace

const char* PathAnalysis::endName(NodeEnd end)
{
    switch (end) {
    case NodeEnd::Ending:
        return "ending";
    case NodeEnd::DeadEnd:
        return "dead-end";
    case NodeEnd::EndlessStep:
        return "endless-step";
    case NodeEnd::None:
        return "loop";
    }
    return "loop";
}

WalkSummary PathAnalysis::analyse(const StoryGraph& graph, std::vector<Finding>& findings)
{
    WalkSummary summary;
    summary.states = graph.nodes.size();
    if (graph.nodes.empty()) return summary;

    // Loops that cannot be left: a component of more than one state (or a state that leads to
    // itself) with no action leading out of it.
    int componentCount = 0;
    const std::vector<int> component = components(graph, componentCount);
    std::vector<char> leaves(componentCount, 0), cyclic(componentCount, 0);
    std::vector<int> size(componentCount, 0), first(componentCount, -1);
    for (size_t i = 0; i < graph.nodes.size(); ++i) {
        const int c = component[i];
        ++size[c];
        if (first[c] < 0) first[c] = static_cast<int>(i);
    }
    for (const StoryEdge& edge : graph.edges) {
        if (component[edge.from] != component[edge.to]) leaves[component[edge.from]] = 1;
        else cyclic[component[edge.from]] = 1;
    }
    std::vector<char> trapped(graph.nodes.size(), 0);
    for (int c = 0; c < componentCount; ++c) {
        if (!cyclic[c] || leaves[c]) continue;
        const StoryNode& node = graph.nodes[first[c]];
        findings.push_back(Finding{node.key.fileNo, node.key.lineNo + 1, 1, Severity::Error, "endless-loop",
                                   "a loop that can never be left: the story comes back here over and over ("
                                       + std::to_string(size[c]) + " states) with no way out"});
        trapped[first[c]] = 1;
    }

    std::vector<char> backEdge;
    const std::vector<int> order = forwardOrder(graph, backEdge);
    std::vector<Reach> reach(graph.nodes.size());
    std::vector<int> fileValues{graph.nodes[graph.start].key.fileNo}, modeValues{graph.nodes[graph.start].key.mode};
    for (const StoryEdge& edge : graph.edges) {
        fileValues.insert(fileValues.end(), edge.files.begin(), edge.files.end());
        modeValues.insert(modeValues.end(), edge.modes.begin(), edge.modes.end());
    }
    NodeSets files(fileValues, graph.nodes.size()), modes(modeValues, graph.nodes.size());
    Reach& start = reach[graph.start];
    start.reached = true;
    start.minTaps = start.minReads = 0;
    start.routes = 1;
    files.add(graph.start, graph.nodes[graph.start].key.fileNo);
    modes.add(graph.start, graph.nodes[graph.start].key.mode);
    for (int node : order) {
        const Reach& from = reach[node];
        for (int e : graph.out[node]) {
            if (backEdge[e]) continue;
            const StoryEdge& edge = graph.edges[e];
            Reach& to = reach[edge.to];
            to.reached = true;
            to.minTaps = std::min(to.minTaps, saturatingAdd(from.minTaps, edge.taps));
            to.maxTaps = std::max(to.maxTaps, saturatingAdd(from.maxTaps, edge.taps));
            to.minReads = std::min(to.minReads, saturatingAdd(from.minReads, edge.reads));
            to.maxReads = std::max(to.maxReads, saturatingAdd(from.maxReads, edge.reads));
            to.routes += from.routes;
            files.merge(edge.to, node);
            modes.merge(edge.to, node);
            for (int file : edge.files) files.add(edge.to, file);
            for (int mode : edge.modes) modes.add(edge.to, mode);
        }
    }

    for (int node : order) {
        const StoryNode& here = graph.nodes[node];
        if (here.end == NodeEnd::None && !trapped[node]) continue;
        const Reach& r = reach[node];
        PathReport path;
        path.end = here.end;
        path.fileNo = here.end == NodeEnd::None ? here.key.fileNo : here.stopFile;
        path.line = (here.end == NodeEnd::None ? here.key.lineNo : here.stopLine) + 1;
        path.minTaps = r.minTaps;
        path.maxTaps = r.maxTaps;
        path.minReads = r.minReads;
        path.maxReads = r.maxReads;
        path.routes = r.routes;
        path.files = files.members(node);
        path.modes = modes.members(node);
        if (path.fileNo < 0) {
            path.fileNo = here.key.fileNo;
            path.line = here.key.lineNo + 1;
        }
        if (here.end == NodeEnd::DeadEnd) {
            findings.push_back(Finding{path.fileNo, path.line, 1, Severity::Error, "dead-end",
                                       "a path stops here without reaching the ending: the reader is left with "
                                       "nothing to read"});
        }
        summary.paths.push_back(std::move(path));
    }
    std::sort(summary.paths.begin(), summary.paths.end(), [](const PathReport& a, const PathReport& b) {
        return std::tie(a.fileNo, a.line) < std::tie(b.fileNo, b.line);
    });
    return summary;
}

void PathAnalysis::unreachedLines(const ScenarioSet& story, const std::map<int, std::vector<char>>& reached,
                                  const std::map<int, std::vector<char>>& labels, std::vector<Finding>& findings)
{
    for (int fileNo : story.fileNumbers()) {
        const kScenarioData* data = story.data(fileNo);
        if (!data) continue;
        const size_t count = data->lines.size();
        const auto readIt = reached.find(fileNo);
        const bool entered = readIt != reached.end()
            && std::find(readIt->second.begin(), readIt->second.end(), 1) != readIt->second.end();
        if (!entered) {
            findings.push_back(Finding{fileNo, 1, 1, Severity::Warning, "unreached",
                                       fileNo == 0 ? "no path reads any line of this file"
                                                   : "no path enters this file: none of its " + std::to_string(count)
                                               + " lines is ever read"});
            continue;
        }
        std::vector<char> read = readIt->second;
        read.resize(count);
        const auto labelIt = labels.find(fileNo);
        if (labelIt != labels.end())
            for (size_t i = 0; i < labelIt->second.size() && i < count; ++i)
                if (labelIt->second[i]) read[i] = 1;
        int lastChoice = -1;
        for (size_t i = 0; i < count;) {
            if (read[i]) {
                if (data->isCommand[i] && data->lines[i][0] == "choices") lastChoice = int(i);
                ++i;
                continue;
            }
            size_t end = i;
            while (end < count && !read[end]) ++end;
            std::string range = end - i == 1 ? "line " + std::to_string(i + 1)
                                             : "lines " + std::to_string(i + 1) + "-" + std::to_string(end);
            std::string why;
            if (lastChoice >= 0 && end <= farthestLabel(*data, lastChoice))
                why = " (both answers of the choice at line " + std::to_string(lastChoice + 1) + " jump past "
                    + (end - i == 1 ? "it)" : "them)");
            findings.push_back(Finding{fileNo, int(i) + 1, 1, Severity::Warning, "unreached",
                                       range + (end - i == 1 ? " is" : " are") + " never read: no path reaches "
                                           + (end - i == 1 ? "it" : "them") + why});
            i = end;
        }
    }
}

}  // namespace storycheck
