// Pixel hit tests and the pixel read node on a real GL ES 2 context (SDL's offscreen driver).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/DesktopRunLoop.h"
#include "engine/render/GlFixture.h"
#include "engine/render/Image.h"
#include "engine/render/ImageFixtures.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "ui/CSpriteCommon.h"
#include "ui/ZefaPixelReadNode.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;
using fixtures::Rgba;

class PixelHitTest : public fixtures::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        engine::Renderer::setCurrent(renderer_.get());
    }
    void TearDown() override
    {
        engine::Renderer::setCurrent(nullptr);
        GlTest::TearDown();
    }

    // A 32 x 32 PNG: the left half opaque white but for a pure black 8 x 8 corner at its bottom
    // left; the right half white at alpha 0, so only the premultiplied picture is empty there.
    engine::Texture* halfTexture()
    {
        std::vector<uint8_t> rgba;
        for (int row = 0; row < 32; ++row) {
            for (int column = 0; column < 32; ++column) {
                if (column >= 16) rgba.insert(rgba.end(), {255, 255, 255, 0});
                else if (row >= 24 && column < 8) rgba.insert(rgba.end(), {0, 0, 0, 255});
                else rgba.insert(rgba.end(), {255, 255, 255, 255});
            }
        }
        std::vector<unsigned char> png = fixtures::encodePng(32, 32, rgba);
        engine::Image image;
        EXPECT_TRUE(image.initWithImageData(png.data(), png.size(), "half.png"));
        return keep(engine::Texture::createWithImage(image));
    }

    // Centred on `position` (a sprite's anchor is its centre).
    static Sprite* sprite(engine::Texture* texture, Vec2 position, bool flippedX = false)
    {
        Sprite* result = Sprite::createWithTexture(texture);
        result->setPosition(position);
        result->setFlippedX(flippedX);
        return result;
    }
};

