#include "engine/scene/Control.h"

#include <algorithm>

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"

namespace engine {

Control* Control::create()
{
    auto* control = new Control();
    control->autorelease();
    return control;
}

Control::Control()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* touch, EventTouch*) {
        if (!enabled_ || !isShownInTree()) return false;
        return onTouchBegan(touch);
    };
    listener_->onTouchMoved = [this](Touch* touch, EventTouch*) { onTouchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch, EventTouch*) { onTouchEnded(touch); };
    listener_->onTouchCancelled = [this](Touch* touch, EventTouch*) { onTouchCancelled(touch); };
}

Control::~Control()
{
    Director::getInstance().getEventDispatcher().removeEventListener(listener_);
    listener_->release();
}

std::string Control::getDescription() const { return "<Control | tag = " + std::to_string(getTag()) + ">"; }

void Control::addTargetWithActionForControlEvent(Ref* target, const Handler& action, EventType event)
{
    addTargetWithActionForControlEvents(target, action, bit(event));
}

void Control::addTargetWithActionForControlEvents(Ref* target, const Handler& action, unsigned eventMask)
{
    eventMask &= kAllEvents;
    if (!action || eventMask == 0) return;
    entries_.push_back({target, action, eventMask});
}

void Control::removeTargetWithActionForControlEvents(Ref* target, unsigned eventMask)
{
    for (Entry& entry : entries_) {
        if (!target || entry.target == target) entry.eventMask &= ~eventMask;
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.eventMask == 0; }),
                   entries_.end());
}

void Control::sendActionsForControlEvents(unsigned eventMask)
{
    // An action may remove the control or change the registrations: it runs from a copy, with
    // the control kept alive until all have run.
    std::vector<Entry> entries = entries_;
    retain();
    for (unsigned event = 1; event <= kAllEvents; event <<= 1) {
        if ((eventMask & event) == 0) continue;
        for (const Entry& entry : entries) {
            if (entry.eventMask & event) entry.action(this, static_cast<EventType>(event));
        }
    }
    release();
}

size_t Control::getActionCount(EventType event) const
{
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [&](const Entry& entry) { return (entry.eventMask & bit(event)) != 0; }));
}

Control::State Control::getState() const
{
    if (!enabled_) return State::Disabled;
    if (highlighted_) return State::Highlighted;
    if (selected_) return State::Selected;
    return State::Normal;
}

void Control::setEnabled(bool enabled)
{
    enabled_ = enabled;
    needsLayout();
}

void Control::setSelected(bool selected)
{
    selected_ = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    needsLayout();
}

bool Control::isTouchInside(const Touch* touch) const
{
    return Rect(Vec2(), getContentSize()).containsPoint(convertTouchToNodeSpace(touch));
}

bool Control::isShownInTree() const
{
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

void Control::onEnter()
{
    Node::onEnter();
    // Cleanup removes the listener; a control that enters again registers it again.
    if (!listener_->isRegistered()) {
        Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
    }
}

void Control::onExit()
{
    // The end of a touch in progress will not reach a control that is not running.
    if (highlighted_) setHighlighted(false);
    Node::onExit();
}

bool Control::onTouchBegan(Touch*) { return false; }

void Control::onTouchMoved(Touch*) {}

void Control::onTouchEnded(Touch*) {}

void Control::onTouchCancelled(Touch*) {}

}  // namespace engine
