// A layer of menu items that takes touches through the event dispatcher (scene-graph priority,
// swallowing what it claims). A touch that begins on an enabled, visible item selects it; moving
// selects whichever item is under the finger (or none); releasing activates the item still
// selected, so a touch released outside every item activates nothing. One touch at a time.
//
// The menu takes no touch while it is disabled or while it or any of its ancestors is hidden.
// Like every layer it covers the design size and is placed by its lower left corner.
#pragma once

#include <vector>

#include "engine/scene/Layer.h"

namespace engine {

class EventListenerTouchOneByOne;
class MenuItem;
class Touch;

class Menu : public Layer {
public:
    // Autoreleased; the items become children in the given order.
    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    ~Menu() override;

    std::string getDescription() const override;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item being held, if any.
    MenuItem* getSelectedItem() const { return selectedItem_; }
    // The front-most enabled, visible item child under a point in world (scene) coordinates.
    MenuItem* getItemAt(const Vec2& worldPoint) const;

    void onEnter() override;
    void onExit() override;

protected:
    Menu();

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    void select(MenuItem* item);
    bool isShownWithAncestors() const;

    EventListenerTouchOneByOne* listener_;  // retained; registered while the menu is in a scene
    MenuItem* selectedItem_ = nullptr;      // retained while a touch holds it
    bool tracking_ = false;                 // a touch is claimed
    bool enabled_ = true;
};

}  // namespace engine
