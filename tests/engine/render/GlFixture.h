// A real GL ES 2 context through SDL's offscreen driver (the suite sets SDL_VIDEODRIVER), with a
// renderer over the GL back end, and helpers to queue plain quads and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/platform/SdlGlSurface.h"

namespace fixtures {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Every channel within `tolerance` of the expected one.
inline ::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance = 1)
{
    auto close = [&](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b)
        && close(actual.a, expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

class GlTest : public ::testing::Test {
protected:
    // The window is `width` x `height` pixels; the design space is always 640 x 960.
    void makeSurface(int width, int height)
    {
        renderer_.reset();
        surface_.reset();
        engine::GlSurfaceOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        surface_ = engine::SdlGlSurface::create(options);
        ASSERT_TRUE(surface_) << "no GL ES 2 context through SDL's offscreen driver";
        auto backend = engine::GlRenderBackend::create(engine::Size(640, 960), surface_->getDrawableWidth(),
                                                       surface_->getDrawableHeight());
        ASSERT_TRUE(backend);
        backend_ = backend.get();
        renderer_ = std::make_unique<engine::Renderer>(std::move(backend));
    }
    void SetUp() override { makeSurface(640, 960); }
    void TearDown() override
    {
        for (engine::Texture* texture : textures_) texture->release();
        textures_.clear();
        engine::AutoreleasePool::getInstance().drain();
        renderer_.reset();
        surface_.reset();
    }

    // A texture of one straight-alpha colour, kept for the test.
    engine::Texture* solidTexture(int width, int height, Rgba color)
    {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < width * height; ++i)
            pixels.insert(pixels.end(), {uint8_t(color.r), uint8_t(color.g), uint8_t(color.b), uint8_t(color.a)});
        engine::Image image;
        image.initWithRawData(std::move(pixels), width, height, "test");
        return keep(engine::Texture::createWithImage(image));
    }
    engine::Texture* keep(engine::Texture* texture)
    {
        texture->retain();
        textures_.push_back(texture);
        return texture;
    }

    // The quad covering `rect` (design points) with the whole texture.
    static engine::Quad quad(const engine::Rect& rect, engine::Texture* texture,
                             engine::Color4B color = {255, 255, 255, 255})
    {
        float width = texture ? float(texture->getPixelsWide()) : 1;
        float height = texture ? float(texture->getPixelsHigh()) : 1;
        return engine::makeQuad(rect, engine::AffineTransform::identity(), color, engine::Rect(0, 0, width, height),
                                width, height);
    }
    void addQuad(const engine::Rect& rect, engine::Texture* texture, engine::Color4B color = {255, 255, 255, 255},
                 const engine::BlendFunc& blend = engine::blend::premultiplied)
    {
        engine::Quad q = quad(rect, texture, color);
        renderer_->addQuads(texture, &q, 1, blend);
    }
    void addClear(engine::Color4F color)
    {
        renderer_->addCustom([this, color] { backend_->clear(color); });
    }

    // The pixel (x, y) of the current target, origin at its lower left.
    Rgba pixel(int x, int y)
    {
        uint8_t p[4] = {7, 7, 7, 7};
        EXPECT_TRUE(backend_->readPixels(x, y, 1, 1, p));
        return {p[0], p[1], p[2], p[3]};
    }

    std::unique_ptr<engine::SdlGlSurface> surface_;
    std::unique_ptr<engine::Renderer> renderer_;
    engine::GlRenderBackend* backend_ = nullptr;
    std::vector<engine::Texture*> textures_;
};

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};

}  // namespace fixtures
