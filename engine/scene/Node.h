// The scene-graph node: a transform, children ordered for drawing, colour and opacity, and the
// node's share of the runtime services (timers, actions, event listeners).
//
// Ownership: a parent retains its children. A removed child is handed to the autorelease pool
// rather than released at once, so code that is running at the time of the removal (a timer, an
// action, a touch callback of the node itself) can still use it until the main-loop step ends.
//
// Running: a node is running while it is attached (through its ancestors) to the running scene.
// Timers and actions of a node that is not running are paused and resume when it enters; event
// listeners bound to it are skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

class Action;
class Renderer;
class Touch;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    ~Node() override;

    // "<ClassName | tag = N>"; derived classes put their own class name first.
    virtual std::string getDescription() const;

    // Children, ordered by local z-order and then by order of arrival; this is the drawing order,
    // so later children are in front of earlier ones and every child is in front of its parent
    // when its z-order is 0 or more. A node that already has a parent is refused (logged).
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // With cleanup the child's actions, timers and event listeners (and those of its subtree) are
    // stopped and removed; without, the child keeps them (paused) and can be added elsewhere.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    // The first child in drawing order with that tag or name; null when none.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Moves a child to the end of the children with its new z-order.
    void reorderChild(Node* child, int localZOrder);
    // Siblings are drawn by (local z-order, order of arrival); arrivals count from 1.
    unsigned getOrderOfArrival() const { return orderOfArrival_; }
    // A process-wide stamp that changes whenever a child is added, removed or reordered anywhere,
    // so equal stamps mean every tree kept its drawing order.
    static uint64_t getChildOrderRevision();
    virtual void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return localZOrder_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // Borrowed pointer for whoever owns the node; the node never touches it.
    void setUserData(void* userData) { userData_ = userData; }
    void* getUserData() const { return userData_; }
    // Retained by the node.
    void setUserObject(Ref* userObject);
    Ref* getUserObject() const { return userObject_; }
    // The callback a layout file named for this node (a button's or menu item's selector); empty
    // for nodes built otherwise. Lets a driver find a control by the name its layout gave it.
    void setLayoutCallbackName(const std::string& name) { layoutCallbackName_ = name; }
    const std::string& getLayoutCallbackName() const { return layoutCallbackName_; }

    // The position of the anchor point in the parent (of the lower left corner when the anchor is
    // ignored for positioning, as scenes and layers do).
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const
    {
        takeMoveOfChildren();
        return position_;
    }
    float getPositionX() const { return getPosition().x; }
    float getPositionY() const { return getPosition().y; }
    void setPositionX(float x) { setPosition(Vec2(x, getPosition().y)); }
    void setPositionY(float y) { setPosition(Vec2(getPosition().x, y)); }
    // Moves every child by `offset`, as setPosition(getPosition() + offset) on each would, at the
    // cost of one move: each child takes it when its position is next read. A column that grows
    // at the bottom moves all it holds up on every growth. Overrides of setPosition are not called.
    void moveChildrenBy(const Vec2& offset);
    // In units of the content size: (0, 0) lower left, (1, 1) upper right.
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The x scale; meaningful when both scales are equal.
    float getScale() const { return scaleX_; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // Degrees.
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // Opacity and colour as set on this node; the displayed values also carry the parent's when
    // the parent cascades them (off by default).
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Called by the parent (or by the node itself) when the inherited value changes; derived
    // classes that keep per-vertex colours refresh them here.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // The content rectangle in the parent's space (axis-aligned bounds of the transformed box).
    virtual Rect getBoundingBox() const;
    // A stamp that changes whenever the geometry below this node changes: a descendant's
    // position, anchor, size, scale, rotation, skew or visibility, or children added, removed or
    // reordered anywhere below. Stamps are unique for the process, so equal stamps mean nothing
    // below has changed; a parent that caches its children's bounds checks it.
    uint64_t getDescendantsRevision() const;
    // The same, except that it keeps still while the only changes are children arriving at the
    // end of the drawing order and moveChildrenBy: a cache of the children's bounds that is
    // kept relative to getChildrenMove() and takes new arrivals on stays good while it holds.
    uint64_t getChildrenEditRevision() const;
    // What moveChildrenBy has moved the children by in all.
    Vec2 getChildrenMove() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    // To the space of the root of this node's tree (the scene when attached to one).
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, relative to the anchor point instead of the lower left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // Lifecycle, called by the parent or the director; overrides must call the base.
    // onEnter: the node becomes part of the running scene (timers and actions resume).
    virtual void onEnter();
    // onEnterTransitionDidFinish: a transition that brought the node in has ended (called right
    // after onEnter when there was none).
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    // onExit: the node leaves the running scene (timers and actions pause).
    virtual void onExit();
    // Stops actions and timers and removes event listeners, for the whole subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // Drawing hooks for the renderer. visit skips an invisible node and its subtree, draws the
    // children behind the node (z-order < 0), the node itself, then the rest. draw does nothing
    // for a plain node.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);
    // Calls `function` on this node and its subtree in drawing order (back to front), visible or
    // not. The event dispatcher uses it for scene-graph priority.
    virtual void forEachInDrawingOrder(const std::function<void(Node*)>& function);

    // Timers through the director's scheduler, keyed by (this node, key). Scheduling a key again
    // replaces the earlier timer. An interval of 0 fires every frame.
    using TimerCallback = std::function<void(float)>;
    void schedule(const TimerCallback& callback, const std::string& key);
    void schedule(const TimerCallback& callback, float interval, const std::string& key);
    // Fires after `delay`, then `repeat` more times every `interval` (kRepeatForever for ever).
    void schedule(const TimerCallback& callback, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(const TimerCallback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // update(dt) every frame; lower priorities run first.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    // Pauses or resumes this node's timers and actions (done by onEnter/onExit).
    void pause();
    void resume();

    // Actions through the director's action manager; the manager retains the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

protected:
    Node();

private:
    // `arriving`: a child new to this node (not a reorder).
    void insertChild(Node* child, int localZOrder, bool arriving);
    void detachChild(Node* child, bool cleanup);
    void childrenSnapshot(std::vector<Node*>& snapshot) const;
    // The node's own geometry changed: new stamps for its ancestors.
    void geometryChanged();
    // This node's children changed: new stamps for it and its ancestors.
    enum class Change { Edited, ChildAppended, ChildrenMoved };
    void descendantsChanged(Change change);
    // Brings position_ up to date with the parent's moveChildrenBy calls since it was last read.
    void takeMoveOfChildren() const
    {
        if (parent_ && (parent_->childrenMoveX_ != moveTakenX_ || parent_->childrenMoveY_ != moveTakenY_))
            takeParentMove();
    }
    void takeParentMove() const;

    // What a step touches on every node it moves comes first, so that moving a long column of
    // nodes reads one cache line of each rather than two.
    Node* parent_ = nullptr;       // borrowed: the parent owns us
    std::vector<Node*> children_;  // retained; sorted by (localZOrder_, orderOfArrival_)
    int localZOrder_ = 0;
    unsigned orderOfArrival_ = 0;
    mutable Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    bool ignoreAnchorPointForPosition_ = false;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;
    float skewX_ = 0;
    float skewY_ = 0;
    bool visible_ = true;
    uint64_t descendantsRevision_ = 0;
    uint64_t childrenEditRevision_ = 0;
    // What moveChildrenBy has moved the children by since this node was made, and what of the
    // parent's total this node's position_ already holds. Doubles, so that the totals of many
    // whole-point moves stay exact.
    double childrenMoveX_ = 0;
    double childrenMoveY_ = 0;
    mutable double moveTakenX_ = 0;
    mutable double moveTakenY_ = 0;

    uint8_t realOpacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    Color3B realColor_ = colors::white;
    Color3B displayedColor_ = colors::white;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    bool running_ = false;
    bool transitionFinished_ = false;  // onEnterTransitionDidFinish ran since the last onEnter

    int tag_ = kInvalidTag;
    std::string name_;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
    std::string layoutCallbackName_;
};

}  // namespace engine
