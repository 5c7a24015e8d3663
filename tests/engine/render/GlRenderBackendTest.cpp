#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GlFixture.h"
#include "support/TemporaryFolder.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/PngWriter.h"
#include "engine/render/TextLayout.h"

namespace {

using engine::Color4B;
using engine::Color4F;
using engine::Rect;
using fixtures::kBlack;
using fixtures::kBlue;
using fixtures::kClear;
using fixtures::kGreen;
using fixtures::kRed;
using fixtures::kWhite;
using fixtures::near;
using fixtures::Rgba;

using GlRenderBackendTest = fixtures::GlTest;

// The default framebuffer's pixels as GL holds them, top row first, as readPixels gives a
// target's; the binding in force is kept.
std::vector<uint8_t> windowPixels(int width, int height)
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4), topFirst(rows.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t rowBytes = size_t(width) * 4;
    for (int row = 0; row < height; ++row)
        std::memcpy(topFirst.data() + size_t(row) * rowBytes, rows.data() + size_t(height - 1 - row) * rowBytes,
                    rowBytes);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    return topFirst;
}

// What a window's back buffer may hold after a swap: anything. Filled with a colour no frame draws.
void spoilWindow()
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 0, 1, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
}

TEST_F(GlRenderBackendTest, TexturedQuadCoversExactlyItsPixelsTheRightWayUp)
{
    // Top half red, bottom half green: a flipped upload or projection swaps them.
    std::vector<uint8_t> pixels;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            pixels.insert(pixels.end(), {uint8_t(row < 4 ? 255 : 0), uint8_t(row < 4 ? 0 : 255), 0, 255});
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(pixels, 8, 8, "halves"));
    engine::Texture* halves = keep(engine::Texture::createWithImage(image));

    addClear({0, 0, 0, 1});
    addQuad(Rect(100, 200, 40, 40), halves);
    renderer_->render();

    EXPECT_EQ(pixel(120, 235), kRed);
    EXPECT_EQ(pixel(120, 205), kGreen);
    // Edges: the quad covers x 100..139 and y 200..239, nothing more.
    EXPECT_EQ(pixel(100, 201), kGreen);
    EXPECT_EQ(pixel(139, 238), kRed);
    EXPECT_EQ(pixel(99, 220), kBlack);
    EXPECT_EQ(pixel(140, 220), kBlack);
    EXPECT_EQ(pixel(120, 199), kBlack);
    EXPECT_EQ(pixel(120, 240), kBlack);
}

TEST_F(GlRenderBackendTest, DesignSpaceIsStretchedOverAnyWindowSize)
{
    struct Case {
        int width, height;
    };
    for (Case window : {Case{640, 960}, Case{320, 480}, Case{1080, 1920}, Case{800, 600}}) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        makeSurface(window.width, window.height);
        ASSERT_EQ(backend_->getFramebufferWidth(), window.width);
        engine::Texture* red = solidTexture(2, 2, kRed);
        addClear({0, 0, 0, 1});
        // The middle half of the design area in both directions.
        addQuad(Rect(160, 240, 320, 480), red);
        renderer_->render();
        int left = window.width / 4, right = window.width * 3 / 4;
        int bottom = window.height / 4, top = window.height * 3 / 4;
        EXPECT_EQ(pixel(left, bottom), kRed);
        EXPECT_EQ(pixel(right - 1, top - 1), kRed);
        EXPECT_EQ(pixel(left - 1, bottom), kBlack);
        EXPECT_EQ(pixel(right, top - 1), kBlack);
        EXPECT_EQ(pixel(left, bottom - 1), kBlack);
        EXPECT_EQ(pixel(right - 1, top), kBlack);
    }
}

