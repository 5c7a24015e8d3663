#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/ChangeTracker.h"
#include "engine/base/Log.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/Touch.h"

namespace engine {

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979f / 180;

// Orders siblings with equal z-orders by the time they were added (or last reordered).
unsigned nextOrderOfArrival = 0;
uint64_t childOrderRevision = 0;
uint64_t nextRevision = 0;
// Whether any stamp has been read since nextRevision was handed out. Until one is, more changes
// along a chain that already carries nextRevision need no new stamp: nobody has seen the old one.
bool latestRevisionRead = false;

Scheduler& scheduler() { return Director::getInstance().getScheduler(); }

ActionManager& actionManager() { return Director::getInstance().getActionManager(); }

uint8_t multiply(uint8_t value, uint8_t factor) { return static_cast<uint8_t>(value * factor / 255); }

// Children are retained while a lifecycle pass walks them, because a callback may remove them.
class RetainedChildren {
public:
    explicit RetainedChildren(const std::vector<Node*>& children) : children_(children)
    {
        for (Node* child : children_) child->retain();
    }
    ~RetainedChildren()
    {
        for (Node* child : children_) child->release();
    }
    RetainedChildren(const RetainedChildren&) = delete;
    RetainedChildren& operator=(const RetainedChildren&) = delete;
    std::vector<Node*>::const_iterator begin() const { return children_.begin(); }
    std::vector<Node*>::const_iterator end() const { return children_.end(); }

private:
    std::vector<Node*> children_;
};

}  // namespace

Node* Node::create()
{
    auto* node = new Node();
    node->autorelease();
    return node;
}

Node::Node() = default;

Node::~Node()
{
    Director& director = Director::getInstance();
    director.getScheduler().unscheduleAllForTarget(this);
    director.getActionManager().removeAllActionsFromTarget(this);
    director.getEventDispatcher().removeEventListenersForTarget(this);
    std::vector<Node*> children;
    children.swap(children_);
    for (Node* child : children) {
        child->takeMoveOfChildren();
        child->parent_ = nullptr;
        child->release();
    }
    if (userObject_) userObject_->release();
}

std::string Node::getDescription() const { return "<Node | tag = " + std::to_string(tag_) + ">"; }

void Node::addChild(Node* child)
{
    if (child) addChild(child, child->localZOrder_);
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!child) return;
    if (child->parent_) {
        log("Node: %s already has a parent; it is not added to %s", child->getDescription().c_str(),
            getDescription().c_str());
        return;
    }
    if (child == this) {
        log("Node: %s cannot be its own child", getDescription().c_str());
        return;
    }
    child->retain();
    child->parent_ = this;
    // Moves made before it arrived are not its own.
    child->moveTakenX_ = childrenMoveX_;
    child->moveTakenY_ = childrenMoveY_;
    insertChild(child, localZOrder, true);
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
    if (running_) {
        child->onEnter();
        if (transitionFinished_ && child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (!child || child->parent_) {
        addChild(child, localZOrder);
        return;
    }
    child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!child || child->parent_) {
        addChild(child, localZOrder);
        return;
    }
    child->name_ = name;
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder, bool arriving)
{
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++nextOrderOfArrival;
    // The newest arrival goes after every sibling with the same z-order.
    auto position = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                                     [](int z, const Node* sibling) { return z < sibling->localZOrder_; });
    const bool last = position == children_.end();
    children_.insert(position, child);
    ++childOrderRevision;
    descendantsChanged(arriving && last ? Change::ChildAppended : Change::Edited);
}

void Node::detachChild(Node* child, bool cleanup)
{
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The callbacks above may have detached it already.
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end() || child->parent_ != this) return;
    children_.erase(found);
    child->takeMoveOfChildren();
    child->parent_ = nullptr;
    ++childOrderRevision;
    descendantsChanged(Change::Edited);
    if (cascadeOpacity_) child->updateDisplayedOpacity(255);
    if (cascadeColor_) child->updateDisplayedColor(colors::white);
    // Deferred: whoever removed it may still be running code of it in this step.
    child->autorelease();
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    } else {
        log("Node: %s has no child with tag %d to remove", getDescription().c_str(), tag);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    RetainedChildren children(children_);
    for (Node* child : children) {
        if (child->parent_ == this) detachChild(child, cleanup);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child || child->parent_ != this) return;
    children_.erase(std::find(children_.begin(), children_.end(), child));
    insertChild(child, localZOrder, false);
}

void Node::setLocalZOrder(int localZOrder)
{
    if (parent_) {
        parent_->reorderChild(this, localZOrder);
    } else {
        localZOrder_ = localZOrder;
    }
}

