// What the sprite-family suites share: PNG pictures written by the test into a private folder on
// the search path, a fresh director with a running scene, and a null-back-end renderer whose
// draws the tests read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/render/ImageFixtures.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "support/TemporaryFolder.h"

namespace sprite_test {

// Opaque pixels whose red channel is the column and green channel the row, so any texel read back
// names its own place.
inline std::vector<uint8_t> coordinatePixels(int width, int height)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), 0, 255});
        }
    }
    return rgba;
}

inline void expectNear(const engine::Vec2& actual, const engine::Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

inline void expectRect(const engine::Rect& actual, const engine::Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-4f);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-4f);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-4f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-4f);
}

// The rectangle a quad covers (its vertices form an axis-aligned box when nothing rotates).
inline engine::Rect quadBounds(const engine::Quad& quad)
{
    return engine::Rect(quad.bottomLeft.position.x, quad.bottomLeft.position.y,
                        quad.topRight.position.x - quad.bottomLeft.position.x,
                        quad.topRight.position.y - quad.bottomLeft.position.y);
}

// The texture part a quad shows, in texture pixels (origin top-left, y down).
inline engine::Rect quadTexels(const engine::Quad& quad, const engine::Texture& texture)
{
    float width = float(texture.getPixelsWide());
    float height = float(texture.getPixelsHigh());
    return engine::Rect(quad.topLeft.texCoord.x * width, quad.topLeft.texCoord.y * height,
                        (quad.bottomRight.texCoord.x - quad.topLeft.texCoord.x) * width,
                        (quad.bottomRight.texCoord.y - quad.topLeft.texCoord.y) * height);
}

// A fresh director running a new scene, an empty texture cache and a private folder as the only
// search path; the cache and the search paths are put back after the test. `populate` adds to the
// scene before it starts running.
class FolderSceneTest : public ::testing::Test {
protected:
    explicit FolderSceneTest(const std::string& folderName) : folder_(folderName) {}

    void SetUp() override
    {
        director().reset();
        engine::TextureCache::getInstance().removeAll();
        savedPaths_ = engine::FileUtils::getInstance().getSearchPaths();
        engine::FileUtils::getInstance().setSearchPaths({folder_.path()});
        scene_ = engine::Scene::create();
        populate(scene_);
        director().runWithScene(scene_);
    }
    void TearDown() override
    {
        director().reset();
        engine::TextureCache::getInstance().removeAll();
        engine::FileUtils::getInstance().setSearchPaths(savedPaths_);
    }
    virtual void populate(engine::Scene*) {}

    static engine::Director& director() { return engine::Director::getInstance(); }

    // Writes a PNG of the RGBA pixels (rows top first) into the search folder.
    void writePng(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) const
    {
        fixtures::writeFile(folder_.file(name), fixtures::encodePng(width, height, rgba));
    }

    testsupport::TemporaryFolder folder_;
    std::vector<std::string> savedPaths_;
    engine::Scene* scene_ = nullptr;
};

class SpriteTest : public FolderSceneTest {
protected:
    SpriteTest() : FolderSceneTest("engine-scene-test") {}

    static void step(float dt, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) director().mainLoopStep(dt);
    }

    using FolderSceneTest::writePng;
    // Writes a PNG of coordinate pixels into the search folder.
    void writePng(const std::string& name, int width, int height) const
    {
        writePng(name, width, height, coordinatePixels(width, height));
    }

    // A texture of coordinate pixels that is not in the cache.
    static engine::Texture* makeTexture(int width, int height)
    {
        engine::Texture* texture = engine::Texture::create(width, height);
        std::vector<uint8_t> pixels = coordinatePixels(width, height);
        texture->updatePixels(0, 0, width, height, pixels.data());
        return texture;
    }

    // Visits the running scene and returns the draws of that frame.
    const std::vector<engine::NullRenderBackend::Draw>& render()
    {
        scene_->visit(renderer_, engine::AffineTransform::identity());
        renderer_.render();
        return backend().getDraws();
    }
    engine::NullRenderBackend& backend() { return static_cast<engine::NullRenderBackend&>(renderer_.getBackend()); }

    engine::Renderer renderer_{std::make_unique<engine::NullRenderBackend>()};
};

}  // namespace sprite_test
