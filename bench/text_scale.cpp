// Frame time and glyph-atlas memory of a reading screen's message pane on a large phone's surface
// (1440 x 2560 pixels) against the design size (640 x 960), with the text rasterised for each
// surface's pixels. A frame is the desktop run loop's own, headless: the director's step, clear,
// visit and render through the GL back end on SDL's offscreen driver (Mesa's software renderer,
// so every output pixel costs CPU time), and the swap; every frame is drawn, changed or not.
//
// Each size runs the pane (10 paragraphs of 200 characters, the view full of text) and, for
// comparison, the same surface with an empty scene, as medians of 600 frames: the difference is
// what the text itself costs. A phase lasts longer than the atlas keeps idle pages, so the memory
// read at its end holds only what that size draws.
#include <benchmark/benchmark.h>

#include <memory>

#include "PaneBenchSupport.h"
#include "engine/platform/DesktopRunLoop.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kFrames = 600;

struct SizeResult {
    double paneSeconds = 0;
    double emptySeconds = 0;
    size_t atlasBytes = 0;
    size_t glyphPixels = 0;
    float textScale = 0;
};

SizeResult measure(int width, int height)
{
    SizeResult result;
    engine::DesktopRunOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    std::unique_ptr<engine::DesktopRunLoop> loop = engine::DesktopRunLoop::create(options);
    if (!loop) return result;
    result.textScale = loop->getRenderer().getTextScale();
    {
        panebench::PaneScreen screen;
        screen.fill(10, panebench::paragraph());
        result.paneSeconds = panebench::medianFrameSeconds(*loop, kFrames, true);
        result.atlasBytes = engine::GlyphAtlas::getInstance().getMemoryBytes();
        result.glyphPixels = engine::GlyphAtlas::getInstance().getGlyphPixels();
    }
    engine::Director::getInstance().runWithScene(engine::Scene::create());
    result.emptySeconds = panebench::medianFrameSeconds(*loop, kFrames, true);
    engine::Director::getInstance().reset();
    return result;
}

void textScale(benchmark::State& state)
{
    SizeResult design, phone;
    for (auto _ : state) {
        design = measure(640, 960);
        phone = measure(1440, 2560);
    }
    if (design.paneSeconds == 0 || phone.paneSeconds == 0) {
        state.SkipWithError("no GL ES 2 context through SDL's offscreen driver");
        return;
    }
    state.counters["frame_640x960_us"] = design.paneSeconds * 1e6;
    state.counters["frame_1440x2560_us"] = phone.paneSeconds * 1e6;
    state.counters["frame_ratio"] = phone.paneSeconds / design.paneSeconds;
    state.counters["text_640x960_us"] = (design.paneSeconds - design.emptySeconds) * 1e6;
    state.counters["text_1440x2560_us"] = (phone.paneSeconds - phone.emptySeconds) * 1e6;
    state.counters["text_ratio"] =
        (phone.paneSeconds - phone.emptySeconds) / (design.paneSeconds - design.emptySeconds);
    state.counters["atlas_640x960_MB"] = double(design.atlasBytes) / (1 << 20);
    state.counters["atlas_1440x2560_MB"] = double(phone.atlasBytes) / (1 << 20);
    state.counters["atlas_ratio"] = double(phone.atlasBytes) / double(design.atlasBytes);
    // The pages are allocated whole; the pixels the glyphs cover show how much of them is used.
    state.counters["glyph_kpixels_640x960"] = double(design.glyphPixels) / 1000;
    state.counters["glyph_kpixels_1440x2560"] = double(phone.glyphPixels) / 1000;
    state.counters["glyph_pixel_ratio"] = double(phone.glyphPixels) / double(design.glyphPixels);
    state.counters["atlas_cap_MB"] = double(engine::GlyphAtlas::kMaxPixels * 4) / (1 << 20);
    state.counters["text_scale_1440x2560"] = phone.textScale;
}
BENCHMARK(textScale)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
