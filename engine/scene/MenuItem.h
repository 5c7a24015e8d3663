// An entry of a Menu: something the player taps. The menu selects it while a touch is held on it
// and activates it when the touch is released on it; activation calls the callback with the item
// as the sender. A disabled item ignores activation and the menu passes over it.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    // Autoreleased.
    static MenuItem* create();
    static MenuItem* create(const Callback& callback);

    std::string getDescription() const override;

    void setCallback(const Callback& callback) { callback_ = callback; }
    bool hasCallback() const { return static_cast<bool>(callback_); }
    // Calls the callback when enabled. The item stays alive for the call even if the callback
    // removes it.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The area the menu hit-tests, in the parent's (the menu's) space.
    Rect getRect() const { return getBoundingBox(); }

protected:
    MenuItem();

private:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

}  // namespace engine