void Node::setUserObject(Ref* userObject) { assignRetained(userObject_, userObject); }

void Node::setPosition(const Vec2& position)
{
    if (position == getPosition()) return;
    position_ = position;
    geometryChanged();
}

void Node::moveChildrenBy(const Vec2& offset)
{
    if (offset == Vec2()) return;
    childrenMoveX_ += offset.x;
    childrenMoveY_ += offset.y;
    if (!children_.empty()) descendantsChanged(Change::ChildrenMoved);
}

void Node::takeParentMove() const
{
    // One rounding to float, as one setPosition of the moved value would have.
    position_.x = static_cast<float>(position_.x + (parent_->childrenMoveX_ - moveTakenX_));
    position_.y = static_cast<float>(position_.y + (parent_->childrenMoveY_ - moveTakenY_));
    moveTakenX_ = parent_->childrenMoveX_;
    moveTakenY_ = parent_->childrenMoveY_;
}

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    if (anchorPoint == anchorPoint_) return;
    anchorPoint_ = anchorPoint;
    geometryChanged();
}

Vec2 Node::getAnchorPointInPoints() const
{
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (ignore == ignoreAnchorPointForPosition_) return;
    ignoreAnchorPointForPosition_ = ignore;
    geometryChanged();
}

void Node::setContentSize(const Size& size)
{
    if (size == contentSize_) return;
    contentSize_ = size;
    geometryChanged();
}

void Node::setScaleX(float scaleX)
{
    if (scaleX == scaleX_) return;
    scaleX_ = scaleX;
    geometryChanged();
}

void Node::setScaleY(float scaleY)
{
    if (scaleY == scaleY_) return;
    scaleY_ = scaleY;
    geometryChanged();
}

void Node::setScale(float scale)
{
    setScaleX(scale);
    setScaleY(scale);
}

void Node::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setRotation(float degrees)
{
    if (degrees == rotation_) return;
    rotation_ = degrees;
    geometryChanged();
}

void Node::setSkewX(float degrees)
{
    if (degrees == skewX_) return;
    skewX_ = degrees;
    geometryChanged();
}

void Node::setSkewY(float degrees)
{
    if (degrees == skewY_) return;
    skewY_ = degrees;
    geometryChanged();
}

void Node::setVisible(bool visible)
{
    if (visible == visible_) return;
    visible_ = visible;
    geometryChanged();
}

void Node::setOpacity(uint8_t opacity)
{
    realOpacity_ = opacity;
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    const uint8_t displayed = multiply(realOpacity_, parentOpacity);
    if (displayed != displayedOpacity_) ChangeTracker::markChanged();
    displayedOpacity_ = displayed;
    if (!cascadeOpacity_) return;
    for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Color3B& color)
{
    realColor_ = color;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : colors::white);
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    const Color3B displayed{multiply(realColor_.r, parentColor.r), multiply(realColor_.g, parentColor.g),
                            multiply(realColor_.b, parentColor.b)};
    if (!(displayed == displayedColor_)) ChangeTracker::markChanged();
    displayedColor_ = displayed;
    if (!cascadeColor_) return;
    for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool enabled)
{
    cascadeOpacity_ = enabled;
    for (Node* child : children_) child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool enabled)
{
    cascadeColor_ = enabled;
    for (Node* child : children_) child->updateDisplayedColor(enabled ? displayedColor_ : colors::white);
}

void Node::geometryChanged()
{
    // The parent's stamp marks the change for the frame loop as well.
    if (parent_) parent_->descendantsChanged(Change::Edited);
    else ChangeTracker::markChanged();
}

uint64_t Node::getChildOrderRevision() { return childOrderRevision; }

uint64_t Node::getDescendantsRevision() const
{
    latestRevisionRead = true;
    return descendantsRevision_;
}

uint64_t Node::getChildrenEditRevision() const
{
    latestRevisionRead = true;
    return childrenEditRevision_;
}

Vec2 Node::getChildrenMove() const
{
    return Vec2(static_cast<float>(childrenMoveX_), static_cast<float>(childrenMoveY_));
}

void Node::descendantsChanged(Change change)
{
    ChangeTracker::markChanged();
    const bool edited = change == Change::Edited;
    // The latest stamp went up this node's whole chain when it was handed out (any later change
    // of the chain itself took a new one). Moving many children in one step so costs one walk.
    if (descendantsRevision_ == nextRevision && (!edited || childrenEditRevision_ == nextRevision)
        && !latestRevisionRead)
        return;
    const uint64_t revision = ++nextRevision;
    latestRevisionRead = false;
    descendantsRevision_ = revision;
    if (edited) childrenEditRevision_ = revision;
    // Whatever changed below a child, for its ancestors that child's subtree changed.
    for (Node* node = parent_; node; node = node->parent_) {
        node->descendantsRevision_ = revision;
        node->childrenEditRevision_ = revision;
    }
}

