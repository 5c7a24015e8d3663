// The desktop run loop in a window of SDL's offscreen driver: SDL input reaches the event
// dispatcher as touches in design points and as the back key, the loop runs the application's
// frames until the game ends or the window closes, and asset folders become the search path.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/DesktopRunLoop.h"
#include "engine/platform/SdlGlSurface.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/DisplayView.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/EventTouch.h"
#include "engine/runtime/KeyCode.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Scene.h"

using engine::Director;
using engine::Vec2;

namespace {

// Ends the game after a number of frames, or never (-1).
class CountingApplication : public engine::Application {
public:
    explicit CountingApplication(int framesBeforeEnd) : framesBeforeEnd_(framesBeforeEnd) {}
    bool applicationDidFinishLaunching() override
    {
        Director& director = Director::getInstance();
        director.setDesignSize(engine::Size(640, 960));
        engine::Scene* scene = engine::Scene::create();
        scene->schedule(
            [this](float) {
                ++frames;
                if (frames == framesBeforeEnd_) Director::getInstance().end();
            },
            "frames");
        director.runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { lifecycle.push_back("background"); }
    void applicationWillEnterForeground() override { lifecycle.push_back("foreground"); }
    int frames = 0;
    std::vector<std::string> lifecycle;

private:
    int framesBeforeEnd_;
};

class DesktopRunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance().reset(); }
    void TearDown() override
    {
        Director::getInstance().reset();
        engine::AutoreleasePool::getInstance().drain();
        loop_.reset();
    }
    void makeWindow(int width, int height)
    {
        engine::DesktopRunOptions options;
        options.width = width;
        options.height = height;
        options.assetFolders = {"first", "", "second"};
        loop_ = engine::DesktopRunLoop::create(options);
        ASSERT_TRUE(loop_) << "no window from SDL's offscreen driver";
    }
    static void push(const SDL_Event& event)
    {
        SDL_Event copy = event;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }
    static void pushMouse(Uint32 type, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        push(event);
    }
    static void pushKey(Uint32 type, SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        push(event);
    }

    std::unique_ptr<engine::DesktopRunLoop> loop_;
};

TEST_F(DesktopRunLoopTest, MousePressesAreTouchesInDesignPointsAndEscapeOrBackspaceTheBackKey)
{
    // Stretched to fit on each axis on its own: 2 design points per unit across, 1.5 up.
    makeWindow(320, 640);
    std::vector<Vec2> began, ended;
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&began](engine::Touch* touch, engine::EventTouch*) {
        began.push_back(touch->getLocation());
        return true;
    };
    touches->onTouchEnded = [&ended](engine::Touch* touch, engine::EventTouch*) { ended.push_back(touch->getLocation()); };
    std::vector<int> pressed, released;
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [&pressed](engine::KeyCode code, engine::Event*) { pressed.push_back(static_cast<int>(code)); };
    keys->onKeyReleased = [&released](engine::KeyCode code, engine::Event*) { released.push_back(static_cast<int>(code)); };
    engine::EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
    dispatcher.addEventListenerWithFixedPriority(touches, 1);
    dispatcher.addEventListenerWithFixedPriority(keys, 1);

    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    pushMouse(SDL_MOUSEBUTTONDOWN, 80, 160);
    pushMouse(SDL_MOUSEBUTTONUP, 240, 640);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_BACKSPACE);
    pushKey(SDL_KEYUP, SDLK_a);
    EXPECT_TRUE(loop_->pollEvents());

    ASSERT_EQ(began.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    // Window origin top left, y down; design origin bottom left, y up.
    EXPECT_FLOAT_EQ(began[0].x, 160);
    EXPECT_FLOAT_EQ(began[0].y, 720);
    EXPECT_FLOAT_EQ(ended[0].x, 480);
    EXPECT_FLOAT_EQ(ended[0].y, 0);
    EXPECT_EQ(pressed, std::vector<int>{6});
    EXPECT_EQ(released, (std::vector<int>{6, 6}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(loop_->pollEvents());
}

TEST_F(DesktopRunLoopTest, RunStepsTheApplicationsFramesUntilItEndsAndSetsTheSearchPath)
{
    CountingApplication application(5);
    makeWindow(320, 480);
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(), (std::vector<std::string>{"first", "second"}));
    ASSERT_TRUE(loop_->launchApplication());
    ASSERT_NE(engine::DisplayView::getCurrent(), nullptr);
    EXPECT_FLOAT_EQ(engine::DisplayView::getCurrent()->getFrameSize().width, float(loop_->getSurface().getDrawableWidth()));
    loop_->run();
    EXPECT_EQ(application.frames, 5);
}

TEST_F(DesktopRunLoopTest, ClosingTheWindowStopsTheLoopWithoutEndingTheGame)
{
    CountingApplication application(-1);
    makeWindow(640, 960);
    ASSERT_TRUE(loop_->launchApplication());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    loop_->run();
    EXPECT_EQ(application.frames, 0);
    EXPECT_FALSE(Director::getInstance().isEndRequested());
}

TEST_F(DesktopRunLoopTest, MinimisingTheWindowSendsTheApplicationToTheBackgroundOnce)
{
    CountingApplication application(-1);
    makeWindow(640, 960);
    ASSERT_TRUE(loop_->launchApplication());
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (Uint8 change : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                         SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_MINIMIZED}) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = change;
        push(event);
    }
    EXPECT_TRUE(loop_->pollEvents());
    EXPECT_EQ(application.lifecycle, (std::vector<std::string>{"background", "foreground", "background"}));
}

TEST_F(DesktopRunLoopTest, WithoutAnApplicationObjectNothingLaunches)
{
    makeWindow(640, 960);
    EXPECT_FALSE(loop_->launchApplication());
}

}  // namespace
