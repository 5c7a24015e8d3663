#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/ChangeTracker.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/FontCache.h"
#include "engine/render/FontFace.h"
#include "engine/render/Image.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scene.h"
#include "support/TemporaryFolder.h"

using engine::Label;
using engine::LabelBMFont;
using engine::Size;
using engine::TextHAlignment;
using engine::TextLayout;
using engine::TextVAlignment;
using engine::Vec2;

namespace {

// Ideographs and kana only, so every gap is a break opportunity; long enough for several lines
// at size 36 in 540 points.
const std::string kParagraph =
    "吾輩は猫である名前はまだ無いどこで生れたかとんと見当がつかぬ何でも薄暗いじめじめした所で泣いて"
    "いた事だけは記憶している";

class LabelTest : public ::testing::Test {
protected:
    // An asset folder without "kiloji.ttf": labels draw in the IPA Gothic fallback.
    void SetUp() override
    {
        engine::Director::getInstance().reset();
        engine::FileUtils::getInstance().setSearchPaths({folder_.path()});
        ASSERT_FALSE(engine::FontCache::getInstance().getFallbackFontPath().empty())
            << "IPA Gothic (fonts-ipafont-gothic) is not installed";
        renderer_ = std::make_unique<engine::Renderer>(std::make_unique<engine::NullRenderBackend>());
    }
    void TearDown() override
    {
        renderer_.reset();
        engine::Director::getInstance().reset();
    }

    const engine::NullRenderBackend& draw(engine::Node* node)
    {
        node->visit(*renderer_, engine::AffineTransform::identity());
        renderer_->render();
        return static_cast<const engine::NullRenderBackend&>(renderer_->getBackend());
    }
    static float lineHeight(float size)
    {
        return engine::FontCache::getInstance().getFace("kiloji.ttf", size)->getLineHeight();
    }

    testsupport::TemporaryFolder folder_{"label-test"};
    std::unique_ptr<engine::Renderer> renderer_;
};

TEST_F(LabelTest, SizeComesFromTheRealFontAndWrappingAddsLines)
{
    Label* unwrapped = Label::create(kParagraph, "kiloji.ttf", 36);
    Label* wrapped =
        Label::create(kParagraph, "kiloji.ttf", 36, Size(540, 0), TextHAlignment::Left, TextVAlignment::Top);

    TextLayout reference;
    ASSERT_TRUE(reference.layout(kParagraph, "kiloji.ttf", 36, Size(540, 0)));
    ASSERT_GT(reference.getLineCount(), 2u);
    EXPECT_EQ(wrapped->getContentSize(), reference.getContentSize());
    EXPECT_EQ(wrapped->getLineCount(), reference.getLineCount());
    EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 540);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height, float(reference.getLineCount()) * lineHeight(36));

    EXPECT_EQ(unwrapped->getLineCount(), 1u);
    EXPECT_FLOAT_EQ(unwrapped->getContentSize().height, lineHeight(36));
    EXPECT_GT(unwrapped->getContentSize().width, 540);

    // Wrapping set afterwards, as the message pane does, gives the same box.
    unwrapped->setDimensions(540, 0);
    EXPECT_EQ(unwrapped->getContentSize(), reference.getContentSize());
}

TEST_F(LabelTest, LineFeedStartsANewLine)
{
    Label* one = Label::create("あいうえお", "kiloji.ttf", 36);
    Label* two = Label::create("あいう\nえお", "kiloji.ttf", 36);
    Label* three = Label::create("あいう\n\nえお", "kiloji.ttf", 36);
    EXPECT_EQ(one->getLineCount(), 1u);
    EXPECT_EQ(two->getLineCount(), 2u);
    EXPECT_EQ(three->getLineCount(), 3u);
    EXPECT_FLOAT_EQ(two->getContentSize().height, 2 * lineHeight(36));
    EXPECT_FLOAT_EQ(three->getContentSize().height, 3 * lineHeight(36));
    EXPECT_LT(two->getContentSize().width, one->getContentSize().width);
}

TEST_F(LabelTest, FontSizeAndFixedDimensionsSetTheBox)
{
    Label* label = Label::create("あいう", "kiloji.ttf", 36);
    float width36 = label->getContentSize().width;
    label->setFontSize(18);
    EXPECT_FLOAT_EQ(label->getContentSize().height, lineHeight(18));
    EXPECT_LT(label->getContentSize().width, width36);
    label->setDimensions(300, 200);
    EXPECT_EQ(label->getContentSize(), Size(300, 200));
    label->setDimensions(Size());
    EXPECT_FLOAT_EQ(label->getContentSize().height, lineHeight(18));
}