Rect Node::getBoundingBox() const { return getNodeToParentTransform().apply(Rect(Vec2(), contentSize_)); }

AffineTransform Node::getNodeToParentTransform() const
{
    // parent point = origin + R * S * K * (point - anchor): skew, then scale, then rotation
    // (clockwise) about the anchor point, which lands on the position.
    Vec2 anchor = getAnchorPointInPoints();
    Vec2 origin = getPosition();
    if (ignoreAnchorPointForPosition_) origin += anchor;
    // Unrotated nodes (nearly all of them) skip the trigonometry: the transform is asked for
    // every child of a scrolled container each frame, to see which ones are in view.
    float cosine = 1;
    float sine = 0;
    if (rotation_ != 0) {
        float radians = -rotation_ * kRadiansPerDegree;
        cosine = std::cos(radians);
        sine = std::sin(radians);
    }
    AffineTransform t;
    t.a = cosine * scaleX_;
    t.b = sine * scaleX_;
    t.c = -sine * scaleY_;
    t.d = cosine * scaleY_;
    if (skewX_ != 0 || skewY_ != 0) {
        float kx = std::tan(skewX_ * kRadiansPerDegree);
        float ky = std::tan(skewY_ * kRadiansPerDegree);
        AffineTransform skewed = t;
        skewed.a = t.a + t.c * ky;
        skewed.b = t.b + t.d * ky;
        skewed.c = t.a * kx + t.c;
        skewed.d = t.b * kx + t.d;
        t = skewed;
    }
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform transform = getNodeToParentTransform();
    for (const Node* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
        transform = transform.then(ancestor->getNodeToParentTransform());
    }
    return transform;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

void Node::onEnter()
{
    running_ = true;
    transitionFinished_ = false;
    resume();
    RetainedChildren children(children_);
    for (Node* child : children) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onEnterTransitionDidFinish()
{
    transitionFinished_ = true;
    RetainedChildren children(children_);
    for (Node* child : children) {
        if (child->parent_ == this && child->running_) child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart()
{
    RetainedChildren children(children_);
    for (Node* child : children) {
        if (child->parent_ == this && child->running_) child->onExitTransitionDidStart();
    }
}

void Node::onExit()
{
    running_ = false;
    transitionFinished_ = false;
    pause();
    RetainedChildren children(children_);
    for (Node* child : children) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

void Node::cleanup()
{
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance().getEventDispatcher().removeEventListenersForTarget(this);
    RetainedChildren children(children_);
    for (Node* child : children) {
        if (child->parent_ == this) child->cleanup();
    }
}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (!visible_) return;
    AffineTransform nodeToWorld = getNodeToParentTransform().then(parentToWorld);
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(renderer, nodeToWorld);
    draw(renderer, nodeToWorld);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, nodeToWorld);
}

void Node::draw(Renderer&, const AffineTransform&) {}

void Node::forEachInDrawingOrder(const std::function<void(Node*)>& function)
{
    std::vector<Node*> children = children_;
    size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder_ < 0; ++i) children[i]->forEachInDrawingOrder(function);
    function(this);
    for (; i < children.size(); ++i) children[i]->forEachInDrawingOrder(function);
}

void Node::schedule(const TimerCallback& callback, const std::string& key) { schedule(callback, 0, key); }

void Node::schedule(const TimerCallback& callback, float interval, const std::string& key)
{
    scheduler().schedule(callback, this, interval, Scheduler::kRepeatForever, 0, !running_, key);
}

void Node::schedule(const TimerCallback& callback, float interval, unsigned repeat, float delay, const std::string& key)
{
    scheduler().schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const TimerCallback& callback, float delay, const std::string& key)
{
    scheduler().scheduleOnce(callback, this, delay, !running_, key);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(key, this); }

void Node::unscheduleAllCallbacks()
{
    scheduler().unscheduleAllForTarget(this);
    // Clearing the target also cleared its pause; a node that is not running stays paused.
    if (!running_) scheduler().pauseTarget(this);
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority)
{
    scheduler().scheduleUpdate([this](float dt) { update(dt); }, this, priority, !running_);
}

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

void Node::update(float) {}

void Node::pause()
{
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
}

void Node::resume()
{
    scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
}

Action* Node::runAction(Action* action)
{
    actionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { actionManager().removeAction(action); }

void Node::stopActionByTag(int tag) { actionManager().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actionManager().getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return actionManager().getNumberOfRunningActionsInTarget(this); }

}  // namespace engine
