// A scroll bar beside a scroll view: a track stretched to the view's length and a thumb whose
// length is the visible share of the content and whose place follows the scrolling. The bar makes
// itself the view's delegate, so every offset change of the view (set by code, animated, dragged,
// bouncing) moves the thumb without help from the screen.
//
// The bar is added to the view's parent at z-order 2000, beside the view. It keeps the view
// retained while it serves it and unsets itself as the view's delegate when it goes away, so
// neither holds a dangling pointer to the other whichever of the two is freed first.
#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/ScrollView.h"

namespace engine {
class Sprite;
}

class TableViewCustom : public engine::Node, public engine::ScrollViewDelegate {
public:
    static constexpr int kZOrder = 2000;
    // Thickness of the bar node across the scrolling axis, in points.
    static constexpr float kThickness = 10;
    // The pictures of the bar's track and of the bar.
    static constexpr const char* kBasePicture = "scviewbase.png";
    static constexpr const char* kBarPicture = "scviewbar.png";

    // Autoreleased; shows nothing until setScrollView.
    static TableViewCustom* create();
    ~TableViewCustom() override;

    std::string getDescription() const override;

    // Call once the view is in the screen (has a parent) and its container has its first content
    // size. With forwardEvents the view's own scroll and zoom handlers (a view that is itself a
    // ScrollViewDelegate, as a list view is) get every report after the bar has moved.
    void setScrollView(engine::ScrollView* view, engine::Node* owner, bool forwardEvents);
    // Call after every change of the container's content size or of the view size.
    void setReSize();

    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;

    bool isForwardEvents() const { return forwardEvents; }
    // 0: horizontal bar; any other value: vertical bar.
    int getDirection() const { return direction; }
    engine::Node* getOwnerNode() const { return ownerNode; }
    engine::ScrollView* getScrollView() const { return scrollView; }
    engine::Sprite* getSpBase() const { return spBase; }
    engine::Sprite* getSpBar() const { return spBar; }

protected:
    TableViewCustom() = default;

private:
    bool isHorizontal() const { return direction == 0; }
    // Places the thumb for the view's current content offset.
    void updateBarPosition();
    void detachFromScrollView();

    bool forwardEvents = false;
    int direction = 0;
    engine::Node* ownerNode = nullptr;         // borrowed, stored only
    engine::ScrollView* scrollView = nullptr;  // retained while the bar serves it
    engine::Sprite* spBase = nullptr;          // child: the track
    engine::Sprite* spBar = nullptr;           // child: the thumb, anchored at its top-left corner
};
