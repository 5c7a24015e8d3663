// The desktop run loop in a window of SDL's offscreen driver: SDL input reaches the event
// dispatcher as touches in design points and as the back key, the loop runs the application's
// frames until the game ends or the window closes, and asset folders become the search path.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/DesktopRunLoop.h"
#include "engine/platform/SdlGlSurface.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/DisplayView.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/EventTouch.h"
#include "engine/runtime/FadeIn.h"
#include "engine/runtime/KeyCode.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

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
    touches->onTouchEnded = [&ended](engine::Touch* touch, engine::EventTouch*) {
        ended.push_back(touch->getLocation());
    };
    std::vector<int> pressed, released;
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [&pressed](engine::KeyCode code, engine::Event*) {
        pressed.push_back(static_cast<int>(code));
    };
    keys->onKeyReleased = [&released](engine::KeyCode code, engine::Event*) {
        released.push_back(static_cast<int>(code));
    };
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
    EXPECT_FLOAT_EQ(engine::DisplayView::getCurrent()->getFrameSize().width,
                    float(loop_->getSurface().getDrawableWidth()));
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

TEST_F(DesktopRunLoopTest, AFrameIsDrawnOnlyWhenSomethingThatShowsChanged)
{
    makeWindow(320, 480);
    Director& director = Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    auto* layer = engine::LayerColor::create(engine::Color4B{10, 20, 30, 255}, 100, 100);
    engine::Texture* texture = engine::Texture::create(4, 4);
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
    engine::ProgressTimer* bar = engine::ProgressTimer::create(engine::Sprite::createWithTexture(texture));
    for (engine::Node* node :
         {static_cast<engine::Node*>(layer), static_cast<engine::Node*>(sprite), static_cast<engine::Node*>(bar)})
        scene->addChild(node);
    director.runWithScene(scene);

    const unsigned long first = loop_->getDrawnFrameCount();
    EXPECT_TRUE(loop_->step(1.0f / 60)) << "the first frame";
    EXPECT_FALSE(loop_->step(1.0f / 60));
    EXPECT_FALSE(loop_->step(1.0f / 60));
    EXPECT_EQ(loop_->getDrawnFrameCount(), first + 1);

    const uint8_t pixel[4] = {255, 255, 255, 255};
    struct Case {
        const char* name;
        std::function<void()> change;
        bool draws;
    };
    const Case cases[] = {
        {"a move", [&] { sprite->setPosition(40, 50); }, true},
        {"a move to where it is", [&] { sprite->setPosition(40, 50); }, false},
        {"a scale", [&] { layer->setScale(2); }, true},
        {"hidden", [&] { sprite->setVisible(false); }, true},
        {"hidden again", [&] { sprite->setVisible(false); }, false},
        {"shown", [&] { sprite->setVisible(true); }, true},
        {"an opacity", [&] { layer->setOpacity(128); }, true},
        {"the same opacity", [&] { layer->setOpacity(128); }, false},
        {"a colour",
         [&] {
             layer->setColor(engine::Color3B{1, 2, 3});
         },
         true},
        {"a flip", [&] { sprite->setFlippedX(true); }, true},
        {"a texture's pixels", [&] { texture->updatePixels(0, 0, 1, 1, pixel); }, true},
        {"a bar's percentage", [&] { bar->setPercentage(40); }, true},
        {"the same percentage", [&] { bar->setPercentage(40); }, false},
        {"a new child",
         [&] {
             layer->addChild(engine::LayerColor::create(engine::Color4B{200, 0, 0, 255}, 10, 10));
         },
         true},
        // Marked, but the frame draws as the last one did: nothing to draw or show.
        {"a new child that draws nothing", [&] { layer->addChild(engine::Node::create()); }, false},
        {"a new z-order", [&] { sprite->setLocalZOrder(5); }, true},
        {"a new scene", [&] { director.replaceScene(engine::Scene::create()); }, true},
        {"a timer that changes nothing", [&] { director.getRunningScene()->scheduleOnce([](float) {}, 0, "idle"); },
         false},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(loop_->step(1.0f / 60), c.draws) << c.name;
        EXPECT_FALSE(loop_->step(1.0f / 60)) << "the frame after " << c.name;
    }
    // A picture asked for is drawn whatever changed.
    const unsigned long before = loop_->getDrawnFrameCount();
    loop_->draw();
    EXPECT_EQ(loop_->getDrawnFrameCount(), before + 1);
}

TEST_F(DesktopRunLoopTest, TheLoopSleepsBetweenTimersAndPostedWorkWakesItsWait)
{
    // A timer every 0.1 s that ends the game at its third call: a loop that stepped every 1/60 s
    // would run about 18 frames, one that sleeps until the timer about 4.
    makeWindow(320, 480);
    Director& director = Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    int calls = 0;
    scene->schedule(
        [&calls](float) {
            if (++calls == 3) Director::getInstance().end();
        },
        0.1f, "tick");
    director.runWithScene(scene);
    loop_->run();
    EXPECT_EQ(calls, 3);
    EXPECT_LE(director.getTotalFrames(), 8u);

    // Work posted from another thread puts an event in SDL's queue for the wait to return on.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::thread poster([] { engine::EngineThreadQueue::getInstance().post([] {}); });
    poster.join();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 16, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT), 1);
    engine::EngineThreadQueue::getInstance().runPending();
}

TEST_F(DesktopRunLoopTest, AFadeATapStartsAfterTheLoopSleptBeginsWithAStepOfOneFrame)
{
    // The screen stands still for 0.4 s (the loop sleeps), then a tap starts a 0.5 s fade-in.
    // After its first frame the fade must have moved by about a frame's share, not by the 0.4 s
    // the loop slept; a timer still gets the time asleep.
    makeWindow(320, 480);
    Director& director = Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    auto* layer = engine::LayerColor::create(engine::Color4B{255, 255, 255, 255}, 100, 100);
    layer->setOpacity(0);
    scene->addChild(layer);
    int timerCalls = 0;
    scene->scheduleOnce([&timerCalls](float) { ++timerCalls; }, 0.3f, "still");
    director.runWithScene(scene);
    int opacityAfterFirstFrame = -1;
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](engine::Touch*, engine::EventTouch*) {
        layer->runAction(engine::FadeIn::create(0.5f));
        scene->schedule(
            [&](float) {
                opacityAfterFirstFrame = layer->getOpacity();
                Director::getInstance().end();
            },
            "read");
        return true;
    };
    director.getEventDispatcher().addEventListenerWithFixedPriority(touches, 1);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    std::thread tapper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        press.button.x = 10;
        press.button.y = 10;
        SDL_PushEvent(&press);
        // The offscreen driver's wait sleeps on the loop's semaphore, which posted work wakes.
        engine::EngineThreadQueue::getInstance().post([] {});
    });
    loop_->run();
    tapper.join();
    EXPECT_EQ(timerCalls, 1);
    ASSERT_GE(opacityAfterFirstFrame, 0) << "the tap never arrived";
    // One frame of 1/60 s is 8.5 of 255; a step carrying the 0.4 s asleep would give 204.
    EXPECT_LT(opacityAfterFirstFrame, 32);
    EXPECT_GT(opacityAfterFirstFrame, 0);
}

TEST_F(DesktopRunLoopTest, WithoutAnApplicationObjectNothingLaunches)
{
    makeWindow(640, 960);
    EXPECT_FALSE(loop_->launchApplication());
}

}  // namespace
