// Changed frames in a real window (SDL's x11 driver on a virtual X server, whose buffers hold
// nothing known after a swap): the run loop draws them in part, in the GL back end's screen
// buffer, and each is the frame drawn whole (the loop's own check reads both back). A resize
// makes the buffer again and draws the next frame whole; STORY_DRAW_WHOLE_FRAMES=1 draws every
// frame whole, in the window itself.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/VirtualDisplay.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/DesktopRunLoop.h"
#include "engine/platform/PartFrameDrawer.h"
#include "engine/platform/SdlGlSurface.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::Director;

class WindowFramesTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance().reset(); }
    void TearDown() override
    {
        Director::getInstance().reset();
        engine::AutoreleasePool::getInstance().drain();
        // The window goes before its display.
        loop_.reset();
        display_.reset();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("STORY_DRAW_WHOLE_FRAMES");
    }
    void openWindow()
    {
        display_ = std::make_unique<testsupport::VirtualDisplay>("1280x1024x24");
        ASSERT_FALSE(display_->name().empty()) << "Xvfb (Debian package xvfb) did not start";
        setenv("DISPLAY", display_->name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        engine::DesktopRunOptions options;
        options.width = 640;
        options.height = 960;
        options.checkUnchangedFrames = true;
        options.glProgramFile.clear();
        loop_ = engine::DesktopRunLoop::create(options);
        ASSERT_TRUE(loop_) << "no window on the virtual display " << display_->name();
        ASSERT_EQ(loop_->getSurface().getVideoDriver(), "x11");
    }
    // A background, a panel and a sprite of noise over it, which the frames move by fractions of
    // a pixel.
    void runScene()
    {
        Director::getInstance().setDesignSize(engine::Size(640, 960));
        std::vector<uint8_t> noise;
        for (uint32_t i = 0, state = 99; i < 29 * 17; ++i) {
            state = state * 1103515245 + 12345;
            noise.insert(noise.end(), {uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8), 200});
        }
        engine::Image image;
        image.initWithRawData(std::move(noise), 29, 17, "noise");
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(engine::Color4B{40, 30, 20, 255}, 640, 960));
        engine::LayerColor* panel = engine::LayerColor::create(engine::Color4B{240, 230, 210, 180}, 600, 700);
        panel->setPosition(20, 200);
        scene->addChild(panel);
        sprite_ = engine::Sprite::createWithTexture(engine::Texture::createWithImage(image));
        sprite_->setScale(3.3f);
        scene->addChild(sprite_);
        Director::getInstance().runWithScene(scene);
    }
    // Moves the sprite, then one frame: stepped, and shown when drawn.
    bool frame(float x, float y)
    {
        sprite_->setPosition(x, y);
        const bool drawn = loop_->step(1.0f / 60);
        if (drawn) loop_->present();
        return drawn;
    }

    std::unique_ptr<testsupport::VirtualDisplay> display_;
    std::unique_ptr<engine::DesktopRunLoop> loop_;
    engine::Sprite* sprite_ = nullptr;
};

TEST_F(WindowFramesTest, ChangedFramesAreDrawnInPartInTheScreenBufferAndAreTheFramesDrawnWhole)
{
    engine::LogCapture log(true);
    openWindow();
    ASSERT_TRUE(loop_);
    EXPECT_TRUE(log.contains("changed frames are drawn in part, in a screen buffer copied to the window"));
    ASSERT_TRUE(loop_->getBackend().hasScreenBuffer());
    runScene();
    const engine::PartFrameDrawer& frames = loop_->getFrameDrawer();
    EXPECT_TRUE(frame(100, 300));
    EXPECT_EQ(frames.getPartsDrawn(), 0u) << "the first frame is whole";
    // Ten frames moving on, then ten back and forth between two places, whose part stays the same
    // and finds the still picture (the background and the panel) kept.
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(frame(100 + 7.3f * float(i), 300 + 4.6f * float(i))) << "frame " << i;
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(frame(i % 2 ? 180.5f : 173, 346)) << "frame " << i + 10;
    EXPECT_FALSE(loop_->step(1.0f / 60)) << "nothing changed: no frame, no copy, no swap";
    EXPECT_EQ(frames.getPartsDrawn(), 20u);
    EXPECT_EQ(frames.getPartsChecked(), 20u);
    EXPECT_EQ(frames.getPartsDiffering(), 0u);
    EXPECT_GE(loop_->getBackend().getStillRestoreCount(), 5u) << "the background and the panel were put back";
    EXPECT_EQ(loop_->getBackend().getScreenCopyCount(), 21u);
    const engine::Image picture = loop_->readFrame();
    EXPECT_EQ(picture.getWidth(), 640);
    EXPECT_EQ(picture.getHeight(), 960);
}

TEST_F(WindowFramesTest, AResizeMakesTheScreenBufferAgainAndDrawsTheNextFrameWhole)
{
    openWindow();
    ASSERT_TRUE(loop_);
    runScene();
    const engine::PartFrameDrawer& frames = loop_->getFrameDrawer();
    EXPECT_TRUE(frame(100, 300));
    EXPECT_TRUE(frame(110.5f, 300));
    ASSERT_EQ(frames.getPartsDrawn(), 1u);

    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 320, 480);
    for (int tries = 0; tries < 200 && loop_->getSurface().getDrawableWidth() != 320; ++tries) SDL_Delay(5);
    ASSERT_EQ(loop_->getSurface().getDrawableHeight(), 480);
    // The size change arrives as an event, which the loop handles before its next step.
    for (int tries = 0; tries < 200 && loop_->getBackend().getFramebufferWidth() != 320; ++tries) {
        loop_->pollEvents();
        SDL_Delay(5);
    }
    ASSERT_EQ(loop_->getBackend().getFramebufferWidth(), 320);
    EXPECT_TRUE(loop_->getBackend().hasScreenBuffer());
    const unsigned long drawn = loop_->getDrawnFrameCount();
    EXPECT_TRUE(frame(120, 300));
    EXPECT_EQ(loop_->getDrawnFrameCount(), drawn + 1);
    EXPECT_EQ(frames.getPartsDrawn(), 1u) << "the frame after the resize is whole";
    EXPECT_TRUE(frame(130.25f, 310));
    EXPECT_EQ(frames.getPartsDrawn(), 2u) << "then in part again";
    EXPECT_EQ(frames.getPartsDiffering(), 0u);
    const engine::Image picture = loop_->readFrame();
    EXPECT_EQ(picture.getWidth(), 320);
    EXPECT_EQ(picture.getHeight(), 480);
}

TEST_F(WindowFramesTest, WithDrawWholeFramesSetEveryFrameIsDrawnWholeInTheWindowItself)
{
    setenv("STORY_DRAW_WHOLE_FRAMES", "1", 1);
    openWindow();
    ASSERT_TRUE(loop_);
    EXPECT_FALSE(loop_->getBackend().hasScreenBuffer());
    runScene();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(frame(100 + 9.5f * float(i), 300));
    EXPECT_EQ(loop_->getFrameDrawer().getPartsDrawn(), 0u);
    EXPECT_EQ(loop_->getBackend().getScreenCopyCount(), 0u);
}

}  // namespace
