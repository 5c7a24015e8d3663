// The display view: exact fit of the design area over frames of every shape, the design size it
// hands the director, and which view is current while several exist.
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/DisplayView.h"

namespace {

using engine::DisplayView;
using engine::ResolutionPolicy;
using engine::Size;
using engine::Vec2;

class DisplayViewTest : public ::testing::Test {
protected:
    // `setDesignResolutionSize` also writes to the director, which is shared by the whole process.
    // Without the reset, one test's design size would carry over into the next.
    void TearDown() override { engine::Director::getInstance().reset(); }
};

TEST_F(DisplayViewTest, ExactFitStretchesEachAxisOnItsOwn)
{
    struct Case {
        Size frame;
        float scaleX;
        float scaleY;
    };
    // Each scale is the frame's length divided by the design's on the same axis, with a design of
    // 640 by 960. For 1080 by 1920 that gives 1080 / 640 = 1.6875 and 1920 / 960 = 2.
    const Case cases[] = {
        {{640, 960}, 1, 1},
        {{1080, 1920}, 1.6875f, 2},  // taller than the design: stretched more in height
        {{1536, 2048}, 2.4f, 2.1333333f},
        {{320, 480}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.width) + " x " + std::to_string(c.frame.height));
        DisplayView view(c.frame);
        view.setDesignResolutionSize(640, 960, ResolutionPolicy::ExactFit);
        EXPECT_FLOAT_EQ(view.getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view.getScaleY(), c.scaleY);
        // The frame's corners are the design area's corners: no borders anywhere.
        const Vec2 topLeft = view.frameToDesign(Vec2(0, 0));
        // Frame y grows downwards and design y upwards, so the frame's top left lands on (0, 960)
        // and its bottom right on (640, 0). In the 1080 by 1920 frame the middle (540, 960)
        // becomes 540 / 1.6875 = 320 and 960 - 960 / 2 = 480.
        const Vec2 bottomRight = view.frameToDesign(Vec2(c.frame.width, c.frame.height));
        const Vec2 middle = view.frameToDesign(Vec2(c.frame.width / 2, c.frame.height / 2));
        EXPECT_FLOAT_EQ(topLeft.x, 0);
        EXPECT_FLOAT_EQ(topLeft.y, 960);
        EXPECT_NEAR(bottomRight.x, 640, 1e-3);
        EXPECT_NEAR(bottomRight.y, 0, 1e-3);
        EXPECT_NEAR(middle.x, 320, 1e-3);
        EXPECT_NEAR(middle.y, 480, 1e-3);
    }
}

TEST_F(DisplayViewTest, DesignResolutionBecomesTheDirectorsDesignSizeUnlessItHasNoArea)
{
    DisplayView view(Size(720, 1280));
    EXPECT_EQ(view.getDesignResolutionSize(), Size(720, 1280)) << "the frame until set";
    view.setDesignResolutionSize(320, 480, ResolutionPolicy::ExactFit);
    EXPECT_EQ(engine::Director::getInstance().getDesignSize(), Size(320, 480));

    engine::LogCapture log;
    // A zero width and a negative height are each refused with one log line. The earlier size
    // stays in the view and in the director, so the x scale is still 720 / 320 = 2.25.
    view.setDesignResolutionSize(0, 480, ResolutionPolicy::ExactFit);
    view.setDesignResolutionSize(320, -1, ResolutionPolicy::ExactFit);
    EXPECT_EQ(log.count("has no area"), 2u);
    EXPECT_EQ(view.getDesignResolutionSize(), Size(320, 480));
    EXPECT_EQ(engine::Director::getInstance().getDesignSize(), Size(320, 480));
    EXPECT_FLOAT_EQ(view.getScaleX(), 2.25f);

    // A frame without area would make the scales 0, and mapping a point divides by them; the
    // expected answer is the origin, not infinity or NaN.
    view.setFrameSize(Size(0, 0));
    const Vec2 point = view.frameToDesign(Vec2(10, 10));
    EXPECT_FLOAT_EQ(point.x, 0) << "a frame without area maps nothing";
    EXPECT_FLOAT_EQ(point.y, 0);
}

TEST_F(DisplayViewTest, NewestViewIsCurrentAndTheOneBeforeComesBack)
{
    EXPECT_EQ(DisplayView::getCurrent(), nullptr);
    {
        DisplayView first(Size(640, 960));
        EXPECT_EQ(DisplayView::getCurrent(), &first);
        {
            // The inner scope destroys the second view first, and the first must become current
            // again without any call.
            DisplayView second(Size(1080, 1920));
            EXPECT_EQ(DisplayView::getCurrent(), &second);
        }
        EXPECT_EQ(DisplayView::getCurrent(), &first);
    }
    EXPECT_EQ(DisplayView::getCurrent(), nullptr);

    // Out of order: the older view goes first, the newer stays current.
    auto older = std::make_unique<DisplayView>(Size(640, 960));
    // The older view lives on the heap so that it can be destroyed before this one. Its
    // destruction must not clear or change a current view that is not itself.
    DisplayView newer(Size(1080, 1920));
    older.reset();
    EXPECT_EQ(DisplayView::getCurrent(), &newer);
}

}  // namespace
