#include <gtest/gtest.h>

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

TEST_F(GlyphAtlasTest, GlyphBitmapIsFreeTypesCoverageAsPremultipliedWhite)
{
    TextLayout layout;
    ASSERT_TRUE(layout.layout("\xe3\x81\x82", "kiloji.ttf", 36));  // "あ"
    ASSERT_EQ(layout.getGlyphCount(), 1u);
    const PlacedGlyph glyph = layout.placeGlyphs()[0];
    ASSERT_NE(glyph.texture, nullptr);

    fixtures::ReferenceFont reference(fallbackPath_, 36);
    const FT_Bitmap& bitmap = reference.render(U'あ')->bitmap;
    ASSERT_EQ(glyph.textureRect.size.width, float(bitmap.width));
    ASSERT_EQ(glyph.textureRect.size.height, float(bitmap.rows));
    const std::vector<uint8_t>& pixels = glyph.texture->getPixels();
    const int pageWidth = glyph.texture->getPixelsWide();
    const int left = int(glyph.textureRect.origin.x);
    const int top = int(glyph.textureRect.origin.y);
    size_t inked = 0;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        for (unsigned column = 0; column < bitmap.width; ++column) {
            uint8_t coverage = bitmap.buffer[row * unsigned(bitmap.pitch) + column];
            size_t at = (size_t(top + int(row)) * size_t(pageWidth) + size_t(left + int(column))) * 4;
            for (size_t channel = 0; channel < 4; ++channel)
                ASSERT_EQ(pixels[at + channel], coverage) << row << "," << column;
            inked += coverage > 0;
        }
    }
    EXPECT_GT(inked, 50u);
}

TEST_F(GlyphAtlasTest, EveryLabelSharesOneEntryPerFaceSizeAndGlyph)
{
    TextLayout first;
    TextLayout second;
    TextLayout larger;
    ASSERT_TRUE(first.layout("\xe7\x8c\xab", "kiloji.ttf", 36));                          // "猫"
    ASSERT_TRUE(second.layout("\xe5\x90\xbe\xe7\x8c\xab", "another-missing.ttf", 36));  // "吾猫"
    ASSERT_TRUE(larger.layout("\xe7\x8c\xab", "kiloji.ttf", 48));
    const size_t glyphCount = GlyphAtlas::getInstance().glyphCount();
    const PlacedGlyph a = first.placeGlyphs()[0];
    const PlacedGlyph b = second.placeGlyphs()[1];
    const PlacedGlyph c = larger.placeGlyphs()[0];
    // Two font names resolving to the same file at the same size share the face and its glyphs.
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(a.textureRect, b.textureRect);
    EXPECT_FALSE(a.textureRect == c.textureRect);
    EXPECT_GT(c.size.width, a.size.width);

    // Laying out again with warm caches rasterises nothing new.
    ASSERT_TRUE(first.layout("\xe7\x8c\xab\xe5\x90\xbe", "kiloji.ttf", 36));
    EXPECT_EQ(GlyphAtlas::getInstance().glyphCount(), glyphCount);
}

TEST_F(GlyphAtlasTest, FullPagesOpenNewOnesWithoutOverlap)
{
    // Large glyphs fill a 1024-pixel page after a few shelves.
    std::string kanji;
    const char32_t first = 0x4e00;
    for (char32_t c = first; c < first + 120; ++c) {
        kanji += char(0xe0 | (c >> 12));
        kanji += char(0x80 | ((c >> 6) & 0x3f));
        kanji += char(0x80 | (c & 0x3f));
    }
    const size_t pagesBefore = GlyphAtlas::getInstance().getPages().size();
    TextLayout layout;
    ASSERT_TRUE(layout.layout(kanji, "kiloji.ttf", 250));
    EXPECT_GE(GlyphAtlas::getInstance().getPages().size(), pagesBefore + 2);

    const std::vector<PlacedGlyph>& glyphs = layout.placeGlyphs();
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
            bool apart = r.getMaxX() <= s.getMinX() || s.getMaxX() <= r.getMinX() || r.getMaxY() <= s.getMinY() ||
                         s.getMaxY() <= r.getMinY();
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

}  // namespace
