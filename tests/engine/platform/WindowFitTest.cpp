// A window asked for at a size larger than the display: on a virtual X server (Xvfb) with a small
// screen and no window manager, the window opens inside the screen at the design's aspect, and the
// size chosen is logged. A window that fits keeps the size asked for.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/VirtualDisplay.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/DesktopRunLoop.h"
#include "engine/platform/SdlGlSurface.h"
#include "engine/runtime/Director.h"

namespace {

class WindowFitTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::getInstance().reset(); }
    void TearDown() override
    {
        // The window goes before its display: Xlib ends the process when its server goes first.
        loop_.reset();
        display_.reset();
        engine::Director::getInstance().reset();
        engine::AutoreleasePool::getInstance().drain();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    // Opens the run loop's window with SDL's X11 driver on a virtual display of 1280 x 1024.
    void openWindow(int width, int height)
    {
        display_ = std::make_unique<testsupport::VirtualDisplay>("1280x1024x24");
        const std::string& display = display_->name();
        ASSERT_FALSE(display.empty()) << "Xvfb (Debian package xvfb) did not start";
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        engine::DesktopRunOptions options;
        options.width = width;
        options.height = height;
        options.glProgramFile.clear();
        loop_ = engine::DesktopRunLoop::create(options);
        ASSERT_TRUE(loop_) << "no window on the virtual display " << display;
    }
    static SDL_Rect windowBounds()
    {
        SDL_Rect bounds{};
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_GetWindowPosition(window, &bounds.x, &bounds.y);
        SDL_GetWindowSize(window, &bounds.w, &bounds.h);
        return bounds;
    }

    std::unique_ptr<testsupport::VirtualDisplay> display_;
    std::unique_ptr<engine::DesktopRunLoop> loop_;
};

TEST_F(WindowFitTest, AWindowLargerThanTheDisplayOpensInsideItAtTheDesignsAspect)
{
    engine::LogCapture log;
    openWindow(1080, 1920);
    ASSERT_TRUE(loop_);
    const SDL_Rect bounds = windowBounds();
    EXPECT_EQ(bounds.w, 682);
    EXPECT_EQ(bounds.h, 1024);
    EXPECT_GE(bounds.x, 0);
    EXPECT_GE(bounds.y, 0);
    EXPECT_LE(bounds.x + bounds.w, 1280);
    EXPECT_LE(bounds.y + bounds.h, 1024);
    EXPECT_TRUE(
        log.contains("a 1080x1920 window does not fit into the display's usable 1280x1024 at (0, 0); it "
                     "opens at 682x1024, the design's aspect, at (299, 0)"));
    EXPECT_EQ(loop_->getSurface().getDrawableHeight(), 1024);
}

TEST_F(WindowFitTest, AWindowThatFitsKeepsTheSizeAskedFor)
{
    engine::LogCapture log;
    openWindow(480, 800);
    ASSERT_TRUE(loop_);
    const SDL_Rect bounds = windowBounds();
    EXPECT_EQ(bounds.w, 480);
    EXPECT_EQ(bounds.h, 800);
    EXPECT_FALSE(log.contains("does not fit"));
}

TEST(WindowFit, TheLimitingSideTakesTheWholeAreaAndTheOtherIsRoundedDown)
{
    const struct {
        int areaWidth, areaHeight, width, height;
    } cases[] = {
        {1280, 1024, 682, 1024},  // height limits
        {600, 1920, 600, 900},    // width limits
        {640, 960, 640, 960},     // exactly the aspect
        {1, 1, 1, 1},             // never below one unit
    };
    for (const auto& c : cases) {
        int width = 0, height = 0;
        engine::SdlGlSurface::fitInto(engine::Size(640, 960), c.areaWidth, c.areaHeight, width, height);
        EXPECT_EQ(width, c.width) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(height, c.height) << c.areaWidth << "x" << c.areaHeight;
    }
}

}  // namespace