// The half sprite at (100, 100) covers x and y 84 to 116: opaque x 84 to 100 (black at x and y
// 84 to 92), transparent x 100 to 116.
TEST_F(PixelHitTest, CollideAtPointSeesOnlyColouredPixels)
{
    Sprite* half = sprite(halfTexture(), Vec2(100, 100));
    struct Case {
        const char* what;
        Vec2 point;
        bool hit;
    } cases[] = {
        {"opaque white", {90.5f, 110.5f}, true},       {"white beside the black corner", {95.5f, 88.5f}, true},
        {"transparent half", {110.5f, 110.5f}, false}, {"pure black corner", {88.5f, 88.5f}, false},
        {"outside the sprite", {200, 200}, false},     {"just below the sprite", {90.5f, 83.5f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CSpriteCommon::collideAtPoint(half, c.point), c.hit) << c.what;
    EXPECT_EQ(renderer_->getQueuedCommandCount(), 0u);
}

TEST_F(PixelHitTest, CollideAtPointDrawsTheSpriteByItsOwnTransform)
{
    Sprite* half = sprite(halfTexture(), Vec2(100, 100));
    half->setScale(2);  // opaque from x 68 to 100
    EXPECT_TRUE(CSpriteCommon::collideAtPoint(half, Vec2(75.5f, 120.5f)));
    half->setScale(1);
    EXPECT_FALSE(CSpriteCommon::collideAtPoint(half, Vec2(75.5f, 120.5f)));
    half->setRotation(180);  // the opaque half now on the right, the black corner at its top
    EXPECT_TRUE(CSpriteCommon::collideAtPoint(half, Vec2(104.5f, 110.5f)));
    EXPECT_FALSE(CSpriteCommon::collideAtPoint(half, Vec2(112.5f, 112.5f)));
    EXPECT_FALSE(CSpriteCommon::collideAtPoint(half, Vec2(90.5f, 110.5f)));
}

TEST_F(PixelHitTest, ParentsCountOnlyForTheDepthVariant)
{
    engine::Node* parent = engine::Node::create();
    parent->setPosition(300, 50);
    Sprite* half = sprite(halfTexture(), Vec2(100, 100));
    parent->addChild(half);

    EXPECT_TRUE(CSpriteCommon::collideAtPoint(half, Vec2(90.5f, 110.5f)));
    EXPECT_FALSE(CSpriteCommon::collideAtPoint(half, Vec2(390.5f, 160.5f)));
    EXPECT_TRUE(CSpriteCommon::collideAtPoint3D(half, Vec2(390.5f, 160.5f)));
    EXPECT_FALSE(CSpriteCommon::collideAtPoint3D(half, Vec2(90.5f, 110.5f)));
    EXPECT_FALSE(CSpriteCommon::collideAtPoint3D(half, Vec2(410.5f, 160.5f))) << "transparent half";
    // The off-screen picture is not left behind in the scene.
    EXPECT_EQ(parent->getChildrenCount(), 1u);

    // Without a parent the depth variant draws the sprite where collideAtPoint does.
    Sprite* alone = sprite(halfTexture(), Vec2(100, 100));
    EXPECT_TRUE(CSpriteCommon::collideAtPoint3D(alone, Vec2(90.5f, 110.5f)));
}

TEST_F(PixelHitTest, NothingToDrawOrNothingToDrawWithIsNoHit)
{
    Sprite* half = sprite(halfTexture(), Vec2(100, 100));
    half->setVisible(false);
    EXPECT_FALSE(CSpriteCommon::collideAtPoint(half, Vec2(90.5f, 110.5f)));
    half->setVisible(true);
    EXPECT_FALSE(CSpriteCommon::collideAtPoint(nullptr, Vec2(90.5f, 110.5f)));
    EXPECT_FALSE(CSpriteCommon::collideAtPoint3D(nullptr, Vec2(90.5f, 110.5f)));
    EXPECT_FALSE(CSpriteCommon::areSpritesColliding(half, static_cast<Sprite*>(nullptr), true));

    engine::Renderer::setCurrent(nullptr);
    EXPECT_FALSE(CSpriteCommon::collideAtPoint(half, Vec2(90.5f, 110.5f)));
    EXPECT_FALSE(CSpriteCommon::areSpritesColliding(half, sprite(halfTexture(), Vec2(95, 100), true), true));
    // Boxes alone need no drawing.
    EXPECT_TRUE(CSpriteCommon::areSpritesColliding(half, sprite(halfTexture(), Vec2(95, 100), true), false));
}

TEST_F(PixelHitTest, TheScreenIsLeftAsItWas)
{
    addClear(engine::Color4F{1, 0, 0, 1});
    renderer_->render();
    Sprite* half = sprite(halfTexture(), Vec2(100, 100));
    ASSERT_TRUE(CSpriteCommon::collideAtPoint(half, Vec2(90.5f, 110.5f)));
    ASSERT_TRUE(CSpriteCommon::areSpritesColliding(half, sprite(halfTexture(), Vec2(95, 100), true), true));
    EXPECT_TRUE(fixtures::near(pixel(90, 110), fixtures::kRed));
    EXPECT_TRUE(fixtures::near(pixel(110, 110), fixtures::kRed));
}

// a is drawn into red, b into green; a pixel with both is a collision.
TEST_F(PixelHitTest, AreSpritesCollidingOnDrawnPixels)
{
    engine::Texture* half = halfTexture();
    engine::Texture* white = solidTexture(16, 16, fixtures::kWhite);
    engine::Texture* black = solidTexture(16, 16, fixtures::kBlack);
    struct Case {
        const char* what;
        engine::Texture* textureA;
        Vec2 a;
        engine::Texture* textureB;
        Vec2 b;
        bool flipB;
        bool pixelPerfect;
        bool colliding;
        size_t pixelsLooked;  // lines logged; 0: no drawing at all
    } cases[] = {
        {"boxes apart", half, {100, 100}, half, {300, 100}, true, true, false, 0},
        {"boxes overlap, not pixel perfect", half, {100, 100}, half, {120, 100}, true, false, true, 0},
        // Work rectangle x 104 to 116, y 84 to 116: every pixel is looked at.
        {"only transparent parts overlap", half, {100, 100}, half, {120, 100}, true, true, false, 12 * 32},
        {"opaque parts overlap", half, {100, 100}, half, {95, 100}, true, true, true, 1},
        {"black over white", half, {100, 100}, black, {92, 100}, false, true, false, 32 * 24},
        {"white over black", black, {92, 100}, half, {100, 100}, false, true, false, 24 * 16},
        {"white over white", half, {100, 100}, white, {92, 100}, false, true, true, 1},
        // Boxes 92 to 108 and 107.5 to 123.5: half a pixel wide.
        {"work rectangle without width", white, {100, 100}, white, {115.5f, 100}, false, true, false, 0},
        {"work rectangle without height", white, {100, 100}, white, {100, 84.5f}, false, true, false, 0},
        {"two and a half pixels of overlap", white, {100, 100}, white, {113.5f, 100}, false, true, true, 1},
        // Touching boxes intersect; the work rectangle then spans both, with no common pixel.
        {"boxes touching", white, {100, 100}, white, {116, 100}, false, true, false, 32 * 16},
        // The work rectangle starts at x -8; only its part on the picture is read.
        {"partly left of the picture", white, {10, 100}, white, {0, 100}, false, true, true, 1},
        {"wholly left of the picture", white, {-40, 100}, white, {-35, 100}, false, true, false, 0},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        Sprite* a = sprite(c.textureA, c.a);
        Sprite* b = sprite(c.textureB, c.b, c.flipB);
        EXPECT_EQ(CSpriteCommon::areSpritesColliding(a, b, c.pixelPerfect), c.colliding) << c.what;
        size_t looked = log.count("Pixel color: ");
        if (c.colliding && c.pixelsLooked == 1) {
            EXPECT_GE(looked, 1u) << c.what;
            EXPECT_EQ(log.lines().back(), "Pixel color: 255, 255, 0") << c.what;
        } else {
            EXPECT_EQ(looked, c.pixelsLooked) << c.what;
        }
    }
}

TEST_F(PixelHitTest, TheWalkLogsEachPixelUntilTheFirstHit)
{
    // Work rectangle x 92 to 121, y 92 to 108, read top row first: the first common pixel is
    // column 13 of the top row (x 105).
    engine::Texture* white = solidTexture(16, 16, fixtures::kWhite);
    engine::LogCapture log;
    EXPECT_TRUE(CSpriteCommon::areSpritesColliding(sprite(white, Vec2(113, 100)), sprite(white, Vec2(100, 100)), true));
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(log.count("Pixel color: "), 14u);
    EXPECT_EQ(lines.front(), "Pixel color: 0, 255, 0");
    EXPECT_EQ(lines.back(), "Pixel color: 255, 255, 0");
}

TEST_F(PixelHitTest, PlainNodesAreTreatedAsSprites)
{
    engine::LayerColor* layer = engine::LayerColor::create(engine::Color4B{255, 255, 255, 255}, 20, 20);
    layer->setPosition(95, 95);
    Sprite* half = sprite(halfTexture(), Vec2(100, 100));
    EXPECT_TRUE(CSpriteCommon::areSpritesColliding(half, layer, true));
    layer->setPosition(101, 95);  // over the transparent half only
    EXPECT_FALSE(CSpriteCommon::areSpritesColliding(half, layer, true));
    EXPECT_TRUE(CSpriteCommon::areSpritesColliding(half, layer, false));
}

TEST_F(PixelHitTest, ReadNodeReadsItsRectangleOfTheCurrentTarget)
{
    engine::RenderTexture* picture = engine::RenderTexture::create(8, 8);
    ASSERT_TRUE(picture);
    ZefaPixelReadNode* reader = ZefaPixelReadNode::create(Vec2(2, 1), Size(2, 2));
    // Cut to the same whole pixels.
    ZefaPixelReadNode* cut = ZefaPixelReadNode::create(Vec2(2.9f, 1.7f), Size(2.6f, 2.2f));
    const uint8_t* bytes = reader->getPixelColor();
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16), std::vector<uint8_t>(16, 0));

    picture->beginWithClear(*renderer_, engine::Color4F{0, 0, 0, 0});
    addQuad(Rect(0, 0, 8, 2), solidTexture(1, 1, fixtures::kGreen));
    addQuad(Rect(3, 2, 1, 1), solidTexture(1, 1, fixtures::kRed));
    reader->visit(*renderer_, engine::AffineTransform::identity());
    cut->visit(*renderer_, engine::AffineTransform::identity());
    // The queued read keeps its node.
    EXPECT_EQ(reader->getReferenceCount(), 2u);
    picture->end(*renderer_);
    renderer_->render();
    EXPECT_EQ(reader->getReferenceCount(), 1u);

    // Top row (y 2) first: clear, red; then y 1: green, green.
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(std::vector<uint8_t>(reader->getPixelColor(), reader->getPixelColor() + 16), expected);
    EXPECT_EQ(std::vector<uint8_t>(cut->getPixelColor(), cut->getPixelColor() + 16), expected);

    // A new size is a new, zeroed buffer.
    reader->setSize(Size(3, 1));
    bytes = reader->getPixelColor();
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 12), std::vector<uint8_t>(12, 0));
}

