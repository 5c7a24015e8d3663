#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace {

using engine::NullRenderBackend;
using engine::Quad;
using engine::Renderer;
using engine::Texture;

Quad quadAt(float x)
{
    Quad quad;
    quad.bottomLeft.position = engine::Vec2(x, 0);
    quad.topRight.position = engine::Vec2(x + 1, 1);
    return quad;
}

class RendererTest : public ::testing::Test {
protected:
    RendererTest() : renderer_(std::make_unique<NullRenderBackend>())
    {
        backend_ = static_cast<NullRenderBackend*>(&renderer_.getBackend());
        a_ = Texture::create(2, 2);
        b_ = Texture::create(2, 2);
        a_->retain();
        b_->retain();
        engine::AutoreleasePool::getInstance().drain();
    }
    ~RendererTest() override
    {
        a_->release();
        b_->release();
    }

    Renderer renderer_;
    NullRenderBackend* backend_;
    Texture* a_;
    Texture* b_;
};

TEST_F(RendererTest, CommandsRunInQueueOrderAndAdjacentQuadsShareADrawCall)
{
    std::vector<std::string> events;
    Quad one = quadAt(0);
    Quad two[2] = {quadAt(1), quadAt(2)};
    renderer_.addQuads(a_, &one, 1);
    renderer_.addQuads(a_, two, 2);  // same texture and blend: merged
    renderer_.addCustom([&] { events.push_back("custom after " + std::to_string(backend_->getDrawCallCount())); });
    renderer_.addQuads(a_, &one, 1);  // after a custom command: a new draw
    renderer_.addQuads(b_, &one, 1);
    renderer_.addQuads(b_, &one, 1, engine::blend::additive);
    renderer_.addQuads(nullptr, &one, 1);
    renderer_.addQuads(a_, nullptr, 0);  // nothing to draw: ignored
    EXPECT_EQ(renderer_.getQueuedCommandCount(), 6u);

    renderer_.render();
    EXPECT_EQ(renderer_.getQueuedCommandCount(), 0u);
    EXPECT_EQ(events, std::vector<std::string>{"custom after 1"});
    const auto& draws = backend_->getDraws();
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].texture, a_);
    ASSERT_EQ(draws[0].quads.size(), 3u);
    EXPECT_EQ(draws[0].quads[2].bottomLeft.position.x, 2);
    EXPECT_EQ(draws[1].texture, a_);
    EXPECT_EQ(draws[2].texture, b_);
    EXPECT_EQ(draws[3].blend, engine::blend::additive);
    EXPECT_EQ(draws[4].texture, nullptr);
    EXPECT_EQ(backend_->getQuadCount(), 7u);
    EXPECT_EQ(backend_->getCustomCommandCount(), 1u);
    EXPECT_EQ(backend_->getFrameCount(), 1u);

    // The next frame starts from an empty record.
    renderer_.addQuads(b_, &one, 1);
    renderer_.render();
    ASSERT_EQ(backend_->getDraws().size(), 1u);
    EXPECT_EQ(backend_->getFrameCount(), 2u);
}

TEST_F(RendererTest, QueuedTextureStaysAliveUntilItsCommandRan)
{
    Texture* transient = Texture::create(1, 1);
    Quad quad = quadAt(0);
    renderer_.addQuads(transient, &quad, 1);
    engine::AutoreleasePool::getInstance().drain();  // only the queue holds it now
    ASSERT_EQ(transient->getReferenceCount(), 1u);
    bool seenAlive = false;
    renderer_.addCustom([&] { seenAlive = backend_->getDraws()[0].texture->getPixelsWide() == 1; });
    renderer_.render();
    EXPECT_TRUE(seenAlive);

    // Dropped commands give their references back too.
    Texture* dropped = Texture::create(1, 1);
    dropped->retain();
    renderer_.addQuads(dropped, &quad, 1);
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(dropped->getReferenceCount(), 2u);
    renderer_.clear();
    EXPECT_EQ(dropped->getReferenceCount(), 1u);
    dropped->release();
}