TEST_F(GlRenderBackendTest, OpacityAndBlendFunctionsGiveTheExpectedColour)
{
    struct Case {
        const char* name;
        Rgba texel;      // straight alpha, as decoded
        Color4B vertex;  // premultiplied
        engine::BlendFunc blend;
        Rgba expected;  // over opaque blue
    };
    const Case cases[] = {
        {"opaque red at half opacity",
         kRed,
         engine::premultipliedColor({255, 255, 255}, 128),
         engine::blend::premultiplied,
         {128, 0, 127, 255}},
        {"half transparent red texel",
         {255, 0, 0, 128},
         {255, 255, 255, 255},
         engine::blend::premultiplied,
         {128, 0, 127, 255}},
        {"tinted green by the vertex colour", kWhite, engine::premultipliedColor({0, 255, 0}, 255),
         engine::blend::premultiplied, kGreen},
        {"fully transparent", kRed, engine::premultipliedColor({255, 255, 255}, 0), engine::blend::premultiplied,
         kBlue},
        {"additive", kRed, {255, 255, 255, 255}, engine::blend::additive, {255, 0, 255, 255}},
        {"opaque replaces, alpha included",
         {255, 0, 0, 128},
         {255, 255, 255, 255},
         engine::blend::opaque,
         {128, 0, 0, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Texture* texture = solidTexture(4, 4, c.texel);
        addClear({0, 0, 1, 1});
        addQuad(Rect(0, 0, 64, 64), texture, c.vertex, c.blend);
        renderer_->render();
        EXPECT_TRUE(near(pixel(32, 32), c.expected));
    }
    // An untextured quad is drawn in its vertex colour alone.
    addClear({0, 0, 0, 1});
    addQuad(Rect(0, 0, 64, 64), nullptr, engine::premultipliedColor({255, 255, 0}, 255));
    renderer_->render();
    EXPECT_EQ(pixel(10, 10), (Rgba{255, 255, 0, 255}));
}

TEST_F(GlRenderBackendTest, OneDrawCallPerBatchOfOneTexture)
{
    engine::Texture* red = solidTexture(2, 2, kRed);
    engine::Texture* green = solidTexture(2, 2, kGreen);
    addClear({0, 0, 0, 1});
    addQuad(Rect(0, 0, 10, 10), red);
    addQuad(Rect(20, 0, 10, 10), red);
    renderer_->render();
    EXPECT_EQ(backend_->getDrawCallCount(), 1u);
    EXPECT_EQ(pixel(5, 5), kRed);
    EXPECT_EQ(pixel(25, 5), kRed);
    EXPECT_EQ(pixel(15, 5), kBlack);

    addQuad(Rect(0, 0, 10, 10), red);
    addQuad(Rect(20, 0, 10, 10), green);
    addQuad(Rect(40, 0, 10, 10), red);
    renderer_->render();
    EXPECT_EQ(backend_->getDrawCallCount(), 3u);
    EXPECT_EQ(pixel(25, 5), kGreen);
    EXPECT_EQ(pixel(45, 5), kRed);
}

TEST_F(GlRenderBackendTest, BatchBeyondSixteenBitIndicesIsDrawnWhole)
{
    // 20,000 one-point quads in rows: more vertices than 16-bit indices reach in one draw.
    engine::Texture* white = solidTexture(1, 1, kWhite);
    std::vector<engine::Quad> quads;
    for (int i = 0; i < 20000; ++i) quads.push_back(quad(Rect(float(i % 200), float(i / 200), 1, 1), white));
    addClear({0, 0, 0, 1});
    renderer_->addQuads(white, quads.data(), quads.size());
    renderer_->render();
    EXPECT_EQ(backend_->getDrawCallCount(), 2u);
    EXPECT_EQ(pixel(0, 0), kWhite);
    EXPECT_EQ(pixel(199, 99), kWhite);  // the last quad
    EXPECT_EQ(pixel(200, 99), kBlack);
    EXPECT_EQ(pixel(0, 100), kBlack);
}

TEST_F(GlRenderBackendTest, TextureIsUploadedAgainOnlyWhenItsPixelsChange)
{
    engine::Texture* texture = solidTexture(2, 2, kRed);
    for (int frame = 0; frame < 3; ++frame) {
        addQuad(Rect(0, 0, 8, 8), texture);
        renderer_->render();
    }
    EXPECT_EQ(backend_->getTextureUploadCount(), 1u);
    EXPECT_EQ(pixel(4, 4), kRed);

    const uint8_t green[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    texture->updatePixels(0, 0, 2, 2, green);
    addQuad(Rect(0, 0, 8, 8), texture);
    renderer_->render();
    EXPECT_EQ(backend_->getTextureUploadCount(), 2u);
    EXPECT_EQ(pixel(4, 4), kGreen);
}

// An alpha-only texture stands for white premultiplied: drawn stretched (filtered between
// texels), tinted, at an opacity and in each blend, it gives the very pixels of the RGBA texture
// holding (a, a, a, a).
TEST_F(GlRenderBackendTest, AlphaOnlyTextureDrawsTheSamePixelsAsItsRgbaWhite)
{
    constexpr int kSide = 16;
    std::vector<uint8_t> coverage(kSide * kSide);
    std::vector<uint8_t> white;
    for (int i = 0; i < kSide * kSide; ++i) {
        coverage[size_t(i)] = uint8_t((i * 37 + (i / kSide) * 91) % 256);
        white.insert(white.end(), 4, coverage[size_t(i)]);
    }
    engine::Texture* alpha = keep(engine::Texture::create(kSide, kSide, engine::PixelFormat::Alpha8));
    alpha->updatePixels(0, 0, kSide, kSide, coverage.data());
    engine::Texture* rgba = keep(engine::Texture::create(kSide, kSide));
    rgba->updatePixels(0, 0, kSide, kSide, white.data());

    struct Case {
        const char* name;
        Color4B vertex;
        engine::BlendFunc blend;
    };
    const Case cases[] = {
        {"white", {255, 255, 255, 255}, engine::blend::premultiplied},
        {"tinted at an opacity", engine::premultipliedColor({200, 90, 30}, 170), engine::blend::premultiplied},
        {"additive", engine::premultipliedColor({10, 250, 128}, 255), engine::blend::additive},
        {"opaque", engine::premultipliedColor({60, 60, 255}, 200), engine::blend::opaque},
    };
    auto frame = [&](engine::Texture* texture, const Case& c) {
        addClear({0.2f, 0.4f, 0.6f, 1});
        addQuad(Rect(10.5f, 20.25f, 203.3f, 157.7f), texture, c.vertex, c.blend);
        renderer_->render();
        return backend_->readImage(0, 0, 240, 200).getPixels();
    };
    // Untextured quads have a shader of their own: the same pixels as a texture white all over.
    engine::Texture* allWhite = solidTexture(kSide, kSide, kWhite);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> fromRgba = frame(rgba, c);
        EXPECT_EQ(frame(alpha, c), fromRgba);
        const std::vector<uint8_t> untextured = frame(nullptr, c);
        EXPECT_NE(fromRgba, untextured) << "the texture shows";
        EXPECT_EQ(frame(allWhite, c), untextured);
    }
}

// Quads on whole pixels at one texel a pixel are sampled nearest, which must give the picture
// linear filtering gives there; anything off the texel grid keeps linear filtering and its blend
// of neighbours.
TEST_F(GlRenderBackendTest, NearestSamplingOnTheTexelGridGivesTheLinearPicture)
{
    constexpr int kSide = 16;
    std::vector<uint8_t> coverage(kSide * kSide);
    std::vector<uint8_t> colours;
    for (int i = 0; i < kSide * kSide; ++i) {
        coverage[size_t(i)] = uint8_t((i * 71 + (i / kSide) * 13) % 256);
        colours.insert(colours.end(), {coverage[size_t(i)], uint8_t(coverage[size_t(i)] / 2), 0, coverage[size_t(i)]});
    }
    engine::Texture* alpha = keep(engine::Texture::create(kSide, kSide, engine::PixelFormat::Alpha8));
    alpha->updatePixels(0, 0, kSide, kSide, coverage.data());
    engine::Texture* rgba = keep(engine::Texture::create(kSide, kSide));
    rgba->updatePixels(0, 0, kSide, kSide, colours.data());

    const Color4B tint = engine::premultipliedColor({200, 90, 30}, 170);
    // The picture in the lower left 64 x 64 pixels; `beside`, if given, is a second quad of the
    // same texture, in the same draw, drawn further right.
    auto frame = [&](engine::Texture* texture, const Rect& rect, const Rect* beside = nullptr) {
        addClear({0.2f, 0.4f, 0.6f, 1});
        engine::Quad quads[2] = {quad(rect, texture, tint), {}};
        if (beside) quads[1] = quad(*beside, texture, tint);
        renderer_->addQuads(texture, quads, beside ? 2 : 1);
        renderer_->render();
        return backend_->readImage(0, 0, 64, 64).getPixels();
    };
    const Rect onGrid(20, 24, kSide, kSide);
    for (engine::Texture* texture : {alpha, rgba}) {
        SCOPED_TRACE(texture == alpha ? "alpha-only" : "RGBA");
        size_t before = backend_->getNearestDrawCount();
        const std::vector<uint8_t> nearest = frame(texture, onGrid);
        EXPECT_EQ(backend_->getNearestDrawCount() - before, 1u);
        // A stretched quad in the same draw keeps the whole draw linear: the quad on the grid
        // comes out the same.
        const Rect stretched(100, 24, kSide * 2, kSide);
        before = backend_->getNearestDrawCount();
        EXPECT_EQ(frame(texture, onGrid, &stretched), nearest);
        EXPECT_EQ(backend_->getNearestDrawCount(), before);
        // Off the grid, linear filtering blends neighbours: the picture is neither whole place's.
        for (const Rect& off : {Rect(20.5f, 24, kSide, kSide), Rect(20, 24.5f, kSide, kSide)}) {
            before = backend_->getNearestDrawCount();
            const std::vector<uint8_t> blended = frame(texture, off);
            EXPECT_EQ(backend_->getNearestDrawCount(), before) << off.origin.x << ", " << off.origin.y;
            EXPECT_NE(blended, nearest);
            EXPECT_NE(blended, frame(texture, Rect(21, 24, kSide, kSide)));
            EXPECT_NE(blended, frame(texture, Rect(20, 25, kSide, kSide)));
        }
    }
    // A side that is not a power of two keeps linear filtering even on the grid.
    engine::Texture* odd = keep(engine::Texture::create(kSide - 1, kSide, engine::PixelFormat::Alpha8));
    const size_t before = backend_->getNearestDrawCount();
    frame(odd, Rect(20, 24, kSide - 1, kSide));
    EXPECT_EQ(backend_->getNearestDrawCount(), before);
}

// Programs kept in a file are made from it at the next start, drawing the very same pixels; a
// file that is missing, not a store, cut short, refused by the driver or made for other shaders
// is compiled past and added to; one that cannot be written leaves the back end working.
TEST_F(GlRenderBackendTest, ShaderProgramsComeFromTheProgramFileOnceKept)
{
    testsupport::TemporaryFolder folder("gl-program-store-test");
    engine::Texture* alpha = keep(engine::Texture::create(4, 4, engine::PixelFormat::Alpha8));
    const std::vector<uint8_t> coverage(16, 200);
    alpha->updatePixels(0, 0, 4, 4, coverage.data());
    engine::Texture* red = solidTexture(2, 2, kRed);
    // A fresh back end on the fixture's context, drawing both kinds of texture.
    auto draw = [&](const std::string& file, size_t& fromStore) {
        renderer_ =
            std::make_unique<engine::Renderer>(engine::GlRenderBackend::create(engine::Size(640, 960), 640, 960, file,
                                                                               engine::SdlGlSurface::getProcAddress));
        backend_ = static_cast<engine::GlRenderBackend*>(&renderer_->getBackend());
        addClear({0, 0, 0, 1});
        addQuad(Rect(0, 0, 32, 32), red);
        addQuad(Rect(40, 0, 32, 32), alpha, engine::premultipliedColor({30, 120, 250}, 255));
        renderer_->render();
        fromStore = backend_->getProgramsFromStore();
        return backend_->readImage(0, 0, 80, 40).getPixels();
    };
    size_t fromStore = 0;
    const std::vector<uint8_t> compiled = draw("", fromStore);
    EXPECT_EQ(fromStore, 0u);

    const std::string file = folder.file("cache/gl-programs.bin");
    const std::string other = folder.file("other.bin");
    EXPECT_EQ(draw(other, fromStore), compiled);
    std::ifstream otherStream(other, std::ios::binary);
    std::string otherBytes((std::istreambuf_iterator<char>(otherStream)), std::istreambuf_iterator<char>());
    ASSERT_GT(otherBytes.size(), 40u);
    // Every binary damaged inside (the header and the keys intact): the driver refuses them. Each
    // entry is a key (8 bytes), a format and a size (4 each), then the binary.
    std::string refused = otherBytes;
    size_t programs = 0;
    for (size_t at = sizeof("gl-program-store 1\n") - 1 + sizeof(uint32_t); at + 16 <= refused.size(); ++programs) {
        uint32_t size = 0;
        std::memcpy(&size, refused.data() + at + 12, sizeof size);
        ASSERT_GT(size, 30u);
        refused[at + 16 + 30] = char(refused[at + 16 + 30] ^ 0x5a);
        at += 16 + size;
    }
    EXPECT_EQ(programs, 3u);
    struct Case {
        const char* name;
        std::string contents;  // empty: no file
    };
    const Case cases[] = {
        {"missing", ""},
        {"not a store", std::string(300, 'x')},
        {"cut short", otherBytes.substr(0, otherBytes.size() - 10)},
        {"refused by the driver", refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        if (!c.contents.empty()) {
            std::filesystem::create_directories(folder.file("cache"));
            std::ofstream(file, std::ios::binary) << c.contents;
        }
        EXPECT_EQ(draw(file, fromStore), compiled);
        EXPECT_EQ(fromStore, 0u);
        EXPECT_EQ(draw(file, fromStore), compiled);
        EXPECT_EQ(fromStore, 3u) << "kept by the start before";
    }

    // A store made for other shaders (here one whose keys were changed) holds nothing for these.
    std::string foreign = otherBytes;
    const size_t keyAt = sizeof("gl-program-store 1\n") - 1 + sizeof(uint32_t);
    foreign[keyAt] = char(foreign[keyAt] ^ 0x5a);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << foreign;
    EXPECT_EQ(draw(file, fromStore), compiled);
    EXPECT_EQ(fromStore, 2u) << "only the programs whose keys still match";

    // A file that cannot be written: the back end draws all the same.
    EXPECT_EQ(draw(folder.file("other.bin/below-a-file"), fromStore), compiled);
    EXPECT_EQ(fromStore, 0u);
}

// Frames drawn in part over the last one, as the run loop draws them on a surface that keeps its
// pixels, put the still picture (the frame's unchanged leading draws) back instead of drawing it:
// every frame must come out as the same frame drawn whole. The frames move text over a
// see-through panel, change the panel (the picture kept no longer applies) and grow the part
// beyond what was kept. They are drawn over the surface's own picture (the offscreen surface
// keeps it), or in the screen buffer and copied to the window for each frame, the window's buffer
// spoilt after each copy as a swap may leave it.
TEST_F(GlRenderBackendTest, FramesDrawnInPartOverTheStillPictureAreTheFramesDrawnWhole)
{
    const struct Mode {
        const char* name;
        bool screenBuffer;
        bool blit;  // GL ES 3's blit: a still picture, and the screen buffer's copy
    } modes[] = {
        {"over the surface's own picture", false, true},
        {"in the screen buffer, copied with a blit", true, true},
        {"in the screen buffer, copied as a quad, without a still picture", true, false},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        renderer_ = std::make_unique<engine::Renderer>(
            engine::GlRenderBackend::create(engine::Size(640, 960), 640, 960, "",
                                            mode.blit ? engine::SdlGlSurface::getProcAddress : nullptr));
        backend_ = static_cast<engine::GlRenderBackend*>(&renderer_->getBackend());
        if (mode.screenBuffer) ASSERT_TRUE(backend_->useScreenBuffer());
        std::vector<uint8_t> coverage(24 * 24);
        for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = uint8_t((i * 53 + i / 24 * 17) % 256);
        engine::Texture* glyph = keep(engine::Texture::create(24, 24, engine::PixelFormat::Alpha8));
        glyph->updatePixels(0, 0, 24, 24, coverage.data());
        engine::Texture* panel = solidTexture(4, 4, {250, 240, 220, 200});
        struct Frame {
            float scroll;        // the text's offset, fractions of a pixel included
            uint8_t panelAlpha;  // the panel's opacity
            float button;        // where the last quad (outside the text's clip) stands
        };
        const Frame frames[] = {
            {0, 255, 20},     {3.6f, 255, 20},  {7.3f, 255, 20},  {11, 255, 20}, {14.4f, 255, 20},
            {14.4f, 180, 20}, {18, 180, 20},    {21.7f, 180, 20}, {25, 180, 20}, {25, 180, 60},
            {28.3f, 180, 60}, {28.3f, 180, 20}, {31.9f, 180, 20}, {35, 180, 20},
        };
        const Rect screen(0, 0, 640, 960);
        auto queue = [&](const Frame& frame) {
            renderer_->addClear({0, 0, 0, 1});
            engine::Quad under[2] = {quad(screen, nullptr, {60, 40, 30, 255}),
                                     quad(Rect(10, 90, 620, 870), nullptr, {245, 235, 215, 255})};
            renderer_->addQuads(nullptr, under, 2);
            // Within the text's part, so that the picture kept would cover the panel's change.
            addQuad(Rect(30, 120, 540, 800), panel, {255, 255, 255, frame.panelAlpha});
            renderer_->addPushScissor(Rect(20, 100, 600, 850));
            std::vector<engine::Quad> text;
            for (int line = 0; line < 30; ++line)
                for (int column = 0; column < 20; ++column)
                    text.push_back(quad(Rect(24.5f + 28 * column, 60.25f + 31 * line + frame.scroll, 24, 24), glyph,
                                        engine::premultipliedColor({70, 60, 50}, line % 5 ? 255 : 128)));
            renderer_->addQuads(glyph, text.data(), text.size());
            renderer_->addPopScissor();
            addQuad(Rect(frame.button, 10, 200, 70), nullptr, {90, 60, 160, 255});
        };
        std::vector<std::vector<uint8_t>> inPart;
        std::vector<size_t> restoresBefore;
        for (const Frame& frame : frames) {
            queue(frame);
            const engine::Renderer::FrameDamage damage = renderer_->takeFrameDamage(&screen);
            restoresBefore.push_back(backend_->getStillRestoreCount());
            if (damage.whole) {
                renderer_->render();
            } else {
                backend_->setFrameClip(&damage.rect, damage.opaqueUnder);
                renderer_->renderInPart();
                backend_->setFrameClip(nullptr);
            }
            inPart.push_back(backend_->readImage(0, 0, 640, 960).getPixels());
            if (mode.screenBuffer) {
                std::vector<uint8_t> premultiplied(640 * 960 * 4);
                ASSERT_TRUE(backend_->readPixels(0, 0, 640, 960, premultiplied.data()));
                ASSERT_TRUE(backend_->copyScreenToWindow());
                EXPECT_TRUE(windowPixels(640, 960) == premultiplied) << "the window is given the frame";
                spoilWindow();
            }
        }
        if (mode.blit) {
            EXPECT_GE(backend_->getStillRestoreCount(), 9u) << "the still picture was put back in most frames";
            // The panel changed in frame 5: the picture kept before shows the old one and must stay
            // unused.
            EXPECT_EQ(restoresBefore[6], restoresBefore[5]);
        }
        for (size_t i = 0; i < std::size(frames); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            addClear({0.5f, 0.5f, 0.5f, 1});  // nothing of the frames before shows through
            queue(frames[i]);
            renderer_->render();
            EXPECT_TRUE(backend_->readImage(0, 0, 640, 960).getPixels() == inPart[i]);
        }
    }
}

// The screen buffer holds what the window would have held, and its copy gives the window exactly
// that, pixel for pixel, on a window of any size, with a blit or as a quad where there is none. The
// picture is a noise texture magnified with linear filtering and blended see-through, so that a
// copy sampling between texels or rounding a channel shows.
TEST_F(GlRenderBackendTest, TheScreenBufferIsWhatTheWindowIsGivenPixelForPixel)
{
    std::vector<uint8_t> noise;
    for (uint32_t i = 0, state = 12345; i < 37 * 23; ++i) {
        state = state * 1103515245 + 12345;
        noise.insert(noise.end(), {uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8), 255});
    }
    engine::Image image;
    image.initWithRawData(std::move(noise), 37, 23, "noise");
    const struct Case {
        int width, height;
        bool blit;
    } cases[] = {{640, 960, true}, {640, 960, false}, {333, 517, true}, {333, 517, false}, {1081, 1921, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.blit ? ", blit" : ", quad"));
        makeSurface(c.width, c.height);
        const int width = surface_->getDrawableWidth(), height = surface_->getDrawableHeight();
        renderer_ = std::make_unique<engine::Renderer>(
            engine::GlRenderBackend::create(engine::Size(640, 960), width, height, "",
                                            c.blit ? engine::SdlGlSurface::getProcAddress : nullptr));
        backend_ = static_cast<engine::GlRenderBackend*>(&renderer_->getBackend());
        engine::Texture* texture = keep(engine::Texture::createWithImage(image));
        const auto drawPicture = [&] {
            renderer_->addClear({0.1f, 0.2f, 0.3f, 1});
            addQuad(Rect(-3.3f, 7.7f, 651.1f, 931.9f), texture);
            addQuad(Rect(100.5f, 200.25f, 300, 500), texture, engine::premultipliedColor({255, 255, 255}, 140));
            renderer_->render();
        };
        const size_t bytes = size_t(width) * size_t(height) * 4;
        std::vector<uint8_t> direct(bytes), buffered(bytes);
        drawPicture();
        ASSERT_TRUE(backend_->readPixels(0, 0, width, height, direct.data()));

        ASSERT_TRUE(backend_->useScreenBuffer());
        spoilWindow();
        drawPicture();
        ASSERT_TRUE(backend_->readPixels(0, 0, width, height, buffered.data()));
        // Mesa's rasterizer walks a window's rows from the top and a framebuffer object's from the
        // bottom, so an edge's coverage or a filtered texel may round the other way by one level.
        int largest = 0;
        for (size_t i = 0; i < bytes; ++i) largest = std::max(largest, std::abs(int(buffered[i]) - int(direct[i])));
        EXPECT_LE(largest, 1) << "the buffer reads as the window drawn straight, to a level";
        EXPECT_NE(windowPixels(width, height), buffered) << "drawn into the buffer, not the window";
        ASSERT_TRUE(backend_->copyScreenToWindow());
        EXPECT_TRUE(windowPixels(width, height) == buffered) << "the copy is exact";
        EXPECT_EQ(backend_->getScreenCopyCount(), 1u);
    }
}

// A resize makes the buffer again at the new size; one that cannot be made (here, larger than any
// texture) is given up with one log line, and the screen is the window's framebuffer from then on.
TEST_F(GlRenderBackendTest, TheScreenBufferFollowsResizesAndIsGivenUpWhenItCannotBeMade)
{
    engine::LogCapture log(true);
    engine::Texture* red = solidTexture(1, 1, kRed);
    ASSERT_TRUE(backend_->useScreenBuffer());
    backend_->setFramebufferSize(320, 480);
    EXPECT_TRUE(backend_->hasScreenBuffer());
    spoilWindow();
    addClear({0, 0, 1, 1});
    addQuad(Rect(0, 0, 320, 480), red);  // the lower-left quarter of the design, at the new size
    renderer_->render();
    EXPECT_EQ(pixel(159, 239), kRed);
    EXPECT_EQ(pixel(160, 240), kBlue);
    ASSERT_TRUE(backend_->copyScreenToWindow());
    const std::vector<uint8_t> window = windowPixels(640, 960);
    const auto windowPixel = [&](int x, int y) {
        const uint8_t* p = &window[(size_t(959 - y) * 640 + size_t(x)) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(windowPixel(159, 239), kRed);
    EXPECT_EQ(windowPixel(319, 479), kBlue);
    EXPECT_EQ(windowPixel(320, 480), (Rgba{255, 0, 255, 128})) << "beyond the new size the copy leaves the window";
    EXPECT_EQ(log.count("screen buffer"), 0u);

    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    backend_->setFramebufferSize(largest + 1, 4);
    EXPECT_FALSE(backend_->hasScreenBuffer());
    EXPECT_EQ(log.count("screen buffer cannot be made"), 1u);
    backend_->setFramebufferSize(640, 960);
    EXPECT_FALSE(backend_->hasScreenBuffer()) << "given up for good";
    spoilWindow();
    addClear({0, 1, 0, 1});
    renderer_->render();
    EXPECT_TRUE(backend_->copyScreenToWindow()) << "nothing to copy";
    EXPECT_EQ(windowPixels(640, 960)[1], 255) << "drawn straight into the window";
    EXPECT_EQ(log.count("screen buffer"), 1u);
}

TEST_F(GlRenderBackendTest, ScissorClipsNestedAndRestores)
{
    engine::Texture* white = solidTexture(1, 1, kWhite);
    engine::Texture* red = solidTexture(1, 1, kRed);
    addClear({0, 0, 0, 1});
    renderer_->addCustom([this] { backend_->pushScissor(Rect(100, 100, 200, 200)); });
    addQuad(Rect(0, 0, 640, 960), white);
    renderer_->addCustom([this] { backend_->pushScissor(Rect(250, 250, 200, 200)); });
    addQuad(Rect(0, 0, 640, 960), red);  // only where both clips overlap: 250..299
    renderer_->addCustom([this] { backend_->popScissor(); });
    addQuad(Rect(0, 0, 10, 10), red);  // back inside the outer clip only: outside it, dropped
    addQuad(Rect(100, 100, 10, 10), red);
    renderer_->addCustom([this] { backend_->popScissor(); });
    addQuad(Rect(600, 900, 10, 10), white);  // no clip any more
    renderer_->render();

    EXPECT_EQ(pixel(100, 100), kRed);
    EXPECT_EQ(pixel(150, 150), kWhite);
    EXPECT_EQ(pixel(299, 299), kRed);
    EXPECT_EQ(pixel(260, 260), kRed);
    EXPECT_EQ(pixel(249, 260), kWhite);
    EXPECT_EQ(pixel(99, 150), kBlack);
    EXPECT_EQ(pixel(300, 150), kBlack);
    EXPECT_EQ(pixel(150, 300), kBlack);
    EXPECT_EQ(pixel(350, 350), kBlack);  // inside the inner clip, outside the outer
    EXPECT_EQ(pixel(5, 5), kBlack);
    EXPECT_EQ(pixel(605, 905), kWhite);

    // A clip left open does not leak into the next frame.
    renderer_->addCustom([this] { backend_->pushScissor(Rect(0, 0, 1, 1)); });
    renderer_->render();
    addQuad(Rect(0, 0, 640, 960), red);
    renderer_->render();
    EXPECT_EQ(pixel(600, 900), kRed);
}

TEST_F(GlRenderBackendTest, ScissorIsInDesignPointsOnAScaledWindow)
{
    makeSurface(320, 480);
    engine::Texture* white = solidTexture(1, 1, kWhite);
    addClear({0, 0, 0, 1});
    renderer_->addCustom([this] { backend_->pushScissor(Rect(100, 200, 200, 400)); });
    addQuad(Rect(0, 0, 640, 960), white);
    renderer_->addCustom([this] { backend_->popScissor(); });
    renderer_->render();
    EXPECT_EQ(pixel(50, 100), kWhite);
    EXPECT_EQ(pixel(149, 299), kWhite);
    EXPECT_EQ(pixel(49, 100), kBlack);
    EXPECT_EQ(pixel(150, 100), kBlack);
    EXPECT_EQ(pixel(50, 300), kBlack);
}

TEST_F(GlRenderBackendTest, ColorMaskBlocksChannelsButNotTheClear)
{
    engine::Texture* white = solidTexture(1, 1, kWhite);
    renderer_->addCustom([this] {
        backend_->clear({0, 0, 0, 0});
        backend_->setColorMask(true, false, false, true);
    });
    addQuad(Rect(0, 0, 20, 20), white);
    renderer_->addCustom([this] { backend_->setColorMask(false, true, false, true); });
    addQuad(Rect(10, 0, 20, 20), white);
    renderer_->addCustom([this] { backend_->clear({0, 0, 1, 1}); });  // all channels, whatever the mask
    renderer_->render();
    EXPECT_EQ(pixel(100, 100), kBlue);

    renderer_->addCustom([this] {
        backend_->clear({0, 0, 0, 0});
        backend_->setColorMask(true, false, false, true);
    });
    addQuad(Rect(0, 0, 20, 20), white);
    renderer_->addCustom([this] { backend_->setColorMask(false, true, false, true); });
    addQuad(Rect(10, 0, 20, 20), white);
    renderer_->render();
    EXPECT_EQ(pixel(5, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(15, 5), (Rgba{255, 255, 0, 255}));  // both passes, each its own channel
    EXPECT_EQ(pixel(25, 5), (Rgba{0, 255, 0, 255}));

    // Every frame starts with all channels.
    addQuad(Rect(0, 0, 30, 20), white);
    renderer_->render();
    EXPECT_EQ(pixel(25, 5), kWhite);
}

TEST_F(GlRenderBackendTest, CustomCommandRunsBetweenTheQuadsAroundIt)
{
    engine::Texture* red = solidTexture(1, 1, kRed);
    engine::Texture* green = solidTexture(1, 1, kGreen);
    std::vector<Rgba> seen;
    addClear({0, 0, 0, 1});
    addQuad(Rect(0, 0, 10, 10), red);
    renderer_->addCustom([&] { seen.push_back(pixel(5, 5)); });
    addQuad(Rect(0, 0, 10, 10), green);
    renderer_->addCustom([&] { seen.push_back(pixel(5, 5)); });
    renderer_->render();
    EXPECT_EQ(seen, (std::vector<Rgba>{kRed, kGreen}));
}

TEST_F(GlRenderBackendTest, RenderTargetClearedAndDrawnIntoReadsBackAndDrawsUpright)
{
    engine::Texture* red = solidTexture(1, 1, kRed);
    engine::Texture* white = solidTexture(1, 1, kWhite);
    engine::Texture* target = keep(engine::Texture::create(64, 32));
    std::vector<Rgba> inside;
    std::vector<uint8_t> row(3 * 4, 9);
    bool rowRead = false;
    addClear({0, 0, 0, 1});
    renderer_->addCustom([&] {
        backend_->beginTarget(target);
        backend_->clear({0, 0, 1, 1});
        // Drawn from a nested render, as a render texture node does.
        addQuad(Rect(0, 0, 16, 8), red);
        renderer_->addCustom([&] { backend_->pushScissor(Rect(32, 16, 32, 16)); });
        addQuad(Rect(0, 0, 64, 32), white, engine::premultipliedColor({0, 255, 0}, 255));
        renderer_->addCustom([&] { backend_->popScissor(); });
        renderer_->render();
        inside = {pixel(0, 0), pixel(15, 7), pixel(16, 0), pixel(0, 8), pixel(63, 31), pixel(31, 15)};
        // Partly outside the target: the outside reads as zero.
        rowRead = backend_->readPixels(62, 31, 3, 1, row.data());
        backend_->endTarget();
    });
    // The target's picture drawn on the screen, the right way up.
    addQuad(Rect(200, 300, 64, 32), target);
    renderer_->render();

    ASSERT_EQ(inside.size(), 6u);
    EXPECT_EQ(inside[0], kRed);
    EXPECT_EQ(inside[1], kRed);
    EXPECT_EQ(inside[2], kBlue);
    EXPECT_EQ(inside[3], kBlue);
    EXPECT_EQ(inside[4], kGreen);  // the clip is in the target's own points
    EXPECT_EQ(inside[5], kBlue);
    EXPECT_TRUE(rowRead);
    EXPECT_EQ(row, (std::vector<uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0}));

    EXPECT_EQ(pixel(200, 300), kRed);
    EXPECT_EQ(pixel(215, 307), kRed);
    EXPECT_EQ(pixel(200, 308), kBlue);
    EXPECT_EQ(pixel(263, 331), kGreen);
    EXPECT_EQ(pixel(199, 300), kBlack);
    EXPECT_EQ(pixel(100, 100), kBlack);  // the target's clear stayed in the target
}

TEST_F(GlRenderBackendTest, ReadImageGivesTopRowFirstWithStraightAlpha)
{
    engine::Texture* red = solidTexture(1, 1, kRed);
    renderer_->addCustom([this] { backend_->clear({0, 0, 0, 0}); });
    addQuad(Rect(0, 1, 1, 1), red, engine::premultipliedColor({255, 255, 255}, 128));
    renderer_->render();
    engine::Image image = backend_->readImage(0, 0, 2, 2);
    ASSERT_EQ(image.getWidth(), 2);
    ASSERT_EQ(image.getHeight(), 2);
    const auto& p = image.getPixels();
    EXPECT_TRUE(near({p[0], p[1], p[2], p[3]}, {255, 0, 0, 128}));  // top-left: y = 1
    EXPECT_EQ((Rgba{p[8], p[9], p[10], p[11]}), kClear);            // bottom-left
    EXPECT_TRUE(backend_->readImage(0, 0, 0, 5).isEmpty());

    // As a screenshot file, decoded again.
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(engine::PngWriter::write(image, folder.file("shot.png")));
    engine::Image decoded;
    ASSERT_TRUE(decoded.initWithImageFile(folder.file("shot.png")));
    EXPECT_EQ(decoded.getPixels(), image.getPixels());
    EXPECT_FALSE(engine::PngWriter::write(image, folder.file("missing/shot.png")));
    EXPECT_FALSE(engine::PngWriter::write(engine::Image(), folder.file("empty.png")));
}

TEST_F(GlRenderBackendTest, TextFromTheSharedAtlasInksOnlyInsideItsBox)
{
    engine::FileUtils::getInstance().setSearchPaths({});
    std::vector<engine::TextLayout> labels(2);
    ASSERT_TRUE(labels[0].layout("吾輩は猫である", "kiloji.ttf", 32));
    ASSERT_TRUE(labels[1].layout("名前はまだ無い", "kiloji.ttf", 32));
    const engine::Vec2 origins[2] = {{100, 600}, {100, 500}};

    addClear({0, 0, 0, 1});
    for (size_t label = 0; label < labels.size(); ++label) {
        for (const engine::PlacedGlyph& glyph : labels[label].placeGlyphs()) {
            if (!glyph.texture) continue;
            engine::Quad q =
                engine::makeQuad(Rect(glyph.position, glyph.size),
                                 engine::AffineTransform::translation(origins[label].x, origins[label].y),
                                 {255, 255, 255, 255}, glyph.textureRect, float(glyph.texture->getPixelsWide()),
                                 float(glyph.texture->getPixelsHigh()));
            renderer_->addQuads(glyph.texture, &q, 1);
        }
    }
    renderer_->render();
    // Both labels sit on one atlas page: one draw call, no texture per label.
    EXPECT_EQ(backend_->getDrawCallCount(), 1u);
    EXPECT_EQ(engine::GlyphAtlas::getInstance().getPages().size(), 1u);

    for (size_t label = 0; label < labels.size(); ++label) {
        SCOPED_TRACE(label);
        engine::Size box = labels[label].getContentSize();
        int left = int(origins[label].x) - 4, bottom = int(origins[label].y) - 4;
        int width = int(box.width) + 8, height = int(box.height) + 8;
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        ASSERT_TRUE(backend_->readPixels(left, bottom, width, height, pixels.data()));
        int inked = 0, inkedOutside = 0;
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const uint8_t* p = &pixels[(size_t(row) * size_t(width) + size_t(column)) * 4];
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
                int x = left + column, y = bottom + height - 1 - row;
                bool inBox = x >= origins[label].x && x < origins[label].x + box.width && y >= origins[label].y
                    && y < origins[label].y + box.height;
                ++(inBox ? inked : inkedOutside);
            }
        }
        // Seven ideographs and kana of 32 points ink a good share of their box.
        EXPECT_GT(inked, int(box.width * box.height / 10));
        EXPECT_EQ(inkedOutside, 0);
    }
}

}  // namespace

