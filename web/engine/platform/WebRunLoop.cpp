#include "engine/platform/WebRunLoop.h"

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/AffineTransform.h"
#include "engine/base/ChangeTracker.h"
#include "engine/base/Color.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/base/Log.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Image.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/DisplayView.h"
#include "engine/runtime/KeyCode.h"
#include "engine/platform/PartFrameDrawer.h"
#include "engine/scene/Scene.h"

namespace engine {

WebRunLoop* WebRunLoop::instance_ = nullptr;

namespace {

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* user)
{
    auto* loop = static_cast<WebRunLoop*>(user);
    const auto phase = type == EMSCRIPTEN_EVENT_TOUCHSTART ? WebRunLoop::TouchPhase::Began
        : type == EMSCRIPTEN_EVENT_TOUCHMOVE               ? WebRunLoop::TouchPhase::Moved
                                                           : WebRunLoop::TouchPhase::Ended;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) continue;
        loop->queueTouch(phase, int(touch.identifier), float(touch.targetX), float(touch.targetY));
    }
    // Handled here, so the browser neither scrolls the page nor makes mouse events of the touch.
    return EM_TRUE;
}

// A mouse press is one touch of its own id, apart from the ids fingers have.
constexpr int kMouseTouchId = -1;

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* user)
{
    static bool pressed = false;
    auto* loop = static_cast<WebRunLoop*>(user);
    if (event->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    WebRunLoop::TouchPhase phase;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (pressed) return EM_TRUE;
        pressed = true;
        phase = WebRunLoop::TouchPhase::Began;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (!pressed) return EM_FALSE;
        phase = WebRunLoop::TouchPhase::Moved;
    } else {
        if (!pressed) return EM_FALSE;
        pressed = false;
        phase = WebRunLoop::TouchPhase::Ended;
    }
    loop->queueTouch(phase, kMouseTouchId, float(event->targetX), float(event->targetY));
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* user)
{
    if (std::string(event->key) != "Escape") return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && event->repeat) return EM_TRUE;
    static_cast<WebRunLoop*>(user)->queueBackKey(type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user)
{
    static_cast<WebRunLoop*>(user)->setInBackground(event->hidden != 0);
    return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* user)
{
    static_cast<WebRunLoop*>(user)->handleResize();
    return EM_FALSE;
}

// Returning true prevents the loss's default, which lets the browser give the context back.
EM_BOOL onContextLost(int, const void*, void* user)
{
    static_cast<WebRunLoop*>(user)->handleContextLost();
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void* user)
{
    static_cast<WebRunLoop*>(user)->handleContextRestored();
    return EM_TRUE;
}

// The one GL function the back end looks up: WebGL 2's blit, for the screen buffer's copy to the
// canvas and the still picture. Linked directly, so the module carries no table of every function.
void* webGlFunction(const char* name)
{
    return std::strcmp(name, "glBlitFramebuffer") == 0 ? reinterpret_cast<void*>(&glBlitFramebuffer) : nullptr;
}

}  // namespace

