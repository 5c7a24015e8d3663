// A text label drawn from a bitmap font: an AngelCode ".fnt" description in its text form and the
// page images it names (looked up next to the ".fnt" file). No wrapping or alignment: lines end
// only at line feeds and start at the left edge.
//
// A label whose font file is absent or unreadable still exists, with one log line: it shows
// nothing and its content size is zero, so a layout that names a font the assets lack still reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/ChangeTracker.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;

class LabelBMFont : public Node {
public:
    static LabelBMFont* create();
    static LabelBMFont* create(const std::string& text, const std::string& fntFile);
    ~LabelBMFont() override;

    // "<LabelBMFont | tag = N | string = "...">".
    std::string getDescription() const override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Reads the font description and its pages; the text is laid out again with the new font.
    void setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return fntFile_; }
    // True when the font file was read and at least one of its pages loaded.
    bool hasFont() const { return !pages_.empty(); }
    void setBlendFunc(const BlendFunc& blend)
    {
        blend_ = blend;
        ChangeTracker::markChanged();
    }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // The laid-out glyph quads, in the label's own space.
    struct Glyph {
        Rect rect;         // y up, origin at the label's lower-left corner
        Rect textureRect;  // in pixels of the page, origin top-left, y down
        int page = 0;
    };
    const std::vector<Glyph>& getGlyphs() const { return glyphs_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LabelBMFont();

private:
    struct CharInfo {
        Rect textureRect;
        float xOffset = 0;
        float yOffset = 0;  // from the line's top down to the glyph's top
        float xAdvance = 0;
        int page = 0;
    };
    bool readFont(const std::string& fntFile);
    void clearFont();
    void relayout();

    std::string text_;
    std::string fntFile_;
    float lineHeight_ = 0;
    std::map<char32_t, CharInfo> chars_;
    std::map<std::pair<char32_t, char32_t>, float> kerning_;
    std::vector<Texture*> pages_;  // retained; index = page id
    std::vector<Glyph> glyphs_;
    BlendFunc blend_ = blend::premultiplied;
};

}  // namespace engine
