#include "engine/platform/DesktopRunLoop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/ChangeTracker.h"
#include "engine/base/Color.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/DisplayView.h"
#include "engine/runtime/KeyCode.h"
#include "engine/platform/PartFrameDrawer.h"
#include "engine/platform/SdlGlSurface.h"
#include "engine/scene/Scene.h"

namespace engine {

DesktopRunLoop* DesktopRunLoop::instance_ = nullptr;
std::atomic<bool> DesktopRunLoop::stopRequested_{false};

namespace {

// The longest the window's loop sleeps without a look at the stop flag (which another thread
// sets) and the director.
constexpr double kLongestWaitSeconds = 0.5;

}  // namespace

std::string defaultGlProgramFile()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/') return std::string(cache) + "/story/gl-programs.bin";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/story/gl-programs.bin";
    return {};
}

std::unique_ptr<DesktopRunLoop> DesktopRunLoop::create(const DesktopRunOptions& options)
{
    if (instance_) {
        log("run loop: a second loop was asked for; the first one stays");
        return nullptr;
    }
    GlSurfaceOptions surfaceOptions;
    surfaceOptions.title = options.title;
    surfaceOptions.headless = options.headless;
    surfaceOptions.width = options.width;
    surfaceOptions.height = options.height;
    surfaceOptions.fitAspect = Director::getInstance().getDesignSize();
    surfaceOptions.resizable = !options.headless;
    surfaceOptions.vsync = !options.headless;
    // The application, made before the surface, says what its framebuffer needs.
    if (Application* application = Application::getInstance()) {
        const GLContextAttrs attrs = application->getGLContextAttrs();
        surfaceOptions.redBits = attrs.redBits;
        surfaceOptions.greenBits = attrs.greenBits;
        surfaceOptions.blueBits = attrs.blueBits;
        surfaceOptions.alphaBits = attrs.alphaBits;
        surfaceOptions.depthBits = attrs.depthBits;
        surfaceOptions.stencilBits = attrs.stencilBits;
    }
    std::unique_ptr<DesktopRunLoop> loop(new DesktopRunLoop());
    loop->surface_ = SdlGlSurface::create(surfaceOptions);
    if (!loop->surface_) {
        if (!options.headless)
            log("run loop: no window can be opened here (is there a display? DISPLAY or WAYLAND_DISPLAY "
                "must name one); to play without a display run the headless driver: ./drive");
        return nullptr;
    }
    Director& director = Director::getInstance();
    auto backend = GlRenderBackend::create(director.getDesignSize(), loop->surface_->getDrawableWidth(),
                                           loop->surface_->getDrawableHeight(), options.glProgramFile,
                                           SdlGlSurface::getProcAddress);
    if (!backend) {
        log("run loop: the GL back end could not be made on %s; nothing can be drawn",
            loop->surface_->getGlDescription().c_str());
        return nullptr;
    }
    loop->backend_ = backend.get();
    loop->renderer_ = std::make_unique<Renderer>(std::move(backend));
    Renderer::setCurrent(loop->renderer_.get());
    loop->updateTextScale();
    loop->view_ = std::make_unique<DisplayView>(
        Size(float(loop->surface_->getDrawableWidth()), float(loop->surface_->getDrawableHeight())));

    std::vector<std::string> folders;
    for (const std::string& folder : options.assetFolders)
        if (!folder.empty()) folders.push_back(folder);
    FileUtils::getInstance().setSearchPaths(folders);

    loop->checkUnchangedFrames_ = options.checkUnchangedFrames;
    loop->frames_ = std::make_unique<PartFrameDrawer>(*loop->renderer_, *loop->backend_);
    loop->frames_->setChecking(options.checkUnchangedFrames);
    const std::string videoDriver = loop->surface_->getVideoDriver();
    // A frame need only draw where it differs from the last one on a screen that keeps its
    // pixels. The offscreen surface is one buffer that does. A window's buffers come back from a
    // swap holding nothing known, so the screen is then a buffer of the back end's own, copied to
    // the window before each swap; on the offscreen surface that copy would be all it added.
    const char* whole = std::getenv("STORY_DRAW_WHOLE_FRAMES");
    if (!(whole && *whole && std::string(whole) != "0")) {
        loop->screenBuffer_ = videoDriver != "offscreen";
        loop->keepsPicture_ = !loop->screenBuffer_ || loop->backend_->useScreenBuffer();
    }
    // Posted work wakes the window's event wait; SDL_PushEvent may be called from any thread.
    loop->sdlWaits_ = videoDriver != "offscreen" && videoDriver != "dummy";
    if (!loop->sdlWaits_) loop->wakeSemaphore_ = SDL_CreateSemaphore(0);
    loop->wakeEventType_ = SDL_RegisterEvents(1);
    if (loop->wakeEventType_ != uint32_t(-1)) {
        const uint32_t wakeType = loop->wakeEventType_;
        SDL_semaphore* semaphore = loop->wakeSemaphore_;
        EngineThreadQueue::getInstance().setWakeHandler([wakeType, semaphore] {
            SDL_Event wake{};
            wake.type = wakeType;
            SDL_PushEvent(&wake);
            if (semaphore) SDL_SemPost(semaphore);
        });
    } else {
        loop->wakeEventType_ = 0;
        log("run loop: no SDL event type is left for waking the loop; posted work waits up to %.1f s",
            kLongestWaitSeconds);
    }

    log("run loop: %s surface %dx%d pixels, %s", loop->surface_->getVideoDriver().c_str(),
        loop->surface_->getDrawableWidth(), loop->surface_->getDrawableHeight(),
        loop->surface_->getGlDescription().c_str());
    log("run loop: changed frames are drawn %s",
        !loop->keepsPicture_      ? "whole"
            : loop->screenBuffer_ ? "in part, in a screen buffer copied to the window for each swap"
                                  : "in part, over the surface's own picture");
    instance_ = loop.get();
    return loop;
}

