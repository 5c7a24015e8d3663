#include <gtest/gtest.h>

#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/SpriteTestSupport.h"

using engine::Color4B;
using engine::LayerColor;
using engine::LayerGradient;
using engine::Rect;
using engine::Vec2;
using sprite_test::expectRect;
using sprite_test::quadBounds;

namespace {

class LayerColorTest : public sprite_test::SpriteTest {};

TEST_F(LayerColorTest, FillsItsRectangleWithPremultipliedColour)
{
    LayerColor* layer = LayerColor::create(Color4B{255, 0, 200, 128}, 100, 50);
    layer->setPosition(10, 20);  // layers are placed by their lower left corner
    scene_->addChild(layer);
    EXPECT_EQ(layer->getDescription(), "<LayerColor | tag = -1>");

    const auto& draws = render();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, nullptr);
    ASSERT_EQ(draws[0].quads.size(), 1u);
    expectRect(quadBounds(draws[0].quads[0]), Rect(10, 20, 100, 50));
    EXPECT_EQ(draws[0].quads[0].topLeft.color, (Color4B{128, 0, 100, 128}));

    layer->changeWidthAndHeight(30, 40);
    layer->setOpacity(255);
    engine::Quad quad = layer->getQuad();
    expectRect(quadBounds(quad), Rect(0, 0, 30, 40));
    EXPECT_EQ(quad.bottomRight.color, (Color4B{255, 0, 200, 255}));
}

TEST_F(LayerColorTest, FollowsACascadingParentsOpacity)
{
    LayerColor* layer = LayerColor::create(Color4B{200, 200, 200, 255});
    EXPECT_EQ(layer->getContentSize(), director().getDesignSize());
    engine::Node* parent = engine::Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->addChild(layer);
    parent->setOpacity(51);
    EXPECT_EQ(layer->getQuad().topLeft.color, (Color4B{40, 40, 40, 51}));
}

TEST_F(LayerColorTest, GradientCornersFollowTheVector)
{
    const Color4B start{255, 0, 0, 255};
    const Color4B end{0, 0, 255, 255};
    const Color4B middle{128, 0, 128, 255};
    const Color4B startEnd85{37, 0, 218, 255};  // 85% of the way, as a vertical vector without compression
    const Color4B startEnd15{218, 0, 37, 255};
    struct Case {
        const char* name;
        Vec2 vector;
        bool compressed;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {"top to bottom", Vec2(0, -1), true, start, start, end, end},
        {"left to right", Vec2(3, 0), true, start, end, start, end},
        {"diagonal", Vec2(1, -1), true, start, middle, middle, end},
        {"uncompressed vertical", Vec2(0, -1), false, startEnd15, startEnd15, startEnd85, startEnd85},
        {"zero vector", Vec2(0, 0), true, start, start, start, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerGradient* layer = LayerGradient::create(start, end, c.vector);
        layer->setCompressedInterpolation(c.compressed);
        engine::Quad quad = layer->getQuad();
        EXPECT_EQ(quad.topLeft.color, c.topLeft);
        EXPECT_EQ(quad.topRight.color, c.topRight);
        EXPECT_EQ(quad.bottomLeft.color, c.bottomLeft);
        EXPECT_EQ(quad.bottomRight.color, c.bottomRight);
    }
}

TEST_F(LayerColorTest, GradientOpacitiesScaleWithTheNodeOpacity)
{
    LayerGradient* layer = LayerGradient::create(Color4B{255, 255, 255, 255}, Color4B{255, 255, 255, 0});
    EXPECT_EQ(layer->getDescription(), "<LayerGradient | tag = -1>");
    layer->setOpacity(102);
    engine::Quad quad = layer->getQuad();
    EXPECT_EQ(quad.topLeft.color, (Color4B{102, 102, 102, 102}));
    EXPECT_EQ(quad.bottomLeft.color, (Color4B{0, 0, 0, 0}));
    scene_->addChild(layer);
    const auto& draws = render();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].quads[0].topRight.color, (Color4B{102, 102, 102, 102}));
}

}  // namespace
