#include "storycheck/StoryWalk.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "engine/base/AutoreleasePool.h"
#include "persistence/CSaveData.h"
#include "story/SceneModeTable.h"
#include "story/ScriptCommandTable.h"
#include "story/kScenarioData.h"
#include "storycheck/ScenarioSet.h"

namespace storycheck {
namespace {

constexpr int kMainMode = 2;
constexpr int kRecoveryMode = 5;
constexpr int kEndingMode = 10;

// Gives an empty string past the end, so a line with too few tokens needs no check by the caller.
// The static keeps the returned reference valid.
const std::string& token(const std::vector<std::string>& tokens, size_t i)
{
    static const std::string empty;
    return i < tokens.size() ? tokens[i] : empty;
}

std::string modeName(int mode)
{
    const SceneModeTable::Entry* entry = SceneModeTable::find(mode);
    if (!entry) return "unknown";
    return entry->screenName.empty() ? entry->className : entry->screenName;
}

bool showsChoices(int mode)
{
    const SceneModeTable::Entry* entry = SceneModeTable::find(mode);
    return entry && entry->showsChoices;
}

// "the devil-talk screen (mode 1)", for every screen that shows the choice panel.
std::string choiceScreens()
{
    std::string names;
    for (int mode : SceneModeTable::modes()) {
        if (!showsChoices(mode)) continue;
        names += (names.empty() ? "" : ", ") + std::string("the ") + modeName(mode) + " screen (mode "
            + std::to_string(mode) + ")";
    }
    return names.empty() ? std::string("no screen") : names;
}

// The interpreter carries out command `id` for a line whose first token is this.
bool acts(const std::string& firstToken, ScriptCommand::Id id)
{
    const ScriptCommand* command = ScriptCommandTable::acting(firstToken);
    return command && command->id == id;
}

// Characters a reader reads: UTF-8 lead bytes, line breaks left out.
int64_t readCharacters(const std::string& text)
{
    int64_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\n';
    return count;
}

// Line breaks alone count as nothing, and so does an empty text.
bool showsNothing(const std::string& text) { return text.find_first_not_of('\n') == std::string::npos; }

// The screens that take their first step as they start (after a switch from the script), as the
// mode table says: the reading screens always, the main screen while its section has set no gauge.
bool takesFirstStep(const kSceneMgr& state)
{
    const SceneModeTable::Entry* entry = SceneModeTable::find(state.mode);
    if (!entry) return false;
    switch (entry->firstStep) {
    case SceneModeTable::FirstStep::Always:
        return true;
    case SceneModeTable::FirstStep::UnlessGaugeSet:
        return state.gejiMax == 0;
    case SceneModeTable::FirstStep::Never:
        return false;
    }
    return false;
}

}  // namespace

size_t WalkKeyHash::operator()(const WalkKey& key) const
{
    // Each word folded in and mixed through splitmix64's finaliser, so that neighbouring lines
    // of one file spread over the whole table.
    uint64_t hash = 0;
    for (int32_t word :
         {key.fileNo, key.lineNo, key.mode, key.gejiMax, key.gejiCount, key.gejiTarget, int32_t(key.choosing)}) {
        hash += uint32_t(word) + 0x9E3779B97F4A7C15ull;
        hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9ull;
        hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBull;
        hash ^= hash >> 31;
    }
    return size_t(hash);
}

StoryWalk::StoryWalk(const ScenarioSet& story, std::vector<Finding>& findings)
    : story_(story),
      findings_(findings),
      trace_(story)
{
}

// Takes a line counted from 0 and reports it counted from 1.
void StoryWalk::addFinding(int file, int line, Severity severity, const char* rule, const std::string& message)
{
    findings_.push_back(Finding{file, line + 1, 1, severity, rule, message});
}

// Returns the node of a known state or makes one. A known node keeps the stop line and text of the
// first arrival, whichever path comes later. A new one is queued for expansion unless it is the
// ending, so each state is expanded once and loops in the story do not keep the walk going.
int StoryWalk::nodeFor(const WalkKey& key, int stopFile, int stopLine, const std::string& text)
{
    const auto found = ids_.find(key);
    if (found != ids_.end()) return found->second;
    const int id = static_cast<int>(graph_.nodes.size());
    StoryNode node;
    node.key = key;
    node.end = key.mode == kEndingMode ? NodeEnd::Ending : NodeEnd::None;
    node.stopFile = stopFile;
    node.stopLine = stopLine;
    // The map shows the start of it only; the cut falls between two UTF-8 characters.
    size_t cut = std::min(text.size(), size_t{96});
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    node.text = text.substr(0, cut);
    graph_.nodes.push_back(std::move(node));
    graph_.out.emplace_back();
    ids_.emplace(key, id);
    if (graph_.nodes[id].end == NodeEnd::None) pending_.push_back(id);
    return id;
}

// Steps cut at the same line share one node and one finding. The node is kept out of ids_, since
// its key holds only a position and could equal that of a real state, and it is never queued
// because nothing can be read from it.
int StoryWalk::endlessNode(int file, int line)
{
    const auto found = endless_.find({file, line});
    if (found != endless_.end()) return found->second;
    const int id = static_cast<int>(graph_.nodes.size());
    StoryNode node;
    node.key.fileNo = file;
    node.key.lineNo = line;
    node.end = NodeEnd::EndlessStep;
    node.stopFile = file;
    node.stopLine = line;
    graph_.nodes.push_back(std::move(node));
    graph_.out.emplace_back();
    endless_.emplace(std::make_pair(file, line), id);
    addFinding(file, line, Severity::Error, "endless-step",
               "a step that never stops: it comes back to this line through \"filechange\" lines with nothing "
               "that ends the step; the game cuts it here, and every tap after that meets the same cut");
    return id;
}

void StoryWalk::recordStep(const Step& step, StoryEdge& edge) const
{
    edge.files = step.files;
    edge.modes = step.modes;
    edge.characters = step.characters;
    edge.lines = step.lines;
    edge.sectionLine = manager_.sceneMgr.sectionLine;
    edge.playerView = manager_.sceneMgr.playerView;
}

void StoryWalk::addEdge(int from, int to, StoryEdge edge)
{
    edge.from = from;
    edge.to = to;
    // The index is taken before the push, so it is that of the edge about to be added.
    graph_.out[from].push_back(static_cast<int>(graph_.edges.size()));
    graph_.edges.push_back(std::move(edge));
}

void StoryWalk::resume(const WalkKey& key)
{
    manager_.sceneMgr = stateAt(key);
    manager_.scenarioData = const_cast<kScenarioData*>(story_.data(key.fileNo));
    manager_.waitFlag = false;
    manager_.buttonFlag = false;
}

// Leaves choosing false, as the manager's state alone does not tell; callers fill it in from
// stoppedAtChoice().
WalkKey StoryWalk::keyOfManager() const
{
    const kSceneMgr& state = manager_.sceneMgr;
    WalkKey key;
    key.fileNo = state.fileNo;
    key.lineNo = state.lineNo;
    key.mode = state.mode;
    key.gejiMax = state.gejiMax;
    key.gejiCount = state.gejiCount;
    key.gejiTarget = state.gejiTarget;
    return key;
}

bool StoryWalk::stoppedAtChoice(const Step& step) const
{
    const kSceneMgr& state = manager_.sceneMgr;
    if (!showsChoices(state.mode) || step.lastFile != state.fileNo || step.lastLine != state.lineNo - 1) return false;
    const kScenarioData* data = story_.data(state.fileNo);
    return data && data->isCommand[step.lastLine] && acts(data->lines[step.lastLine][0], ScriptCommand::Id::Choices);
}

bool StoryWalk::traced(Step& result, int fromFile, int fromLine, const std::function<std::string()>& run,
                       std::string& text, bool readerStep)
{
    int previous = fromFile;
    std::vector<char>* marks = nullptr;
    const StepTrace::Result trace = trace_.follow(fromFile, fromLine, [&](int file, int line) {
        // Once by the trace and once by the interpreter's step.
        linesRead_ += 2;
        if (!marks || file != previous) {
            marks = &reached_[file];
            if (marks->empty())
                if (const kScenarioData* data = story_.data(file)) marks->resize(data->lines.size());
        }
        if (static_cast<size_t>(line) < marks->size()) (*marks)[line] = 1;
        if (!result.lines.empty() && result.lines.back().fileNo == file && result.lines.back().last + 1 == line)
            result.lines.back().last = line;
        else result.lines.push_back(LineSpan{file, line, line});
        if (file != previous) result.files.push_back(file);
        previous = file;
    });
    if (trace.lastLine >= 0) {
        result.moved = true;
        result.lastFile = trace.lastFile;
        result.lastLine = trace.lastLine;
    }
    if (readerStep) result.stopped = trace.outcome == StepTrace::Outcome::Stops;
    const int mode = manager_.sceneMgr.mode;
    if (trace.outcome == StepTrace::Outcome::Stops && !showsChoices(mode)) {
        const std::vector<std::string>& tokens = story_.data(trace.lastFile)->lines[trace.lastLine];
        if (acts(tokens[0], ScriptCommand::Id::Choices))
            addFinding(trace.lastFile, trace.lastLine, Severity::Error, "choice-off-chat",
                       "a choice on the " + modeName(mode) + " screen (mode " + std::to_string(mode) + "): only " +
                           choiceScreens() + " shows the choice panel, so the choice is skipped and reading goes on "
                           "after it");
    }
    text = run();
    // The devil-talk screen shows a step's text up to its first space: the word after it names
    // the bubble's side, and anything further is not shown.
    constexpr int kBubbleMode = 1;
    result.characters += readCharacters(mode == kBubbleMode ? text.substr(0, text.find(' ')) : text);
    // The interpreter cuts a step that comes back to a line it read itself (the reader then taps
    // into the same cut for ever). A first step that comes back to a line an earlier screen of
    // the same chain read stops there instead: that screen waits, and the next tap goes round
    // again, which the path analysis reports as a loop.
    const SceneManagement::StepCut& cut = manager_.lastStepCut();
    if (cut.cut && cut.reason == SceneManagement::StepCut::Reason::LineVisitedTwice) {
        result.neverStops = true;
        result.lastFile = cut.fileNo;
        result.lastLine = cut.lineNo;
        return false;
    }
    if (cut.cut && cut.reason == SceneManagement::StepCut::Reason::TextBound) {
        addFinding(cut.fileNo, cut.lineNo, Severity::Warning, "script-bound",
                   "the step reaching this line has gathered more text than a paragraph holds ("
                       + std::to_string(SceneManagement::kStepTextBound)
                       + " bytes): the game stops it in front of this line as at a pause, and the next tap "
                         "shows the rest");
        // The step ended with the line before; the trace went on past it.
        result.lastFile = cut.fileNo;
        result.lastLine = cut.lineNo - 1;
    }
    return true;
}

bool StoryWalk::startScreens(Step& result)
{
    // A screen switch inside a first step starts yet another screen: the latest one wins. The
    // switches and first steps belong to the chain of the action that set them off, as in the
    // game, where each screen starts inside the switch that built it.
    const SceneManagement::SwitchChain chain;
    while (manager_.waitFlag) {
        manager_.waitFlag = false;
        result.modes.push_back(manager_.sceneMgr.mode);
        if (!takesFirstStep(manager_.sceneMgr)) break;
        const kSceneMgr& state = manager_.sceneMgr;
        std::string firstText;
        if (!traced(
                result, state.fileNo, state.lineNo, [this] { return manager_.next(true, nullptr); }, firstText, false))
            return false;
        if (result.text.empty()) result.text = firstText;
        // Replaced before it showed anything, the screen is not one the reader passes.
        if (manager_.waitFlag) result.modes.pop_back();
    }
    engine::AutoreleasePool::getInstance().drain();
    return true;
}

bool StoryWalk::step(Step& result, const std::function<std::string()>& run, int fromFile, int fromLine)
{
    const SceneManagement::SwitchChain chain;
    return traced(result, fromFile, fromLine, run, result.text, true) && startScreens(result);
}

StoryGraph StoryWalk::run()
{
    size_t lines = 0;
    for (int fileNo : story_.fileNumbers())
        if (const kScenarioData* data = story_.data(fileNo)) lines += data->lines.size();
    // About one state a reader waits in for every two lines.
    ids_.reserve(lines / 2 + 16);
    graph_.nodes.reserve(lines / 2 + 16);
    graph_.out.reserve(lines / 2 + 16);
    graph_.edges.reserve(lines / 2 + 16);
    CSaveData::initialData(saveData);
    manager_.load(true, true);
    engine::AutoreleasePool::getInstance().drain();

    // As the start-up restore does: a first line "modechange" opens that screen, which takes its
    // first step; otherwise the saved screen resumes at the top of file 0 with nothing to replay.
    Step start;
    const kScenarioData* first = story_.data(0);
    if (manager_.sceneMgr.lineNo == 1 && first && first->isCommand[0] && first->lines[0][0] == "modechange") {
        reached_[0].resize(first->lines.size());
        reached_[0][0] = 1;
        start.lines.push_back(LineSpan{0, 0, 0});
        manager_.waitFlag = true;
        startScreens(start);
    }
    graph_.startSectionLine = manager_.sceneMgr.sectionLine;
    graph_.startPlayerView = manager_.sceneMgr.playerView;
    graph_.startCharacters = start.characters;
    graph_.startLines = start.lines;
    if (start.neverStops) {
        graph_.start = endlessNode(start.lastFile, start.lastLine);
    } else {
        WalkKey key = keyOfManager();
        key.choosing = stoppedAtChoice(start);
        graph_.start = nodeFor(key, start.lastFile, start.lastLine, start.text);
    }

    while (!pending_.empty()) {
        const int node = pending_.back();
        if (graph_.nodes.size() >= kStateBound || linesRead_ >= kLineReadBound) {
            stoppedAtBound_ = true;
            const StoryNode& here = graph_.nodes[node];
            addFinding(here.stopFile < 0 ? here.key.fileNo : here.stopFile,
                       here.stopLine < 0 ? here.key.lineNo : here.stopLine, Severity::Error, "walk-bound",
                       graph_.nodes.size() >= kStateBound ? "the checker stops walking here: the story has more than "
                               + std::to_string(kStateBound) + " states a reader can wait in"
                                                          : "the checker stops walking here: its walk has read "
                               + std::to_string(kLineReadBound) + " script lines");
            break;
        }
        pending_.pop_back();
        expand(node);
    }
    return std::move(graph_);
}

void StoryWalk::expand(int node)
{
    if (graph_.nodes[node].key.choosing) {
        expandChoice(node);
    } else {
        expandTap(node);
    }
}

void StoryWalk::expandTap(int node)
{
    const WalkKey key = graph_.nodes[node].key;
    resume(key);
    StoryEdge edge;
    edge.taps = 1;
    if (key.mode == kMainMode && key.gejiTarget > key.gejiCount) {
        // Each tap spends a read and moves the gauge by one; the tap that reaches the target
        // reads on.
        edge.taps = edge.reads = int64_t{key.gejiTarget} - key.gejiCount;
        manager_.sceneMgr.gejiCount = key.gejiTarget;
        if (key.gejiTarget > key.gejiMax) {
            const StoryNode& here = graph_.nodes[node];
            addFinding(here.stopFile < 0 ? key.fileNo : here.stopFile, here.stopLine < 0 ? key.lineNo : here.stopLine,
                       Severity::Error, "unreachable-target",
                       "the gauge target " + std::to_string(key.gejiTarget) + " is above the gauge's maximum " +
                           std::to_string(key.gejiMax) +
                           (key.gejiMax == 0 ? " (no setgeji in this section)" : "") +
                           ": the gauge is full before the story reads on, and the reader taps on with "
                           "nothing to show for it");
        }
    }
    Step result;
    bool ran;
    if (key.mode == kRecoveryMode) {
        // The recovery screen's back button: the main screen resumes.
        manager_.setModeChange(kMainMode, true);
        manager_.waitFlag = true;
        ran = startScreens(result);
    } else {
        ran = step(
            result, [this] { return manager_.next(true, nullptr); }, key.fileNo, key.lineNo);
    }
    if (!ran) {
        addEdge(node, endlessNode(result.lastFile, result.lastLine), std::move(edge));
        return;
    }
    if (!result.moved && result.modes.empty()) {
        graph_.nodes[node].end = NodeEnd::DeadEnd;
        return;
    }
    WalkKey next = keyOfManager();
    next.choosing = stoppedAtChoice(result);
    if (result.stopped && result.modes.empty() && showsNothing(result.text) && key.mode != kRecoveryMode) {
        const kScenarioData* data = story_.data(result.lastFile);
        const std::string& stop = data ? data->lines[result.lastLine][0] : std::string();
        const bool hold = key.mode == kMainMode && acts(stop, ScriptCommand::Id::GetData);
        if (!hold && !next.choosing)
            addFinding(result.lastFile, result.lastLine, Severity::Warning, "empty-paragraph",
                       "a tap here shows nothing: the step ends at this line without any text");
    }
    recordStep(result, edge);
    const int to = nodeFor(next, result.lastFile, result.lastLine, result.text);
    addEdge(node, to, std::move(edge));
}

void StoryWalk::expandChoice(int node)
{
    const WalkKey key = graph_.nodes[node].key;
    const kScenarioData* data = story_.data(key.fileNo);
    const std::vector<std::string>& tokens = data->lines[key.lineNo - 1];
    for (int button = 1; button <= 2; ++button) {
        resume(key);
        manager_.waitFlag = true;
        manager_.choice1Label = token(tokens, 2);
        manager_.choice2Label = token(tokens, 4);
        const std::string& label = button == 1 ? manager_.choice1Label : manager_.choice2Label;
        const int found = manager_.getNextPtr(label, key.lineNo);
        // This search and the answer's own pass the lines up to the label; a line a search passes
        // costs about a thirty-second of one a step reads.
        linesRead_ += 2 * uint64_t((found >= 0 ? found : int(data->lines.size())) - key.lineNo + 1) / 32;
        if (found >= 0) {
            std::vector<char>& marks = labels_[key.fileNo];
            marks.resize(data->lines.size());
            marks[found] = 1;
        }
        StoryEdge edge;
        edge.kind = StoryEdge::Kind::Choice;
        edge.title = token(tokens, button == 1 ? 3 : 5);
        edge.taps = 1;
        Step result;
        auto answer = [this, button] { return button == 1 ? manager_.choices1Click() : manager_.choices2Click(); };
        if (!step(result, answer, key.fileNo, found >= 0 ? found + 1 : int(data->lines.size()))) {
            addEdge(node, endlessNode(result.lastFile, result.lastLine), std::move(edge));
            continue;
        }
        WalkKey next = keyOfManager();
        next.choosing = stoppedAtChoice(result);
        if (found >= 0 && result.stopped && result.modes.empty() && showsNothing(result.text) && !next.choosing)
            addFinding(result.lastFile, result.lastLine, Severity::Warning, "empty-paragraph",
                       "the answer \"" + edge.title
                           + "\" shows nothing: its branch ends at this line without any text");
        recordStep(result, edge);
        // The answer jumps to its label: a writer who plays from the label line, or asks what a
        // reader has there, means this answer.
        if (found >= 0) edge.lines.insert(edge.lines.begin(), LineSpan{key.fileNo, found, found});
        const int to = nodeFor(next, result.moved ? result.lastFile : key.fileNo,
                               result.moved ? result.lastLine : key.lineNo - 1, result.text);
        addEdge(node, to, std::move(edge));
    }
}

}  // namespace storycheck
