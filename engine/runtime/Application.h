// The application object: the game derives from it and the platform layer calls its hooks.
// There is one at a time; its constructor makes it the instance and its destructor clears that.
#pragma once

namespace engine {

// Framebuffer bits asked of the GL context; an application that draws with depth or stencil asks
// for more.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 16;
    int stencilBits = 0;
};

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Null when no application object exists.
    static Application* getInstance() { return instance_; }

    // Asked by the platform before it makes the drawing surface.
    virtual GLContextAttrs getGLContextAttrs() const { return GLContextAttrs(); }
    // The engine is up: set up the display and run the first scene. False stops the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

private:
    static Application* instance_;
};

}  // namespace engine