TEST_F(RendererTest, CustomCommandCanRenderWhatItQueuesInsideTheSameFrame)
{
    Quad quad = quadAt(0);
    std::vector<std::string> events;
    renderer_.addQuads(a_, &quad, 1);
    renderer_.addCustom([&] {
        events.push_back("target begin");
        renderer_.addQuads(b_, &quad, 1);
        renderer_.render();
        events.push_back("target end after " + std::to_string(backend_->getDrawCallCount()));
        renderer_.addQuads(a_, &quad, 1);  // no inner render: waits for the next frame
    });
    renderer_.addCustom([&] { events.push_back("last"); });
    renderer_.render();
    EXPECT_EQ(events, (std::vector<std::string>{"target begin", "target end after 2", "last"}));
    EXPECT_EQ(backend_->getFrameCount(), 1u) << "the inner render is part of the frame";
    EXPECT_EQ(backend_->getDraws()[1].texture, b_);
    EXPECT_EQ(renderer_.getQueuedCommandCount(), 1u);
    renderer_.render();
    ASSERT_EQ(backend_->getDraws().size(), 1u);
    EXPECT_EQ(backend_->getDraws()[0].texture, a_);
}

// Text is rasterised for the larger of the view's two axis scales, rounded up to a sixteenth;
// a scale that is no number of pixels keeps the one in force.
TEST_F(RendererTest, TextScaleIsTheLargerViewScaleRoundedUpToASixteenth)
{
    EXPECT_EQ(renderer_.getTextScale(), 1.0f);
    const struct {
        float scaleX, scaleY, textScale;
    } cases[] = {
        {1, 1, 1},                        // 640 x 960 on 640 x 960
        {1080.0f / 640, 2, 2},            // 1080 x 1920
        {2.25f, 2560.0f / 960, 2.6875f},  // 1440 x 2560
        {2, 2, 2},                        // 1280 x 1920
        {0.5f, 0.5f, 0.5f},               // a small window
        {0, 0, 0.5f},                     // a minimised window: no pixels, the scale stays
        {std::nanf(""), 3, 0.5f},
    };
    for (const auto& c : cases) {
        renderer_.setViewScale(c.scaleX, c.scaleY);
        EXPECT_EQ(renderer_.getTextScale(), c.textScale) << c.scaleX << " x " << c.scaleY;
    }
}

TEST(RenderTypes, QuadMapsTheTextureRectUprightThroughTheTransform)
{
    // A 10 x 20 rectangle at (5, 5), moved by (100, 200), showing pixels (2, 4)-(6, 12) of a 8 x 16 texture.
    engine::Quad quad = engine::makeQuad(engine::Rect(5, 5, 10, 20), engine::AffineTransform::translation(100, 200),
                                         engine::Color4B{1, 2, 3, 4}, engine::Rect(2, 4, 4, 8), 8, 16);
    EXPECT_EQ(quad.topLeft.position, engine::Vec2(105, 225));
    EXPECT_EQ(quad.bottomRight.position, engine::Vec2(115, 205));
    EXPECT_EQ(quad.topLeft.texCoord, engine::Vec2(0.25f, 0.25f));
    EXPECT_EQ(quad.bottomLeft.texCoord, engine::Vec2(0.25f, 0.75f));
    EXPECT_EQ(quad.topRight.texCoord, engine::Vec2(0.75f, 0.25f));
    EXPECT_EQ(quad.bottomRight.color, (engine::Color4B{1, 2, 3, 4}));

    EXPECT_EQ(engine::premultipliedColor(engine::Color3B{255, 128, 0}, 128), (engine::Color4B{128, 64, 0, 128}));
    EXPECT_EQ(engine::premultipliedColor(engine::Color3B{200, 100, 50}, 255), (engine::Color4B{200, 100, 50, 255}));
    EXPECT_EQ(engine::premultipliedColor(engine::Color3B{200, 100, 50}, 0), (engine::Color4B{0, 0, 0, 0}));
}

}  // namespace