// A back end whose context has gone (a browser's WebGL context lost) deletes none of its GL names
// nor those of the textures' copies it made; the back end made in its place uploads every texture
// again and makes its own framebuffer for a render target, using none of the old names. Both live
// in one context here, where a name deleted or drawn with again would show.
TEST_F(GlRenderBackendTest, ABackEndWhoseContextWentDeletesNothingAndTheNextUploadsEveryTextureAnew)
{
    backend_->useScreenBuffer();
    engine::Texture* red = solidTexture(2, 2, kRed);
    engine::Texture* target = keep(engine::Texture::create(8, 8));
    struct Names {
        GLint texture = 0, targetFramebuffer = 0, screenFramebuffer = 0, program = 0, vertexBuffer = 0;
    };
    const auto drawFrame = [&](Names& names) {
        renderer_->addCustom([&] {
            backend_->beginTarget(target);
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &names.targetFramebuffer);
            backend_->clear({0, 0, 1, 1});
            backend_->endTarget();
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &names.screenFramebuffer);
        });
        addClear({0, 0, 0, 1});
        addQuad(Rect(0, 0, 8, 8), red);
        renderer_->addCustom([&] {
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &names.texture);
            glGetIntegerv(GL_CURRENT_PROGRAM, &names.program);
            glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &names.vertexBuffer);
        });
        addQuad(Rect(100, 0, 8, 8), target);
        renderer_->render();
        EXPECT_EQ(pixel(4, 4), kRed);
        EXPECT_EQ(pixel(104, 4), kBlue);
    };
    Names before, after;
    drawFrame(before);
    const size_t uploads = backend_->getTextureUploadCount();
    ASSERT_NE(before.targetFramebuffer, before.screenFramebuffer);

    backend_->forgetContext();
    auto next = engine::GlRenderBackend::create(engine::Size(640, 960), 640, 960);
    ASSERT_TRUE(next);
    engine::GlRenderBackend* nextBackend = next.get();
    ASSERT_TRUE(next->useScreenBuffer());
    renderer_->replaceBackend(std::move(next)).reset();
    backend_ = nextBackend;
    for (GLint name :
         {before.texture, before.targetFramebuffer, before.screenFramebuffer, before.program, before.vertexBuffer})
        EXPECT_NE(name, 0);
    EXPECT_TRUE(glIsTexture(GLuint(before.texture)));
    EXPECT_TRUE(glIsFramebuffer(GLuint(before.targetFramebuffer)));
    EXPECT_TRUE(glIsFramebuffer(GLuint(before.screenFramebuffer)));
    EXPECT_TRUE(glIsProgram(GLuint(before.program)));
    EXPECT_TRUE(glIsBuffer(GLuint(before.vertexBuffer)));

    drawFrame(after);
    EXPECT_EQ(backend_->getTextureUploadCount(), uploads) << "both textures uploaded anew";
    EXPECT_NE(after.texture, before.texture);
    EXPECT_NE(after.targetFramebuffer, before.targetFramebuffer);
    EXPECT_NE(after.screenFramebuffer, before.screenFramebuffer);
    EXPECT_NE(after.program, before.program);
    EXPECT_TRUE(glIsTexture(GLuint(before.texture))) << "the old copy was not deleted when replaced";
    EXPECT_TRUE(glIsFramebuffer(GLuint(before.targetFramebuffer)));
}