// Every setting that changes lays the text out exactly once; the same value again, colour,
// opacity and drawing never do.
TEST_F(LabelTest, LaysOutOnlyWhenTextOrSettingsChange)
{
    Label* label = Label::create("あいう", "kiloji.ttf", 36);
    ASSERT_EQ(label->getLayoutCount(), 1u);

    struct Case {
        const char* what;
        std::function<void()> change;
        size_t added;
    };
    const std::vector<Case> cases = {
        {"same text", [&] { label->setString("あいう"); }, 0},
        {"new text", [&] { label->setString("えお"); }, 1},
        {"same font", [&] { label->setFontName("kiloji.ttf"); }, 0},
        {"system font", [&] { label->setSystemFontName("Helvetica"); }, 1},
        {"same size", [&] { label->setFontSize(36); }, 0},
        {"new size", [&] { label->setFontSize(24); }, 1},
        {"dimensions", [&] { label->setDimensions(540, 0); }, 1},
        {"same dimensions", [&] { label->setDimensions(540, 0); }, 0},
        {"free height fixed at the text's own",
         [&] {
             const Size wrapped = label->getContentSize();
             label->setDimensions(wrapped);
             EXPECT_EQ(label->getContentSize(), wrapped);
             EXPECT_EQ(label->getLineCount(), 1u);
         },
         0},
        {"a taller box", [&] { label->setDimensions(540, 500); }, 1},
        {"horizontal alignment", [&] { label->setHorizontalAlignment(TextHAlignment::Center); }, 1},
        {"vertical alignment", [&] { label->setVerticalAlignment(TextVAlignment::Bottom); }, 1},
        {"same alignment", [&] { label->setVerticalAlignment(TextVAlignment::Bottom); }, 0},
        {"colour and opacity",
         [&] {
             label->setColor(engine::Color3B{10, 20, 30});
             label->setOpacity(7);
         },
         0},
        {"ten frames of drawing",
         [&] {
             for (int i = 0; i < 10; ++i) draw(label);
         },
         0},
    };
    for (const Case& c : cases) {
        size_t before = label->getLayoutCount();
        c.change();
        EXPECT_EQ(label->getLayoutCount(), before + c.added) << c.what;
    }
}

TEST_F(LabelTest, DrawsOneTintedQuadPerInkedGlyphFromTheAtlas)
{
    Label* label = Label::create("あい う", "kiloji.ttf", 36);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(100, 200);
    label->setColor(engine::Color3B{255, 0, 0});
    label->setOpacity(128);

    const engine::NullRenderBackend& backend = draw(label);
    const auto& glyphs = label->getTextLayout().placeGlyphs();
    size_t inked = 0;
    for (const auto& glyph : glyphs) inked += glyph.texture ? 1 : 0;
    ASSERT_EQ(inked, 3u);  // the space has no ink
    ASSERT_EQ(backend.getQuadCount(), inked);
    ASSERT_FALSE(backend.getDraws().empty());
    const auto& draw0 = backend.getDraws()[0];
    EXPECT_EQ(draw0.texture, glyphs[0].texture);
    const engine::Quad& quad = draw0.quads[0];
    EXPECT_EQ(quad.bottomLeft.color, engine::premultipliedColor(engine::Color3B{255, 0, 0}, 128));
    EXPECT_FLOAT_EQ(quad.bottomLeft.position.x, 100 + glyphs[0].position.x);
    EXPECT_FLOAT_EQ(quad.bottomLeft.position.y, 200 + glyphs[0].position.y);
    EXPECT_FLOAT_EQ(quad.topRight.position.x, 100 + glyphs[0].position.x + glyphs[0].size.width);
    float pageWidth = float(glyphs[0].texture->getPixelsWide());
    EXPECT_FLOAT_EQ(quad.bottomLeft.texCoord.x, glyphs[0].textureRect.getMinX() / pageWidth);

    label->setOpacity(0);
    EXPECT_EQ(draw(label).getQuadCount(), 0u);
}

TEST_F(LabelTest, DescriptionNamesTheClass)
{
    Label* label = Label::create("OK", "kiloji.ttf", 20);
    label->setTag(4);
    EXPECT_NE(label->getDescription().find("Label"), std::string::npos);
    EXPECT_NE(label->getDescription().find("4"), std::string::npos);
}

TEST_F(LabelTest, BitmapFontLabelWithoutItsFileShowsNothing)
{
    engine::LogCapture capture;
    LabelBMFont* label = LabelBMFont::create("12345", "missing.fnt");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->hasFont());
    EXPECT_EQ(label->getString(), "12345");
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_EQ(draw(label).getQuadCount(), 0u);
    EXPECT_EQ(capture.count("missing.fnt"), 1u);
}

