// A text label drawn with a TrueType font file at a size. The text is laid out (line breaks,
// alignment, the glyphs' places in the shared glyph atlas) when the text or one of its settings
// changes; the content size is the laid-out text box, from the real font.
//
// A label in a long list (a history of paragraphs) may let its layout go while it is not drawn:
// of the labels that allow it, only the kKeptLayouts drawn most recently keep theirs. One that
// let it go holds its text and settings alone, and lays out again, to the same result, when it is
// next drawn or its layout is asked for.
//
// Colour and opacity tint the glyphs at draw time and need no new layout.
#pragma once

#include <cstddef>
#include <string>

#include "engine/render/TextLayout.h"
#include "engine/scene/Node.h"

namespace engine {

class Label : public Node {
public:
    // An empty label in the system font "Helvetica" (drawn in the fallback font) at size 12.
    static Label* create();
    // `dimensions` (0, 0) fits the box to the text; a width with height 0 wraps at that width and
    // the height follows the text.
    static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                         const Size& dimensions = Size(), TextHAlignment hAlignment = TextHAlignment::Left,
                         TextVAlignment vAlignment = TextVAlignment::Top);

    ~Label() override;

    static constexpr size_t kKeptLayouts = 128;
    // Whether this label's layout may go while it is not among the kKeptLayouts labels (of those
    // that allow it) drawn most recently. Off by default.
    void setLayoutReleasable(bool releasable);
    // Whether the layout is held now (for inspection).
    bool holdsLayout() const { return !layoutReleased_; }

    // "<Label | tag = N | string = "...">".
    std::string getDescription() const override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // A font file on the asset search paths, or a system font name; both resolve through the
    // font cache, so a name the assets lack draws in the fallback font.
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setSystemFontName(const std::string& fontName) { setFontName(fontName); }
    const std::string& getSystemFontName() const { return fontName_; }
    void setFontSize(float fontSize);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& dimensions);
    void setDimensions(float width, float height) { setDimensions(Size(width, height)); }
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // The result of the last layout: lines and glyphs in the label's own space.
    const TextLayout& getTextLayout() const
    {
        restoreLayout();
        return layout_;
    }
    size_t getLineCount() const { return getTextLayout().getLineCount(); }
    // How many times the text has been laid out since the label was made; drawing never adds
    // to it.
    size_t getLayoutCount() const { return layoutCount_; }

    // Queues the glyph quads, grouped by atlas page, tinted with the displayed colour and
    // opacity, from bitmaps rasterised at the renderer's text scale. Nothing is queued at
    // opacity 0.
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Label();
    // Lays the text out with the current settings and takes the result's size as content size.
    void relayout();

private:
    std::string text_;
    std::string fontName_;
    float fontSize_;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    // Lays out again what was let go, keeping the content size (the same text and settings give
    // the same box).
    void restoreLayout() const;
    // Moves the label to the most recent end of the kept layouts and lets the least recent go.
    void markDrawn();
    void unlistKept();

    mutable TextLayout layout_;
    size_t layoutCount_ = 0;
    bool releasable_ = false;
    mutable bool layoutReleased_ = false;
    // The labels whose layouts may go, least recently drawn first; engine thread only.
    bool listed_ = false;
    Label* older_ = nullptr;
    Label* newer_ = nullptr;
    static Label* leastRecent_;
    static Label* mostRecent_;
    static size_t listedCount_;
};

}  // namespace engine
