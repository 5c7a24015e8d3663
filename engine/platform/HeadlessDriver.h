// The headless driver's command interpreter: lines of text (one command each, "#" starts a
// comment) step frames, move the wall clock, touch and drag, press the back key, report videos,
// reload the assets and print what the engine shows. It works on the engine thread against a run
// loop; what lives outside the engine (the host, the game's own state, the reload) comes in
// through hooks.
//
// Output is only what the commands print: a dump line, the host's record, the engine thread's CPU
// time, or a line starting with "error:". After the director has been asked to end no frame
// runs; dump, hostsave and cputime still answer and every other command prints "error: ended".
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Vec2.h"

namespace engine {

class FrameLoop;
class Node;
class ObservedAudioBackend;

// (key, JSON text of the value) in the order they were added.
using JsonFields = std::vector<std::pair<std::string, std::string>>;

class HeadlessDriver {
public:
    struct Hooks {
        // True while a video request waits for the host's report.
        std::function<bool()> videoPending;
        // Has the host report the pending video, from a host thread; returns once it has been
        // reported (the report itself reaches the engine thread at a later main-loop step).
        std::function<void(bool watched)> reportVideo;
        // The bytes the host holds; false when it holds none.
        std::function<bool(std::vector<uint8_t>& bytes)> hostRecord;
        // The host method names called since the previous call, in order.
        std::function<std::vector<std::string>()> takeHostCalls;
        // The game's own dump fields (the screen, its state, the save record, ...).
        std::function<void(JsonFields& fields)> gameFields;
        // Reads the assets again and rebuilds the shown screen; returns what failed, or "".
        std::function<std::string()> reload;
    };

    // The loop and the audio observer are borrowed; `audio` may be null (no music or effects).
    HeadlessDriver(FrameLoop& loop, Hooks hooks, ObservedAudioBackend* audio = nullptr);

    // Runs the commands of `in` until "quit" or the end of the input; 0 in both cases.
    int run(std::istream& in, std::ostream& out);
    // Carries out one line, writing what it prints to `out`; false for "quit".
    bool execute(const std::string& line, std::ostream& out);

    // The dump line's JSON object.
    std::string dump();

    // The node whose subtree the commands look at: the scene being shown, or the one fading in
    // while a transition runs; null before the first scene.
    static Node* shownScene();
    // A JSON string literal of UTF-8 text.
    static std::string jsonString(const std::string& text);

private:
    void runFrames(long frames, bool moveClock);
    void tapNode(Node* node);
    // A touch from `from` to `to` (design points) that moves over `seconds` of frames.
    void dragTouch(const Vec2& from, const Vec2& to, double seconds);

    FrameLoop& loop_;
    Hooks hooks_;
    ObservedAudioBackend* audio_;
    int nextTouchId_ = 1000;
};

}  // namespace engine
