#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ReferenceFont.h"
#include "engine/base/FileUtils.h"
#include "engine/render/FontCache.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"

namespace {

using engine::GlyphAtlas;
using engine::PlacedGlyph;
using engine::TextLayout;

// `count` CJK ideographs from `first` on, as UTF-8.
std::string ideographs(char32_t first, int count)
{
    std::string text;
    for (char32_t c = first; c < first + char32_t(count); ++c) {
        text += char(0xe0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3f));
        text += char(0x80 | (c & 0x3f));
    }
    return text;
}

class GlyphAtlasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::FileUtils::getInstance().setSearchPaths({});
        fallbackPath_ = engine::FontCache::getInstance().getFallbackFontPath();
        ASSERT_FALSE(fallbackPath_.empty()) << "IPA Gothic (fonts-ipafont-gothic) is not installed";
    }
    std::string fallbackPath_;
};

// Text is rasterised for the output's pixels per point: the bitmap is FreeType's glyph at the
// size in pixels, while the quad keeps the glyph's extent in points.
TEST_F(GlyphAtlasTest, GlyphBitmapIsFreeTypesCoverageAtTheOutputsPixelSizeInAnAlphaOnlyPage)
{
    TextLayout layout;
    ASSERT_TRUE(layout.layout("\xe3\x81\x82", "kiloji.ttf", 36));  // "あ"
    ASSERT_EQ(layout.getGlyphCount(), 1u);
    const engine::Size laidOut = layout.getContentSize();
    for (float scale : {1.0f, 2.0f, 2.5f}) {
        SCOPED_TRACE(scale);
        const PlacedGlyph glyph = layout.placeGlyphs(scale)[0];
        ASSERT_NE(glyph.texture, nullptr);
        EXPECT_EQ(layout.getContentSize(), laidOut);

        fixtures::ReferenceFont reference(fallbackPath_, int(36 * scale));
        const FT_GlyphSlot& slot = reference.render(U'あ');
        const FT_Bitmap& bitmap = slot->bitmap;
        ASSERT_EQ(glyph.textureRect.size.width, float(bitmap.width));
        ASSERT_EQ(glyph.textureRect.size.height, float(bitmap.rows));
        EXPECT_FLOAT_EQ(glyph.size.width * scale, float(bitmap.width));
        EXPECT_FLOAT_EQ(glyph.size.height * scale, float(bitmap.rows));
        EXPECT_FLOAT_EQ(glyph.position.x * scale, float(slot->bitmap_left));
        ASSERT_EQ(glyph.texture->getPixelFormat(), engine::PixelFormat::Alpha8);
        const engine::Texture::Pixels& pixels = glyph.texture->getPixels();
        const int pageWidth = glyph.texture->getPixelsWide();
        const int left = int(glyph.textureRect.origin.x);
        const int top = int(glyph.textureRect.origin.y);
        size_t inked = 0;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                uint8_t coverage = bitmap.buffer[row * unsigned(bitmap.pitch) + column];
                size_t at = size_t(top + int(row)) * size_t(pageWidth) + size_t(left + int(column));
                ASSERT_EQ(pixels[at], coverage) << row << "," << column;
                inked += coverage > 0;
            }
        }
        EXPECT_GT(inked, size_t(50 * scale * scale));
    }
}

TEST_F(GlyphAtlasTest, EveryLabelSharesOneEntryPerFaceSizeAndGlyph)
{
    const size_t glyphsBefore = GlyphAtlas::getInstance().glyphCount();
    TextLayout first;
    TextLayout second;
    TextLayout larger;
    ASSERT_TRUE(first.layout("\xe7\x8c\xab", "kiloji.ttf", 36));                        // "猫"
    ASSERT_TRUE(second.layout("\xe5\x90\xbe\xe7\x8c\xab", "another-missing.ttf", 36));  // "吾猫"
    ASSERT_TRUE(larger.layout("\xe7\x8c\xab", "kiloji.ttf", 48));
    // Laying out measures only; bitmaps are made when the glyphs are first placed.
    EXPECT_EQ(GlyphAtlas::getInstance().glyphCount(), glyphsBefore);
    const PlacedGlyph a = first.placeGlyphs()[0];
    const PlacedGlyph b = second.placeGlyphs()[1];
    const PlacedGlyph c = larger.placeGlyphs()[0];
    // Two font names resolving to the same file at the same size share the face and its glyphs.
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(a.textureRect, b.textureRect);
    EXPECT_FALSE(a.textureRect == c.textureRect);
    EXPECT_GT(c.size.width, a.size.width);
    // 36 points drawn at 4/3 pixels per point is the 48-pixel bitmap: the atlas keys by pixel size.
    const PlacedGlyph scaled = first.placeGlyphs(48.0f / 36)[0];
    EXPECT_EQ(scaled.textureRect, c.textureRect);
    const size_t glyphCount = GlyphAtlas::getInstance().glyphCount();

    // Laying out and placing again with warm caches rasterises nothing new.
    ASSERT_TRUE(first.layout("\xe7\x8c\xab\xe5\x90\xbe", "kiloji.ttf", 36));
    first.placeGlyphs();
    EXPECT_EQ(GlyphAtlas::getInstance().glyphCount(), glyphCount);
}

