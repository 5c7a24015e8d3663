/*
 * Checks how a sprite cut into a three by three grid lays out its pieces when resized: corners
 * keep their size, edges stretch along one axis and the centre takes what is left. The cut is
 * given as a centre rectangle at creation or as one inset per side, then a preferred size is set
 * and the pieces are read from getPieceRect, getQuads or a rendered scene. Piece values index the
 * quads in both getQuads and the rendered draw, so their order has to match. Placed rectangles
 * count y upwards from the node's lower left corner, texel rectangles downwards from the picture's
 * top.
 */
#include <gtest/gtest.h>

#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/SpriteTestSupport.h"

using engine::Rect;
using engine::Scale9Sprite;
using engine::Size;
using engine::Texture;
using sprite_test::expectRect;
using sprite_test::quadBounds;
using sprite_test::quadTexels;

namespace {

class Scale9SpriteTest : public sprite_test::SpriteTest {};

// A 30 x 20 picture with different insets on every side (left 4, top 6, right 8, bottom 2), so a
// swapped side shows up, drawn at 100 x 50.
TEST_F(Scale9SpriteTest, CornersKeepTheirSizeWhileEdgesAndCentreStretch)
{
    Texture* texture = makeTexture(30, 20);
    // The last rectangle is the centre piece in texture pixels, and the insets follow from it:
    // right is 30 - 4 - 18 = 8 and bottom is 20 - 6 - 12 = 2.
    Scale9Sprite* sprite = Scale9Sprite::createWithTexture(texture, Rect(0, 0, 30, 20), Rect(4, 6, 18, 12));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(30, 20));
    EXPECT_FLOAT_EQ(sprite->getInsetLeft(), 4);
    EXPECT_FLOAT_EQ(sprite->getInsetTop(), 6);
    EXPECT_FLOAT_EQ(sprite->getInsetRight(), 8);
    EXPECT_FLOAT_EQ(sprite->getInsetBottom(), 2);

    sprite->setPreferredSize(Size(100, 50));
    EXPECT_EQ(sprite->getContentSize(), Size(100, 50));

    struct Case {
        Scale9Sprite::Piece piece;
        Rect placed;  // node space, y up
        Rect texels;  // texture pixels, y down
    };
    // The centre gets 100 - 4 - 8 = 88 by 50 - 6 - 2 = 42. The top row starts at 50 - 6 = 44 and
    // the right column at 100 - 8 = 92. The texels depend on the insets alone, not on the
    // preferred size.
    const Case cases[] = {
        {Scale9Sprite::TopLeft, Rect(0, 44, 4, 6), Rect(0, 0, 4, 6)},
        {Scale9Sprite::Top, Rect(4, 44, 88, 6), Rect(4, 0, 18, 6)},
        {Scale9Sprite::TopRight, Rect(92, 44, 8, 6), Rect(22, 0, 8, 6)},
        {Scale9Sprite::Left, Rect(0, 2, 4, 42), Rect(0, 6, 4, 12)},
        {Scale9Sprite::Centre, Rect(4, 2, 88, 42), Rect(4, 6, 18, 12)},
        {Scale9Sprite::Right, Rect(92, 2, 8, 42), Rect(22, 6, 8, 12)},
        {Scale9Sprite::BottomLeft, Rect(0, 0, 4, 2), Rect(0, 18, 4, 2)},
        {Scale9Sprite::Bottom, Rect(4, 0, 88, 2), Rect(4, 18, 18, 2)},
        {Scale9Sprite::BottomRight, Rect(92, 0, 8, 2), Rect(22, 18, 8, 2)},
    };
    auto quads = sprite->getQuads();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        // The reported rectangle and the quad are held to the same numbers, so layout queries and
        // drawing cannot drift apart.
        expectRect(sprite->getPieceRect(c.piece), c.placed);
        expectRect(quadBounds(quads[c.piece]), c.placed);
        expectRect(quadTexels(quads[c.piece], *texture), c.texels);
    }
}

TEST_F(Scale9SpriteTest, DrawsNineQuadsFromASourceRectangleInTheScene)
{
    writePng("panel.png", 64, 32);
    // The right half of the picture, cut in thirds.
    Scale9Sprite* sprite = Scale9Sprite::create("panel.png", Rect(32, 0, 30, 30), Rect());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), engine::TextureCache::getInstance().getTextureForKey("panel.png"));
    sprite->setAnchorPoint(engine::Vec2(0, 0));
    sprite->setPosition(200, 100);
    sprite->setPreferredSize(Size(90, 60));
    scene_->addChild(sprite);

    const auto& draws = render();
    ASSERT_EQ(draws.size(), 1u);
    // All nine pieces share one texture and go out in a single draw.
    ASSERT_EQ(draws[0].quads.size(), 9u);
    const Texture& texture = *sprite->getTexture();
    expectRect(quadBounds(draws[0].quads[Scale9Sprite::TopLeft]), Rect(200, 150, 10, 10));
    expectRect(quadTexels(draws[0].quads[Scale9Sprite::TopLeft], texture), Rect(32, 0, 10, 10));
    // The thirds are taken from the 30 x 30 source rectangle, not the whole picture, so each cap
    // is 10. The centre is 90 - 20 = 70 by 60 - 20 = 40, and its texels start at 32 + 10 = 42.
    expectRect(quadBounds(draws[0].quads[Scale9Sprite::Centre]), Rect(210, 110, 70, 40));
    expectRect(quadTexels(draws[0].quads[Scale9Sprite::Centre], texture), Rect(42, 10, 10, 10));
    expectRect(quadBounds(draws[0].quads[Scale9Sprite::BottomRight]), Rect(280, 100, 10, 10));
    expectRect(quadTexels(draws[0].quads[Scale9Sprite::BottomRight], texture), Rect(52, 20, 10, 10));
}

