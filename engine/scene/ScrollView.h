// A scroll view: a view rectangle of its own size that shows a part of a larger content node,
// the container. The container is the view's child, anchored at its lower-left corner; its
// position in the view is the content offset and its content size (times the zoom scale) is the
// scrolled size.
//
// Offsets run from the minimum, view size minus scaled content size, to the maximum (0, 0), which
// puts the content's lower-left corner on the view's. When the content is smaller than the view
// the minimum wins, so short content sits at the view's top (and left is at 0).
//
// Every change of the offset (set directly, each frame of an animated scroll, a drag, the bounce
// back, a zoom) is reported to the delegate; every change of the zoom scale too.
//
// Touch: a one-by-one listener at the view's scene-graph priority that does not swallow, so
// controls under or over the view still see their touches. A touch that begins inside the view
// rectangle drags the content along the view's direction; released past either end, the content
// bounces back into range (animated), otherwise it runs on and slows down. Two touches pinch-zoom
// between the minimum and maximum zoom scale. The view takes no touch while it or an ancestor is
// hidden.
//
// Drawing: with clipping on (the default) the children are drawn between a scissor push and pop
// of the view rectangle, and children of the container whose subtree lies wholly outside the view
// rectangle are not visited at all. The container is drawn at the content offset rounded to whole
// output pixels (unless the view is turned or skewed): text on the pixel grid stays sharp while
// it scrolls and can be sampled without filtering, and a scroll step moves it whole pixels.
// getContentOffset and touches keep the exact offset.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/ChangeTracker.h"
#include "engine/scene/Layer.h"

namespace engine {

class EventListenerTouchOneByOne;
class ScrollView;
class Touch;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

class ScrollView : public Layer {
public:
    // Numbered as the layout files store them.
    enum class Direction { None = -1, Horizontal = 0, Vertical = 1, Both = 2 };

    // The tag of the action that runs an animated scroll or zoom on the view node.
    static constexpr int kAnimatedScrollTag = 0x5c011;
    static constexpr int kAnimatedZoomTag = 0x5c012;
    // Seconds of an animated setContentOffset and of the bounce back.
    static constexpr float kAnimationDuration = 0.15f;

    // A 200 x 200 view around an empty container (a plain node of size zero).
    static ScrollView* create();
    // A null container gets the empty one.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    std::string getDescription() const override;

    // The view size is the node's content size; setting either sets both.
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;

    // Replaces the container (the old one is removed with cleanup); null is ignored. The new one
    // is anchored at its lower-left corner and keeps its position as the content offset.
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    // Without bounce every offset is held inside the range.
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool clipping)
    {
        clipping_ = clipping;
        ChangeTracker::markChanged();
    }
    bool isClippingToBounds() const { return clipping_; }
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }

    // The delegate is borrowed: whoever sets it unsets it before it goes away.
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    Vec2 getContentOffset() const;
    // Animated: over kAnimationDuration.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Moves the content to the offset over `duration` seconds through an action on this node,
    // reporting every frame and ending exactly on the offset. A scroll still running is replaced.
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Puts an offset outside the range back inside it (per scrolling axis).
    void relocateContainer(bool animated);

    // Scales the container, clamped to the zoom range, keeping the content under the view's
    // centre in place. Both minimum and maximum start at 1.
    void setZoomScale(float scale, bool animated = false);
    void setZoomScaleInDuration(float scale, float duration);
    float getZoomScale() const;
    void setMinScale(float scale) { minScale_ = scale; }
    float getMinScale() const { return minScale_; }
    void setMaxScale(float scale) { maxScale_ = scale; }
    float getMaxScale() const { return maxScale_; }

    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    // Whether a node of the container overlaps the view rectangle.
    bool isNodeVisible(const Node* node) const;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    void update(float dt) override;

protected:
    ScrollView();

private:
    void applyContentOffset(const Vec2& offset);
    void applyZoomScale(float scale);
    Vec2 clampToRange(const Vec2& offset) const;
    Vec2 alongDirection(const Vec2& delta) const;
    bool isShownInTree() const;
    void stopScrolling();
    void visitContainer(Renderer& renderer, const AffineTransform& viewToWorld, const Rect& worldView);
    // Rounds the content offset, as drawn, to whole output pixels.
    static void snapToPixels(AffineTransform& containerToWorld, const AffineTransform& viewToWorld,
                             const Vec2& pixelsPerPoint);

    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);

    Node* container_ = nullptr;  // a child, also retained here so it survives its removal
    Direction direction_ = Direction::Both;
    bool bounceable_ = true;
    bool clipping_ = true;
    bool touchEnabled_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    float minScale_ = 1;
    float maxScale_ = 1;

    EventListenerTouchOneByOne* listener_ = nullptr;  // retained; registered while running
    // Touches followed (ids and last places in the view's space), first one first; a second
    // one turns the drag into a pinch.
    int touchIds_[2] = {0, 0};
    Vec2 touchPoints_[2];
    int touchCount_ = 0;
    float pinchLength_ = 0;  // distance between the two touches when the pinch began
    float pinchScale_ = 1;   // zoom scale when the pinch began
    bool dragging_ = false;
    bool touchMoved_ = false;
    Vec2 scrollDistance_;  // last drag step, carried on after release (points per 1/60 s)
    bool decelerating_ = false;

    // The container's children in drawing order with their subtree bounds in the container's
    // space, kept while nothing below the container changes but arrivals at the end and moves of
    // all the children (its children-edit revision), so a frame finds the children in view
    // without touching the ones outside it, and a column that grows by one child a step costs
    // one box a step. A child whose subtree has no area is visited whatever the view (it may
    // draw without a size): its box is unbounded.
    struct CullBox {
        float minX, minY, maxX, maxY;
    };
    std::vector<Node*> cullChildren_;  // children of cullContainer_ while the revision holds
    std::vector<CullBox> cullBoxes_;
    size_t cullBehind_ = 0;  // entries before the container's own draw (z-order < 0)
    const Node* cullContainer_ = nullptr;
    uint64_t cullRevision_ = 0;
    Vec2 cullMove_;  // the container's getChildrenMove() when the boxes were measured
};

}  // namespace engine
