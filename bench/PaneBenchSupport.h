// Shared by the message-pane benchmarks: the pane set up as a reading screen has it (a vertical
// scroll view 540 x 450 with the scroll bar beside it), and the 200-character paragraph they add.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/platform/DesktopRunLoop.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "screens/MessagePane.h"
#include "ui/TableViewCustom.h"

namespace panebench {

// Median seconds of one frame of the run loop over `frames` frames, after 10 unmeasured ones:
// other processes on the machine make a few frames slow, the median stays. A frame is a step
// (drawn when something changed) or, with `drawEveryFrame`, a step and a draw of the whole scene
// whether it changed or not; then the swap.
inline double medianFrameSeconds(engine::DesktopRunLoop& loop, int frames, bool drawEveryFrame = false)
{
    using Clock = std::chrono::steady_clock;
    auto frame = [&] {
        if (!loop.step(engine::DesktopRunLoop::kFrameSeconds) && drawEveryFrame) loop.draw();
        loop.present();
    };
    for (int i = 0; i < 10; ++i) frame();
    std::vector<double> seconds;
    seconds.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        frame();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::nth_element(seconds.begin(), seconds.begin() + frames / 2, seconds.end());
    return seconds[size_t(frames / 2)];
}

// The project's asset folders, found from this file's place in the project.
inline std::string assetFolder(const std::string& kind)
{
    const std::string source = __FILE__;
    return source.substr(0, source.rfind("/bench/")) + "/assets/" + kind;
}

// 200 characters: kanji, kana and punctuation, with one line feed.
inline std::string paragraph()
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

// A running scene with a screen layer holding the pane's scroll view; the pane works on the
// members kept here, as a reading screen keeps its own.
struct PaneScreen {
    engine::ScrollView* scView = nullptr;
    engine::Layer* msgContainer = nullptr;
    TableViewCustom* scrollBar = nullptr;
    float msgNextY = 0;
    engine::Scene* scene = nullptr;
    MessagePane pane{MessagePane::kGameMetrics, scView, msgContainer, scrollBar, msgNextY};

    PaneScreen()
    {
        engine::Director& director = engine::Director::getInstance();
        director.reset();
        engine::FileUtils::getInstance().setSearchPaths({assetFolder("pictures")});
        scene = engine::Scene::create();
        engine::Layer* screen = engine::Layer::create();
        scene->addChild(screen);
        scView = engine::ScrollView::create(engine::Size(540, 450));
        scView->setDirection(engine::ScrollView::Direction::Vertical);
        scView->setPosition(50, 320);
        screen->addChild(scView);
        director.runWithScene(scene);
        pane.setUp(screen);
    }
    ~PaneScreen() { engine::Director::getInstance().reset(); }

    // Adds paragraphs without the scroll animation, then lets the fade-ins end and shows the newest.
    void fill(int count, const std::string& text)
    {
        for (int i = 0; i < count; ++i) pane.addParagraph(text, true);
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 40; ++i) engine::Director::getInstance().mainLoopStep(1.0f / 60);
        pane.showNewest();
    }
};

}  // namespace panebench
