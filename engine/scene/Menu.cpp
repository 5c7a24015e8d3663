#include "engine/scene/Menu.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/MenuItem.h"

namespace engine {

Menu* Menu::create()
{
    auto* menu = new Menu();
    menu->autorelease();
    return menu;
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items)
{
    Menu* menu = create();
    for (MenuItem* item : items) menu->addChild(item);
    return menu;
}

Menu::Menu() : listener_(EventListenerTouchOneByOne::create())
{
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* touch, EventTouch*) { return onTouchBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch, EventTouch*) { onTouchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch, EventTouch*) { onTouchEnded(touch); };
    listener_->onTouchCancelled = [this](Touch* touch, EventTouch*) { onTouchCancelled(touch); };
}

Menu::~Menu()
{
    Director::getInstance().getEventDispatcher().removeEventListener(listener_);
    listener_->release();
    if (selectedItem_) selectedItem_->release();
}

std::string Menu::getDescription() const { return "<Menu | tag = " + std::to_string(getTag()) + ">"; }

void Menu::onEnter()
{
    Layer::onEnter();
    // Cleanup on removal unregisters the listener; a menu added again registers it anew.
    if (!listener_->isRegistered()) {
        Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
    }
}

void Menu::onExit()
{
    // A touch held while the menu leaves the scene never ends here.
    select(nullptr);
    tracking_ = false;
    Layer::onExit();
}

bool Menu::isShownWithAncestors() const
{
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

MenuItem* Menu::getItemAt(const Vec2& worldPoint) const
{
    Vec2 local = convertToNodeSpace(worldPoint);
    const std::vector<Node*>& children = getChildren();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        auto* item = dynamic_cast<MenuItem*>(*child);
        if (item && item->isVisible() && item->isEnabled() && item->getRect().containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::select(MenuItem* item)
{
    if (item == selectedItem_) return;
    MenuItem* previous = selectedItem_;
    selectedItem_ = item;
    if (item) {
        item->retain();
        item->selected();
    }
    if (previous) {
        previous->unselected();
        previous->release();
    }
}

bool Menu::onTouchBegan(Touch* touch)
{
    if (tracking_ || !enabled_ || !isShownWithAncestors()) return false;
    MenuItem* item = getItemAt(touch->getLocation());
    if (item == nullptr) return false;
    tracking_ = true;
    select(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch)
{
    if (!tracking_) return;
    select(getItemAt(touch->getLocation()));
}

void Menu::onTouchEnded(Touch* touch)
{
    if (!tracking_) return;
    tracking_ = false;
    // The item under the finger at release, even if the last move event missed it.
    select(getItemAt(touch->getLocation()));
    MenuItem* item = selectedItem_;
    if (item == nullptr) return;
    item->retain();
    select(nullptr);
    item->activate();
    item->release();
}

void Menu::onTouchCancelled(Touch*)
{
    tracking_ = false;
    select(nullptr);
}

}  // namespace engine
