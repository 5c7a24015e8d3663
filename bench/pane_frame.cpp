// Frame time of a reading screen's message pane holding 10 and 10,000 paragraphs, scrolled to the
// newest, and the ratio of the two (goal: at most 1.2, the paragraphs scrolled out of the view
// costing next to nothing). A frame is the desktop run loop's own, headless: the director's step
// (actions, scheduler), then clear, visit and render through the GL back end on a surface of
// SDL's offscreen driver, and the swap, which waits for the GL work.
//
// One run measures both, as medians of 600 frames: frames with 10 paragraphs, then the same pane
// grown to 10,000, then a fresh pane with 10 again; the 10-paragraph time is the mean of the
// first and third phases, so a machine that slows down or speeds up during the run does not tilt
// the ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/platform/DesktopRunLoop.h"
#include "PaneBenchSupport.h"

namespace {

constexpr int kFramesPerPhase = 600;

void paneFrame(benchmark::State& state)
{
    engine::DesktopRunOptions options;
    options.headless = true;
    std::unique_ptr<engine::DesktopRunLoop> loop = engine::DesktopRunLoop::create(options);
    if (!loop) {
        state.SkipWithError("no GL ES 2 context through SDL's offscreen driver");
        return;
    }
    const std::string text = panebench::paragraph();
    double few = 0, many = 0;
    size_t shown = 0;
    for (auto _ : state) {
        double firstFew = 0;
        {
            panebench::PaneScreen screen;
            screen.fill(10, text);
            firstFew = panebench::medianFrameSeconds(*loop, kFramesPerPhase);
            screen.fill(10000 - 10, text);
            many = panebench::medianFrameSeconds(*loop, kFramesPerPhase);
            shown = screen.msgContainer->getChildrenCount();
        }
        panebench::PaneScreen screen;
        screen.fill(10, text);
        few = (firstFew + panebench::medianFrameSeconds(*loop, kFramesPerPhase)) / 2;
    }
    state.counters["frame_10_us"] = few * 1e6;
    state.counters["frame_10000_us"] = many * 1e6;
    state.counters["ratio"] = many / few;
    state.counters["goal_ratio"] = 1.2;
    state.counters["paragraphs"] = double(shown);
}
BENCHMARK(paneFrame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    // Headless: SDL's offscreen video driver, chosen before SDL starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