namespace {

// A unit quad at (x, y), opaque white unless given.
Quad boxAt(float x, float y, uint8_t alpha = 255)
{
    Quad quad = engine::makeQuad(engine::Rect(x, y, 1, 1), engine::AffineTransform::identity(),
                                 engine::Color4B{alpha, alpha, alpha, alpha});
    return quad;
}

}  // namespace

// Which part of the screen two frames in a row differ in. Each case queues a first frame, then a
// second, and checks the damage of the second against the first.
TEST_F(RendererTest, FrameDamageIsWhereTwoFramesDrawDifferently)
{
    struct Frame {
        std::vector<Quad> quads;
        bool clipped = false;
        engine::Rect clip;
        bool custom = false;
        bool touchTexture = false;  // the texture's pixels change before this frame
    };
    struct Case {
        const char* name;
        Frame first, second;
        bool whole;
        engine::Rect expected;  // when not whole; empty: nothing to draw
    };
    const Quad a = boxAt(0, 0), b = boxAt(10, 0), c = boxAt(20, 5), moved = boxAt(12, 3);
    const engine::Rect none;
    const Case cases[] = {
        {"the same", {{a, b, c}}, {{a, b, c}}, false, none},
        // Old and new places both: what was there must be drawn over.
        {"one moved", {{a, b, c}}, {{a, moved, c}}, false, engine::Rect(10, 0, 3, 4)},
        {"one added in the middle", {{a, c}}, {{a, b, c}}, false, engine::Rect(10, 0, 1, 1)},
        {"one gone", {{a, b, c}}, {{a, c}}, false, engine::Rect(10, 0, 1, 1)},
        // Quads both frames draw alike around a change are paired in order, not damaged.
        {"first and last changed, middle alike",
         {{a, b, boxAt(2, 0)}},
         {{boxAt(0, 2), b, boxAt(2, 0, 128)}},
         false,
         engine::Rect(0, 0, 3, 3)},
        {"a colour", {{a, b}}, {{a, boxAt(10, 0, 128)}}, false, engine::Rect(10, 0, 1, 1)},
        // Cut to the clip the quad is drawn in; a quad wholly outside it changes nothing seen.
        {"clipped",
         {{a, boxAt(10, 0)}, true, engine::Rect(10.5f, 0, 10, 10)},
         {{a, boxAt(11, 0)}, true, engine::Rect(10.5f, 0, 10, 10)},
         false,
         engine::Rect(10.5f, 0, 1.5f, 1)},
        {"a clip changed",
         {{a, b}, true, engine::Rect(0, 0, 20, 20)},
         {{a, b}, true, engine::Rect(0, 0, 10.5f, 20)},
         false,
         engine::Rect(0, 0, 11, 1)},
        {"the texture's pixels", {{a, b}}, {{a, b}, false, {}, false, true}, false, engine::Rect(0, 0, 11, 1)},
        {"a command it cannot see into", {{a, b}}, {{a, b}, false, {}, true}, true, none},
    };
    const uint8_t pixel[4] = {1, 2, 3, 255};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        renderer_.forgetKeptFrame();
        Renderer::FrameDamage damage;
        for (const Frame* frame : {&test.first, &test.second}) {
            if (frame->touchTexture) a_->updatePixels(0, 0, 1, 1, pixel);
            renderer_.addClear(engine::Color4F{0, 0, 0, 1});
            if (frame->clipped) renderer_.addPushScissor(frame->clip);
            renderer_.addQuads(a_, frame->quads.data(), frame->quads.size());
            if (frame->clipped) renderer_.addPopScissor();
            if (frame->custom) renderer_.addCustom([] {});
            damage = renderer_.takeFrameDamage();
            renderer_.render();
            if (frame == &test.first) EXPECT_TRUE(damage.whole) << "nothing kept yet";
        }
        EXPECT_EQ(damage.whole, test.whole);
        if (!test.whole && !damage.whole) {
            EXPECT_FLOAT_EQ(damage.rect.getMinX(), test.expected.getMinX());
            EXPECT_FLOAT_EQ(damage.rect.getMinY(), test.expected.getMinY());
            EXPECT_FLOAT_EQ(damage.rect.size.width, test.expected.size.width);
            EXPECT_FLOAT_EQ(damage.rect.size.height, test.expected.size.height);
        }
    }
}

