#include <gtest/gtest.h>

#include <vector>

#include "GlFixture.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::RenderTexture;
using engine::Sprite;
using fixtures::kBlue;
using fixtures::kClear;
using fixtures::kRed;
using fixtures::Rgba;

using RenderTextureTest = fixtures::GlTest;

// Reads one pixel of the render texture, outside any frame.
Rgba texturePixel(engine::Renderer& renderer, const RenderTexture& target, int x, int y)
{
    uint8_t p[4] = {7, 7, 7, 7};
    EXPECT_TRUE(target.readPixels(renderer, x, y, 1, 1, p));
    return {p[0], p[1], p[2], p[3]};
}

TEST_F(RenderTextureTest, NodesVisitedBetweenBeginAndEndLandInThePictureAtTheirDesignPositions)
{
    RenderTexture* target = RenderTexture::create(640, 960);
    ASSERT_TRUE(target);
    target->retain();
    target->setPosition(320, 480);
    Sprite* sprite = Sprite::createWithTexture(solidTexture(20, 20, kRed));
    sprite->setPosition(100, 100);  // centred: covers 90..109

    // A frame that shows something on the screen before the off-screen pass.
    addClear({0, 0, 1, 1});
    target->beginWithClear(*renderer_, {0, 0, 0, 0});
    sprite->visit(*renderer_, engine::AffineTransform::identity());
    target->end(*renderer_);
    renderer_->render();

    EXPECT_EQ(texturePixel(*renderer_, *target, 90, 90), kRed);
    EXPECT_EQ(texturePixel(*renderer_, *target, 109, 109), kRed);
    EXPECT_EQ(texturePixel(*renderer_, *target, 89, 100), kClear);
    EXPECT_EQ(texturePixel(*renderer_, *target, 100, 110), kClear);
    EXPECT_EQ(pixel(100, 100), kBlue) << "the off-screen pass drew on the screen";

    // The whole picture as an image: top row first.
    engine::Image image = target->newImage(*renderer_);
    ASSERT_EQ(image.getWidth(), 640);
    ASSERT_EQ(image.getHeight(), 960);
    auto at = [&](int x, int yFromTop) {
        const uint8_t* p = &image.getPixels()[(size_t(yFromTop) * 640 + size_t(x)) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(100, 959 - 100), kRed);
    EXPECT_EQ(at(100, 100), kClear);

    // Its sprite shows the picture over the screen, the right way up; begin without a clear
    // keeps what was drawn before.
    Sprite* second = Sprite::createWithTexture(solidTexture(10, 10, kRed));
    second->setPosition(600, 900);
    addClear({0, 0, 1, 1});
    target->begin(*renderer_);
    second->visit(*renderer_, engine::AffineTransform::identity());
    target->end(*renderer_);
    target->visit(*renderer_, engine::AffineTransform::identity());
    renderer_->render();
    EXPECT_EQ(pixel(100, 100), kRed);
    EXPECT_EQ(pixel(600, 900), kRed);
    EXPECT_EQ(pixel(300, 300), kBlue);
    EXPECT_EQ(pixel(100, 860), kBlue);

    target->release();
}

TEST_F(RenderTextureTest, QueuedPassOutlivesTheNodeAndBadSizesAreRefused)
{
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, engine::Image::kMaxSide + 1), nullptr);

    // The node goes away before the queue runs: the pass still has its texture.
    RenderTexture* target = RenderTexture::create(8, 8);
    engine::Texture* texture = keep(target->getTexture());
    target->beginWithClear(*renderer_, {1, 0, 0, 1});
    target->end(*renderer_);
    engine::AutoreleasePool::getInstance().drain();
    renderer_->render();
    renderer_->addCustom([&] {
        backend_->beginTarget(texture);
        EXPECT_EQ(pixel(3, 3), kRed);
        backend_->endTarget();
    });
    renderer_->render();
}

TEST(RenderTextureNullBackendTest, ReadsNothingWithoutGl)
{
    engine::Renderer renderer(std::make_unique<engine::NullRenderBackend>());
    RenderTexture* target = RenderTexture::create(4, 4);
    target->beginWithClear(renderer, {1, 1, 1, 1});
    target->end(renderer);
    renderer.render();
    std::vector<uint8_t> pixels(64, 9);
    EXPECT_FALSE(target->readPixels(renderer, 0, 0, 4, 4, pixels.data()));
    EXPECT_TRUE(target->newImage(renderer).isEmpty());
    engine::AutoreleasePool::getInstance().drain();
}

}  // namespace
