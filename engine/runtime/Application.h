// The application object: the game derives from it and the platform layer calls its hooks.
// There is one at a time; its constructor makes it the instance and its destructor clears that.
#pragma once

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Null when no application object exists.
    static Application* getInstance() { return instance_; }

    // The engine is up: set up the display and run the first scene. False stops the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

private:
    static Application* instance_;
};

}  // namespace engine
