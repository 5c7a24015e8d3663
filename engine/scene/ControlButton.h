// A push button: a nine-slice background and a text title, each chosen per state (a state
// without its own uses the normal state's), sized around the title or to a preferred size.
//
// Touch: a press inside highlights the button and sends touch-down; moving out and back in
// un-highlights and highlights it again (drag exit / enter); releasing inside sends
// touch-up-inside to every action registered for it, releasing outside sends touch-up-outside.
//
// Size: while "adjust background to title" is on (the default, and whenever the preferred size
// is (0, 0)) the background is the title plus the margins on each side; otherwise it is the
// preferred size, an axis left at 0 taking the title's. The content size holds both, with the
// title (at its label anchor point) and the background centred in it.
#pragma once

#include <map>
#include <string>

#include "engine/base/Color.h"
#include "engine/scene/Control.h"

namespace engine {

class Label;
class Scale9Sprite;
class SpriteFrame;

class ControlButton : public Control {
public:
    static constexpr float kDefaultMarginH = 24;
    static constexpr float kDefaultMarginV = 12;
    // The scale a zooming button grows to while highlighted, and how fast.
    static constexpr float kZoomScale = 1.1f;
    static constexpr float kZoomDuration = 0.05f;
    static constexpr int kZoomActionTag = 0xb7700;

    // No title, no background.
    static ControlButton* create();
    // The title in the font at the size for the normal state; no background.
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    // The background for the normal state; null gives none.
    static ControlButton* create(Scale9Sprite* background);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize,
                                 Scale9Sprite* background);
    ~ControlButton() override;

    std::string getDescription() const override;

    // Per-state appearance. A state never set falls back to the normal state's value.
    void setTitleForState(const std::string& title, State state);
    std::string getTitleForState(State state) const;
    void setTitleColorForState(const Color3B& color, State state);
    Color3B getTitleColorForState(State state) const;
    void setTitleTTFForState(const std::string& fontName, State state);
    std::string getTitleTTFForState(State state) const;
    void setTitleTTFSizeForState(float size, State state);
    float getTitleTTFSizeForState(State state) const;
    // The button retains the sprite; null removes the state's own background.
    void setBackgroundSpriteForState(Scale9Sprite* sprite, State state);
    Scale9Sprite* getBackgroundSpriteForState(State state) const;
    // A new nine-slice sprite over the frame; null removes the state's own background.
    void setBackgroundSpriteFrameForState(SpriteFrame* frame, State state);

    // What the current state shows.
    Label* getTitleLabel() const { return titleLabel_; }
    Scale9Sprite* getBackgroundSprite() const { return currentBackground_; }
    std::string getCurrentTitle() const { return getTitleForState(getState()); }

    // (0, 0) turns "adjust background to title" on; any other size turns it off.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize_; }
    void setAdjustBackgroundImage(bool adjust);
    bool doesAdjustBackgroundImage() const { return adjustBackgroundImage_; }
    void setMargins(float marginH, float marginV);
    float getHorizontalMargin() const { return marginH_; }
    float getVerticalMargin() const { return marginV_; }
    void setZoomOnTouchDown(bool zoom) { zoomOnTouchDown_ = zoom; }
    bool getZoomOnTouchDown() const { return zoomOnTouchDown_; }
    void setLabelAnchorPoint(const Vec2& anchor);
    const Vec2& getLabelAnchorPoint() const { return labelAnchorPoint_; }

    void setHighlighted(bool highlighted) override;

    // While held, a change only marks the layout as due; releasing lays the button out once if
    // any change did. The layout depends on the button's values alone, not on their order, so a
    // builder applying many values in a row ends with the geometry it would have had.
    void holdLayout() { layoutHeld_ = true; }
    void releaseLayout();

protected:
    ControlButton();
    void needsLayout() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

private:
    template <typename T>
    static const T* lookUp(const std::map<State, T>& values, State state);
    void releaseBackgrounds();

    Label* titleLabel_ = nullptr;  // a child
    std::map<State, std::string> titles_;
    std::map<State, Color3B> titleColors_;
    std::map<State, std::string> titleFonts_;
    std::map<State, float> titleSizes_;
    std::map<State, Scale9Sprite*> backgrounds_;  // each retained and a child, shown for its state
    Scale9Sprite* currentBackground_ = nullptr;
    Size preferredSize_;
    bool adjustBackgroundImage_ = true;
    float marginH_ = kDefaultMarginH;
    float marginV_ = kDefaultMarginV;
    bool zoomOnTouchDown_ = true;
    Vec2 labelAnchorPoint_{0.5f, 0.5f};
    bool pushed_ = false;  // a touch that began on the button is being followed
    bool layoutHeld_ = false;
    bool layoutDue_ = false;
};

}  // namespace engine
