#include "ui/TableViewCustom.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

using engine::Node;
using engine::ScrollView;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace {

// The picture's sprite, or an empty one (logged) so the bar keeps working and shows nothing.
Sprite* createPart(const char* fileName)
{
    Sprite* sprite = Sprite::create(fileName);
    if (!sprite) {
        engine::log("TableViewCustom: cannot load %s, that part of the scroll bar stays empty", fileName);
        sprite = Sprite::create();
    }
    return sprite;
}

}  // namespace

TableViewCustom* TableViewCustom::create()
{
    auto* bar = new TableViewCustom();
    bar->autorelease();
    return bar;
}

TableViewCustom::~TableViewCustom() { detachFromScrollView(); }

std::string TableViewCustom::getDescription() const
{
    return "<TableViewCustom | tag = " + std::to_string(getTag()) + ">";
}

void TableViewCustom::detachFromScrollView()
{
    if (!scrollView) return;
    if (scrollView->getDelegate() == this) scrollView->setDelegate(nullptr);
    scrollView->release();
    scrollView = nullptr;
}

void TableViewCustom::setScrollView(ScrollView* view, Node* owner, bool forwardEvents)
{
    if (!view) {
        engine::log("TableViewCustom: setScrollView without a scroll view, the bar stays empty");
        return;
    }
    this->forwardEvents = forwardEvents;
    ownerNode = owner;
    setAnchorPoint(Vec2(0.5f, 0.5f));

    direction = static_cast<int>(view->getDirection());
    if (view != scrollView) {
        view->retain();
        detachFromScrollView();
        scrollView = view;
    }

    if (spBase) removeChild(spBase);
    if (spBar) removeChild(spBar);
    spBase = createPart(kBasePicture);
    spBase->setAnchorPoint(Vec2(0, 0));
    addChild(spBase);
    spBar = createPart(kBarPicture);
    spBar->setAnchorPoint(Vec2(0, 1));
    addChild(spBar);

    const Vec2& viewPosition = view->getPosition();
    const Size& viewSize = view->getViewSize();
    if (isHorizontal()) {
        // Turned a quarter clockwise, the pictures' height runs to the right and their width
        // hangs below the bar node's bottom edge.
        spBase->setRotation(90);
        spBar->setRotation(90);
        setPosition(viewPosition.x + viewSize.width / 2, viewPosition.y);
    } else {
        float barW = spBar->getContentSize().width;
        setPosition(viewPosition.x + viewSize.width - barW, viewPosition.y + viewSize.height / 2);
    }

    Node* screen = view->getParent();
    if (!screen) {
        engine::log("TableViewCustom: the scroll view has no parent, the bar is not placed beside it");
    } else if (getParent() == screen) {
        screen->reorderChild(this, kZOrder);
    } else {
        if (getParent()) removeFromParentAndCleanup(false);
        screen->addChild(this, kZOrder);
    }

    setReSize();

    view->setDelegate(this);
    view->setMaxScale(1.0f);
}

void TableViewCustom::setReSize()
{
    if (!scrollView) return;
    const Size& viewSize = scrollView->getViewSize();
    Node* container = scrollView->getContainer();
    Size contentSize = container ? container->getContentSize() : Size();
    float viewLen = isHorizontal() ? viewSize.width : viewSize.height;
    float contentLen = isHorizontal() ? contentSize.width : contentSize.height;

    setContentSize(isHorizontal() ? Size(viewLen, kThickness) : Size(kThickness, viewLen));

    float baseH = spBase->getContentSize().height;
    float barH = spBar->getContentSize().height;
    // An empty picture (height 0) has nothing to stretch; its scale is left at 1.
    float s = baseH > 0 ? viewLen / baseH : 1.0f;
    spBase->setScaleY(s);
    // No content at all shows the whole track, like content that fits the view.
    float t = contentLen > 0 ? std::min(viewLen / contentLen * s, s) : s;
    spBar->setScaleY(t);

    if (isHorizontal()) {
        spBar->setPosition(barH * t, 0);
    } else {
        spBar->setPosition(0, getContentSize().height);
    }
    updateBarPosition();
}

void TableViewCustom::updateBarPosition()
{
    if (!scrollView) return;
    const Size& viewSize = scrollView->getViewSize();
    Node* container = scrollView->getContainer();
    Size contentSize = container ? container->getContentSize() : Size();
    Vec2 containerPosition = container ? container->getPosition() : Vec2();
    Vec2 offset = scrollView->getContentOffset();
    float viewLen = isHorizontal() ? viewSize.width : viewSize.height;
    float contentLen = isHorizontal() ? contentSize.width : contentSize.height;
    float range = contentLen - viewLen;

    // Distance scrolled from the start of the content (its top, or its left end), in whole points.
    float distance;
    if (isHorizontal()) {
        distance = std::fabs(std::trunc(offset.x));
        if (containerPosition.x > 0) {
            distance = 0;
        } else if (distance > range) {
            distance = range;
        }
    } else {
        distance = contentLen - (viewLen + std::fabs(std::trunc(offset.y)));
        if (distance < 0) {
            distance = 0;
        } else if (containerPosition.y > 0) {
            distance = range;
        }
    }
    float ratio = range > 0 ? distance / range : 0.0f;

    float s = spBase->getScaleY();
    float t = spBar->getScaleY();
    float travel = spBase->getContentSize().height * s - spBar->getContentSize().height * t;
    if (isHorizontal()) {
        spBar->setPosition(spBar->getContentSize().height * t + ratio * travel, 0);
    } else {
        spBar->setPosition(0, getContentSize().height - ratio * travel);
    }
}

void TableViewCustom::scrollViewDidScroll(ScrollView* view)
{
    updateBarPosition();
    if (forwardEvents) {
        if (auto* own = dynamic_cast<engine::ScrollViewDelegate*>(view)) own->scrollViewDidScroll(view);
    }
}

void TableViewCustom::scrollViewDidZoom(ScrollView* view)
{
    if (forwardEvents) {
        if (auto* own = dynamic_cast<engine::ScrollViewDelegate*>(view)) own->scrollViewDidZoom(view);
    }
}
