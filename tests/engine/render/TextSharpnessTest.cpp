// Text drawn through the desktop run loop on surfaces larger than the design size stays as sharp
// in output pixels as at the design size: a glyph stem's dark-to-light edge is measured on the
// frame read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Color.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/DesktopRunLoop.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"

namespace {

struct EdgeMeasure {
    double meanWidth = 0;  // pixels strictly between 10 % and 90 % of full ink, per row
    int rows = 0;
};

// "口" at 64 points, white on black, its box's lower-left corner on the design point (200, 400)
// of a headless surface of width x height pixels; measures the outer left edge of the left stem
// over the middle half of the glyph's rows.
EdgeMeasure measureLeftStemEdge(int width, int height)
{
    engine::DesktopRunOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    std::unique_ptr<engine::DesktopRunLoop> loop = engine::DesktopRunLoop::create(options);
    EdgeMeasure measure;
    if (!loop) {
        ADD_FAILURE() << "no surface from SDL's offscreen driver";
        return measure;
    }
    engine::FileUtils::getInstance().setSearchPaths({});
    engine::Label* label = engine::Label::create("\xe5\x8f\xa3", "kiloji.ttf", 64);
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setPosition(200, 400);
    engine::Renderer& renderer = loop->getRenderer();
    engine::GlRenderBackend* backend = &loop->getBackend();
    renderer.addCustom([backend] { backend->clear(engine::Color4F{0, 0, 0, 1}); });
    label->visit(renderer, engine::AffineTransform::identity());
    renderer.render();
    const engine::Image frame = loop->readFrame();
    engine::AutoreleasePool::getInstance().drain();
    loop.reset();
    if (frame.getWidth() != width || frame.getHeight() != height) {
        ADD_FAILURE() << "frame read back at " << frame.getWidth() << "x" << frame.getHeight();
        return measure;
    }

    const std::vector<uint8_t>& pixels = frame.getPixels();
    auto red = [&](int x, int y) { return int(pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]); };
    // The glyph's inked rows (the frame's top row first).
    int top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (red(x, y) > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (bottom < top) {
        ADD_FAILURE() << "the label drew nothing";
        return measure;
    }
    const int inkedRows = bottom - top + 1;
    double total = 0;
    for (int y = top + inkedRows / 4; y <= bottom - inkedRows / 4; ++y) {
        int x = 0;
        while (x < width && red(x, y) <= 25) ++x;
        int between = 0;
        while (x < width && red(x, y) < 230) {
            ++between;
            ++x;
        }
        if (x == width) continue;
        total += between;
        ++measure.rows;
    }
    if (measure.rows > 0) measure.meanWidth = total / measure.rows;
    return measure;
}

TEST(TextSharpness, AGlyphsEdgeIsAsNarrowInOutputPixelsOnADenseSurfaceAsAtTheDesignSize)
{
    engine::Director::getInstance().setDesignSize(engine::Size(640, 960));
    const EdgeMeasure design = measureLeftStemEdge(640, 960);
    const EdgeMeasure dense = measureLeftStemEdge(1280, 1920);
    ASSERT_GT(design.rows, 5);
    ASSERT_GT(dense.rows, 2 * design.rows - 4);
    RecordProperty("edgeWidthAt640x960", std::to_string(design.meanWidth));
    RecordProperty("edgeWidthAt1280x1920", std::to_string(dense.meanWidth));
    std::cout << "edge width in output pixels: " << design.meanWidth << " at 640x960, " << dense.meanWidth
              << " at 1280x1920\n";
    // A bitmap of design size stretched twice over doubles the edge; rasterised for the surface's
    // pixels it stays within a fraction of a pixel of the design size's edge.
    EXPECT_LE(dense.meanWidth, design.meanWidth + 0.5);
}

}  // namespace
