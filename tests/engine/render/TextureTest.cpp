#include <gtest/gtest.h>

#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace {

using engine::Image;
using engine::Texture;
using engine::TextureCache;

Image makeImage(int width, int height, std::vector<uint8_t> pixel)
{
    Image image;
    EXPECT_TRUE(image.initWithRawData(fixtures::solid(width, height, pixel), width, height, "test"));
    return image;
}

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = temporary_.path();
        engine::FileUtils::getInstance().setSearchPaths({folder_});
        TextureCache::getInstance().removeAll();
    }
    void TearDown() override
    {
        TextureCache::getInstance().removeAll();
        engine::AutoreleasePool::getInstance().drain();
    }
    void writePng(const std::string& name, int width, int height)
    {
        fixtures::writeFile(folder_ + "/" + name,
                            fixtures::encodePng(width, height, fixtures::solid(width, height, {1, 2, 3, 255})));
    }

    testsupport::TemporaryFolder temporary_{"texture-cache-test"};
    std::string folder_;
};

TEST(Texture, PixelsArePremultipliedAndSizeIsInPixels)
{
    Texture* texture = Texture::createWithImage(makeImage(3, 2, {255, 128, 0, 128}));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 3);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    EXPECT_EQ(texture->getContentSize(), engine::Size(3, 2));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    const Texture::Pixels& pixels = texture->getPixels();
    ASSERT_EQ(pixels.size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{128, 64, 0, 128}));
    engine::AutoreleasePool::getInstance().drain();
}

TEST(Texture, UpdatePixelsClipsToTheTextureAndBumpsTheRevision)
{
    Texture* texture = Texture::create(4, 4);
    ASSERT_NE(texture, nullptr);
    uint64_t revision = texture->getRevision();
    // A 2 x 2 block whose top-left pixel lands on (3, 3): only that one pixel is inside.
    std::vector<uint8_t> block = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    texture->updatePixels(3, 3, 2, 2, block.data());
    EXPECT_GT(texture->getRevision(), revision);
    const Texture::Pixels& pixels = texture->getPixels();
    EXPECT_EQ(pixels[(3 * 4 + 3) * 4], 1);
    size_t nonZero = 0;
    for (uint8_t byte : pixels) nonZero += byte != 0;
    EXPECT_EQ(nonZero, 4u);

    // Alpha-only: one byte a pixel, rows clipped the same way. A 3 x 2 block at (-1, 3) keeps the
    // two right-hand pixels of its first row.
    Texture* alpha = Texture::create(4, 4, engine::PixelFormat::Alpha8);
    ASSERT_NE(alpha, nullptr);
    ASSERT_EQ(alpha->getPixels().size(), 16u);
    std::vector<uint8_t> coverage = {10, 20, 30, 40, 50, 60};
    alpha->updatePixels(-1, 3, 3, 2, coverage.data());
    Texture::Pixels expected(16);
    expected[3 * 4 + 0] = 20;
    expected[3 * 4 + 1] = 30;
    EXPECT_EQ(alpha->getPixels(), expected);
    EXPECT_EQ(Texture::create(0, 4), nullptr);
    EXPECT_EQ(Texture::create(4097, 4), nullptr);
    engine::AutoreleasePool::getInstance().drain();
}

TEST_F(TextureCacheTest, FileNameIsTheKeyAndTheFileLoadsOnce)
{
    writePng("a.png", 5, 7);
    Texture* first = TextureCache::getInstance().addImage("a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPixelsWide(), 5);
    EXPECT_EQ(first->getPixelsHigh(), 7);
    // Replace the file: the cached texture is still the one returned.
    writePng("a.png", 9, 9);
    EXPECT_EQ(TextureCache::getInstance().addImage("a.png"), first);
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey("a.png"), first);
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the cache holds exactly one reference";
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey("b.png"), nullptr);
}

TEST_F(TextureCacheTest, MissingOrDamagedFileIsNotCachedAndIsPickedUpOnceItAppears)
{
    engine::LogCapture capture;
    EXPECT_EQ(TextureCache::getInstance().addImage("late.png"), nullptr);
    fixtures::writeFile(folder_ + "/bad.png", {0x89, 'P', 'N', 'G'});
    EXPECT_EQ(TextureCache::getInstance().addImage("bad.png"), nullptr);
    EXPECT_TRUE(capture.contains("\"late.png\""));
    EXPECT_TRUE(capture.contains("\"bad.png\""));
    EXPECT_EQ(TextureCache::getInstance().size(), 0u);

    writePng("late.png", 2, 3);
    Texture* texture = TextureCache::getInstance().addImage("late.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsHigh(), 3);
}

TEST_F(TextureCacheTest, ImageUnderAKeyKeepsTheFirstEntry)
{
    TextureCache& cache = TextureCache::getInstance();
    Texture* first = cache.addImage(makeImage(2, 2, {1, 1, 1, 255}), "http://ads/1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.addImage(makeImage(8, 8, {2, 2, 2, 255}), "http://ads/1"), first);
    EXPECT_EQ(first->getPixelsWide(), 2);
    EXPECT_EQ(cache.addImage(Image(), "empty"), nullptr);
    EXPECT_EQ(cache.getTextureForKey("empty"), nullptr);
}

TEST_F(TextureCacheTest, RemovalDropsTheCacheReferenceOnly)
{
    TextureCache& cache = TextureCache::getInstance();
    Texture* kept = cache.addImage(makeImage(1, 1, {0, 0, 0, 255}), "kept");
    cache.addImage(makeImage(1, 1, {0, 0, 0, 255}), "other");
    cache.addImage(makeImage(1, 1, {0, 0, 0, 255}), "third");
    engine::AutoreleasePool::getInstance().drain();
    kept->retain();  // as a sprite would

    cache.removeTextureForKey("kept");
    EXPECT_EQ(cache.getTextureForKey("kept"), nullptr);
    EXPECT_NE(cache.getTextureForKey("other"), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    cache.removeTextureForKey("never-added");

    cache.removeTexture(cache.getTextureForKey("other"));
    EXPECT_EQ(cache.getTextureForKey("other"), nullptr);
    EXPECT_NE(cache.getTextureForKey("third"), nullptr);

    cache.removeAll();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(kept->getPixelsWide(), 1);
    kept->release();
}

}  // namespace