// The way the game would ask: from a timer of the running scene, through the renderer of the
// desktop loop, which then draws its frame as usual.
TEST(PixelHitInTheRunLoop, TimersAskThroughTheLoopsRenderer)
{
    engine::Director& director = engine::Director::getInstance();
    director.reset();
    engine::DesktopRunOptions options;
    options.headless = true;
    std::unique_ptr<engine::DesktopRunLoop> loop = engine::DesktopRunLoop::create(options);
    ASSERT_TRUE(loop);
    EXPECT_EQ(engine::Renderer::getCurrent(), &loop->getRenderer());

    engine::Image picture;
    ASSERT_TRUE(picture.initWithRawData(fixtures::solid(16, 16, {255, 255, 255, 255}), 16, 16, "white"));
    engine::Scene* scene = engine::Scene::create();
    engine::Node* parent = engine::Node::create();
    parent->setPosition(300, 50);
    Sprite* white = Sprite::createWithTexture(engine::Texture::createWithImage(picture));
    white->setPosition(100, 100);  // in the scene: x 392 to 408, y 142 to 158
    parent->addChild(white);
    scene->addChild(parent);
    std::vector<bool> hits;
    scene->schedule(
        [&](float) {
            hits.push_back(CSpriteCommon::collideAtPoint3D(white, Vec2(400, 150)));
            hits.push_back(CSpriteCommon::collideAtPoint3D(white, Vec2(100, 100)));
        },
        "probe");
    director.runWithScene(scene);
    loop->step(engine::DesktopRunLoop::kFrameSeconds);
    ASSERT_GE(hits.size(), 2u);
    EXPECT_TRUE(hits[0]);
    EXPECT_FALSE(hits[1]);

    engine::Image frame = loop->readFrame();
    ASSERT_EQ(frame.getWidth(), 640);
    ASSERT_EQ(frame.getHeight(), 960);
    auto at = [&](int x, int y) {
        const uint8_t* p = frame.getPixels().data() + (size_t(959 - y) * 640 + size_t(x)) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(fixtures::near(at(400, 150), fixtures::kWhite));
    EXPECT_TRUE(fixtures::near(at(100, 100), fixtures::kBlack));

    director.reset();
    engine::AutoreleasePool::getInstance().drain();
    loop.reset();
    EXPECT_EQ(engine::Renderer::getCurrent(), nullptr);
}

}  // namespace
