#include "engine/platform/DesktopRunLoop.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/DisplayView.h"
#include "engine/runtime/KeyCode.h"
#include "engine/platform/SdlGlSurface.h"
#include "engine/scene/Scene.h"

namespace engine {

DesktopRunLoop* DesktopRunLoop::instance_ = nullptr;
std::atomic<bool> DesktopRunLoop::stopRequested_{false};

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
                                           loop->surface_->getDrawableHeight());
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

    log("run loop: %s surface %dx%d pixels, %s", loop->surface_->getVideoDriver().c_str(),
        loop->surface_->getDrawableWidth(), loop->surface_->getDrawableHeight(),
        loop->surface_->getGlDescription().c_str());
    instance_ = loop.get();
    return loop;
}

DesktopRunLoop::~DesktopRunLoop()
{
    if (instance_ == this) instance_ = nullptr;
    // Textures still held by the scene keep GL copies that go with the back end's context, so the
    // renderer goes before the surface and its context.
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
    Director& director = Director::getInstance();
    while (!director.isEndRequested() && !isStopRequested()) {
        const Clock::time_point start = Clock::now();
        if (!pollEvents()) break;
        // In the background the application stops the animation: input is still taken, no
        // frame is stepped.
        if (director.isAnimating()) {
            step(kFrameSeconds);
            present();
        }
        // Without vsync (or when the display refreshes faster) the loop keeps to the interval.
        const auto interval = std::chrono::duration<double>(director.getAnimationInterval());
        const auto spent = Clock::now() - start;
        if (spent < interval) std::this_thread::sleep_for(interval - spent);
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
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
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
                dispatcher.dispatchTouchBegan(nextTouchId_, surface_->windowToDesign(
                    float(event.button.x), float(event.button.y), director.getDesignSize()));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_)
                dispatcher.dispatchTouchMoved(nextTouchId_, surface_->windowToDesign(
                    float(event.motion.x), float(event.motion.y), director.getDesignSize()));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                dispatcher.dispatchTouchEnded(nextTouchId_, surface_->windowToDesign(
                    float(event.button.x), float(event.button.y), director.getDesignSize()));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_BACKSPACE) {
                if (event.type == SDL_KEYUP)
                    dispatcher.dispatchKeyReleased(static_cast<int>(KeyCode::Back));
                else if (!event.key.repeat)
                    dispatcher.dispatchKeyPressed(static_cast<int>(KeyCode::Back));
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
}

void DesktopRunLoop::updateTextScale()
{
    const Size& design = backend_->getDesignSize();
    renderer_->setViewScale(float(backend_->getFramebufferWidth()) / design.width,
                            float(backend_->getFramebufferHeight()) / design.height);
}

void DesktopRunLoop::step(float dt)
{
    Director::getInstance().mainLoopStep(dt);
    draw();
}

void DesktopRunLoop::draw()
{
    GlRenderBackend* backend = backend_;
    renderer_->addCustom([backend] { backend->clear(Color4F{0, 0, 0, 1}); });
    if (Scene* scene = Director::getInstance().getRunningScene())
        scene->visit(*renderer_, AffineTransform::identity());
    renderer_->render();
}

void DesktopRunLoop::present()
{
    surface_->swapBuffers();
}

Image DesktopRunLoop::readFrame()
{
    return backend_->readImage(0, 0, backend_->getFramebufferWidth(), backend_->getFramebufferHeight());
}

}  // namespace engine
