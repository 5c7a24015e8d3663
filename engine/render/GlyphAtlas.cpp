#include "engine/render/GlyphAtlas.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {
constexpr int kPadding = 1;  // keeps filtered samples from bleeding into the neighbour glyph
}

GlyphAtlas& GlyphAtlas::getInstance()
{
    static GlyphAtlas instance;
    return instance;
}

GlyphAtlas::~GlyphAtlas()
{
    for (Texture* page : pages_) page->release();
}

const AtlasGlyph* GlyphAtlas::find(uint32_t faceId, uint32_t glyphIndex) const
{
    auto found = glyphs_.find(keyOf(faceId, glyphIndex));
    return found == glyphs_.end() ? nullptr : &found->second;
}

bool GlyphAtlas::allocate(int width, int height, Texture*& page, int& x, int& y)
{
    int paddedWidth = width + kPadding;
    int paddedHeight = height + kPadding;
    if (!pages_.empty()) {
        if (shelf_.x + paddedWidth > pageWidth_) {
            shelf_.y += shelf_.height;
            shelf_.x = 0;
            shelf_.height = 0;
        }
        if (shelf_.x + paddedWidth <= pageWidth_ && shelf_.y + paddedHeight <= pageHeight_) {
            page = pages_.back();
            x = shelf_.x;
            y = shelf_.y;
            shelf_.x += paddedWidth;
            shelf_.height = std::max(shelf_.height, paddedHeight);
            return true;
        }
    }
    // A glyph larger than a standard page gets a page of its own size.
    int newWidth = std::max(kPageSize, paddedWidth);
    int newHeight = std::max(kPageSize, paddedHeight);
    Texture* fresh = Texture::create(newWidth, newHeight);
    if (fresh == nullptr) return false;
    fresh->retain();
    pages_.push_back(fresh);
    pageWidth_ = newWidth;
    pageHeight_ = newHeight;
    shelf_ = Shelf{0, paddedHeight, paddedWidth};
    page = fresh;
    x = 0;
    y = 0;
    return true;
}

const AtlasGlyph& GlyphAtlas::add(uint32_t faceId, uint32_t glyphIndex, const uint8_t* coverage, int width,
                                  int height, int pitch, float bearingX, float bearingY)
{
    uint64_t key = keyOf(faceId, glyphIndex);
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return found->second;

    AtlasGlyph glyph;
    glyph.bearingX = bearingX;
    glyph.bearingY = bearingY;
    Texture* page = nullptr;
    int x = 0;
    int y = 0;
    if (width > 0 && height > 0 && coverage != nullptr) {
        if (allocate(width, height, page, x, y)) {
            std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
            for (int row = 0; row < height; ++row) {
                const uint8_t* from = coverage + ptrdiff_t(row) * pitch;
                uint8_t* to = rgba.data() + size_t(row) * size_t(width) * 4;
                for (int column = 0; column < width; ++column) std::fill_n(to + column * 4, 4, from[column]);
            }
            page->updatePixels(x, y, width, height, rgba.data());
            glyph.texture = page;
            glyph.textureRect = Rect(float(x), float(y), float(width), float(height));
            glyph.width = width;
            glyph.height = height;
        } else {
            log("GlyphAtlas: glyph %u of face %u is %d x %d pixels, too large for an atlas page; it is drawn empty",
                glyphIndex, faceId, width, height);
        }
    }
    return glyphs_.emplace(key, glyph).first->second;
}

}  // namespace engine
