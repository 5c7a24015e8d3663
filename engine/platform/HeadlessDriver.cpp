#include "engine/platform/HeadlessDriver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>

#include "engine/base/EngineThreadQueue.h"
#include "engine/base/JsonText.h"
#include "engine/base/WallClock.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/ObservedAudioBackend.h"
#include "engine/render/Image.h"
#include "engine/render/PngWriter.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/KeyCode.h"
#include "engine/runtime/TransitionScene.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"

namespace engine {

namespace {

// A video report is handled within this many frames or not at all.
constexpr int kVideoFrames = 60;
constexpr int kFramesPerSecond = 60;
constexpr double kDefaultDragSeconds = 0.3;

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

// Whole decimal numbers only, no sign; false for anything else or an overflow.
bool parseCount(const std::string& text, long long& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0;
}

bool parseInt(const std::string& text, int& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(begin, &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

bool parseSeconds(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    return !text.empty() && *end == '\0' && std::isfinite(value) && value >= 0 && value * kFramesPerSecond < 1e12;
}

bool parseFloat(const std::string& text, float& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtof(begin, &end);
    return !text.empty() && *end == '\0' && std::isfinite(value);
}

bool isVisibleInTree(const Node* node)
{
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// The front-most (last in drawing order) visible node of the tree that matches.
Node* frontMost(Node* root, const std::function<bool(Node*)>& matches)
{
    Node* found = nullptr;
    if (!root) return nullptr;
    root->forEachInDrawingOrder([&](Node* node) {
        if (matches(node) && isVisibleInTree(node)) found = node;
    });
    return found;
}

// The callback names of the visible controls, each once, front-most first: what a failed "tap"
// offers instead.
std::string visibleControlNames(Node* root)
{
    std::vector<std::string> names;
    if (root)
        root->forEachInDrawingOrder([&](Node* node) {
            const std::string& name = node->getLayoutCallbackName();
            if (!name.empty() && isVisibleInTree(node)) {
                names.erase(std::remove(names.begin(), names.end(), name), names.end());
                names.push_back(name);
            }
        });
    if (names.empty()) return "no control is visible";
    std::string list = "visible controls:";
    for (auto name = names.rbegin(); name != names.rend(); ++name) list += " " + *name;
    return list;
}

std::string jsonArray(const std::vector<std::string>& values)
{
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += ",";
        text += values[i];
    }
    return text + "]";
}

std::string pair(float first, float second) { return "[" + jsonNumber(first) + "," + jsonNumber(second) + "]"; }

// Every visible scroll view of the shown scene in drawing order: where its view lies on the
// screen (bottom-left corner, design points), its size, its container's size and the offset.
std::vector<std::string> scrollViews()
{
    std::vector<std::string> views;
    Node* scene = HeadlessDriver::shownScene();
    if (!scene) return views;
    scene->forEachInDrawingOrder([&views](Node* node) {
        auto* view = dynamic_cast<ScrollView*>(node);
        if (!view || !isVisibleInTree(view)) return;
        const Vec2 origin = view->convertToWorldSpace(Vec2(0, 0));
        const Size& viewSize = view->getViewSize();
        const Size content = view->getContainer() ? view->getContainer()->getContentSize() : Size();
        const Vec2 offset = view->getContentOffset();
        views.push_back("{\"origin\":" + pair(origin.x, origin.y) + ",\"view\":" + pair(viewSize.width, viewSize.height)
                        + ",\"content\":" + pair(content.width, content.height)
                        + ",\"offset\":" + pair(offset.x, offset.y) + "}");
    });
    return views;
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The keys of the dump line in the order it prints them; others follow in the order given.
const char* const kDumpOrder[] = {"screen",      "state", "save",  "buttonFlag", "waitFlag", "pane", "texts",
                                  "scrollViews", "notes", "music", "effects",    "host",     "ended"};

}  // namespace

HeadlessDriver::HeadlessDriver(FrameLoop& loop, Hooks hooks, ObservedAudioBackend* audio)
    : loop_(loop),
      hooks_(std::move(hooks)),
      audio_(audio)
{
}

Node* HeadlessDriver::shownScene()
{
    Scene* running = Director::getInstance().getRunningScene();
    if (auto* transition = dynamic_cast<TransitionScene*>(running)) return transition->getInScene();
    return running;
}

std::string HeadlessDriver::jsonString(const std::string& text)
{
    std::string out;
    appendJsonString(out, text);
    return out;
}

int HeadlessDriver::run(std::istream& in, std::ostream& out)
{
    std::string line;
    while (!loop_.stopRequested() && std::getline(in, line)) {
        if (!execute(line, out)) break;
    }
    return 0;
}

void HeadlessDriver::runFrames(long frames, bool moveClock)
{
    Director& director = Director::getInstance();
    for (long frame = 1; frame <= frames && !director.isEndRequested() && !loop_.stopRequested(); ++frame) {
        loop_.step(FrameLoop::kFrameSeconds);
        if (moveClock && frame % kFramesPerSecond == 0) WallClock::advance(1);
    }
}

void HeadlessDriver::tapNode(Node* node)
{
    const Size& size = node->getContentSize();
    const Vec2 centre = node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
    const int id = nextTouchId_++;
    dispatcher.dispatchTouchBegan(id, centre);
    dispatcher.dispatchTouchEnded(id, centre);
}

void HeadlessDriver::dragTouch(const Vec2& from, const Vec2& to, double seconds)
{
    // One move per frame along the straight line, a frame run after each, so whatever follows a
    // finger (a scroll view's speed, its slowing down after the release) sees a real drag.
    EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
    const int id = nextTouchId_++;
    const long frames = std::max(1L, std::lround(seconds * kFramesPerSecond));
    dispatcher.dispatchTouchBegan(id, from);
    for (long frame = 1; frame <= frames && !Director::getInstance().isEndRequested(); ++frame) {
        const float along = float(frame) / float(frames);
        runFrames(1, false);
        dispatcher.dispatchTouchMoved(id, from + (to - from) * along);
    }
    dispatcher.dispatchTouchEnded(id, to);
}

bool HeadlessDriver::execute(const std::string& rawLine, std::ostream& out)
{
    std::string line = rawLine.substr(0, rawLine.find('#'));
    const std::vector<std::string> words = splitWords(line);
    if (words.empty()) return true;
    const std::string& command = words[0];
    const size_t arguments = words.size() - 1;
    auto error = [&out](const std::string& message) { out << "error: " << message << std::endl; };

    if (command == "quit") return false;
    if (command == "dump") {
        if (arguments) error("dump takes no argument");
        else out << dump() << std::endl;
        return true;
    }
    if (command == "hostsave") {
        std::vector<uint8_t> bytes;
        if (arguments) error("hostsave takes no argument");
        else if (hooks_.hostRecord && hooks_.hostRecord(bytes)) out << hex(bytes) << std::endl;
        else out << "none" << std::endl;
        return true;
    }

    if (command == "cputime") {
        // The engine thread's own CPU: a benchmark brackets commands with it, so the pipe, the
        // reading of lines and every other thread stay out of what it measures.
        timespec now{};
        if (arguments) error("cputime takes no argument");
        else if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
            error("cputime: the thread's CPU clock cannot be read");
        else out << int64_t(now.tv_sec) * 1000000000 + now.tv_nsec << std::endl;
        return true;
    }

    static const char* const known[] = {"wait", "frames", "clock", "tap",        "taptag", "touch",
                                        "drag", "back",   "video", "screenshot", "reload"};
    bool isKnown = false;
    for (const char* name : known) isKnown = isKnown || command == name;
    if (!isKnown) {
        error("unknown command '" + command + "'");
        return true;
    }
    Director& director = Director::getInstance();
    if (director.isEndRequested()) {
        error("ended");
        return true;
    }

    if (command == "reload") {
        if (arguments) error("reload takes no argument");
        else if (!hooks_.reload) error("reload is not available");
        else if (const std::string failed = hooks_.reload(); !failed.empty()) error("reload: " + failed);
        return true;
    }
    if (command == "wait") {
        double seconds = 0;
        if (arguments != 1 || !parseSeconds(words[1], seconds)) error("wait needs a number of seconds, e.g. wait 1.5");
        else runFrames(std::lround(seconds * kFramesPerSecond), true);
    } else if (command == "frames") {
        long long frames = 0;
        if (arguments != 1 || !parseCount(words[1], frames)) error("frames needs a whole number of frames");
        else runFrames(static_cast<long>(frames), false);
    } else if (command == "clock") {
        long long seconds = 0;
        const bool forward = arguments == 1 && words[1][0] == '+';
        if (arguments != 1 || !parseCount(forward ? words[1].substr(1) : words[1], seconds))
            error("clock needs whole seconds N (set) or +N (forward)");
        else if (forward) WallClock::advance(static_cast<time_t>(seconds));
        else WallClock::setFixed(static_cast<time_t>(seconds));
    } else if (command == "tap") {
        if (arguments != 1) {
            error("tap needs the callback name of a control");
        } else {
            const std::string& name = words[1];
            Node* node = frontMost(shownScene(), [&](Node* n) { return n->getLayoutCallbackName() == name; });
            if (!node) error("no control " + name + "; " + visibleControlNames(shownScene()));
            else tapNode(node);
        }
    } else if (command == "taptag") {
        int tag = 0;
        if (arguments != 1 || !parseInt(words[1], tag)) {
            error("taptag needs a whole number");
        } else {
            Node* node = frontMost(shownScene(), [&](Node* n) { return n->getTag() == tag; });
            if (!node) error("no node with tag " + words[1]);
            else tapNode(node);
        }
    } else if (command == "touch") {
        float x = 0, y = 0;
        if (arguments != 2 || !parseFloat(words[1], x) || !parseFloat(words[2], y)) {
            error("touch needs a design point X Y");
        } else {
            EventDispatcher& dispatcher = director.getEventDispatcher();
            const int id = nextTouchId_++;
            dispatcher.dispatchTouchBegan(id, Vec2(x, y));
            dispatcher.dispatchTouchEnded(id, Vec2(x, y));
        }
    } else if (command == "drag") {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        double seconds = kDefaultDragSeconds;
        if ((arguments != 4 && arguments != 5) || !parseFloat(words[1], x1) || !parseFloat(words[2], y1)
            || !parseFloat(words[3], x2) || !parseFloat(words[4], y2)
            || (arguments == 5 && !parseSeconds(words[5], seconds)))
            error("drag needs design points X1 Y1 X2 Y2 and optionally seconds S");
        else dragTouch(Vec2(x1, y1), Vec2(x2, y2), seconds);
    } else if (command == "back") {
        if (arguments) error("back takes no argument");
        else director.getEventDispatcher().dispatchKeyReleased(static_cast<int>(KeyCode::Back));
    } else if (command == "video") {
        if (arguments != 1 || (words[1] != "ok" && words[1] != "ng")) {
            error("video needs ok or ng");
        } else if (!hooks_.videoPending || !hooks_.reportVideo || !hooks_.videoPending()) {
            error("no video pending");
        } else {
            hooks_.reportVideo(words[1] == "ok");
            // The report is on the engine queue now; what it starts may queue more work.
            EngineThreadQueue& queue = EngineThreadQueue::getInstance();
            for (int frame = 0; frame < kVideoFrames && !director.isEndRequested(); ++frame) {
                loop_.step(FrameLoop::kFrameSeconds);
                if (queue.pendingCount() == 0) break;
            }
        }
    } else if (command == "screenshot") {
        if (arguments != 1) {
            error("screenshot needs a file name");
        } else {
            loop_.draw();
            if (!PngWriter::write(loop_.readFrame(), words[1])) error("cannot write the screenshot " + words[1]);
        }
    }
    return true;
}

std::string HeadlessDriver::dump()
{
    JsonFields fields;
    if (hooks_.gameFields) hooks_.gameFields(fields);

    std::vector<std::string> texts;
    if (Node* scene = shownScene()) {
        scene->forEachInDrawingOrder([&texts](Node* node) {
            if (!isVisibleInTree(node)) return;
            if (auto* label = dynamic_cast<Label*>(node)) texts.push_back(jsonString(label->getString()));
            else if (auto* bitmap = dynamic_cast<LabelBMFont*>(node)) texts.push_back(jsonString(bitmap->getString()));
        });
    }
    fields.emplace_back("texts", jsonArray(texts));
    fields.emplace_back("scrollViews", jsonArray(scrollViews()));
    std::vector<std::string> effects;
    if (audio_)
        for (const std::string& effect : audio_->takeEffects()) effects.push_back(jsonString(effect));
    fields.emplace_back("music", jsonString(audio_ ? audio_->getMusic() : ""));
    fields.emplace_back("effects", jsonArray(effects));
    std::vector<std::string> calls;
    if (hooks_.takeHostCalls)
        for (const std::string& call : hooks_.takeHostCalls()) calls.push_back(jsonString(call));
    fields.emplace_back("host", jsonArray(calls));
    fields.emplace_back("ended", Director::getInstance().isEndRequested() ? "true" : "false");

    std::string text = "{";
    std::vector<bool> written(fields.size(), false);
    auto emit = [&](size_t index) {
        if (written[index]) return;
        written[index] = true;
        if (text.size() > 1) text += ",";
        text += jsonString(fields[index].first) + ":" + fields[index].second;
    };
    for (const char* key : kDumpOrder)
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].first == key) emit(i);
    for (size_t i = 0; i < fields.size(); ++i) emit(i);
    return text + "}";
}

}  // namespace engine
