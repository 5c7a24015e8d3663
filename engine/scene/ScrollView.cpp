#include "engine/scene/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/ActionTween.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"

namespace engine {

namespace {

const Size kDefaultViewSize(200, 200);
// A finger has to travel this far before a touch becomes a drag, so a tap never scrolls.
constexpr float kDragThreshold = 5;
// After release the content runs on with the last drag step, shrinking by this factor every
// 1/60 s, until the step is shorter than kStopDistance.
constexpr float kDeceleration = 0.95f;
constexpr float kStopDistance = 1;

// The union of the areas the visible part of a subtree covers, in world space; false when it
// covers none (nothing there has a size).
bool subtreeBounds(const Node* node, const AffineTransform& nodeToWorld, Rect& bounds)
{
    if (!node->isVisible()) return false;
    bool any = false;
    const Size& size = node->getContentSize();
    if (size.width > 0 && size.height > 0) {
        bounds = nodeToWorld.apply(Rect(Vec2(), size));
        any = true;
    }
    for (const Node* child : node->getChildren()) {
        Rect childBounds;
        if (!subtreeBounds(child, child->getNodeToParentTransform().then(nodeToWorld), childBounds)) continue;
        if (!any) {
            bounds = childBounds;
            any = true;
            continue;
        }
        float minX = std::min(bounds.getMinX(), childBounds.getMinX());
        float minY = std::min(bounds.getMinY(), childBounds.getMinY());
        float maxX = std::max(bounds.getMaxX(), childBounds.getMaxX());
        float maxY = std::max(bounds.getMaxY(), childBounds.getMaxY());
        bounds = Rect(minX, minY, maxX - minX, maxY - minY);
    }
    return any;
}

bool overlaps(const Rect& a, const Rect& b)
{
    Rect common = a.intersection(b);
    return common.size.width > 0 && common.size.height > 0;
}

}  // namespace

ScrollView* ScrollView::create() { return create(kDefaultViewSize, nullptr); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container)
{
    auto* view = new ScrollView();
    view->setViewSize(viewSize);
    view->setContainer(container ? container : Node::create());
    view->autorelease();
    return view;
}

ScrollView::ScrollView()
{
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](Touch* touch, EventTouch*) { return onTouchBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch, EventTouch*) { onTouchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch, EventTouch*) { onTouchEnded(touch); };
    listener_->onTouchCancelled = [this](Touch* touch, EventTouch*) { onTouchCancelled(touch); };
}

ScrollView::~ScrollView()
{
    Director::getInstance().getEventDispatcher().removeEventListener(listener_);
    listener_->release();
    if (container_) container_->release();
}

std::string ScrollView::getDescription() const { return "<ScrollView | tag = " + std::to_string(getTag()) + ">"; }

void ScrollView::setViewSize(const Size& size) { Layer::setContentSize(size); }

void ScrollView::setContentSize(const Size& size) { setViewSize(size); }

void ScrollView::setContainer(Node* container)
{
    if (!container || container == container_) return;
    if (container_) {
        removeChild(container_, true);
        container_->release();
    }
    container_ = container;
    container_->retain();
    container_->setIgnoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Vec2(0, 0));
    addChild(container_);
}

void ScrollView::setTouchEnabled(bool enabled)
{
    touchEnabled_ = enabled;
    listener_->setEnabled(enabled);
    if (!enabled) {
        touchCount_ = 0;
        dragging_ = false;
        touchMoved_ = false;
    }
}

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

Vec2 ScrollView::minContainerOffset() const
{
    const Size& view = getViewSize();
    const Size& content = container_->getContentSize();
    return Vec2(view.width - content.width * container_->getScaleX(),
                view.height - content.height * container_->getScaleY());
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(0, 0); }

Vec2 ScrollView::clampToRange(const Vec2& offset) const
{
    // The minimum wins over the maximum: content smaller than the view stays at the view's top.
    Vec2 low = minContainerOffset();
    Vec2 high = maxContainerOffset();
    return Vec2(std::max(low.x, std::min(high.x, offset.x)), std::max(low.y, std::min(high.y, offset.y)));
}