TEST_F(Scale9SpriteTest, SizeBelowTheCapsShrinksThemAndLeavesNoCentre)
{
    Scale9Sprite* sprite = Scale9Sprite::createWithTexture(makeTexture(30, 30), Rect(0, 0, 30, 30), Rect(10, 5, 5, 20));
    // Caps: left 10, right 15 (sum 25); top 5, bottom 5 (sum 10).
    sprite->setPreferredSize(Size(5, 4));
    // Each axis shrinks its caps by its own factor. Across, 5 / 25 turns 10 and 15 into 2 and 3;
    // upwards, 4 / 10 turns 5 and 5 into 2 and 2. The caps then meet at (2, 2), where the centre
    // has no size.
    expectRect(sprite->getPieceRect(Scale9Sprite::BottomLeft), Rect(0, 0, 2, 2));
    expectRect(sprite->getPieceRect(Scale9Sprite::Centre), Rect(2, 2, 0, 0));
    expectRect(sprite->getPieceRect(Scale9Sprite::TopRight), Rect(2, 2, 3, 2));

    // A negative side becomes 0 without touching the other side.
    sprite->setPreferredSize(Size(-3, 40));
    EXPECT_EQ(sprite->getContentSize(), Size(0, 40));
}

TEST_F(Scale9SpriteTest, FileSpriteTakesThePictureSizeAndInsetsSetOneByOne)
{
    writePng("button.png", 40, 20);
    Scale9Sprite* sprite = Scale9Sprite::create("button.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getOriginalSize(), Size(40, 20));
    EXPECT_EQ(sprite->getPreferredSize(), Size(40, 20));
    EXPECT_EQ(sprite->getDescription(), "<Scale9Sprite | tag = -1>");
    EXPECT_EQ(Scale9Sprite::create("absent.png"), nullptr);

    // As a layout reader builds one: empty node, then frame, insets and size.
    Scale9Sprite* built = Scale9Sprite::create();
    built->setSpriteFrame(engine::SpriteFrame::create("button.png"));
    EXPECT_EQ(built->getContentSize(), Size(40, 20));
    // Insets set one by one count inwards from their own side, and the centre rectangle is worked
    // out from them: 40 - 12 - 12 = 16 wide and 20 - 4 - 4 = 12 high.
    built->setInsetLeft(12);
    built->setInsetRight(12);
    built->setInsetTop(4);
    built->setInsetBottom(4);
    built->setPreferredSize(Size(200, 20));
    expectRect(built->getCapInsets(), Rect(12, 4, 16, 12));
    expectRect(built->getPieceRect(Scale9Sprite::Left), Rect(0, 4, 12, 12));
    // The top edge starts at 20 - 4 = 16 and spans 200 - 24 = 176.
    expectRect(built->getPieceRect(Scale9Sprite::Top), Rect(12, 16, 176, 4));
    expectRect(built->getPieceRect(Scale9Sprite::Right), Rect(188, 4, 12, 12));
}

TEST_F(Scale9SpriteTest, OpacityAndColourReachEveryPieceAndTheChildren)
{
    Scale9Sprite* sprite = Scale9Sprite::createWithTexture(makeTexture(9, 9), Rect(0, 0, 9, 9), Rect());
    engine::Node* child = engine::Node::create();
    sprite->addChild(child);
    sprite->setOpacity(128);
    sprite->setColor({0, 255, 100});
    for (const engine::Quad& quad : sprite->getQuads()) {
        // Vertex colours are multiplied by opacity: 255 becomes 128 and 100 becomes 50.
        EXPECT_EQ(quad.topLeft.color, (engine::Color4B{0, 128, 50, 128}));
        EXPECT_EQ(quad.bottomRight.color, (engine::Color4B{0, 128, 50, 128}));
    }
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    // The child receives the plain colour, with opacity kept apart; multiplying happens only in
    // the vertices.
    EXPECT_EQ(child->getDisplayedColor(), (engine::Color3B{0, 255, 100}));
}

}  // namespace