DesktopRunLoop::~DesktopRunLoop()
{
    if (instance_ == this) instance_ = nullptr;
    EngineThreadQueue::getInstance().setWakeHandler({});
    if (wakeSemaphore_) SDL_DestroySemaphore(wakeSemaphore_);
    if (checkUnchangedFrames_) {
        log("run loop: %lu unchanged frames checked, %lu of them showed a change that was never marked", checkedFrames_,
            unmarkedChanges_);
        log("run loop: %lu frames drawn in part checked against a whole draw, %lu of them differed; %zu put the "
            "still picture back",
            frames_->getPartsChecked(), frames_->getPartsDiffering(), backend_->getStillRestoreCount());
    }
    // Textures still held by the scene keep GL copies that go with the back end's context, so the
    // renderer goes before the surface and its context.
    frames_.reset();
    view_.reset();
    renderer_.reset();
    surface_.reset();
}

bool DesktopRunLoop::launchApplication()
{
    Application* application = Application::getInstance();
    if (!application) {
        log("run loop: there is no application object to launch; nothing will be shown");
        return false;
    }
    if (!application->applicationDidFinishLaunching()) {
        log("run loop: the application refused to launch");
        return false;
    }
    // The application may have changed the design size while launching.
    backend_->setDesignSize(Director::getInstance().getDesignSize());
    updateTextScale();
    return true;
}

void DesktopRunLoop::run()
{
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    Director& director = Director::getInstance();
    Clock::time_point lastStep = Clock::now();
    // The last wait was an idle one: nothing moved, nothing was due before a timer.
    bool idle = false;
    while (!director.isEndRequested() && !isStopRequested()) {
        if (idle && director.isAnimating()) {
            // Woken from an idle sleep. The time asleep belongs to the timers alone, and they get
            // it now, before the input and posted work that woke the loop are handed on: a fade
            // or a scroll that a tap starts then begins with a step of one frame and runs its
            // full length, however long the screen stood still.
            const double interval = director.getAnimationInterval();
            const double asleep = Seconds(Clock::now() - lastStep).count() - interval;
            if (asleep > 0) {
                director.getScheduler().update(float(asleep));
                lastStep += std::chrono::duration_cast<Clock::duration>(Seconds(asleep));
            }
        }
        idle = false;
        if (!pollEvents()) break;
        double wait = kLongestWaitSeconds;
        // In the background the application stops the animation: input is still taken, no
        // frame is stepped, and the time away is not stepped either.
        if (!director.isAnimating()) {
            lastStep = Clock::now();
        } else {
            // A frame is due one interval after the previous one when something changed (input
            // that moved a node, say) or the director has work now, else when its next timer is.
            const double interval = director.getAnimationInterval();
            const double due = ChangeTracker::getRevision() != drawnRevision_ ? 0 : director.secondsUntilNextStep();
            const Clock::time_point now = Clock::now();
            const double sinceStep = Seconds(now - lastStep).count();
            const double untilFrame = std::max(interval, due) - sinceStep;
            if (untilFrame <= 0) {
                lastStep = now;
                if (step(float(sinceStep))) present();
                continue;
            }
            wait = std::min(wait, untilFrame);
            idle = due > 0;
        }
        // Rounded up, so the loop does not wake a moment early and spin.
        const int waitMilliseconds = std::max(1, int(std::ceil(wait * 1000)));
        if (sdlWaits_ || !wakeSemaphore_) {
            SDL_WaitEventTimeout(nullptr, waitMilliseconds);
        } else if (SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0) {
            // Nothing but posted work can come in here; a post wakes the wait at once.
            SDL_SemWaitTimeout(wakeSemaphore_, Uint32(waitMilliseconds));
            while (SDL_SemTryWait(wakeSemaphore_) == 0) {}
        }
    }
}