std::unique_ptr<WebRunLoop> WebRunLoop::create(const WebRunOptions& options)
{
    if (instance_) {
        log("run loop: a second loop was asked for; the first one stays");
        return nullptr;
    }
    std::unique_ptr<WebRunLoop> loop(new WebRunLoop());
    loop->options_ = options;
    const char* canvas = loop->options_.canvas.c_str();

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    if (Application* application = Application::getInstance()) {
        const GLContextAttrs wanted = application->getGLContextAttrs();
        attributes.depth = wanted.depthBits > 0;
        attributes.stencil = wanted.stencilBits > 0;
    }
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attributes);
    if (context <= 0) {
        log("run loop: this browser gives no WebGL 2 context on %s (error %d); nothing can be drawn", canvas,
            int(context));
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    loop->context_ = uintptr_t(context);

    if (options.driven) {
        emscripten_set_canvas_element_size(canvas, options.width, options.height);
    } else {
        loop->handleResize();
    }
    auto backend = loop->makeBackend();
    if (!backend) {
        log("run loop: the GL back end could not be made on WebGL 2; nothing can be drawn");
        return nullptr;
    }
    loop->backend_ = backend.get();
    loop->renderer_ = std::make_unique<Renderer>(std::move(backend));
    Renderer::setCurrent(loop->renderer_.get());
    loop->view_ = std::make_unique<DisplayView>(
        Size(float(loop->backend_->getFramebufferWidth()), float(loop->backend_->getFramebufferHeight())));
    loop->updateTextScale();
    loop->frames_ = std::make_unique<PartFrameDrawer>(*loop->renderer_, *loop->backend_);
    loop->frames_->setChecking(options.checkPartFrames);

    WebRunLoop* self = loop.get();
    emscripten_set_touchstart_callback(canvas, self, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(canvas, self, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(canvas, self, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(canvas, self, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(canvas, self, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(canvas, self, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(canvas, self, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, onVisibility);
    if (!options.driven) emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, onResize);
    emscripten_set_webglcontextlost_callback(canvas, self, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, self, EM_FALSE, onContextRestored);
    EngineThreadQueue::getInstance().setWakeHandler([self] { self->scheduleFrame(); });

    log("run loop: WebGL 2 canvas %dx%d pixels%s; changed frames are drawn %s", self->backend_->getFramebufferWidth(),
        self->backend_->getFramebufferHeight(), options.driven ? ", driven" : "",
        self->backend_->hasScreenBuffer() ? "in part, in a screen buffer copied to the canvas" : "whole");
    instance_ = self;
    return loop;
}

std::unique_ptr<GlRenderBackend> WebRunLoop::makeBackend() const
{
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(options_.canvas.c_str(), &width, &height);
    // The browser keeps no program binaries across pages, so there is no store.
    auto backend =
        GlRenderBackend::create(Director::getInstance().getDesignSize(), width, height, std::string(), webGlFunction);
    // WebGL keeps nothing of the canvas's picture from one shown frame to the next, so frames are
    // drawn in a screen buffer that keeps it, in part where they change, and copied to the canvas.
    // The canvas is itself a framebuffer object to the browser: rows in GL's order.
    if (backend && !options_.wholeFrames) backend->useScreenBuffer(false);
    return backend;
}

WebRunLoop::~WebRunLoop()
{
    if (instance_ == this) instance_ = nullptr;
    EngineThreadQueue::getInstance().setWakeHandler({});
    if (timer_) emscripten_clear_timeout(timer_);
    frames_.reset();
    view_.reset();
    renderer_.reset();
    if (context_) emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
}

bool WebRunLoop::launchApplication()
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
    backend_->setDesignSize(Director::getInstance().getDesignSize());
    updateTextScale();
    return true;
}

void WebRunLoop::start()
{
    if (options_.driven) return;
    running_ = true;
    lastStepMs_ = emscripten_get_now();
    scheduleFrame();
}

void WebRunLoop::scheduleFrame()
{
    if (!running_ || frameRequested_) return;
    Director& director = Director::getInstance();
    if (director.isEndRequested() || !director.isAnimating()) return;
    const double interval = director.getAnimationInterval();
    const bool changed = ChangeTracker::getRevision() != drawnRevision_ || !touches_.empty() || !keys_.empty();
    const double due = changed ? 0 : director.secondsUntilNextStep();
    if (!std::isfinite(due)) return;
    if (timer_) {
        emscripten_clear_timeout(timer_);
        timer_ = 0;
    }
    const double sinceStep = (emscripten_get_now() - lastStepMs_) / 1000;
    const double untilFrame = std::max(interval, due) - sinceStep;
    // Within a display frame of being due: the next animation frame; later, a timer first, so a
    // page waiting for a timer seconds away asks for no frames meanwhile.
    if (untilFrame <= interval) {
        frameRequested_ = true;
        emscripten_request_animation_frame(frameCallback, this);
    } else {
        timer_ = emscripten_set_timeout(timerCallback, (untilFrame - interval) * 1000, this);
    }
}

void WebRunLoop::timerCallback(void* user)
{
    auto* loop = static_cast<WebRunLoop*>(user);
    loop->timer_ = 0;
    loop->scheduleFrame();
}

int WebRunLoop::frameCallback(double time, void* user)
{
    auto* loop = static_cast<WebRunLoop*>(user);
    loop->frameRequested_ = false;
    if (!loop->running_ || loop->inBackground_) return EM_FALSE;
    const double sinceStep = std::max(0.0, (time - loop->lastStepMs_) / 1000);
    loop->lastStepMs_ = time;
    if (loop->step(float(sinceStep))) loop->present();
    if (Director::getInstance().isEndRequested()) {
        loop->running_ = false;
        if (loop->endedHook_) loop->endedHook_();
        return EM_FALSE;
    }
    loop->scheduleFrame();
    return EM_FALSE;
}

void WebRunLoop::queueTouch(TouchPhase phase, int id, float cssX, float cssY)
{
    const Size& design = Director::getInstance().getDesignSize();
    Vec2 point;
    if (cssWidth_ > 0 && cssHeight_ > 0)
        point = Vec2(cssX * design.width / cssWidth_, (cssHeight_ - cssY) * design.height / cssHeight_);
    touches_.push_back({phase, id, point});
    scheduleFrame();
}

void WebRunLoop::queueBackKey(bool pressed)
{
    keys_.push_back(pressed);
    scheduleFrame();
}

void WebRunLoop::deliverInput()
{
    EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
    // Taken first: a handler may end the game, and events queued meanwhile wait for the next step.
    std::vector<QueuedTouch> touches;
    touches.swap(touches_);
    std::vector<bool> keys;
    keys.swap(keys_);
    for (const QueuedTouch& touch : touches) {
        if (touch.phase == TouchPhase::Began) dispatcher.dispatchTouchBegan(touch.id, touch.design);
        else if (touch.phase == TouchPhase::Moved) dispatcher.dispatchTouchMoved(touch.id, touch.design);
        else dispatcher.dispatchTouchEnded(touch.id, touch.design);
    }
    for (bool pressed : keys) {
        if (pressed) dispatcher.dispatchKeyPressed(static_cast<int>(KeyCode::Back));
        else dispatcher.dispatchKeyReleased(static_cast<int>(KeyCode::Back));
    }
}

void WebRunLoop::setInBackground(bool background)
{
    Application* application = Application::getInstance();
    if (background == inBackground_ || !application) return;
    inBackground_ = background;
    if (background) {
        application->applicationDidEnterBackground();
    } else {
        application->applicationWillEnterForeground();
        // The time away is not stepped.
        lastStepMs_ = emscripten_get_now();
        ChangeTracker::markChanged();
        scheduleFrame();
    }
}

void WebRunLoop::handleResize()
{
    const char* canvas = options_.canvas.c_str();
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(canvas, &cssWidth, &cssHeight);
    cssWidth_ = float(cssWidth);
    cssHeight_ = float(cssHeight);
    if (options_.driven) return;
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = std::max(1, int(std::lround(cssWidth * ratio)));
    const int height = std::max(1, int(std::lround(cssHeight * ratio)));
    int oldWidth = 0, oldHeight = 0;
    emscripten_get_canvas_element_size(canvas, &oldWidth, &oldHeight);
    if (width == oldWidth && height == oldHeight && backend_) return;
    emscripten_set_canvas_element_size(canvas, width, height);
    if (!backend_) return;
    // The screen buffer is made again at the new size, holding nothing known.
    backend_->setFramebufferSize(width, height);
    view_->setFrameSize(Size(float(width), float(height)));
    updateTextScale();
    renderer_->forgetKeptFrame();
    ChangeTracker::markChanged();
    scheduleFrame();
}

void WebRunLoop::handleContextLost()
{
    if (contextLost_) return;
    contextLost_ = true;
    log("run loop: the WebGL context is lost; the story goes on undrawn until the browser gives it back");
    // Its GL names went with the context; the back end is dropped without deleting them.
    backend_->forgetContext();
    renderer_->replaceBackend(std::make_unique<NullRenderBackend>());
    backend_ = nullptr;
}

void WebRunLoop::handleContextRestored()
{
    if (!contextLost_) return;
    emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
    std::unique_ptr<GlRenderBackend> backend = makeBackend();
    if (!backend) {
        log("run loop: the WebGL context is back, but no GL back end can be made in it; nothing is drawn");
        return;
    }
    backend_ = backend.get();
    renderer_->replaceBackend(std::move(backend));
    frames_->setBackend(*backend_);
    contextLost_ = false;
    // The canvas may have been resized meanwhile.
    view_->setFrameSize(Size(float(backend_->getFramebufferWidth()), float(backend_->getFramebufferHeight())));
    updateTextScale();
    log("run loop: the WebGL context is back; textures are uploaded again and the next frame is drawn whole");
    ChangeTracker::markChanged();
    scheduleFrame();
}

void WebRunLoop::updateTextScale()
{
    const Size& design = backend_->getDesignSize();
    renderer_->setViewScale(float(backend_->getFramebufferWidth()) / design.width,
                            float(backend_->getFramebufferHeight()) / design.height);
}

bool WebRunLoop::step(float dt)
{
    if (cssWidth_ <= 0) handleResize();
    deliverInput();
    Director::getInstance().mainLoopStep(dt);
    if (contextLost_) {
        // Nothing can be drawn; the frame after the context comes back shows what changed. Taken
        // as drawn meanwhile, so that a change alone asks for no more frames.
        drawnRevision_ = ChangeTracker::getRevision();
        return false;
    }
    if (ChangeTracker::getRevision() == drawnRevision_) return false;
    queueScene();
    const PartFrameDrawer::Drawn drawn = frames_->draw(backend_->hasScreenBuffer(), [this] { queueScene(); });
    drawnRevision_ = ChangeTracker::getRevision();
    if (drawn == PartFrameDrawer::Drawn::Nothing) return false;
    ++drawnFrames_;
    return true;
}

void WebRunLoop::queueScene()
{
    renderer_->addClear(Color4F{0, 0, 0, 1});
    if (Scene* scene = Director::getInstance().getRunningScene()) scene->visit(*renderer_, AffineTransform::identity());
}

void WebRunLoop::draw()
{
    if (contextLost_) return;
    queueScene();
    renderer_->takeFrameDamage();  // kept, for the next frame to be compared with
    renderer_->render();
    ++drawnFrames_;
    drawnRevision_ = ChangeTracker::getRevision();
}

void WebRunLoop::present()
{
    if (contextLost_ || backend_->copyScreenToWindow()) return;
    // The screen buffer is given up (logged): the frame is drawn again, whole, on the canvas.
    renderer_->forgetKeptFrame();
    draw();
}

unsigned long WebRunLoop::getFramesDrawnInPart() const { return frames_->getPartsDrawn(); }

unsigned long WebRunLoop::getPartFramesChecked() const { return frames_->getPartsChecked(); }

unsigned long WebRunLoop::getPartFramesDiffering() const { return frames_->getPartsDiffering(); }

Image WebRunLoop::readFrame()
{
    if (contextLost_) return Image();
    return backend_->readImage(0, 0, backend_->getFramebufferWidth(), backend_->getFramebufferHeight());
}

}  // namespace engine
