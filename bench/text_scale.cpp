// Frame time and glyph-atlas memory of a reading screen's message pane on a large phone's surface
// (1440 x 2560 pixels) against the design size (640 x 960), with the text rasterised for each
// surface's pixels. A frame is the desktop run loop's own, headless: the director's step, clear,
// visit and render through the GL back end on SDL's offscreen driver (Mesa's software renderer,
// so every output pixel costs CPU time), and the swap; every frame is drawn, changed or not.
//
// Each size runs the pane (10 paragraphs of 200 characters, the view full of text) and, for
// comparison, the same surface with an empty scene, as medians of 600 frames, the faster of three
// turns: the difference is what the text itself costs. The large surface runs once more with text
// drawn from design-size bitmaps stretched: sharp text against blurred text on the same pixels.
// A phase lasts longer than the atlas keeps idle pages, so the memory read at its end holds only
// what that size draws. Atlas memory is whole pages; the glyph pixels say how much of them is used.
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

// `designBitmaps`: text drawn from bitmaps of its size in points, stretched (how text was drawn
// before it was rasterised for the output's pixels).
SizeResult measure(int width, int height, bool designBitmaps = false)
{
    SizeResult result;
    engine::DesktopRunOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    std::unique_ptr<engine::DesktopRunLoop> loop = engine::DesktopRunLoop::create(options);
    if (!loop) return result;
    if (designBitmaps) loop->getRenderer().setTextScale(1);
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

// The faster of two results of one size: the machine's other load only ever slows a phase down.
void keepFaster(SizeResult& best, const SizeResult& next)
{
    if (best.paneSeconds == 0 || next.paneSeconds < best.paneSeconds) {
        best.paneSeconds = next.paneSeconds;
        best.atlasBytes = next.atlasBytes;
        best.glyphPixels = next.glyphPixels;
        best.textScale = next.textScale;
    }
    if (best.emptySeconds == 0 || next.emptySeconds < best.emptySeconds) best.emptySeconds = next.emptySeconds;
}

void textScale(benchmark::State& state)
{
    SizeResult design, phone, stretched;
    for (auto _ : state) {
        // The sizes take turns, so a change in the machine's load does not tilt the ratio.
        for (int round = 0; round < 3; ++round) {
            keepFaster(design, measure(640, 960));
            keepFaster(phone, measure(1440, 2560));
            keepFaster(stretched, measure(1440, 2560, true));
        }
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
    state.counters["frame_1440x2560_stretched_us"] = stretched.paneSeconds * 1e6;
    state.counters["frame_ratio_sharp_to_stretched"] = phone.paneSeconds / stretched.paneSeconds;
    state.counters["atlas_640x960_MB"] = double(design.atlasBytes) / (1 << 20);
    state.counters["atlas_1440x2560_MB"] = double(phone.atlasBytes) / (1 << 20);
    state.counters["atlas_ratio"] = double(phone.atlasBytes) / double(design.atlasBytes);
    state.counters["glyph_kpixels_640x960"] = double(design.glyphPixels) / 1000;
    state.counters["glyph_kpixels_1440x2560"] = double(phone.glyphPixels) / 1000;
    state.counters["glyph_pixel_ratio"] = double(phone.glyphPixels) / double(design.glyphPixels);
    state.counters["atlas_cap_MB"] = double(engine::GlyphAtlas::kMaxPixels) / (1 << 20);
    state.counters["text_scale_1440x2560"] = phone.textScale;
}
BENCHMARK(textScale)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
