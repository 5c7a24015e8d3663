// The message pane of the reading screens: a growing column of paragraphs in a vertical scroll
// view. Each paragraph is one label at the bottom of the column; it fades in black while every
// older one is grey. When a paragraph no longer fits, the content grows by what is missing, the
// older paragraphs move up with it (the view's offset follows, so nothing on screen jumps) and,
// unless asked not to, the view scrolls down to the newest one.
//
// The pane works on the screen's own members (scView, msgContainer, scrollBar, msgNextY), which
// it borrows by reference: the screen keeps them under their names, the pane keeps them right.
// Paragraph labels are the children of msgContainer in the order they were added; they stay until
// the screen goes away.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "persistence/kSceneMgr.h"

class SceneManagement;
class TableViewCustom;

namespace engine {
class Label;
class Layer;
class Node;
class ScrollView;
}  // namespace engine

class MessagePane {
public:
    // Widths and the first height of one screen's pane, in points.
    struct Metrics {
        float wrapWidth;       // labels wrap here
        float containerWidth;  // width of the scrolled content
        float initialHeight;   // first content height; the first paragraph's top edge
    };
    static constexpr Metrics kGameMetrics{540, 540, 450};
    static constexpr Metrics kFuriMetrics{600, 600, 435};
    static constexpr Metrics kFlashbackMetrics{610, 620, 850};

    static constexpr const char* kFontFile = "kiloji.ttf";
    static constexpr float kFontSize = 36;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kScrollSeconds = 0.5f;

    MessagePane(const Metrics& metrics, engine::ScrollView*& scView, engine::Layer*& msgContainer,
                TableViewCustom*& scrollBar, float& msgNextY);
    MessagePane(const MessagePane&) = delete;
    MessagePane& operator=(const MessagePane&) = delete;

    const Metrics& getMetrics() const { return metrics_; }

    // Gives scView its content (an empty layer of the container width and the initial height),
    // puts the scroll bar beside it and shows the top of the content; msgNextY starts at the
    // initial height. scView must be bound and have a parent; `screen` is the bar's owner.
    void setUp(engine::Node* screen);

    // Adds one paragraph (the text of one interpreter step) at the bottom of the column. Empty
    // text adds nothing and changes nothing. With noScroll the view does not animate towards the
    // new paragraph when the content has grown (replays). Answers the new label, or null.
    engine::Label* addParagraph(const std::string& text, bool noScroll);

    // Where a paragraph `height` high goes when the next one's top edge is at msgNextY: it
    // overflows when it reaches below the content's bottom edge; the content then grows by the
    // whole points between the two values (each truncated toward zero), the paragraph's top edge
    // moves up by as much and the next top edge is the paragraph's bottom edge.
    struct Placement {
        bool overflows;
        float grow;
        float top;
        float nextY;
    };
    static Placement place(float msgNextY, float height);

    // Puts the view at its maximum offset at once: the bottom of the content, the newest text.
    void showNewest();

    // Rebuilds the text of the current section: steps a copy of the manager's state from its
    // sectionLine towards the live lineNo, handing the copy to `step` (the screen's nextMsg on
    // that record) each time, then shows the newest text.
    //
    // The replay ends when the copy reaches the live cursor, and also as soon as a step leaves
    // the copy's cursor where it was: a saved cursor past the end of the file, or a screen or
    // file switch inside the section, would otherwise keep it from ever getting there. With
    // stopWhenWaiting it also ends after a step that set the manager's waitFlag (a choice or a
    // screen switch has opened), and the live cursor is then put just after that step's lines.
    void replay(SceneManagement& manager, const std::function<void(kSceneMgr* copy)>& step, bool stopWhenWaiting);

private:
    Metrics metrics_;
    engine::ScrollView*& scView_;
    engine::Layer*& msgContainer_;
    TableViewCustom*& scrollBar_;
    float& msgNextY_;
};
