// The engine's frame loop on a desktop: a GL surface (a window, or SDL's offscreen surface when
// headless) with the GL back end under a renderer, the asset search path, and frames that carry
// SDL input to the event dispatcher, step the director and draw the running scene.
//
// A frame is drawn only when something that shows changed since the last one (ChangeTracker):
// a still screen costs no draw call and no buffer swap. Between frames the window's loop sleeps
// in SDL's event wait until the next input, the next scheduled timer, or a post to the engine
// thread's queue (which wakes the wait at once).
//
// One per process, made and used on the engine thread (the thread that runs the game). The
// design space is the director's design size stretched over the whole drawable (exact fit).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/FrameLoop.h"

struct SDL_semaphore;

namespace engine {

class DisplayView;
class GlRenderBackend;
class PartFrameDrawer;
class Renderer;
class SdlGlSurface;

// Where the GL back end keeps its linked shader programs between runs, in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache) as Mesa keeps its own; empty without either.
std::string defaultGlProgramFile();

struct DesktopRunOptions {
    std::string title = "Story";
    bool headless = false;
    // Window size in screen units (the design size by default).
    int width = 640;
    int height = 960;
    // Searched in order; empty entries are skipped.
    std::vector<std::string> assetFolders;
    // Frames skipped as unchanged are still visited and compared with the last frame drawn; a
    // difference is logged as a change that was never marked. For tests; it costs a visit per frame.
    bool checkUnchangedFrames = false;
    // See GlProgramStore; empty: the shaders are compiled at each start.
    std::string glProgramFile = defaultGlProgramFile();
};

class DesktopRunLoop : public FrameLoop {
public:
    // Null, with log lines saying why, when no surface or GL back end can be made. A window that
    // cannot be had is logged with the way to run headless.
    static std::unique_ptr<DesktopRunLoop> create(const DesktopRunOptions& options);
    ~DesktopRunLoop() override;
    DesktopRunLoop(const DesktopRunLoop&) = delete;
    DesktopRunLoop& operator=(const DesktopRunLoop&) = delete;

    // The live loop, or null.
    static DesktopRunLoop* getInstance() { return instance_; }

    // From any thread: the process is ending (the host is shutting down), so the loop and the
    // driver stop after the frame under way, and no loop starts any more. The engine must be idle
    // before the process's static objects go.
    static void requestStop() { stopRequested_.store(true); }
    static bool isStopRequested() { return stopRequested_.load(); }

    // Calls the application object's launch hook; false when there is no application object or
    // it refuses to start.
    bool launchApplication();

    // Runs frames until the director is asked to end or the window is closed. A frame (input, one
    // main-loop step of the time since the previous one, and a draw and swap when something
    // changed) comes at most once per animation interval, and only when the director has
    // something due or something changed; otherwise the loop waits for events. The time of an
    // idle wait goes to the timers before the input that ends it, so the step after it is one
    // frame interval: a fade or scroll a tap starts runs its full length.
    void run();

    // Hands pending SDL events to the dispatcher: mouse presses are touches (through the exact-fit
    // mapping), Escape and Backspace the back key; minimising the window sends the application to
    // the background and restoring it brings it back. False once the window was asked to close.
    bool pollEvents();
    // One main-loop step of `dt`, then the running scene is drawn (not shown) if anything that
    // shows changed since the last frame drawn. True when a frame was drawn (a change that draws
    // as before draws none).
    bool step(float dt) override;
    // Clears the frame and draws the running scene into it, changed or not.
    void draw() override;
    // Draws the running scene where it differs from the last frame drawn, over what that frame
    // left (on a surface that keeps its pixels, or in the screen buffer), else whole. False when
    // nothing differs, so nothing was drawn.
    bool drawChanges();
    // Shows the frame drawn last: the screen buffer is copied to the window, then swapped.
    void present() override;
    // Frames drawn since the loop was made (by step or draw).
    unsigned long getDrawnFrameCount() const { return drawnFrames_; }
    // The frame drawn last, read back at the drawable's size; empty when it cannot be read.
    Image readFrame() override;
    bool stopRequested() const override { return isStopRequested(); }

    // Called on the engine thread when F5 is pressed in the window (a forced reload of the assets);
    // empty by default.
    void setReloadHook(std::function<void()> reload) { reloadHook_ = std::move(reload); }

    Renderer& getRenderer() { return *renderer_; }
    // What drew the changed frames: how many in part, and the checks of them.
    const PartFrameDrawer& getFrameDrawer() const { return *frames_; }
    GlRenderBackend& getBackend() { return *backend_; }
    SdlGlSurface& getSurface() { return *surface_; }

private:
    DesktopRunLoop() = default;
    void handleResize();
    // Text is rasterised for the drawable's pixels per design point.
    void updateTextScale();
    void setInBackground(bool background);
    // Visits the running scene into the renderer's queue without drawing it.
    void queueScene();
    // With checkUnchangedFrames: the frame skipped now against the last one drawn.
    void checkUnchangedFrame();
    // Runs the renderer's queue as the frame, whole.
    void renderQueue();

    static DesktopRunLoop* instance_;
    static std::atomic<bool> stopRequested_;
    std::unique_ptr<SdlGlSurface> surface_;
    std::unique_ptr<Renderer> renderer_;
    // The game's view of the surface: the frame in pixels, the design resolution over it.
    std::unique_ptr<DisplayView> view_;
    GlRenderBackend* backend_ = nullptr;  // owned by renderer_
    bool quit_ = false;
    int nextTouchId_ = 0;
    bool mouseDown_ = false;
    bool inBackground_ = false;
    // The change tracker's revision when the last frame was drawn; 0: no frame yet.
    uint64_t drawnRevision_ = 0;
    unsigned long drawnFrames_ = 0;
    // The SDL event type that wakes the window's wait when work is posted to the engine thread.
    uint32_t wakeEventType_ = 0;
    // Where the video driver has no wait of its own (offscreen, dummy), SDL's event wait polls
    // every millisecond; the loop then sleeps on this semaphore, which posted work also posts.
    bool sdlWaits_ = true;
    SDL_semaphore* wakeSemaphore_ = nullptr;
    bool checkUnchangedFrames_ = false;
    std::function<void()> reloadHook_;
    uint64_t drawnFingerprint_ = 0;
    unsigned long checkedFrames_ = 0;
    unsigned long unmarkedChanges_ = 0;
    // Changed frames are drawn in part: the surface keeps its pixels between frames, or the
    // screen is the back end's screen buffer (screenBuffer_) while it lasts.
    bool keepsPicture_ = false;
    bool screenBuffer_ = false;
    std::unique_ptr<PartFrameDrawer> frames_;
};

}  // namespace engine
