#include <gtest/gtest.h>

#include <csignal>

#include "GlFixture.h"

namespace {

using SdlGlSurfaceTest = fixtures::GlTest;

TEST_F(SdlGlSurfaceTest, LeavesTheProcessSignalsToTheHost)
{
    // The fixture has started SDL's video (and with it its events) already.
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction current = {};
        ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_DFL) << "signal " << signal;
    }
    EXPECT_EQ(surface_->getVideoDriver(), "offscreen");
    EXPECT_TRUE(surface_->isHeadless());
}

TEST_F(SdlGlSurfaceTest, WindowPositionsMapOntoTheStretchedDesignSpace)
{
    makeSurface(320, 1200);
    const engine::Size design(640, 960);
    struct Case {
        float x, y;          // window: origin top left, y down
        engine::Vec2 point;  // design: origin bottom left, y up
    };
    for (const Case& c :
         {Case{0, 0, {0, 960}}, Case{320, 1200, {640, 0}}, Case{80, 300, {160, 720}}, Case{160, 600, {320, 480}}}) {
        engine::Vec2 point = surface_->windowToDesign(c.x, c.y, design);
        EXPECT_FLOAT_EQ(point.x, c.point.x) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(point.y, c.point.y) << c.x << ", " << c.y;
    }
}

}  // namespace
