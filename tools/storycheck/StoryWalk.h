// Plays every path of a story through the game's own interpreter step, as a reader would: it
// starts as the game's start-up restore does from a fresh record, taps on every screen, fills the
// main screen's gauge to each target, answers both buttons of every choice, and follows every
// screen switch into the new screen's first step (the latest switch inside that step wins).
//
// States a reader waits in are memoised, so paths that rejoin are walked once. The walk needs no
// window, audio device or host: it runs SceneManagement on a manager without a screen, with mode
// table rows that build no screen (the table's modes and layout names stay the game's). Lines
// that no path reads are recorded for the unreached-lines check.
#pragma once

#include <functional>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "story/SceneManagement.h"
#include "storycheck/Finding.h"
#include "storycheck/StepTrace.h"
#include "storycheck/StoryGraph.h"

namespace storycheck {

class ScenarioSet;

struct WalkKeyHash {
    size_t operator()(const WalkKey& key) const;
};

class StoryWalk {
public:
    StoryWalk(const ScenarioSet& story, std::vector<Finding>& findings);

    // Walks from the start; the graph of states and actions.
    StoryGraph run();

    // Per file, one flag per line: some path processed it.
    const std::map<int, std::vector<char>>& reachedLines() const { return reached_; }
    // Lines a choice jumps to the line after (they are never processed themselves).
    const std::map<int, std::vector<char>>& labelLines() const { return labels_; }

    // The walk's bounds, so that it ends on any story within a time and memory it can state:
    // the states it keeps, and the script lines it reads (each line a step or its trace
    // processes, and each line a choice's label search passes). A walk that reaches either
    // stops there with a "walk-bound" finding; what it walked is still analysed.
    static constexpr size_t kStateBound = 250000;
    static constexpr uint64_t kLineReadBound = 100000000;
    // The walk stopped at a bound: some paths were not followed.
    bool stoppedAtBound() const { return stoppedAtBound_; }

private:
    struct Step {
        std::string text;
        bool moved = false;    // some line was processed
        bool stopped = false;  // the reader's step ended at a line that ends a step
        bool neverStops = false;
        int lastFile = -1, lastLine = -1;
        std::vector<int> files, modes;
        int64_t characters = 0;
        std::vector<LineSpan> lines;
    };
    // Copies what the step read and left into the edge.
    void recordStep(const Step& step, StoryEdge& edge) const;

    int nodeFor(const WalkKey& key, int stopFile, int stopLine, const std::string& text);
    int endlessNode(int file, int line);
    void expand(int node);
    void expandTap(int node);
    void expandChoice(int node);
    // One interpreter step on the manager from its state, then the first steps of the screens it
    // switches to. False when a step never stops (the interpreter cut it at a line it came back to).
    bool step(Step& result, const std::function<std::string()>& run, int fromFile, int fromLine);
    // run() after marking the lines it will process from fromFile:fromLine; false when the
    // interpreter had to cut the step at a line it came back to. readerStep: the step a tap or an answer takes (not a new
    // screen's first step).
    bool traced(Step& result, int fromFile, int fromLine, const std::function<std::string()>& run, std::string& text,
                bool readerStep);
    // The first steps of the screens the manager has switched to (waitFlag set), in turn.
    bool startScreens(Step& result);
    void resume(const WalkKey& key);
    WalkKey keyOfManager() const;
    bool stoppedAtChoice(const Step& step) const;
    void addEdge(int from, int to, StoryEdge edge);
    void addFinding(int file, int line, Severity severity, const char* rule, const std::string& message);

    const ScenarioSet& story_;
    std::vector<Finding>& findings_;
    StepTrace trace_;
    SceneManagement manager_;
    StoryGraph graph_;
    std::unordered_map<WalkKey, int, WalkKeyHash> ids_;
    std::map<std::pair<int, int>, int> endless_;
    std::vector<int> pending_;
    std::map<int, std::vector<char>> reached_;
    std::map<int, std::vector<char>> labels_;
    uint64_t linesRead_ = 0;
    bool stoppedAtBound_ = false;
};

}  // namespace storycheck
