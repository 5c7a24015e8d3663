/*
 * Checks what a sprite shows and how it holds its texture: loading by file name through the shared
 * cache, failed loads, source rectangles, flips, and swapping textures or frames. Results are read
 * as vertices from getQuad, in node space or through a given transform, and as the draws of a
 * rendered scene. Textures come from PNG files written by the fixture or from makeTexture, where a
 * size is enough. Setting a texture, frame or source rectangle also changes the content size, so
 * both are checked together.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteTestSupport.h"

using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::SpriteFrame;
using engine::Texture;
using engine::TextureCache;
using engine::Vec2;
using sprite_test::expectNear;
using sprite_test::expectRect;
using sprite_test::quadBounds;
using sprite_test::quadTexels;

namespace {

class SpriteFileTest : public sprite_test::SpriteTest {};

TEST_F(SpriteFileTest, FileSpritesShareOneTextureCachedUnderTheFileName)
{
    writePng("pic.png", 4, 2);

    Sprite* first = Sprite::create("pic.png");
    Sprite* second = Sprite::create("pic.png");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Texture* cached = TextureCache::getInstance().getTextureForKey("pic.png");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(first->getTexture(), cached);
    EXPECT_EQ(second->getTexture(), cached);
    // The second create found the first one's entry, so the cache did not grow.
    EXPECT_EQ(TextureCache::getInstance().size(), 1u);
    EXPECT_EQ(first->getContentSize(), Size(4, 2));
    expectRect(first->getTextureRect(), Rect(0, 0, 4, 2));
    EXPECT_EQ(first->getDescription(), "<Sprite | tag = -1>");

    // A texture dropped from the cache lives on in the sprites that show it.
    first->retain();
    // The cache gives up its hold here; the sprite's own reference keeps the texture alive for the
    // read below.
    TextureCache::getInstance().removeTextureForKey("pic.png");
    EXPECT_EQ(first->getTexture()->getPixelsWide(), 4);
    first->release();
}

TEST_F(SpriteFileTest, MissingFileGivesNoSprite)
{
    engine::LogCapture log;
    EXPECT_EQ(Sprite::create("absent.png"), nullptr);
    EXPECT_EQ(Sprite::create("absent.png", Rect(0, 0, 1, 1)), nullptr);
    EXPECT_EQ(SpriteFrame::create("absent.png"), nullptr);
    Sprite* sprite = Sprite::create();
    // The explicit std::string selects the overload that loads by file name. It reports failure by
    // returning false, where the create functions return null.
    EXPECT_FALSE(sprite->setTexture(std::string("absent.png")));
    EXPECT_EQ(sprite->getTexture(), nullptr);
    // A failed load leaves no entry behind under the missing name.
    EXPECT_EQ(TextureCache::getInstance().size(), 0u);
}

TEST_F(SpriteFileTest, SpriteDrawsItsTextureOverItsContentRectangle)
{
    writePng("pic.png", 4, 2);
    Sprite* sprite = Sprite::create("pic.png");
    sprite->setPosition(100, 50);  // anchor at the centre
    sprite->setColor({255, 128, 0});
    sprite->setOpacity(128);
    scene_->addChild(sprite);

    const auto& draws = render();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, sprite->getTexture());
    ASSERT_EQ(draws[0].quads.size(), 1u);
    const engine::Quad& quad = draws[0].quads[0];
    // With the anchor at the centre, the 4 x 2 quad starts at 100 - 2 = 98 and 50 - 1 = 49.
    expectRect(quadBounds(quad), Rect(98, 49, 4, 2));
    expectNear(quad.topLeft.texCoord, Vec2(0, 0));
    expectNear(quad.bottomRight.texCoord, Vec2(1, 1));
    // Colour is multiplied by opacity: 255 becomes 128, and 128 * 128 / 255 rounds to 64.
    EXPECT_EQ(quad.topLeft.color, (Color4B{128, 64, 0, 128}));
    // The vertices a hit test reads are the ones drawn.
    expectRect(quadBounds(sprite->getQuad(sprite->getNodeToWorldTransform())), Rect(98, 49, 4, 2));
}

TEST_F(SpriteFileTest, SpriteWithoutTextureDrawsNothing)
{
    scene_->addChild(Sprite::create());
    EXPECT_TRUE(render().empty());
}

class SpriteRectTest : public sprite_test::SpriteTest {};

TEST_F(SpriteRectTest, SourceRectangleSetsSizeAndTextureCoordinates)
{
    writePng("sheet.png", 8, 4);
    Sprite* sprite = Sprite::create("sheet.png", Rect(2, 1, 4, 2));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(4, 2));

    // Without a transform the quad is in node space, so it starts at (0, 0) wherever the source
    // rectangle lies in the sheet.
    engine::Quad quad = sprite->getQuad();
    expectRect(quadBounds(quad), Rect(0, 0, 4, 2));
    expectRect(quadTexels(quad, *sprite->getTexture()), Rect(2, 1, 4, 2));

    sprite->setTextureRect(Rect(0, 0, 1, 4));
    EXPECT_EQ(sprite->getContentSize(), Size(1, 4));
    expectRect(quadTexels(sprite->getQuad(), *sprite->getTexture()), Rect(0, 0, 1, 4));
}

TEST_F(SpriteRectTest, FlipsMirrorTheTextureNotTheGeometry)
{
    Texture* texture = makeTexture(8, 4);
    // Columns 2 to 6 of 8 give u from 0.25 to 0.75, and the full height gives v from 0 to 1. A
    // flip swaps the two ends within this range, so it never shows texels outside the source
    // rectangle.
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(2, 0, 4, 4));
    sprite->setFlippedX(true);
    engine::Quad quad = sprite->getQuad();
    expectRect(quadBounds(quad), Rect(0, 0, 4, 4));
    expectNear(quad.topLeft.texCoord, Vec2(0.75f, 0));
    expectNear(quad.topRight.texCoord, Vec2(0.25f, 0));

    // Undoing the first flip lets the next checks see the vertical one alone, with u back at 0.25
    // on the left.
    sprite->setFlippedX(false);
    sprite->setFlippedY(true);
    quad = sprite->getQuad();
    expectNear(quad.topLeft.texCoord, Vec2(0.25f, 1));
    expectNear(quad.bottomLeft.texCoord, Vec2(0.25f, 0));
}

TEST_F(SpriteRectTest, SetTextureAndFramesReplaceWhatIsShown)
{
    Texture* small = makeTexture(2, 2);
    Texture* large = makeTexture(16, 8);
    Sprite* sprite = Sprite::createWithTexture(small);
    // The count is compared with itself later, so other holders of the texture do not matter; only
    // the sprite's one reference may go.
    unsigned heldBySprite = small->getReferenceCount();
    sprite->setTexture(large);
    EXPECT_EQ(sprite->getTexture(), large);
    EXPECT_EQ(sprite->getContentSize(), Size(16, 8));
    EXPECT_EQ(small->getReferenceCount(), heldBySprite - 1);

    SpriteFrame* frame = SpriteFrame::create(large, Rect(8, 0, 8, 8));
    sprite->setSpriteFrame(frame);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
    // This frame has the same texture but covers all 16 x 8 of it, so matching the texture alone
    // is not enough.
    EXPECT_FALSE(sprite->isFrameDisplayed(SpriteFrame::create(large)));

    // The cast selects the Texture* overload. Clearing the texture is allowed and empties the
    // content size, whereas creating a sprite from a null texture gives no sprite.
    sprite->setTexture(static_cast<Texture*>(nullptr));
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
}

}  // namespace
