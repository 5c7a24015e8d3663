#include "engine/scene/MenuItem.h"

namespace engine {

MenuItem* MenuItem::create()
{
    auto* item = new MenuItem();
    item->autorelease();
    return item;
}

MenuItem* MenuItem::create(const Callback& callback)
{
    MenuItem* item = create();
    item->setCallback(callback);
    return item;
}

MenuItem::MenuItem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

std::string MenuItem::getDescription() const { return "<MenuItem | tag = " + std::to_string(getTag()) + ">"; }

void MenuItem::activate()
{
    if (!enabled_ || !callback_) return;
    retain();
    // A copy, so a callback that replaces the item's callback does not destroy the running one.
    Callback callback = callback_;
    callback(this);
    release();
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

}  // namespace engine