bool DesktopRunLoop::pollEvents()
{
    Director& director = Director::getInstance();
    EventDispatcher& dispatcher = director.getEventDispatcher();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // The window system may have lost the picture: the next frame draws it again.
                renderer_->forgetKeptFrame();
                ChangeTracker::markChanged();
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                handleResize();
            } else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                // A minimised window is the desktop's background: the game stops its frames
                // and music as a phone app does.
                setInBackground(true);
            } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
                setInBackground(false);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                ++nextTouchId_;
                dispatcher.dispatchTouchBegan(nextTouchId_,
                                              surface_->windowToDesign(float(event.button.x), float(event.button.y),
                                                                       director.getDesignSize()));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_)
                dispatcher.dispatchTouchMoved(nextTouchId_,
                                              surface_->windowToDesign(float(event.motion.x), float(event.motion.y),
                                                                       director.getDesignSize()));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                dispatcher.dispatchTouchEnded(nextTouchId_,
                                              surface_->windowToDesign(float(event.button.x), float(event.button.y),
                                                                       director.getDesignSize()));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.key.keysym.sym == SDLK_F5) {
                if (event.type == SDL_KEYDOWN && !event.key.repeat && reloadHook_) reloadHook_();
            } else if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_BACKSPACE) {
                if (event.type == SDL_KEYUP) dispatcher.dispatchKeyReleased(static_cast<int>(KeyCode::Back));
                else if (!event.key.repeat) dispatcher.dispatchKeyPressed(static_cast<int>(KeyCode::Back));
            }
            break;
        default:
            break;
        }
    }
    return !quit_;
}

void DesktopRunLoop::setInBackground(bool background)
{
    Application* application = Application::getInstance();
    if (background == inBackground_ || !application) return;
    inBackground_ = background;
    if (background) application->applicationDidEnterBackground();
    else application->applicationWillEnterForeground();
}

void DesktopRunLoop::handleResize()
{
    const int width = surface_->getDrawableWidth();
    const int height = surface_->getDrawableHeight();
    backend_->setFramebufferSize(width, height);
    view_->setFrameSize(Size(float(width), float(height)));
    updateTextScale();
    renderer_->forgetKeptFrame();
    ChangeTracker::markChanged();
}

void DesktopRunLoop::updateTextScale()
{
    const Size& design = backend_->getDesignSize();
    renderer_->setViewScale(float(backend_->getFramebufferWidth()) / design.width,
                            float(backend_->getFramebufferHeight()) / design.height);
}

bool DesktopRunLoop::step(float dt)
{
    Director::getInstance().mainLoopStep(dt);
    if (ChangeTracker::getRevision() == drawnRevision_) {
        if (checkUnchangedFrames_) checkUnchangedFrame();
        return false;
    }
    return drawChanges();
}

void DesktopRunLoop::queueScene()
{
    renderer_->addClear(Color4F{0, 0, 0, 1});
    if (Scene* scene = Director::getInstance().getRunningScene()) scene->visit(*renderer_, AffineTransform::identity());
}

void DesktopRunLoop::draw()
{
    queueScene();
    renderer_->takeFrameDamage();  // kept, for the next frame to be compared with
    renderQueue();
}

bool DesktopRunLoop::drawChanges()
{
    queueScene();
    if (checkUnchangedFrames_) drawnFingerprint_ = renderer_->getQueueFingerprint();
    const bool inPart = keepsPicture_ && (!screenBuffer_ || backend_->hasScreenBuffer());
    // Marked but drawn as before (Nothing): the picture there is the frame, and there is nothing
    // to show anew.
    const bool drawn = frames_->draw(inPart, [this] { queueScene(); }) != PartFrameDrawer::Drawn::Nothing;
    if (drawn) ++drawnFrames_;
    // Taken after the draw: what a visit itself settles (a lazy layout, a glyph put in the
    // atlas) is in this frame already.
    drawnRevision_ = ChangeTracker::getRevision();
    return drawn;
}

void DesktopRunLoop::renderQueue()
{
    if (checkUnchangedFrames_) drawnFingerprint_ = renderer_->getQueueFingerprint();
    renderer_->render();
    ++drawnFrames_;
    drawnRevision_ = ChangeTracker::getRevision();
}

void DesktopRunLoop::checkUnchangedFrame()
{
    queueScene();
    const uint64_t fingerprint = renderer_->getQueueFingerprint();
    renderer_->clear();
    ++checkedFrames_;
    if (fingerprint == drawnFingerprint_) return;
    ++unmarkedChanges_;
    drawnFingerprint_ = fingerprint;
    log("run loop: frame %u would draw differently from the last frame drawn, but no change was marked; "
        "a window would keep showing the old picture",
        Director::getInstance().getTotalFrames());
}

void DesktopRunLoop::present()
{
    if (!backend_->copyScreenToWindow()) {
        // The screen buffer is given up (logged): the frame is drawn again, whole, in the window.
        renderer_->forgetKeptFrame();
        draw();
    }
    surface_->swapBuffers();
}

Image DesktopRunLoop::readFrame()
{
    return backend_->readImage(0, 0, backend_->getFramebufferWidth(), backend_->getFramebufferHeight());
}

}  // namespace engine
