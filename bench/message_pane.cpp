// Time of one reading step's display in the main reading screen's message pane: a 200-character
// paragraph added below 10 and below 1,000 paragraphs already shown. The content has outgrown
// the view in both cases, so every step grows it, moves the older paragraphs up and starts the
// scroll to the newest one, as a real step does. Between iterations (untimed) the step is taken
// back, so every iteration meets the same number of paragraphs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "screens/MessagePane.h"
#include "ui/TableViewCustom.h"

namespace {

// The scroll bar's pictures, found from this source file's place in the project.
std::string picturesFolder()
{
    const std::string source = __FILE__;
    return source.substr(0, source.rfind("/bench/")) + "/assets/pictures";
}

// 200 characters: kanji, kana and punctuation, with one line feed.
std::string paragraph()
{
    const std::string sentence =
        "山のふもとの小さな村に、ひとりの若者が住んでいました。若者は毎朝早く起きて井戸の水をくみ、畑を"
        "たがやし、夕方になると山の向こうに沈む日をながめていました。\nある日、見たこともない鳥が一羽、"
        "若者の家の屋根にとまりました。鳥は金色の羽をふるわせて、遠い海の向こうの国の話をはじめました。"
        "そこでは雪が空へ降りのぼり、川は夜になると星をうかべて流れるというのです。若者は話を聞きながら、"
        "いつかその国を見てみたいと思いました。";
    std::string out;
    size_t characters = 0;
    for (size_t i = 0; i < sentence.size() && characters < 200; ++characters) {
        const auto lead = static_cast<unsigned char>(sentence[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        out.append(sentence, i, length);
        i += length;
    }
    return out;
}

void readingStep(benchmark::State& state)
{
    engine::Director& director = engine::Director::getInstance();
    director.reset();
    engine::FileUtils::getInstance().setSearchPaths({picturesFolder()});
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* screen = engine::Layer::create();
    scene->addChild(screen);
    engine::ScrollView* scView = engine::ScrollView::create(engine::Size(540, 450));
    scView->setDirection(engine::ScrollView::Direction::Vertical);
    scView->setPosition(50, 320);
    screen->addChild(scView);
    director.runWithScene(scene);

    engine::Layer* msgContainer = nullptr;
    TableViewCustom* scrollBar = nullptr;
    float msgNextY = 0;
    MessagePane pane(MessagePane::kGameMetrics, scView, msgContainer, scrollBar, msgNextY);
    pane.setUp(screen);

    const std::string text = paragraph();
    const int shown = int(state.range(0));
    for (int i = 0; i < shown; ++i) pane.addParagraph(text, true);
    // Let the fade-ins end, as they have on a screen read for a while.
    for (int i = 0; i < 40; ++i) director.mainLoopStep(1.0f / 60);

    const std::vector<engine::Node*>& labels = msgContainer->getChildren();
    for (auto _ : state) {
        const float nextY = msgNextY;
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
        scrollBar->setReSize();
        scView->stopAllActions();
        scView->setContentOffset(offset);
        msgNextY = nextY;
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    state.counters["paragraphs"] = double(labels.size());
    director.reset();
}
BENCHMARK(readingStep)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
