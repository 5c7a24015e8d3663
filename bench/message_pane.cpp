// Time of one reading step's display in the main reading screen's message pane: a 200-character
// paragraph added below 10 and below 1,000 paragraphs already shown. The content has outgrown
// the view in both cases, so every step grows it, moves the older paragraphs up and starts the
// scroll to the newest one, as a real step does. Between iterations (untimed) the step is taken
// back, so every iteration meets the same number of paragraphs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Label.h"
#include "PaneBenchSupport.h"

namespace {

void readingStep(benchmark::State& state)
{
    panebench::PaneScreen screen;
    MessagePane& pane = screen.pane;
    engine::ScrollView* scView = screen.scView;

    const std::string text = panebench::paragraph();
    const int shown = int(state.range(0));
    for (int i = 0; i < shown; ++i) pane.addParagraph(text, true);
    // Let the fade-ins end, as they have on a screen read for a while.
    for (int i = 0; i < 40; ++i) engine::Director::getInstance().mainLoopStep(1.0f / 60);

    engine::Layer* msgContainer = screen.msgContainer;
    const std::vector<engine::Node*>& labels = msgContainer->getChildren();
    for (auto _ : state) {
        const float nextY = screen.msgNextY;
        const engine::Size size = msgContainer->getContentSize();
        const engine::Vec2 offset = scView->getContentOffset();

        engine::Label* label = pane.addParagraph(text, false);
        benchmark::DoNotOptimize(label);

        state.PauseTiming();
        const float grow = msgContainer->getContentSize().height - size.height;
        for (engine::Node* older : labels)
            if (older != label) older->setPositionY(older->getPositionY() - grow);
        labels[labels.size() - 2]->setColor(engine::Color3B{0, 0, 0});
        msgContainer->removeChild(label, true);
        msgContainer->setContentSize(size);
        screen.scrollBar->setReSize();
        scView->stopAllActions();
        scView->setContentOffset(offset);
        screen.msgNextY = nextY;
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    state.counters["paragraphs"] = double(labels.size());
}
BENCHMARK(readingStep)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
