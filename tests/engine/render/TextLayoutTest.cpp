#include <gtest/gtest.h>

#include "support/LoadedLibraries.h"
#include "support/TemporaryFolder.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ReferenceFont.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/FontCache.h"
#include "engine/render/FontFace.h"
#include "engine/render/TextLayout.h"

namespace {

using engine::Size;
using engine::TextHAlignment;
using engine::TextLayout;
using engine::TextVAlignment;

std::string toUtf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Ideographs and kana only (no small kana, no punctuation): Japanese may break between any two.
const std::u32string kPlainJapanese =
    U"吾輩は猫である名前はまだ無いどこで生れたかとんと見当がつかぬ何でも薄暗いじめじめした所で泣いて"
    U"いた事だけは記憶している吾輩はここで始めて人間というものを見た";

class TextLayoutTest : public ::testing::Test {
protected:
    // An asset folder without "kiloji.ttf", as in a checkout that does not ship it.
    void SetUp() override
    {
        folder_ = temporary_.path();
        engine::FileUtils::getInstance().setSearchPaths({folder_});
        fallbackPath_ = engine::FontCache::getInstance().getFallbackFontPath();
        ASSERT_FALSE(fallbackPath_.empty()) << "IPA Gothic (fonts-ipafont-gothic) is not installed";
    }

    TextLayout layout(const std::u32string& text, Size dimensions = Size(), TextHAlignment h = TextHAlignment::Left,
                      TextVAlignment v = TextVAlignment::Top)
    {
        TextLayout result;
        EXPECT_TRUE(result.layout(toUtf8(text), "kiloji.ttf", 36, dimensions, h, v));
        return result;
    }

    testsupport::TemporaryFolder temporary_{"text-layout-test"};
    std::string folder_;
    std::string fallbackPath_;
};

TEST_F(TextLayoutTest, MissingFontFallsBackToIpaGothicAndSaysSoOnce)
{
    fixtures::ReferenceFont reference(fallbackPath_, 36);
    EXPECT_EQ(reference.familyName(), "IPAGothic");

    engine::LogCapture capture;
    engine::FontFace* face = engine::FontCache::getInstance().getFace("no-such-font.ttf", 20);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getFilePath(), fallbackPath_);
    EXPECT_EQ(engine::FontCache::getInstance().getFace("no-such-font.ttf", 20), face);
    EXPECT_NE(engine::FontCache::getInstance().getFace("no-such-font.ttf", 21), face);
    EXPECT_EQ(capture.count("\"no-such-font.ttf\""), 1u);
    EXPECT_TRUE(capture.contains("IPA Gothic"));
}

TEST_F(TextLayoutTest, FontOnTheSearchPathsWinsAndADamagedOneFallsBack)
{
    std::system(("cp '" + fallbackPath_ + "' '" + folder_ + "/shipped.ttf'").c_str());
    std::system(("printf 'not a font' > '" + folder_ + "/broken.ttf'").c_str());
    engine::LogCapture capture;
    engine::FontFace* shipped = engine::FontCache::getInstance().getFace("shipped.ttf", 30);
    ASSERT_NE(shipped, nullptr);
    EXPECT_EQ(shipped->getFilePath(), folder_ + "/shipped.ttf");
    EXPECT_TRUE(capture.lines().empty());

    engine::FontFace* broken = engine::FontCache::getInstance().getFace("broken.ttf", 30);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getFilePath(), fallbackPath_);
    EXPECT_EQ(capture.count("\"broken.ttf\""), 1u);
    EXPECT_EQ(engine::FontCache::getInstance().getFace("broken.ttf", 30), broken);
    EXPECT_EQ(capture.count("\"broken.ttf\""), 1u) << "reported once, not at every layout";

    // A name resolved under some search paths is resolved again once they change.
    EXPECT_EQ(engine::FontCache::getInstance().resolveFontPath("kiloji.ttf"), fallbackPath_);
    std::string fonts = folder_ + "/fonts";
    std::system(("mkdir -p '" + fonts + "' && cp '" + fallbackPath_ + "' '" + fonts + "/kiloji.ttf'").c_str());
    engine::FileUtils::getInstance().setSearchPaths({folder_, fonts});
    EXPECT_EQ(engine::FontCache::getInstance().resolveFontPath("kiloji.ttf"), fonts + "/kiloji.ttf");
}

