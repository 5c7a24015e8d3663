#include "engine/platform/SdlGlSurface.h"

#include <SDL.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

struct SdlGlSurface::Handles {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    ~Handles()
    {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

void setContextAttributes(const GlSurfaceOptions& options)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, options.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, options.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, options.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, options.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::string glString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "?";
}

}  // namespace

SdlGlSurface::SdlGlSurface(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

SdlGlSurface::~SdlGlSurface() = default;

std::unique_ptr<SdlGlSurface> SdlGlSurface::create(const GlSurfaceOptions& options)
{
    // Both hints must be in place before the video subsystem starts.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // An SDL_VIDEODRIVER in the environment wins over this default (xvfb-run with "x11").
    if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("GL surface: SDL video could not start (%s); without a display run headless "
            "(SDL_VIDEODRIVER=offscreen)",
            SDL_GetError());
        return nullptr;
    }
    auto handles = std::make_unique<Handles>();
    const char* driverName = SDL_GetCurrentVideoDriver();
    std::string driver = driverName ? driverName : "";
    bool offscreen = driver == "offscreen";

    setContextAttributes(options);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    // Headless under another driver (a virtual X server) the window stays mapped: an unmapped
    // window owns no pixels, so reading them back would give nothing.
    if (offscreen) flags |= SDL_WINDOW_HIDDEN;
    if (options.resizable && !options.headless) flags |= SDL_WINDOW_RESIZABLE;
    int width = options.width, height = options.height;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect usable{};
    // A window larger than the display would open partly off it (with no window manager to move
    // it, from a negative position), its text and buttons out of reach.
    if (!options.headless && !offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0
        && (width > usable.w || height > usable.h)) {
        fitInto(options.fitAspect, usable.w, usable.h, width, height);
        x = usable.x + (usable.w - width) / 2;
        y = usable.y + (usable.h - height) / 2;
        log("GL surface: a %dx%d window does not fit into the display's usable %dx%d at (%d, %d); it opens at "
            "%dx%d, the design's aspect, at (%d, %d)",
            options.width, options.height, usable.w, usable.h, usable.x, usable.y, width, height, x, y);
    }
    handles->window = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
    if (!handles->window) {
        log("GL surface: no %dx%d window from the \"%s\" video driver (%s)", width, height, driver.c_str(),
            SDL_GetError());
        return nullptr;
    }
    handles->context = SDL_GL_CreateContext(handles->window);
    if (!handles->context) {
        log("GL surface: no OpenGL ES 2 context from the \"%s\" video driver (%s); Mesa's EGL and "
            "llvmpipe (libegl-mesa0, libgl1-mesa-dri) provide one without a display; failing that, run "
            "under xvfb-run with SDL_VIDEODRIVER=x11",
            driver.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(handles->window, handles->context);
    if (!offscreen && SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        log("GL surface: no vertical sync on \"%s\" (%s); frames are paced by the loop alone", driver.c_str(),
            SDL_GetError());

    std::unique_ptr<SdlGlSurface> surface(new SdlGlSurface(std::move(handles)));
    surface->headless_ = options.headless || offscreen;
    surface->videoDriver_ = driver;
    surface->glDescription_ = glString(GL_VERSION) + ", " + glString(GL_RENDERER);
    log("GL surface: %dx%d pixels on \"%s\", %s", surface->getDrawableWidth(), surface->getDrawableHeight(),
        driver.c_str(), surface->glDescription_.c_str());
    return surface;
}

void SdlGlSurface::makeCurrent() { SDL_GL_MakeCurrent(handles_->window, handles_->context); }

void SdlGlSurface::swapBuffers()
{
    if (videoDriver_ == "offscreen") glFinish();
    else SDL_GL_SwapWindow(handles_->window);
}

int SdlGlSurface::getDrawableWidth() const
{
    int width = 0;
    SDL_GL_GetDrawableSize(handles_->window, &width, nullptr);
    return width;
}

int SdlGlSurface::getDrawableHeight() const
{
    int height = 0;
    SDL_GL_GetDrawableSize(handles_->window, nullptr, &height);
    return height;
}

int SdlGlSurface::getWindowWidth() const
{
    int width = 0;
    SDL_GetWindowSize(handles_->window, &width, nullptr);
    return width;
}

int SdlGlSurface::getWindowHeight() const
{
    int height = 0;
    SDL_GetWindowSize(handles_->window, nullptr, &height);
    return height;
}

Vec2 SdlGlSurface::windowToDesign(float x, float y, const Size& designSize) const
{
    int width = getWindowWidth();
    int height = getWindowHeight();
    if (width <= 0 || height <= 0) return Vec2();
    return Vec2(x * designSize.width / float(width), (float(height) - y) * designSize.height / float(height));
}

void SdlGlSurface::setTitle(const std::string& title)
{
    if (handles_ && handles_->window && !headless_) SDL_SetWindowTitle(handles_->window, title.c_str());
}

void* SdlGlSurface::getProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void SdlGlSurface::fitInto(const Size& aspect, int areaWidth, int areaHeight, int& width, int& height)
{
    if (aspect.width <= 0 || aspect.height <= 0) {
        width = std::max(1, areaWidth);
        height = std::max(1, areaHeight);
        return;
    }
    // The side that limits the fit takes the area's whole length; the other is rounded down.
    if (double(areaWidth) * aspect.height <= double(areaHeight) * aspect.width) {
        width = areaWidth;
        height = int(std::floor(double(areaWidth) * aspect.height / aspect.width));
    } else {
        height = areaHeight;
        width = int(std::floor(double(areaHeight) * aspect.width / aspect.height));
    }
    width = std::max(1, width);
    height = std::max(1, height);
}

}  // namespace engine
