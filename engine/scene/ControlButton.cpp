#include "engine/scene/ControlButton.h"

#include <algorithm>

#include "engine/runtime/ScaleTo.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"

namespace engine {

namespace {

const char* const kDefaultTitleFont = "Helvetica";
constexpr float kDefaultTitleSize = 12;
constexpr int kBackgroundZOrder = 0;
constexpr int kTitleZOrder = 1;

}  // namespace

ControlButton* ControlButton::create()
{
    auto* button = new ControlButton();
    button->needsLayout();
    button->autorelease();
    return button;
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize)
{
    return create(title, fontName, fontSize, nullptr);
}

ControlButton* ControlButton::create(Scale9Sprite* background)
{
    ControlButton* button = create();
    button->setBackgroundSpriteForState(background, State::Normal);
    return button;
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize,
                                     Scale9Sprite* background)
{
    auto* button = new ControlButton();
    button->titles_[State::Normal] = title;
    button->titleFonts_[State::Normal] = fontName;
    button->titleSizes_[State::Normal] = fontSize;
    button->autorelease();
    // Lays the button out too.
    button->setBackgroundSpriteForState(background, State::Normal);
    return button;
}

ControlButton::ControlButton()
{
    titleLabel_ = Label::create();
    addChild(titleLabel_, kTitleZOrder);
}

ControlButton::~ControlButton() { releaseBackgrounds(); }

void ControlButton::releaseBackgrounds()
{
    for (auto& entry : backgrounds_) entry.second->release();
    backgrounds_.clear();
}

std::string ControlButton::getDescription() const
{
    return "<ControlButton | tag = " + std::to_string(getTag()) + " | title = \"" + getCurrentTitle() + "\">";
}

template <typename T>
const T* ControlButton::lookUp(const std::map<State, T>& values, State state)
{
    auto found = values.find(state);
    if (found == values.end()) found = values.find(State::Normal);
    return found == values.end() ? nullptr : &found->second;
}

void ControlButton::setTitleForState(const std::string& title, State state)
{
    titles_[state] = title;
    needsLayout();
}

std::string ControlButton::getTitleForState(State state) const
{
    const std::string* title = lookUp(titles_, state);
    return title ? *title : std::string();
}

void ControlButton::setTitleColorForState(const Color3B& color, State state)
{
    titleColors_[state] = color;
    needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const
{
    const Color3B* color = lookUp(titleColors_, state);
    return color ? *color : colors::white;
}

void ControlButton::setTitleTTFForState(const std::string& fontName, State state)
{
    titleFonts_[state] = fontName;
    needsLayout();
}

std::string ControlButton::getTitleTTFForState(State state) const
{
    const std::string* font = lookUp(titleFonts_, state);
    return font ? *font : std::string(kDefaultTitleFont);
}

void ControlButton::setTitleTTFSizeForState(float size, State state)
{
    titleSizes_[state] = size;
    needsLayout();
}

float ControlButton::getTitleTTFSizeForState(State state) const
{
    const float* size = lookUp(titleSizes_, state);
    return size ? *size : kDefaultTitleSize;
}

void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, State state)
{
    auto found = backgrounds_.find(state);
    Scale9Sprite* old = found == backgrounds_.end() ? nullptr : found->second;
    if (old == sprite) {
        needsLayout();
        return;
    }
    if (sprite) {
        sprite->retain();
        if (sprite->getParent() != this) {
            if (sprite->getParent()) sprite->removeFromParentAndCleanup(false);
            addChild(sprite, kBackgroundZOrder);
        }
        backgrounds_[state] = sprite;
    } else {
        backgrounds_.erase(state);
    }
    if (old) {
        // The same sprite may serve several states; it stays a child while any of them uses it.
        bool stillUsed = std::any_of(backgrounds_.begin(), backgrounds_.end(),
                                     [&](const auto& entry) { return entry.second == old; });
        if (!stillUsed) {
            if (currentBackground_ == old) currentBackground_ = nullptr;
            removeChild(old, true);
        }
        old->release();
    }
    needsLayout();
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) const
{
    Scale9Sprite* const* sprite = lookUp(backgrounds_, state);
    return sprite ? *sprite : nullptr;
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* frame, State state)
{
    setBackgroundSpriteForState(frame ? Scale9Sprite::createWithSpriteFrame(frame) : nullptr, state);
}

void ControlButton::setPreferredSize(const Size& size)
{
    preferredSize_ = size;
    adjustBackgroundImage_ = size.width == 0 && size.height == 0;
    needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool adjust)
{
    adjustBackgroundImage_ = adjust;
    needsLayout();
}

void ControlButton::setMargins(float marginH, float marginV)
{
    marginH_ = marginH;
    marginV_ = marginV;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& anchor)
{
    labelAnchorPoint_ = anchor;
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted)
{
    bool changed = highlighted != isHighlighted();
    Control::setHighlighted(highlighted);
    if (!changed || !zoomOnTouchDown_) return;
    stopActionByTag(kZoomActionTag);
    Action* zoom = ScaleTo::create(kZoomDuration, highlighted ? kZoomScale : 1.0f);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void ControlButton::releaseLayout()
{
    layoutHeld_ = false;
    if (!layoutDue_) return;
    layoutDue_ = false;
    needsLayout();
}

void ControlButton::needsLayout()
{
    if (layoutHeld_) {
        layoutDue_ = true;
        return;
    }
    State state = getState();
    std::string title = getTitleForState(state);
    titleLabel_->setString(title);
    titleLabel_->setFontName(getTitleTTFForState(state));
    titleLabel_->setFontSize(getTitleTTFSizeForState(state));
    titleLabel_->setColor(getTitleColorForState(state));
    titleLabel_->setAnchorPoint(labelAnchorPoint_);
    titleLabel_->setVisible(!title.empty());
    Size titleSize = title.empty() ? Size() : titleLabel_->getContentSize();

    currentBackground_ = getBackgroundSpriteForState(state);
    Size backgroundSize;
    if (adjustBackgroundImage_) {
        if (currentBackground_) backgroundSize = Size(titleSize.width + 2 * marginH_, titleSize.height + 2 * marginV_);
    } else {
        backgroundSize = Size(preferredSize_.width > 0 ? preferredSize_.width : titleSize.width,
                              preferredSize_.height > 0 ? preferredSize_.height : titleSize.height);
    }
    Size size(std::max(titleSize.width, backgroundSize.width), std::max(titleSize.height, backgroundSize.height));
    Node::setContentSize(size);
    Vec2 centre(size.width / 2, size.height / 2);
    titleLabel_->setPosition(centre);
    for (auto& entry : backgrounds_) {
        Scale9Sprite* background = entry.second;
        background->setAnchorPoint(Vec2(0.5f, 0.5f));
        background->setPreferredSize(backgroundSize);
        background->setPosition(centre);
        background->setVisible(background == currentBackground_);
    }
}

bool ControlButton::onTouchBegan(Touch* touch)
{
    if (!isTouchInside(touch)) return false;
    pushed_ = true;
    setHighlighted(true);
    sendActionsForControlEvent(EventType::TouchDown);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch)
{
    if (!pushed_) return;
    if (!isEnabled() || !isShownInTree()) {
        if (isHighlighted()) setHighlighted(false);
        return;
    }
    bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvent(EventType::DragEnter);
    } else if (inside) {
        sendActionsForControlEvent(EventType::DragInside);
    } else if (isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvent(EventType::DragExit);
    } else {
        sendActionsForControlEvent(EventType::DragOutside);
    }
}

void ControlButton::onTouchEnded(Touch* touch)
{
    if (!pushed_) return;
    pushed_ = false;
    setHighlighted(false);
    // A button disabled or hidden while pressed sends nothing for the release.
    if (!isEnabled() || !isShownInTree()) return;
    sendActionsForControlEvent(isTouchInside(touch) ? EventType::TouchUpInside : EventType::TouchUpOutside);
}

void ControlButton::onTouchCancelled(Touch*)
{
    if (!pushed_) return;
    pushed_ = false;
    setHighlighted(false);
    sendActionsForControlEvent(EventType::TouchCancel);
}

}  // namespace engine