TEST_F(TextLayoutTest, JapaneseAtSize36WrappedAt540HasTheLinesTheFontMetricsGive)
{
    fixtures::ReferenceFont reference(fallbackPath_, 36);
    const float fullWidth = reference.advance(U'あ');
    for (char32_t c : kPlainJapanese) ASSERT_EQ(reference.advance(c), fullWidth) << "not full-width: " << int(c);
    const size_t perLine = size_t(540 / fullWidth);
    const size_t expectedLines = (kPlainJapanese.size() + perLine - 1) / perLine;
    ASSERT_GE(expectedLines, 3u);

    TextLayout result = layout(kPlainJapanese, Size(540, 0));
    EXPECT_EQ(result.getLineCount(), expectedLines);
    EXPECT_FLOAT_EQ(result.getContentSize().width, 540);
    EXPECT_FLOAT_EQ(result.getContentSize().height, float(expectedLines) * reference.lineHeight());
    EXPECT_FLOAT_EQ(result.getLineHeight(), reference.lineHeight());
    ASSERT_EQ(result.getGlyphCount(), kPlainJapanese.size());
    for (size_t line = 0; line + 1 < expectedLines; ++line)
        EXPECT_EQ(result.getLines()[line].glyphCount, perLine) << "line " << line;

    // Unwrapped, the same text is one line as wide as its advances.
    TextLayout single = layout(kPlainJapanese);
    EXPECT_EQ(single.getLineCount(), 1u);
    EXPECT_FLOAT_EQ(single.getContentSize().width, float(kPlainJapanese.size()) * fullWidth);
    EXPECT_FLOAT_EQ(single.getContentSize().height, reference.lineHeight());
}

TEST_F(TextLayoutTest, SizesOfOneFontKeepTheirOwnMetricsAndTheFileIsReadNotMapped)
{
    // Taken in turns, each time on characters new to that size, so that each size lays out
    // glyphs after the other one has.
    const float sizes[] = {36, 12, 36, 12};
    size_t from = 0;
    for (float size : sizes) {
        SCOPED_TRACE(size);
        fixtures::ReferenceFont reference(fallbackPath_, size);
        const std::u32string text = kPlainJapanese.substr(from, 8);
        from += 8;
        TextLayout result;
        ASSERT_TRUE(result.layout(toUtf8(text), "kiloji.ttf", size, Size(), TextHAlignment::Left, TextVAlignment::Top));
        EXPECT_FLOAT_EQ(result.getLineHeight(), reference.lineHeight());
        EXPECT_FLOAT_EQ(result.getContentSize().width, float(text.size()) * reference.advance(U'あ'));
    }
    // A mapping would bring the file's pages around every glyph read into the process.
    EXPECT_FALSE(testsupport::isLibraryLoaded(fallbackPath_));
}

