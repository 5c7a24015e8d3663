// The application object: one for the life of the process, made by the start hook. At launch it
// sets up the display (640 x 960 design points stretched over the whole screen, 60 frames a
// second), fills the mode table with the story screens and runs the loading screen; in the
// background the animation loop stops and the music pauses, in the foreground both go on.
// It has no state of its own.
#pragma once

#include "engine/base/Size.h"
#include "engine/runtime/Application.h"

// The design size, set at launch.
extern engine::Size _windowSize;

class AppDelegate : public engine::Application {
public:
    static constexpr float kDesignWidth = 640;
    static constexpr float kDesignHeight = 960;

    AppDelegate();
    ~AppDelegate() override;

    engine::GLContextAttrs getGLContextAttrs() const override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
