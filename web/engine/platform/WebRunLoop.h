// The engine's frame loop in a browser page: a WebGL 2 context on the page's canvas with the GL
// back end under a renderer, and frames that carry the page's touches, mouse presses and keys to
// the event dispatcher, step the director and draw the running scene.
//
// Frames are asked of the browser only when one is due (something changed, the director has work
// now or at its next timer, work was posted to the engine thread); a still page asks for none.
// A page that is hidden sends the application to the background, and showing it brings it back.
// Driven (see HeadlessDriver), no frame runs by itself: the driver steps them, and input that
// arrives meanwhile waits for the next step.
//
// WebGL keeps nothing of the canvas's picture after it is shown, so the back end draws the
// screen into a buffer of its own that keeps it: a changed frame is drawn there where it differs
// from the last one (PartFrameDrawer), then copied whole to the canvas. A frame that changes
// nothing is not copied, and the browser shows the canvas as it was.
//
// A phone's browser takes the WebGL context away now and then (memory pressure in the
// background, a GPU reset). The loop asks for it back (the loss's default is prevented) and the
// engine's frames and logic go on undrawn meanwhile, so timers, fades and sound keep their time
// and taps are read; draws on demand go to a back end that draws nothing. When the browser gives
// the context back, a new GL back end is made in it (the old one's GL names are neither used nor
// deleted), every texture is uploaded again from its pixels when next drawn, and the next frame
// is drawn whole. A context never given back leaves the page waiting, as a page without WebGL is.
//
// One per page, on the page's only thread. The design space is stretched over the whole canvas
// (exact fit), and the canvas has the device's pixels for its size on the page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Vec2.h"
#include "engine/platform/FrameLoop.h"

namespace engine {

class DisplayView;
class GlRenderBackend;
class PartFrameDrawer;
class Renderer;

struct WebRunOptions {
    // The page's canvas, as a CSS selector.
    std::string canvas = "#canvas";
    // Driven: frames only by step(); the canvas keeps this fixed size in pixels.
    bool driven = false;
    int width = 640;
    int height = 960;
    // Every changed frame drawn whole on the canvas itself, without the screen buffer.
    bool wholeFrames = false;
    // Each frame drawn in part is read back and compared with a whole draw of it (for tests).
    bool checkPartFrames = false;
};

class WebRunLoop : public FrameLoop {
public:
    // Null, with log lines saying why, when no WebGL 2 context or GL back end can be had.
    static std::unique_ptr<WebRunLoop> create(const WebRunOptions& options);
    ~WebRunLoop() override;
    WebRunLoop(const WebRunLoop&) = delete;
    WebRunLoop& operator=(const WebRunLoop&) = delete;

    static WebRunLoop* getInstance() { return instance_; }

    // Calls the application object's launch hook; false when there is none or it refuses.
    bool launchApplication();
    // Undriven: starts asking the browser for frames as they are due.
    void start();

    bool step(float dt) override;
    void draw() override;
    // Copies the screen buffer to the canvas, which the browser shows once the frame's callback
    // returns.
    void present() override;
    Image readFrame() override;
    bool stopRequested() const override { return false; }

    unsigned long getDrawnFrameCount() const { return drawnFrames_; }
    // Of those, the frames drawn in part; of these, with checkPartFrames, the ones compared with
    // a whole draw and the ones that differed from it.
    unsigned long getFramesDrawnInPart() const;
    unsigned long getPartFramesChecked() const;
    unsigned long getPartFramesDiffering() const;
    // Called once, after the frame in which the director was asked to end.
    void setEndedHook(std::function<void()> ended) { endedHook_ = std::move(ended); }

    // The page's events, in CSS pixels of the canvas (origin top left).
    enum class TouchPhase { Began, Moved, Ended };
    void queueTouch(TouchPhase phase, int id, float cssX, float cssY);
    void queueBackKey(bool pressed);
    void setInBackground(bool background);
    // The canvas's size on the page or the device's pixel ratio changed.
    void handleResize();
    // The browser took the WebGL context away, or gave it back.
    void handleContextLost();
    void handleContextRestored();

private:
    WebRunLoop() = default;
    struct QueuedTouch {
        TouchPhase phase;
        int id;
        Vec2 design;
    };
    // A GL back end in the current context at the canvas's size, with the screen buffer unless
    // every frame is drawn whole; null when it cannot be made.
    std::unique_ptr<GlRenderBackend> makeBackend() const;
    void deliverInput();
    void updateTextScale();
    void queueScene();
    // Asks for a frame when the next one is due: now (at the next animation frame) or later.
    void scheduleFrame();
    static int frameCallback(double time, void* user);
    static void timerCallback(void* user);

    static WebRunLoop* instance_;
    WebRunOptions options_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<DisplayView> view_;
    GlRenderBackend* backend_ = nullptr;  // owned by renderer_; null while the context is lost
    std::unique_ptr<PartFrameDrawer> frames_;
    uintptr_t context_ = 0;
    std::vector<QueuedTouch> touches_;
    std::vector<bool> keys_;  // back key events, true for a press
    bool inBackground_ = false;
    bool contextLost_ = false;
    bool running_ = false;
    bool frameRequested_ = false;
    long timer_ = 0;
    double lastStepMs_ = 0;
    uint64_t drawnRevision_ = 0;
    unsigned long drawnFrames_ = 0;
    float cssWidth_ = 0;
    float cssHeight_ = 0;
    std::function<void()> endedHook_;
};

}  // namespace engine
