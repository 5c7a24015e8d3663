#include "engine/scene/Label.h"

#include <vector>

#include "engine/base/ChangeTracker.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

const char* const kDefaultFontName = "Helvetica";
constexpr float kDefaultFontSize = 12;

}  // namespace

Label* Label::create()
{
    auto* label = new Label();
    label->relayout();
    label->autorelease();
    return label;
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label();
    label->text_ = text;
    label->fontName_ = fontName;
    label->fontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->relayout();
    label->autorelease();
    return label;
}

Label* Label::leastRecent_ = nullptr;
Label* Label::mostRecent_ = nullptr;
size_t Label::listedCount_ = 0;

Label::Label() : fontName_(kDefaultFontName), fontSize_(kDefaultFontSize) { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Label::~Label() { unlistKept(); }

void Label::setLayoutReleasable(bool releasable)
{
    if (releasable == releasable_) return;
    releasable_ = releasable;
    if (!releasable) {
        unlistKept();
        restoreLayout();
    } else {
        markDrawn();
    }
}

void Label::unlistKept()
{
    if (!listed_) return;
    (older_ ? older_->newer_ : leastRecent_) = newer_;
    (newer_ ? newer_->older_ : mostRecent_) = older_;
    older_ = newer_ = nullptr;
    listed_ = false;
    --listedCount_;
}

void Label::markDrawn()
{
    if (mostRecent_ == this) return;
    unlistKept();
    older_ = mostRecent_;
    (mostRecent_ ? mostRecent_->newer_ : leastRecent_) = this;
    mostRecent_ = this;
    listed_ = true;
    ++listedCount_;
    while (listedCount_ > kKeptLayouts) {
        Label* oldest = leastRecent_;
        oldest->unlistKept();
        oldest->layout_ = TextLayout();
        oldest->layoutReleased_ = true;
    }
}

void Label::restoreLayout() const
{
    if (!layoutReleased_) return;
    layoutReleased_ = false;
    layout_.layout(text_, fontName_, fontSize_, dimensions_, hAlignment_, vAlignment_);
}

std::string Label::getDescription() const
{
    return "<Label | tag = " + std::to_string(getTag()) + " | string = \"" + text_ + "\">";
}

void Label::setString(const std::string& text)
{
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFontName(const std::string& fontName)
{
    if (fontName == fontName_) return;
    fontName_ = fontName;
    relayout();
}

void Label::setFontSize(float fontSize)
{
    if (fontSize == fontSize_) return;
    fontSize_ = fontSize;
    relayout();
}

void Label::setDimensions(const Size& dimensions)
{
    if (dimensions == dimensions_) return;
    // Fixing a wrapped label's free height at the height its text already has changes nothing in
    // the layout (same width, no room left to align in), so the lines stay as they are. Screens
    // do exactly this for every paragraph they add.
    const bool sameLayout = dimensions_.width > 0 && dimensions_.height == 0 && dimensions.width == dimensions_.width
        && dimensions.height == getContentSize().height;
    dimensions_ = dimensions;
    if (!sameLayout) relayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment)
{
    if (alignment == hAlignment_) return;
    hAlignment_ = alignment;
    relayout();
}

void Label::setVerticalAlignment(TextVAlignment alignment)
{
    if (alignment == vAlignment_) return;
    vAlignment_ = alignment;
    relayout();
}

void Label::relayout()
{
    ChangeTracker::markChanged();
    layoutReleased_ = false;
    ++layoutCount_;
    // A failed layout (no font at all) leaves an empty result: the label shows nothing and keeps
    // only the box its dimensions ask for.
    if (!layout_.layout(text_, fontName_, fontSize_, dimensions_, hAlignment_, vAlignment_)) {
        Node::setContentSize(dimensions_);
        return;
    }
    Node::setContentSize(layout_.getContentSize());
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0) return;
    if (releasable_) {
        restoreLayout();
        markDrawn();
    }
    if (layout_.getGlyphCount() == 0) return;
    Color4B color = premultipliedColor(getDisplayedColor(), opacity);
    // Quads of one atlas page go out together; the renderer merges adjacent runs of a page. The
    // quads exist only while being queued: a label keeps its compact glyph run, not vertices.
    static thread_local std::vector<Quad> run;
    run.clear();
    Texture* runTexture = nullptr;
    layout_.forEachGlyph(renderer.getTextScale(), [&](const PlacedGlyph& glyph) {
        if (!glyph.texture) return;
        if (glyph.texture != runTexture && !run.empty()) {
            renderer.addQuads(runTexture, run.data(), run.size());
            run.clear();
        }
        runTexture = glyph.texture;
        run.push_back(makeQuad(Rect(glyph.position, glyph.size), nodeToWorld, color, glyph.textureRect,
                               float(glyph.texture->getPixelsWide()), float(glyph.texture->getPixelsHigh())));
    });
    if (!run.empty()) renderer.addQuads(runTexture, run.data(), run.size());
    run.clear();
}

}  // namespace engine
