#include "engine/render/GlyphAtlas.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {
constexpr int kPadding = 1;  // keeps filtered samples from bleeding into the neighbour glyph
constexpr uint32_t kNoSlot = UINT32_MAX;
}  // namespace

GlyphAtlas& GlyphAtlas::getInstance()
{
    static GlyphAtlas instance;
    return instance;
}

GlyphAtlas::~GlyphAtlas()
{
    for (Page& page : pages_)
        if (page.texture) page.texture->release();
}

const AtlasGlyph* GlyphAtlas::find(uint32_t faceId, uint32_t glyphIndex) const
{
    auto found = glyphs_.find(keyOf(faceId, glyphIndex));
    return found == glyphs_.end() ? nullptr : &found->second;
}

std::vector<Texture*> GlyphAtlas::getPages() const
{
    std::vector<Texture*> textures;
    for (const Page& page : pages_)
        if (page.texture) textures.push_back(page.texture);
    return textures;
}

size_t GlyphAtlas::getPageCount() const
{
    return size_t(std::count_if(pages_.begin(), pages_.end(), [](const Page& page) { return page.texture; }));
}

size_t GlyphAtlas::getGlyphPixels() const
{
    size_t pixels = 0;
    for (const Page& page : pages_) pixels += page.glyphPixels;
    return pixels;
}

bool GlyphAtlas::place(Page& page, int paddedWidth, int paddedHeight, int& x, int& y)
{
    int shelfX = page.shelfX;
    int shelfY = page.shelfY;
    int shelfHeight = page.shelfHeight;
    if (shelfX + paddedWidth > kPageSize) {
        shelfY += shelfHeight;
        shelfX = 0;
        shelfHeight = 0;
    }
    if (shelfX + paddedWidth > kPageSize || shelfY + paddedHeight > kPageSize) return false;
    x = shelfX;
    y = shelfY;
    page.shelfX = shelfX + paddedWidth;
    page.shelfY = shelfY;
    page.shelfHeight = std::max(shelfHeight, paddedHeight);
    page.glyphPixels += size_t(paddedWidth) * size_t(paddedHeight);
    return true;
}

uint32_t GlyphAtlas::openPage()
{
    Texture* texture = Texture::create(kPageSize, kPageSize, PixelFormat::Alpha8);
    if (texture == nullptr) return kNoSlot;
    texture->retain();
    auto freeSlot = std::find_if(pages_.begin(), pages_.end(), [](const Page& page) { return !page.texture; });
    if (freeSlot == pages_.end()) freeSlot = pages_.insert(pages_.end(), Page());
    *freeSlot = Page();
    freeSlot->texture = texture;
    freeSlot->lastDrawn = frame_;
    return uint32_t(freeSlot - pages_.begin());
}

void GlyphAtlas::freePage(uint32_t slot)
{
    Page& page = pages_[slot];
    for (uint64_t key : page.keys) glyphs_.erase(key);
    // A draw already queued keeps its own reference to the texture until it has run.
    page.texture->release();
    page = Page();
    ++generation_;
    fullReported_ = false;
}

bool GlyphAtlas::allocate(int width, int height, uint32_t& slot, int& x, int& y)
{
    const int paddedWidth = width + kPadding;
    const int paddedHeight = height + kPadding;
    // Newest pages first: older ones are mostly full.
    for (size_t k = pages_.size(); k-- > 0;) {
        if (pages_[k].texture && place(pages_[k], paddedWidth, paddedHeight, x, y)) {
            slot = uint32_t(k);
            return true;
        }
    }
    if (getPageCount() >= kMaxPages) {
        uint32_t oldest = kNoSlot;
        for (size_t k = 0; k < pages_.size(); ++k) {
            if (pages_[k].texture && pages_[k].lastDrawn < frame_
                && (oldest == kNoSlot || pages_[k].lastDrawn < pages_[oldest].lastDrawn))
                oldest = uint32_t(k);
        }
        if (oldest == kNoSlot) return false;
        freePage(oldest);
    }
    slot = openPage();
    return slot != kNoSlot && place(pages_[slot], paddedWidth, paddedHeight, x, y);
}

const AtlasGlyph* GlyphAtlas::add(uint32_t faceId, uint32_t glyphIndex, const uint8_t* coverage, int width, int height,
                                  int pitch, float bearingX, float bearingY)
{
    uint64_t key = keyOf(faceId, glyphIndex);
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return &found->second;

    AtlasGlyph glyph;
    glyph.bearingX = bearingX;
    glyph.bearingY = bearingY;
    const bool inked = width > 0 && height > 0 && coverage != nullptr;
    if (inked) {
        if (width + kPadding > kPageSize || height + kPadding > kPageSize) {
            log("GlyphAtlas: glyph %u of face %u is %d x %d pixels, larger than an atlas page; it is drawn empty",
                glyphIndex, faceId, width, height);
            return nullptr;
        }
        int x = 0;
        int y = 0;
        if (!allocate(width, height, glyph.page, x, y)) {
            if (!fullReported_)
                log("GlyphAtlas: all %zu pages (%zu pixels) hold glyphs drawn in this frame; glyph %u of face %u "
                    "and others are drawn empty until a page frees up",
                    kMaxPages, kMaxPixels, glyphIndex, faceId);
            fullReported_ = true;
            return nullptr;
        }
        Page& page = pages_[glyph.page];
        if (pitch == width) {
            page.texture->updatePixels(x, y, width, height, coverage);
        } else {
            std::vector<uint8_t> rows(size_t(width) * size_t(height));
            for (int row = 0; row < height; ++row)
                std::copy_n(coverage + ptrdiff_t(row) * pitch, width, rows.data() + size_t(row) * size_t(width));
            page.texture->updatePixels(x, y, width, height, rows.data());
        }
        page.keys.push_back(key);
        page.lastDrawn = frame_;
        glyph.texture = page.texture;
        glyph.textureRect = Rect(float(x), float(y), float(width), float(height));
        glyph.width = width;
        glyph.height = height;
    }
    return &glyphs_.emplace(key, glyph).first->second;
}

void GlyphAtlas::endFrame()
{
    for (size_t k = 0; k < pages_.size(); ++k)
        if (pages_[k].texture && frame_ - pages_[k].lastDrawn >= kIdleFrames) freePage(uint32_t(k));
    ++frame_;
}

}  // namespace engine
