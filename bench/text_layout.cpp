// Time to lay out one label: a 200-character Japanese paragraph at size 36 wrapped at 540 points,
// with the font face and glyph caches already warm (as for every label after the first).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/FileUtils.h"
#include "engine/render/TextLayout.h"

namespace {

// 200 characters: kanji, kana and punctuation, with one line feed.
std::string paragraph()
{
    const std::string sentence =
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
        "ニャーニャー泣いていた事だけは記憶している。\n吾輩はここで始めて人間というものを見た。しかもあとで"
        "聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。この書生というのは時々我々を捕えて煮て"
        "食うという話である。しかしその当時は何という考もなかったから別段恐しいとも思わなかった。ただ彼の掌に"
        "載せられてスーと持ち上げられた時何だかフワフワした感じがあったばかりである。";
    // Cut to exactly 200 code points.
    std::string out;
    size_t characters = 0;
    for (size_t i = 0; i < sentence.size() && characters < 200; ++characters) {
        auto lead = static_cast<unsigned char>(sentence[i]);
        size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        out.append(sentence, i, length);
        i += length;
    }
    return out;
}

void layoutParagraph(benchmark::State& state)
{
    engine::FileUtils::getInstance().setSearchPaths({});
    const std::string text = paragraph();
    engine::TextLayout layout;
    layout.layout(text, "kiloji.ttf", 36, engine::Size(540, 0));  // warms the face and glyph caches
    for (auto _ : state) {
        layout.layout(text, "kiloji.ttf", 36, engine::Size(540, 0));
        benchmark::DoNotOptimize(layout.getContentSize());
    }
    state.counters["lines"] = double(layout.getLineCount());
    state.counters["glyphs"] = double(layout.getGlyphCount());
}
BENCHMARK(layoutParagraph)->Unit(benchmark::kMicrosecond);

// A fresh TextLayout per label, as each label node owns its own.
void layoutParagraphNewLabel(benchmark::State& state)
{
    engine::FileUtils::getInstance().setSearchPaths({});
    const std::string text = paragraph();
    engine::TextLayout warm;
    warm.layout(text, "kiloji.ttf", 36, engine::Size(540, 0));
    for (auto _ : state) {
        engine::TextLayout layout;
        layout.layout(text, "kiloji.ttf", 36, engine::Size(540, 0));
        benchmark::DoNotOptimize(layout.getContentSize());
    }
}
BENCHMARK(layoutParagraphNewLabel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
