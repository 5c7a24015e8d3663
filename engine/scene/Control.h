// The base of interactive controls: a state (normal, highlighted, selected, disabled), actions
// registered per control event and sent when the control reports those events, and touch input
// through a swallowing one-by-one listener at the control's scene-graph priority.
//
// A control takes no touch while it is disabled or while it or any of its ancestors is hidden;
// derived controls decide in onTouchBegan whether a touch that passes those checks is theirs.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class EventListenerTouchOneByOne;
class Touch;

class Control : public Node {
public:
    // Bit values, so states and events can be combined into masks; the event bits are the ones
    // layout files store.
    enum class State : unsigned { Normal = 1, Highlighted = 2, Disabled = 4, Selected = 8 };
    enum class EventType : unsigned {
        TouchDown = 1,
        DragInside = 2,
        DragOutside = 4,
        DragEnter = 8,
        DragExit = 16,
        TouchUpInside = 32,
        TouchUpOutside = 64,
        TouchCancel = 128,
        ValueChanged = 256,
    };
    static constexpr unsigned kAllEvents = 511;
    static constexpr unsigned bit(EventType event) { return static_cast<unsigned>(event); }

    // Called with the control that sent the event and the event.
    using Handler = std::function<void(Ref* sender, EventType event)>;

    static Control* create();
    ~Control() override;

    std::string getDescription() const override;

    // `target` only identifies the pair for removal; it is not retained. Actions registered for
    // one event run in the order of registration.
    void addTargetWithActionForControlEvent(Ref* target, const Handler& action, EventType event);
    void addTargetWithActionForControlEvents(Ref* target, const Handler& action, unsigned eventMask);
    // Removes the target's actions for the events in the mask; a null target removes every
    // action for them.
    void removeTargetWithActionForControlEvents(Ref* target, unsigned eventMask);
    // Runs the actions registered for each event of the mask, event by event in bit order.
    void sendActionsForControlEvents(unsigned eventMask);
    void sendActionsForControlEvent(EventType event) { sendActionsForControlEvents(bit(event)); }
    size_t getActionCount(EventType event) const;

    // Disabled wins over highlighted, highlighted over selected.
    State getState() const;
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    // Inside the content rectangle, in the control's own space.
    bool isTouchInside(const Touch* touch) const;
    // False when this node or any ancestor is hidden.
    bool isShownInTree() const;

    void onEnter() override;
    void onExit() override;

protected:
    Control();
    // Re-arranges the control after a change of state or appearance.
    virtual void needsLayout() {}
    // Touch phases of a touch that passed the checks above; returning true from onTouchBegan
    // claims the touch (and keeps it from the listeners behind the control).
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

private:
    struct Entry {
        Ref* target;  // borrowed, for removal only
        Handler action;
        unsigned eventMask;
    };
    std::vector<Entry> entries_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    EventListenerTouchOneByOne* listener_ = nullptr;  // retained; registered while running
};

}  // namespace engine