TEST_F(TextLayoutTest, LineFeedsStartNewLines)
{
    fixtures::ReferenceFont reference(fallbackPath_, 36);
    const float fullWidth = reference.advance(U'あ');
    struct Case {
        std::u32string text;
        std::vector<size_t> glyphsPerLine;
    };
    const Case cases[] = {
        {U"あいう\nえお", {3, 2}}, {U"あ\n\nい", {1, 0, 1}}, {U"あい\r\nう", {2, 1}},
        {U"あいう\n", {3, 0}},     {U"\n", {0, 0}},          {U"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.text));
        TextLayout result = layout(c.text, Size(540, 0));
        ASSERT_EQ(result.getLineCount(), c.glyphsPerLine.size());
        size_t widest = 0;
        for (size_t line = 0; line < c.glyphsPerLine.size(); ++line) {
            EXPECT_EQ(result.getLines()[line].glyphCount, c.glyphsPerLine[line]);
            widest = std::max(widest, c.glyphsPerLine[line]);
        }
        EXPECT_FLOAT_EQ(result.getContentSize().height, float(c.glyphsPerLine.size()) * reference.lineHeight());
        TextLayout unwrapped = layout(c.text);
        EXPECT_EQ(unwrapped.getLineCount(), c.glyphsPerLine.size());
        EXPECT_FLOAT_EQ(unwrapped.getContentSize().width, float(widest) * fullWidth);
    }
}

TEST_F(TextLayoutTest, ClosingPunctuationNeverStartsALineAndOpeningNeverEndsOne)
{
    fixtures::ReferenceFont reference(fallbackPath_, 36);
    const size_t perLine = size_t(540 / reference.advance(U'あ'));
    const std::u32string filler = kPlainJapanese.substr(0, perLine);
    // Each mark lands exactly where a plain character would begin the second line.
    for (char32_t mark : {U'。', U'、', U'」', U'』', U'）', U'！', U'？'}) {
        std::u32string text = filler + mark + U"あいう";
        SCOPED_TRACE(toUtf8(std::u32string(1, mark)));
        TextLayout result = layout(text, Size(540, 0));
        ASSERT_EQ(result.getLineCount(), 2u);
        const engine::TextLine& second = result.getLines()[1];
        EXPECT_NE(result.placeGlyphs()[second.firstGlyph].glyphIndex, reference.glyphIndex(mark));
        // The character before the mark moves down with it.
        EXPECT_EQ(result.getLines()[0].glyphCount, perLine - 1);
        EXPECT_EQ(result.placeGlyphs()[second.firstGlyph].glyphIndex, reference.glyphIndex(filler.back()));
    }
    for (char32_t mark : {U'「', U'（', U'『'}) {
        std::u32string text = filler.substr(0, perLine - 1) + mark + U"あいう";
        SCOPED_TRACE(toUtf8(std::u32string(1, mark)));
        TextLayout result = layout(text, Size(540, 0));
        ASSERT_EQ(result.getLineCount(), 2u);
        const engine::TextLine& first = result.getLines()[0];
        EXPECT_NE(result.placeGlyphs()[first.glyphCount - 1].glyphIndex, reference.glyphIndex(mark));
        EXPECT_EQ(result.placeGlyphs()[result.getLines()[1].firstGlyph].glyphIndex, reference.glyphIndex(mark));
    }
}

TEST_F(TextLayoutTest, LatinWrapsAtSpacesAndBreaksAWordLongerThanTheWidth)
{
    fixtures::ReferenceFont reference(fallbackPath_, 36);
    auto advanceOf = [&](const std::u32string& word) {
        float sum = 0;
        for (char32_t c : word) sum += reference.advance(c);
        return sum;
    };
    const float width = advanceOf(U"hello wor");  // "hello world" does not fit, "hello" does
    TextLayout words = layout(U"hello world", Size(width, 0));
    ASSERT_EQ(words.getLineCount(), 2u);
    EXPECT_FLOAT_EQ(words.getLines()[0].width, advanceOf(U"hello")) << "the trailing space does not count";
    EXPECT_EQ(words.placeGlyphs()[words.getLines()[1].firstGlyph].glyphIndex, reference.glyphIndex(U'w'));

    const std::u32string longWord = U"abcdefghijklmnopqrstuvwxyz";
    TextLayout broken = layout(longWord, Size(100, 0));
    EXPECT_GT(broken.getLineCount(), 2u);
    EXPECT_EQ(broken.getGlyphCount(), longWord.size());
    for (const engine::TextLine& line : broken.getLines()) {
        EXPECT_LE(line.width, 100);
        EXPECT_GT(line.glyphCount, 0u);
    }
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInsideTheDimensions)
{
    fixtures::ReferenceFont reference(fallbackPath_, 36);
    const float lineWidth = 2 * reference.advance(U'あ');
    const float lineHeight = reference.lineHeight();
    const float ascender = reference.ascender();
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float x;
        float top;  // top of the text block
    };
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, 0, 300},
        {TextHAlignment::Center, TextVAlignment::Center, (200 - lineWidth) / 2, (300 + lineHeight) / 2},
        {TextHAlignment::Right, TextVAlignment::Bottom, 200 - lineWidth, lineHeight},
        {TextHAlignment::Right, TextVAlignment::Top, 200 - lineWidth, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.h) * 10 + int(c.v));
        TextLayout result = layout(U"あい", Size(200, 300), c.h, c.v);
        EXPECT_EQ(result.getContentSize(), Size(200, 300));
        ASSERT_EQ(result.getLineCount(), 1u);
        EXPECT_FLOAT_EQ(result.getLines()[0].origin.x, c.x);
        EXPECT_FLOAT_EQ(result.getLines()[0].origin.y, c.top - ascender);
        // The glyph's quad sits where FreeType puts the bitmap relative to the pen.
        const FT_GlyphSlot& slot = reference.render(U'あ');
        const engine::PlacedGlyph first = result.placeGlyphs()[0];
        EXPECT_FLOAT_EQ(first.position.x, c.x + float(slot->bitmap_left));
        EXPECT_FLOAT_EQ(first.position.y + first.size.height, c.top - ascender + float(slot->bitmap_top));
        EXPECT_EQ(first.size, Size(float(slot->bitmap.width), float(slot->bitmap.rows)));
    }

    // Centred lines of different widths each centre on their own.
    TextLayout twoLines = layout(U"あいう\nえ", Size(0, 0), TextHAlignment::Center);
    ASSERT_EQ(twoLines.getLineCount(), 2u);
    const float full = reference.advance(U'あ');
    EXPECT_FLOAT_EQ(twoLines.getContentSize().width, 3 * full);
    EXPECT_FLOAT_EQ(twoLines.getLines()[1].origin.x, full);
}