Vec2 ScrollView::alongDirection(const Vec2& delta) const
{
    switch (direction_) {
    case Direction::Horizontal:
        return Vec2(delta.x, 0);
    case Direction::Vertical:
        return Vec2(0, delta.y);
    case Direction::Both:
        return delta;
    case Direction::None:
        break;
    }
    return Vec2();
}

void ScrollView::applyContentOffset(const Vec2& offset)
{
    container_->setPosition(offset);
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    applyContentOffset(bounceable_ ? offset : clampToRange(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration)
{
    stopActionByTag(kAnimatedScrollTag);
    Vec2 target = bounceable_ ? offset : clampToRange(offset);
    if (duration <= 0) {
        applyContentOffset(target);
        return;
    }
    Vec2 from = getContentOffset();
    // The tween reports progress 1 on its last frame, and that frame lands exactly on the target.
    Action* scroll = ActionTween::create(duration, 0, 1, [this, from, target](float progress) {
        applyContentOffset(progress >= 1 ? target : from + (target - from) * progress);
    });
    scroll->setTag(kAnimatedScrollTag);
    runAction(scroll);
}

void ScrollView::relocateContainer(bool animated)
{
    Vec2 offset = getContentOffset();
    Vec2 inside = clampToRange(offset);
    // Only the axes the view scrolls along are moved.
    if (direction_ == Direction::Horizontal || direction_ == Direction::None) inside.y = offset.y;
    if (direction_ == Direction::Vertical || direction_ == Direction::None) inside.x = offset.x;
    if (inside == offset) return;
    if (animated) {
        setContentOffsetInDuration(inside, kAnimationDuration);
    } else {
        applyContentOffset(inside);
    }
}

float ScrollView::getZoomScale() const { return container_->getScaleX(); }

void ScrollView::applyZoomScale(float scale)
{
    // The content point under the view's centre stays there.
    Vec2 centre(getViewSize().width / 2, getViewSize().height / 2);
    float old = getZoomScale();
    Vec2 offset = getContentOffset();
    Vec2 underCentre = old != 0 ? (centre - offset) * (1 / old) : Vec2();
    container_->setScale(scale);
    Vec2 moved = centre - underCentre * scale;
    applyContentOffset(bounceable_ ? moved : clampToRange(moved));
    if (delegate_) delegate_->scrollViewDidZoom(this);
}

void ScrollView::setZoomScale(float scale, bool animated)
{
    if (animated) {
        setZoomScaleInDuration(scale, kAnimationDuration);
        return;
    }
    applyZoomScale(std::max(minScale_, std::min(maxScale_, scale)));
}

void ScrollView::setZoomScaleInDuration(float scale, float duration)
{
    stopActionByTag(kAnimatedZoomTag);
    float target = std::max(minScale_, std::min(maxScale_, scale));
    if (duration <= 0) {
        applyZoomScale(target);
        return;
    }
    Action* zoom =
        ActionTween::create(duration, getZoomScale(), target, [this](float value) { applyZoomScale(value); });
    zoom->setTag(kAnimatedZoomTag);
    runAction(zoom);
}

bool ScrollView::isNodeVisible(const Node* node) const
{
    if (!node) return false;
    Rect view = getNodeToWorldTransform().apply(Rect(Vec2(), getViewSize()));
    Rect box = node->getNodeToWorldTransform().apply(Rect(Vec2(), node->getContentSize()));
    return overlaps(view, box);
}

bool ScrollView::isShownInTree() const
{
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

void ScrollView::stopScrolling()
{
    stopActionByTag(kAnimatedScrollTag);
    if (decelerating_) {
        decelerating_ = false;
        unscheduleUpdate();
    }
}

void ScrollView::onEnter()
{
    Layer::onEnter();
    // Cleanup removes the listener; a view that enters again registers it again.
    if (!listener_->isRegistered()) {
        Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
    }
}

void ScrollView::onExit()
{
    // Touches in progress are dropped: their ends will not reach a view that is not running.
    touchCount_ = 0;
    dragging_ = false;
    touchMoved_ = false;
    Layer::onExit();
}

bool ScrollView::onTouchBegan(Touch* touch)
{
    if (!touchEnabled_ || touchCount_ >= 2 || !isShownInTree()) return false;
    Vec2 point = convertTouchToNodeSpace(touch);
    if (!Rect(Vec2(), getViewSize()).containsPoint(point)) return false;
    touchIds_[touchCount_] = touch->getId();
    touchPoints_[touchCount_] = point;
    ++touchCount_;
    if (touchCount_ == 1) {
        stopScrolling();
        dragging_ = true;
        touchMoved_ = false;
        scrollDistance_ = Vec2();
    } else {
        // A second finger: pinch from here on.
        pinchLength_ = touchPoints_[0].distance(touchPoints_[1]);
        pinchScale_ = getZoomScale();
        dragging_ = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch)
{
    int index = touchCount_ > 0 && touchIds_[0] == touch->getId() ? 0
        : touchCount_ > 1 && touchIds_[1] == touch->getId()       ? 1
                                                                  : -1;
    if (index < 0) return;
    Vec2 point = convertTouchToNodeSpace(touch);
    if (touchCount_ == 2) {
        touchPoints_[index] = point;
        if (pinchLength_ > 0) setZoomScale(pinchScale_ * touchPoints_[0].distance(touchPoints_[1]) / pinchLength_);
        return;
    }
    if (!dragging_) return;
    Vec2 delta = point - touchPoints_[0];
    // Below the threshold the start point is kept, so the distance counts in full once passed.
    if (!touchMoved_ && delta.length() < kDragThreshold) return;
    touchMoved_ = true;
    touchPoints_[0] = point;
    scrollDistance_ = alongDirection(delta);
    setContentOffset(getContentOffset() + scrollDistance_);
}

void ScrollView::onTouchEnded(Touch* touch)
{
    int index = touchCount_ > 0 && touchIds_[0] == touch->getId() ? 0
        : touchCount_ > 1 && touchIds_[1] == touch->getId()       ? 1
                                                                  : -1;
    if (index < 0) return;
    if (touchCount_ == 2) {
        // Back from a pinch to a drag with the finger that stays.
        touchIds_[0] = touchIds_[1 - index];
        touchPoints_[0] = touchPoints_[1 - index];
        touchCount_ = 1;
        dragging_ = true;
        scrollDistance_ = Vec2();
        return;
    }
    touchCount_ = 0;
    bool wasDragging = dragging_;
    dragging_ = false;
    if (!wasDragging) return;
    Vec2 offset = getContentOffset();
    if (!(clampToRange(offset) == offset) || scrollDistance_.length() < kStopDistance) {
        relocateContainer(true);
        return;
    }
    decelerating_ = true;
    scheduleUpdate();
}

void ScrollView::onTouchCancelled(Touch* touch) { onTouchEnded(touch); }

void ScrollView::update(float dt)
{
    if (!decelerating_) return;
    float frames = dt * 60;
    Vec2 before = getContentOffset();
    scrollDistance_ = scrollDistance_ * std::pow(kDeceleration, frames);
    setContentOffset(before + scrollDistance_ * frames);
    Vec2 now = getContentOffset();
    // Without bounce the content stops dead at an end.
    if (now == before || !(clampToRange(now) == now) || scrollDistance_.length() < kStopDistance) {
        decelerating_ = false;
        unscheduleUpdate();
        relocateContainer(true);
    }
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (!isVisible()) return;
    AffineTransform viewToWorld = getNodeToParentTransform().then(parentToWorld);
    Rect worldView = viewToWorld.apply(Rect(Vec2(), getViewSize()));
    if (clipping_) renderer.addPushScissor(worldView);
    const auto& children = getChildren();
    size_t i = 0;
    auto visitChild = [&](Node* child) {
        if (child == container_ && clipping_) {
            visitContainer(renderer, viewToWorld, worldView);
        } else {
            child->visit(renderer, viewToWorld);
        }
    };
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visitChild(children[i]);
    draw(renderer, viewToWorld);
    for (; i < children.size(); ++i) visitChild(children[i]);
    if (clipping_) renderer.addPopScissor();
}

void ScrollView::snapToPixels(AffineTransform& containerToWorld, const AffineTransform& viewToWorld,
                              const Vec2& pixelsPerPoint)
{
    // Only where both transforms keep the axes: under a rotation or skew a whole step along the
    // view is not a whole step on the screen.
    if (containerToWorld.b != 0 || containerToWorld.c != 0 || viewToWorld.b != 0 || viewToWorld.c != 0) return;
    if (!(pixelsPerPoint.x > 0) || !(pixelsPerPoint.y > 0)) return;
    const auto snap = [](float offset, float scale) { return std::round(offset * scale) / scale; };
    containerToWorld.tx = viewToWorld.tx + snap(containerToWorld.tx - viewToWorld.tx, pixelsPerPoint.x);
    containerToWorld.ty = viewToWorld.ty + snap(containerToWorld.ty - viewToWorld.ty, pixelsPerPoint.y);
}

void ScrollView::visitContainer(Renderer& renderer, const AffineTransform& viewToWorld, const Rect& worldView)
{
    if (!container_->isVisible()) return;
    AffineTransform containerToWorld = container_->getNodeToParentTransform().then(viewToWorld);
    snapToPixels(containerToWorld, viewToWorld, renderer.getPixelScale());
    const auto& children = container_->getChildren();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Boxes are kept in the space the children had when the list was built; moves of all the
    // children since then move the view the other way instead.
    auto addBox = [&](Node* child, const Vec2& sinceBuilt) {
        Rect bounds;
        if (subtreeBounds(child, child->getNodeToParentTransform(), bounds))
            cullBoxes_.push_back({bounds.getMinX() - sinceBuilt.x, bounds.getMinY() - sinceBuilt.y,
                                  bounds.getMaxX() - sinceBuilt.x, bounds.getMaxY() - sinceBuilt.y});
        else cullBoxes_.push_back({-kInfinity, -kInfinity, kInfinity, kInfinity});
        cullChildren_.push_back(child);
        if (child->getLocalZOrder() < 0) ++cullBehind_;
    };
    if (cullContainer_ != container_ || cullRevision_ != container_->getChildrenEditRevision()
        || children.size() < cullChildren_.size()) {
        cullChildren_.clear();
        cullBoxes_.clear();
        cullBoxes_.reserve(children.size());
        cullBehind_ = 0;
        cullMove_ = container_->getChildrenMove();
        for (Node* child : children) addBox(child, Vec2());
        cullContainer_ = container_;
        cullRevision_ = container_->getChildrenEditRevision();
    } else if (children.size() > cullChildren_.size()) {
        // Nothing but arrivals at the end since the list was built.
        const Vec2 sinceBuilt = container_->getChildrenMove() - cullMove_;
        for (size_t i = cullChildren_.size(); i < children.size(); ++i) addBox(children[i], sinceBuilt);
    }
    const Vec2 moved = container_->getChildrenMove() - cullMove_;
    // The view in the container's space; under a rotation its bounding box, which can only let
    // more children through. A flattened container shows nothing that has an area.
    const AffineTransform& t = containerToWorld;
    const bool flat = t.a * t.d - t.b * t.c == 0;
    const Rect view = t.inverted().apply(worldView);
    const float viewMinX = view.getMinX() - moved.x, viewMinY = view.getMinY() - moved.y;
    const float viewMaxX = view.getMaxX() - moved.x, viewMaxY = view.getMaxY() - moved.y;
    auto visitIfSeen = [&](size_t i) {
        const CullBox& box = cullBoxes_[i];
        const bool unbounded = std::isinf(box.minX);
        // Overlapping with a positive area, as Rect::intersection measures it.
        const bool seen = std::min(box.maxX, viewMaxX) > std::max(box.minX, viewMinX)
            && std::min(box.maxY, viewMaxY) > std::max(box.minY, viewMinY);
        if (unbounded || (!flat && seen)) cullChildren_[i]->visit(renderer, containerToWorld);
    };
    // Visiting draws only; should a child change the geometry all the same, the next frame
    // builds the list anew.
    size_t i = 0;
    for (; i < cullBehind_; ++i) visitIfSeen(i);
    container_->draw(renderer, containerToWorld);
    for (; i < cullChildren_.size(); ++i) visitIfSeen(i);
}

}  // namespace engine
