// What the walk found: one node per distinct state a reader waits in (the interpreter's story
// position, screen mode and gauge, and whether a choice is open), and one edge per reader action
// (a tap, or one answer of a choice) with what it cost and where it went on the way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "persistence/kSceneMgr.h"

namespace storycheck {

// The part of the story state that decides what happens next. The section start and the picture
// only matter when a screen rebuilds its text, so states that differ in them alone are one.
struct WalkKey {
    int32_t fileNo = 0;
    int32_t lineNo = 0;
    int32_t mode = 0;
    int32_t gejiMax = 0;
    int32_t gejiCount = 0;
    int32_t gejiTarget = 0;
    bool choosing = false;  // a choice panel is open

    bool operator==(const WalkKey& other) const
    {
        return fileNo == other.fileNo && lineNo == other.lineNo && mode == other.mode && gejiMax == other.gejiMax
            && gejiCount == other.gejiCount && gejiTarget == other.gejiTarget && choosing == other.choosing;
    }
};

// The interpreter's state at a key, with the section start and the picture unset (-1): the key
// does not carry them, and an action that sets them then shows.
kSceneMgr stateAt(const WalkKey& key);

enum class NodeEnd {
    None,
    Ending,       // the ending screen (mode 10)
    DeadEnd,      // nothing more to read: a tap moves nothing
    EndlessStep,  // the step from here would never stop
};

struct StoryNode {
    WalkKey key;
    NodeEnd end = NodeEnd::None;
    // The line (0-based) whose processing ended the step that first led here; -1 at the start.
    int stopFile = -1;
    int stopLine = -1;
    // The first text shown on the way here, for the map.
    std::string text;
};

// Lines next to each other in one file that a step read, first to last (0-based).
struct LineSpan {
    int fileNo = 0;
    int first = 0;
    int last = 0;
};

struct StoryEdge {
    enum class Kind { Read, Choice };
    int from = 0;
    int to = 0;
    Kind kind = Kind::Read;
    std::string title;  // a choice's button title
    // 64-bit: one gauge target alone may ask for 2^31 taps, and a path adds many.
    int64_t taps = 0;
    int64_t reads = 0;       // reads spent filling the main screen's gauge
    std::vector<int> files;  // files entered on the way (filechange)
    std::vector<int> modes;  // screens switched to on the way, in order
    // What the reader is shown: UTF-8 characters of the step's text, line breaks not counted.
    int64_t characters = 0;
    std::vector<LineSpan> lines;  // the lines read on the way, in order
    // The parts of the state the key leaves out, as the action left them; -1 when it did not
    // set them (the state before it holds).
    int32_t sectionLine = -1;
    int32_t playerView = -1;
};

struct StoryGraph {
    std::vector<StoryNode> nodes;
    std::vector<StoryEdge> edges;
    std::vector<std::vector<int>> out;  // edge indices by source node
    int start = 0;
    int32_t startSectionLine = 0;  // the start state's section and picture
    int32_t startPlayerView = 0;
    // What the first screen's first step shows and reads, before any action.
    int64_t startCharacters = 0;
    std::vector<LineSpan> startLines;
};

// The states reachable from the start in an order in which every edge but the back edges of a
// depth-first search goes forwards; backEdge marks those, by edge index. Walking the states in
// this order follows every route that goes round a loop at most once.
std::vector<int> forwardOrder(const StoryGraph& graph, std::vector<char>& backEdge);

}  // namespace storycheck