TEST_F(TextLayoutTest, EveryLineOfAWrappedTextPlacesItsGlyphsAsThatLineAloneWould)
{
    // Glyph places are worked out from the lines' origins: each line's glyphs must sit where the
    // same characters laid out on their own sit, moved by the difference of the two origins.
    const std::u32string lines[] = {U"吾輩は猫である。", U"名前はまだ無い。", U"どこで生れたか"};
    TextLayout whole = layout(lines[0] + U"\n" + lines[1] + U"\n" + lines[2], Size(400, 0), TextHAlignment::Center);
    ASSERT_EQ(whole.getLineCount(), 3u);
    const std::vector<engine::PlacedGlyph> glyphs = whole.placeGlyphs();
    ASSERT_EQ(glyphs.size(), whole.getGlyphCount());
    for (size_t line = 0; line < 3; ++line) {
        SCOPED_TRACE(line);
        TextLayout alone = layout(lines[line], Size(400, 0), TextHAlignment::Center);
        ASSERT_EQ(alone.getLineCount(), 1u);
        const engine::TextLine& placed = whole.getLines()[line];
        ASSERT_EQ(placed.glyphCount, alone.getGlyphCount());
        const engine::Vec2 shift = placed.origin - alone.getLines()[0].origin;
        const std::vector<engine::PlacedGlyph> reference = alone.placeGlyphs();
        for (size_t k = 0; k < reference.size(); ++k) {
            const engine::PlacedGlyph& glyph = glyphs[placed.firstGlyph + k];
            EXPECT_EQ(glyph.line, line);
            EXPECT_EQ(glyph.glyphIndex, reference[k].glyphIndex) << k;
            EXPECT_EQ(glyph.texture, reference[k].texture) << k;
            EXPECT_FLOAT_EQ(glyph.position.x, reference[k].position.x + shift.x) << k;
            EXPECT_FLOAT_EQ(glyph.position.y, reference[k].position.y + shift.y) << k;
            EXPECT_EQ(glyph.size, reference[k].size) << k;
        }
    }
}

TEST_F(TextLayoutTest, FontNamesFromOutsideKeepABoundedMemo)
{
    // A house-advert server can name a new font in every label of every list; each falls back to
    // IPA Gothic, and the cache must not keep every name it was ever asked for.
    engine::LogCapture log(true);
    engine::FontCache& cache = engine::FontCache::getInstance();
    for (int i = 0; i < 3000; ++i) {
        TextLayout result;
        ASSERT_TRUE(result.layout("a", "advert-font-" + std::to_string(i) + ".ttf", 20));
    }
    EXPECT_LE(cache.getRememberedNameCount(), 2 * engine::FontCache::kMaxRememberedNames);
    EXPECT_TRUE(log.contains("\"advert-font-0.ttf\" is not on the asset search paths"));
    EXPECT_TRUE(log.contains("\"advert-font-2999.ttf\" is not on the asset search paths"));
}

TEST_F(TextLayoutTest, DamagedUtf8AndControlCharactersStillLayOut)
{
    fixtures::ReferenceFont reference(fallbackPath_, 36);
    struct Case {
        std::string text;
        std::vector<char32_t> shown;
    };
    const Case cases[] = {
        {"a\xff\xe3\x81"
         "b",
         {U'a', 0xfffd, 0xfffd, 0xfffd, U'b'}},
        {"\xc0\xaf", {0xfffd, 0xfffd}},  // overlong "/"
        {"a\tb", {U'a', U' ', U'b'}},
        {"\xef\xbb\xbf"
         "a\x01"
         "b\x7f",
         {U'a', U'b'}},
        // The noncharacter U+FFFF: Debian's line-break library takes it for its end of text and
        // aborts, so it is shown as a replacement character.
        {"a\xef\xbf\xbf"
         "b",
         {U'a', 0xfffd, U'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayout result;
        ASSERT_TRUE(result.layout(c.text, "kiloji.ttf", 36));
        EXPECT_EQ(result.getLineCount(), 1u);
        ASSERT_EQ(result.getGlyphCount(), c.shown.size());
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(result.placeGlyphs()[i].glyphIndex, reference.glyphIndex(c.shown[i])) << i;
    }
}

}  // namespace