TEST_F(RendererTest, OpaqueUnderOnlyForAnOpaqueQuadOverTheWholeScreenDrawnFirst)
{
    engine::Image picture;
    ASSERT_TRUE(picture.initWithRawData(std::vector<uint8_t>(64, 255), 4, 4, "white"));
    Texture* opaque = Texture::createWithImage(picture);
    ASSERT_TRUE(opaque && opaque->isOpaque());
    EXPECT_FALSE(a_->isOpaque()) << "a fresh texture is transparent";
    const engine::Rect screen(0, 0, 640, 960);
    const Quad whole =
        engine::makeQuad(screen, engine::AffineTransform::identity(), engine::Color4B{255, 255, 255, 255});
    Quad faded = whole;
    faded.topLeft.color.a = 200;
    const Quad part = engine::makeQuad(engine::Rect(0, 0, 640, 900), engine::AffineTransform::identity(),
                                       engine::Color4B{255, 255, 255, 255});
    struct Case {
        const char* name;
        Texture* texture;
        Quad quad;
        bool opaqueUnder;
    } cases[] = {
        {"opaque over all", opaque, whole, true},
        {"see-through texture", a_, whole, false},
        {"a vertex not opaque", opaque, faded, false},
        {"not all of the screen", opaque, part, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        renderer_.addClear(engine::Color4F{0, 0, 0, 1});
        renderer_.addQuads(test.texture, &test.quad, 1);
        renderer_.addQuads(a_, &test.quad, 1);
        EXPECT_EQ(renderer_.takeFrameDamage(&screen).opaqueUnder, test.opaqueUnder);
        renderer_.clear();
    }
}

// A back end whose context has gone is replaced between frames: the queue (which custom commands
// holding the old back end may be in) is dropped, and the next frame is whole, since nothing is
// known of the new back end's screen. Inside a frame the replacement is refused.
TEST_F(RendererTest, ABackEndIsReplacedBetweenFramesWithTheQueueDroppedAndTheNextFrameWhole)
{
    const Quad quad = quadAt(0);
    for (int frame = 0; frame < 2; ++frame) {
        renderer_.addQuads(a_, &quad, 1);
        renderer_.takeFrameDamage();
        renderer_.render();
    }
    std::unique_ptr<engine::RenderBackend> refused;
    bool refusedInside = false;
    renderer_.addCustom([&] {
        refused = renderer_.replaceBackend(std::make_unique<NullRenderBackend>());
        refusedInside = !refused && &renderer_.getBackend() == backend_;
    });
    renderer_.render();
    EXPECT_TRUE(refusedInside);

    renderer_.addQuads(a_, &quad, 1);
    const unsigned held = a_->getReferenceCount();
    auto fresh = std::make_unique<NullRenderBackend>();
    NullRenderBackend* next = fresh.get();
    std::unique_ptr<engine::RenderBackend> old = renderer_.replaceBackend(std::move(fresh));
    EXPECT_EQ(old.get(), backend_);
    EXPECT_EQ(&renderer_.getBackend(), next);
    EXPECT_EQ(renderer_.getQueuedCommandCount(), 0u);
    EXPECT_EQ(a_->getReferenceCount(), held - 1) << "the dropped command gave its texture back";

    renderer_.addQuads(a_, &quad, 1);
    EXPECT_TRUE(renderer_.takeFrameDamage().whole);
    renderer_.render();
    EXPECT_EQ(next->getDrawCallCount(), 1u);
    EXPECT_EQ(backend_->getFrameCount(), 3u) << "the old back end drew nothing more";
}
