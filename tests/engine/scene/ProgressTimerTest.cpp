/*
 * Checks how a bar gauge crops its sprite: the area it covers and the texels it takes for a given
 * percentage, midpoint and change rate. Tests build their gauge through makeGauge, which adds it
 * to the fixture's scene, then set a percentage and read the result from the draws that render()
 * returns or straight from getQuad. Scene rectangles count y upwards while texel rectangles count
 * it downwards, so a bar growing from the bottom moves its texel origin as it fills.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteTestSupport.h"

using engine::ProgressTimer;
using engine::Rect;
using engine::Sprite;
using engine::Vec2;
using sprite_test::expectRect;
using sprite_test::quadBounds;
using sprite_test::quadTexels;

namespace {

class ProgressTimerTest : public sprite_test::SpriteTest {
protected:
    // A 40 x 20 gauge cut from the middle of a 64 x 32 picture, anchored at its lower left corner
    // at (100, 200).
    ProgressTimer* makeGauge(const Vec2& midpoint, const Vec2& rate)
    {
        writePng("gauge.png", 64, 32);
        // The cut leaves 8 texels on the left and 16 on the right, 4 above and 8 below, so a crop
        // mirrored in x or y lands on different texels and fails.
        ProgressTimer* gauge = ProgressTimer::create(Sprite::create("gauge.png", Rect(8, 4, 40, 20)));
        gauge->setType(ProgressTimer::Type::Bar);
        gauge->setMidpoint(midpoint);
        gauge->setBarChangeRate(rate);
        gauge->setAnchorPoint(Vec2(0, 0));
        gauge->setPosition(100, 200);
        scene_->addChild(gauge);
        return gauge;
    }
};

TEST_F(ProgressTimerTest, BarShowsThePartThePercentageUncovers)
{
    struct Case {
        const char* name;
        Vec2 midpoint;
        Vec2 rate;
        float percentage;
        Rect shown;   // in the scene
        Rect texels;  // of the 64 x 32 picture, y down
    };
    const Vec2 leftToRight(1, 0);
    const Vec2 bottomUp(0, 1);
    // An axis with rate 0 stays at full size; the midpoint is the fixed point of the other. Right
    // to left at 25 shows 10 of 40 with the right edge pinned, so it starts at 100 + 30 = 130 and
    // at texel 8 + 30 = 38. Bottom up at 50 keeps the lower 10 rows, which start at texel 4 + 10 =
    // 14.
    const Case cases[] = {
        {"left to right at 50", Vec2(0, 0), leftToRight, 50, Rect(100, 200, 20, 20), Rect(8, 4, 20, 20)},
        {"left to right at 100", Vec2(0, 0), leftToRight, 100, Rect(100, 200, 40, 20), Rect(8, 4, 40, 20)},
        {"left to right at 25", Vec2(0, 0), leftToRight, 25, Rect(100, 200, 10, 20), Rect(8, 4, 10, 20)},
        {"bottom up at 50", Vec2(0, 0), bottomUp, 50, Rect(100, 200, 40, 10), Rect(8, 14, 40, 10)},
        {"bottom up at 100", Vec2(0, 0), bottomUp, 100, Rect(100, 200, 40, 20), Rect(8, 4, 40, 20)},
        {"right to left at 25", Vec2(1, 0), leftToRight, 25, Rect(130, 200, 10, 20), Rect(38, 4, 10, 20)},
        {"from the centre at 50", Vec2(0.5f, 0.5f), Vec2(1, 1), 50, Rect(110, 205, 20, 10), Rect(18, 9, 20, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressTimer* gauge = makeGauge(c.midpoint, c.rate);
        gauge->setPercentage(c.percentage);
        const auto& draws = render();
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].quads.size(), 1u);
        EXPECT_EQ(draws[0].texture, gauge->getSprite()->getTexture());
        expectRect(quadBounds(draws[0].quads[0]), c.shown);
        expectRect(quadTexels(draws[0].quads[0], *gauge->getSprite()->getTexture()), c.texels);
        // Left in the scene, this gauge would be drawn along with the next one and break the
        // one-quad checks.
        gauge->removeFromParent();
    }
}

// An empty bar yields no quad at all, rather than one without width, so callers of getQuad must
// look at its result first.
TEST_F(ProgressTimerTest, AtZeroNothingShows)
{
    for (Vec2 rate : {Vec2(1, 0), Vec2(0, 1)}) {
        ProgressTimer* gauge = makeGauge(Vec2(0, 0), rate);
        gauge->setPercentage(0);
        engine::Quad quad;
        EXPECT_FALSE(gauge->getQuad(quad));
        EXPECT_TRUE(render().empty());
        gauge->removeFromParent();
    }
}

TEST_F(ProgressTimerTest, PercentageAndSettingsAreClamped)
{
    ProgressTimer* gauge = makeGauge(Vec2(0, 0), Vec2(1, 0));
    EXPECT_EQ(gauge->getPercentage(), 0);  // a new gauge starts empty
    EXPECT_EQ(gauge->getContentSize(), engine::Size(40, 20));
    EXPECT_EQ(gauge->getDescription(), "<ProgressTimer | tag = -1>");
    gauge->setPercentage(150);
    EXPECT_EQ(gauge->getPercentage(), 100);
    gauge->setPercentage(-5);
    EXPECT_EQ(gauge->getPercentage(), 0);
    // NaN fails ordinary range comparisons, so it needs its own check here: the percentage must
    // still read as a number.
    gauge->setPercentage(std::nanf(""));
    EXPECT_EQ(gauge->getPercentage(), 0);
    // Each component is clamped to 0..1 by itself.
    gauge->setMidpoint(Vec2(-1, 2));
    EXPECT_EQ(gauge->getMidpoint(), Vec2(0, 1));
    gauge->setBarChangeRate(Vec2(3, -1));
    EXPECT_EQ(gauge->getBarChangeRate(), Vec2(1, 0));
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTimerTest, DrawsInTheGaugesOwnColourAndOpacity)
{
    ProgressTimer* gauge = makeGauge(Vec2(0, 0), Vec2(1, 0));
    gauge->getSprite()->setOpacity(0);  // the sprite's own look is not what the gauge draws
    gauge->setOpacity(128);
    gauge->setPercentage(60);
    engine::Quad quad;
    ASSERT_TRUE(gauge->getQuad(quad));
    // White scaled by opacity 128 gives 128 in every channel; the sprite's opacity of 0 would have
    // given zeros. The width below is 60% of 40, in node space, so the gauge's position plays no
    // part.
    EXPECT_EQ(quad.bottomRight.color, (engine::Color4B{128, 128, 128, 128}));
    expectRect(quadBounds(quad), Rect(0, 0, 24, 20));
}

}  // namespace
