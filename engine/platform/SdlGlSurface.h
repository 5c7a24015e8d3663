// A drawing surface with an OpenGL ES 2 context, made through SDL2: a window on a desktop, or a
// surface of SDL's offscreen video driver when headless (Mesa's software renderer, no display).
// The context is current on the creating thread for the surface's life.
//
// SDL is told to install no signal handlers: inside a Java host the JVM owns the process's
// signals. The surface starts and stops only SDL's video subsystem, so audio set up elsewhere
// through SDL keeps running.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

struct GlSurfaceOptions {
    std::string title = "Story";
    // The window's size in screen units; the drawable may have more pixels on a dense display.
    int width = 640;
    int height = 960;
    // A window that does not fit into the display's usable area is made the largest of this
    // aspect that does (the design's, which the picture is stretched over), placed inside it.
    Size fitAspect{640, 960};
    // Use the offscreen video driver (unless SDL_VIDEODRIVER names another one) and no visible
    // window.
    bool headless = false;
    bool resizable = true;
    // Framebuffer bits asked of the context.
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
    // Wait for the display's refresh in swapBuffers (a window only).
    bool vsync = true;
};

class SdlGlSurface {
public:
    // Null when SDL's video, the window or the GL ES context cannot be had; the log says which
    // and why.
    static std::unique_ptr<SdlGlSurface> create(const GlSurfaceOptions& options);
    ~SdlGlSurface();
    SdlGlSurface(const SdlGlSurface&) = delete;
    SdlGlSurface& operator=(const SdlGlSurface&) = delete;

    void makeCurrent();
    // Shows the frame just drawn (a window); headless it only finishes the GL work.
    void swapBuffers();

    // In pixels of the default framebuffer: what the back end's viewport covers.
    int getDrawableWidth() const;
    int getDrawableHeight() const;
    // In screen units, as mouse positions are given.
    int getWindowWidth() const;
    int getWindowHeight() const;
    // A window position (origin top left, y down) as a point of a design space stretched over
    // the whole window in both directions (exact fit): origin bottom left, y up.
    Vec2 windowToDesign(float x, float y, const Size& designSize) const;

    // The window's title bar; nothing headless.
    void setTitle(const std::string& title);

    bool isHeadless() const { return headless_; }
    // The SDL video driver in use ("x11", "wayland", "offscreen").
    const std::string& getVideoDriver() const { return videoDriver_; }
    // GL_VERSION and GL_RENDERER of the context, for log lines.
    const std::string& getGlDescription() const { return glDescription_; }
    // A GL function of the current context by name (an extension's included); null when missing.
    static void* getProcAddress(const char* name);

    // The largest width x height of `aspect` inside an area of areaWidth x areaHeight, in whole
    // screen units (at least 1 x 1).
    static void fitInto(const Size& aspect, int areaWidth, int areaHeight, int& width, int& height);

private:
    struct Handles;
    explicit SdlGlSurface(std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> handles_;
    bool headless_ = false;
    std::string videoDriver_;
    std::string glDescription_;
};

}  // namespace engine