TEST_F(LabelTest, BitmapFontLabelPlacesCharactersFromItsFontFile)
{
    // A 64 x 32 page holding "A" (8 x 10) and "B" (6 x 10); "A" then "B" kerns by -1.
    engine::Image page;
    ASSERT_TRUE(page.initWithRawData(std::vector<uint8_t>(64 * 32 * 4, 255), 64, 32, "page"));
    engine::TextureCache::getInstance().addImage(page, "bm/digits.png");
    std::filesystem::create_directories(folder_.file("bm"));
    folder_.write("bm/digits.fnt",
                  "info face=\"Test Font\" size=16\n"
                  "common lineHeight=16 base=12 scaleW=64 scaleH=32 pages=1\n"
                  "page id=0 file=\"digits.png\"\n"
                  "chars count=2\n"
                  "char id=65 x=0 y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10 page=0\n"
                  "char id=66 x=10 y=0 width=6 height=10 xoffset=0 yoffset=2 xadvance=7 page=0\n"
                  "kerning first=65 second=66 amount=-1\n");

    LabelBMFont* label = LabelBMFont::create("AB\nA?", "bm/digits.fnt");
    ASSERT_TRUE(label->hasFont());
    // Widest line: 10 - 1 + 7 = 16; two lines of 16. "?" is not in the font and is skipped.
    EXPECT_EQ(label->getContentSize(), Size(16, 32));
    const auto& glyphs = label->getGlyphs();
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].rect, engine::Rect(1, 32 - 2 - 10, 8, 10));
    EXPECT_EQ(glyphs[1].rect, engine::Rect(9, 20, 6, 10));
    EXPECT_EQ(glyphs[1].textureRect, engine::Rect(10, 0, 6, 10));
    EXPECT_EQ(glyphs[2].rect, engine::Rect(1, 16 - 2 - 10, 8, 10));
    EXPECT_EQ(draw(label).getQuadCount(), 3u);
    engine::TextureCache::getInstance().removeTextureForKey("bm/digits.png");
}

}  // namespace

TEST_F(LabelTest, ReleasableLayoutsBeyondTheMostRecentlyDrawnGoAndComeBackTheSame)
{
    // A history longer than the labels allowed to keep their layouts; the oldest were drawn first.
    const size_t count = Label::kKeptLayouts + 20;
    std::vector<Label*> labels;
    for (size_t i = 0; i < count; ++i) {
        Label* label = Label::create(kParagraph + std::to_string(i), "kiloji.ttf", 36, engine::Size(540, 0));
        label->setLayoutReleasable(true);
        label->retain();
        labels.push_back(label);
        draw(label);
    }
    EXPECT_FALSE(labels[0]->holdsLayout());
    EXPECT_FALSE(labels[19]->holdsLayout());
    EXPECT_TRUE(labels[20]->holdsLayout());
    EXPECT_TRUE(labels.back()->holdsLayout());

    // Drawn again, a released label lays out to the same box and glyphs, without a change that
    // would make the frame loop draw again.
    Label* fresh = Label::create(kParagraph + "0", "kiloji.ttf", 36, engine::Size(540, 0));
    const size_t layouts = labels[0]->getLayoutCount();
    const uint64_t revision = engine::ChangeTracker::getRevision();
    const size_t quads = draw(labels[0]).getQuadCount();
    EXPECT_EQ(engine::ChangeTracker::getRevision(), revision);
    EXPECT_TRUE(labels[0]->holdsLayout());
    EXPECT_EQ(labels[0]->getLayoutCount(), layouts);
    EXPECT_EQ(labels[0]->getContentSize(), fresh->getContentSize());
    EXPECT_EQ(quads, draw(fresh).getQuadCount());
    const auto again = labels[0]->getTextLayout().placeGlyphs();
    const auto expected = fresh->getTextLayout().placeGlyphs();
    ASSERT_EQ(again.size(), expected.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].position, expected[i].position) << i;
        EXPECT_EQ(again[i].glyphIndex, expected[i].glyphIndex) << i;
    }
    // Drawing it made it the most recent; the least recent of the rest gave its layout up.
    EXPECT_FALSE(labels[20]->holdsLayout());
    EXPECT_TRUE(labels[21]->holdsLayout());

    // A label that no longer allows it keeps its layout whatever is drawn.
    labels[1]->setLayoutReleasable(false);
    EXPECT_TRUE(labels[1]->holdsLayout());
    for (size_t i = 0; i < count; ++i) draw(labels[i]);
    EXPECT_TRUE(labels[1]->holdsLayout());
    // Labels that go leave the list whole: with fewer than kKeptLayouts left, every one drawn
    // keeps its layout.
    for (size_t i = 2; i < 40; ++i) labels[i]->release();
    labels.erase(labels.begin() + 2, labels.begin() + 40);
    engine::AutoreleasePool::getInstance().drain();
    for (Label* label : labels) draw(label);
    for (Label* label : labels) EXPECT_TRUE(label->holdsLayout());
    for (Label* label : labels) label->release();
}