TEST_F(GlyphAtlasTest, FullPagesOpenNewOnesWithoutOverlap)
{
    // Large glyphs fill a 1024-pixel page after a few shelves.
    TextLayout layout;
    ASSERT_TRUE(layout.layout(ideographs(0x4e00, 120), "kiloji.ttf", 250));
    const std::vector<PlacedGlyph>& glyphs = layout.placeGlyphs();
    EXPECT_GE(GlyphAtlas::getInstance().getPages().size(), 3u);

    std::set<engine::Texture*> pagesUsed;
    for (const PlacedGlyph& glyph : glyphs) pagesUsed.insert(glyph.texture);
    EXPECT_GE(pagesUsed.size(), 3u);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i].texture == nullptr) continue;
        const engine::Rect& r = glyphs[i].textureRect;
        EXPECT_LE(r.getMaxX(), float(glyphs[i].texture->getPixelsWide()));
        EXPECT_LE(r.getMaxY(), float(glyphs[i].texture->getPixelsHigh()));
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            if (glyphs[j].texture != glyphs[i].texture || glyphs[j].glyphIndex == glyphs[i].glyphIndex) continue;
            const engine::Rect& s = glyphs[j].textureRect;
            bool apart = r.getMaxX() <= s.getMinX() || s.getMaxX() <= r.getMinX() || r.getMaxY() <= s.getMinY()
                || s.getMaxY() <= r.getMinY();
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

// Whatever asks for glyphs, the atlas stays within its cap: a text at 4096 points is drawn from
// bitmaps of at most kMaxEmPixels per em, glyphs beyond the cap are drawn empty, the next frame's
// text takes the page drawn from longest ago, and pages no frame draws from are freed.
TEST_F(GlyphAtlasTest, HugeTextStaysWithinTheCapAndLaterTextStillGetsItsGlyphs)
{
    GlyphAtlas& atlas = GlyphAtlas::getInstance();
    TextLayout huge;
    ASSERT_TRUE(huge.layout(ideographs(0x4e00, 300), "kiloji.ttf", 4096));
    auto countDrawn = [](const std::vector<PlacedGlyph>& glyphs) {
        return size_t(std::count_if(glyphs.begin(), glyphs.end(), [](const PlacedGlyph& g) { return g.texture; }));
    };
    const std::vector<PlacedGlyph> placed = huge.placeGlyphs();
    const size_t drawn = countDrawn(placed);
    EXPECT_GT(drawn, 16u);
    EXPECT_LT(drawn, placed.size());
    for (const PlacedGlyph& glyph : placed) {
        if (!glyph.texture) continue;
        EXPECT_LE(glyph.textureRect.size.height, GlyphAtlas::kMaxEmPixels * 1.2f);
        // Stretched to the glyph's extent in points.
        EXPECT_NEAR(glyph.size.height, glyph.textureRect.size.height * 4096 / GlyphAtlas::kMaxEmPixels, 1);
    }
    EXPECT_EQ(atlas.getPageCount(), GlyphAtlas::kMaxPages);
    EXPECT_EQ(atlas.getMemoryBytes(), GlyphAtlas::kMaxPixels);

    atlas.endFrame();
    TextLayout text;
    ASSERT_TRUE(text.layout(ideographs(0x5e00, 30), "kiloji.ttf", 36));
    const float phoneScale = 2.6875f;
    EXPECT_EQ(countDrawn(text.placeGlyphs(phoneScale)), 30u);
    EXPECT_EQ(atlas.getPageCount(), GlyphAtlas::kMaxPages);

    for (uint64_t frame = 0; frame < GlyphAtlas::kIdleFrames; ++frame) {
        text.placeGlyphs(phoneScale);
        atlas.endFrame();
    }
    // Only the pages the text draws from stay.
    std::set<engine::Texture*> textPages;
    for (const PlacedGlyph& glyph : text.placeGlyphs(phoneScale)) textPages.insert(glyph.texture);
    EXPECT_EQ(textPages.count(nullptr), 0u);
    EXPECT_EQ(atlas.getPageCount(), textPages.size());
    EXPECT_LT(atlas.getPageCount(), GlyphAtlas::kMaxPages);
    // The huge text, drawn again in the same frame, has its bitmaps made again within the cap,
    // beside the page the frame already draws from.
    EXPECT_GT(countDrawn(huge.placeGlyphs()), 16u);
    EXPECT_EQ(atlas.getPageCount(), GlyphAtlas::kMaxPages);
    EXPECT_EQ(countDrawn(text.placeGlyphs(phoneScale)), 30u);
}

TEST_F(GlyphAtlasTest, BitmapLargerThanAPageIsRefused)
{
    GlyphAtlas& atlas = GlyphAtlas::getInstance();
    const uint32_t kNoFace = UINT32_MAX;  // no font face has this id
    const size_t glyphsBefore = atlas.glyphCount();
    const int side = GlyphAtlas::kPageSize + 1;
    std::vector<uint8_t> coverage(size_t(side) * 4, 255);
    EXPECT_EQ(atlas.add(kNoFace, 1, coverage.data(), side, 4, side, 0, 4), nullptr);
    EXPECT_EQ(atlas.add(kNoFace, 2, coverage.data(), 4, side, 4, 0, float(side)), nullptr);
    EXPECT_EQ(atlas.glyphCount(), glyphsBefore);
    EXPECT_NE(atlas.add(kNoFace, 3, coverage.data(), 4, 4, 4, 0, 4), nullptr);
    EXPECT_EQ(atlas.glyphCount(), glyphsBefore + 1);
}

}  // namespace
