#include "storycheck/StoryGraph.h"

#include <algorithm>

namespace storycheck {

kSceneMgr stateAt(const WalkKey& key)
{
    kSceneMgr state{};
    state.fileNo = key.fileNo;
    state.lineNo = key.lineNo;
    state.mode = key.mode;
    state.gejiMax = key.gejiMax;
    state.gejiCount = key.gejiCount;
    state.gejiTarget = key.gejiTarget;
    state.sectionLine = -1;
    state.playerView = -1;
    return state;
}

std::vector<int> forwardOrder(const StoryGraph& graph, std::vector<char>& backEdge)
{
    const int n = static_cast<int>(graph.nodes.size());
    std::vector<char> state(n, 0);  // 0 new, 1 on the path, 2 done
    std::vector<int> postorder;
    backEdge.assign(graph.edges.size(), 0);
    struct Frame {
        int node;
        size_t edge;
    };
    std::vector<Frame> frames{{graph.start, 0}};
    state[graph.start] = 1;
    while (!frames.empty()) {
        Frame& frame = frames.back();
        const std::vector<int>& out = graph.out[frame.node];
        if (frame.edge < out.size()) {
            const int edge = out[frame.edge++];
            const int to = graph.edges[edge].to;
            if (state[to] == 0) {
                state[to] = 1;
                frames.push_back({to, 0});
            } else if (state[to] == 1) {
                backEdge[edge] = 1;
            }
            continue;
        }
        state[frame.node] = 2;
        postorder.push_back(frame.node);
        frames.pop_back();
    }
    std::reverse(postorder.begin(), postorder.end());
    return postorder;
}

}  // namespace storycheck
