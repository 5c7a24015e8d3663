#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "support/TemporaryFolder.h"

using engine::Control;
using engine::ControlButton;
using engine::Director;
using engine::Scale9Sprite;
using engine::Size;
using engine::Vec2;
using State = engine::Control::State;
using Event = engine::Control::EventType;

namespace {

class ControlButtonTest : public ::testing::Test {
protected:
    // A titled button with a background, centred at (320, 480) inside a plain parent node.
    void SetUp() override
    {
        director().reset();
        engine::FileUtils::getInstance().setSearchPaths({folder_.path()});
        scene_ = engine::Scene::create();
        director().runWithScene(scene_);
        parent_ = engine::Node::create();
        scene_->addChild(parent_);
        button_ = makeButton("OK");
        parent_->addChild(button_);
    }
    void TearDown() override { director().reset(); }

    static Director& director() { return Director::getInstance(); }
    static Scale9Sprite* background()
    {
        engine::Texture* texture = engine::Texture::create(30, 30);
        return Scale9Sprite::createWithTexture(texture, engine::Rect(0, 0, 30, 30), engine::Rect(10, 10, 10, 10));
    }
    ControlButton* makeButton(const std::string& title)
    {
        ControlButton* button = ControlButton::create(title, "kiloji.ttf", 24, background());
        button->setPosition(320, 480);
        return button;
    }
    // Records every event sent by a button, tagged with a name per registration.
    void listen(ControlButton* button, const std::string& name, unsigned mask)
    {
        button->addTargetWithActionForControlEvents(
            nullptr,
            [this, name](engine::Ref*, Event event) {
                journal_.push_back(name + " " + std::to_string(Control::bit(event)));
            },
            mask);
    }
    static void tap(const Vec2& down, const Vec2& up)
    {
        auto& dispatcher = director().getEventDispatcher();
        dispatcher.dispatchTouchBegan(1, down);
        if (!(up == down)) dispatcher.dispatchTouchMoved(1, up);
        dispatcher.dispatchTouchEnded(1, up);
    }
    size_t count(const std::string& entry) const
    {
        return static_cast<size_t>(std::count(journal_.begin(), journal_.end(), entry));
    }

    testsupport::TemporaryFolder folder_{"control-button-test"};
    engine::Scene* scene_ = nullptr;
    engine::Node* parent_ = nullptr;
    ControlButton* button_ = nullptr;
    std::vector<std::string> journal_;
};

const Vec2 kCentre(320, 480);
const Vec2 kFarAway(20, 20);
const std::string kUpInside = " 32";
const std::string kUpOutside = " 64";

TEST_F(ControlButtonTest, PressInsideHighlightsAndReleaseInsideFiresEachTargetOnce)
{
    listen(button_, "first", Control::bit(Event::TouchUpInside));
    listen(button_, "second", Control::bit(Event::TouchUpInside));
    listen(button_, "down", Control::bit(Event::TouchDown) | Control::bit(Event::TouchUpOutside));

    director().getEventDispatcher().dispatchTouchBegan(1, kCentre);
    EXPECT_TRUE(button_->isHighlighted());
    EXPECT_EQ(button_->getState(), State::Highlighted);
    EXPECT_EQ(journal_, (std::vector<std::string>{"down 1"}));

    director().getEventDispatcher().dispatchTouchEnded(1, kCentre + Vec2(3, 3));
    EXPECT_FALSE(button_->isHighlighted());
    EXPECT_EQ(journal_, (std::vector<std::string>{"down 1", "first 32", "second 32"}));
}

TEST_F(ControlButtonTest, ReleaseOutsideFiresNoUpInsideAndDraggingOutRemovesTheHighlight)
{
    listen(button_, "b", Control::kAllEvents);
    auto& dispatcher = director().getEventDispatcher();
    dispatcher.dispatchTouchBegan(1, kCentre);
    dispatcher.dispatchTouchMoved(1, kFarAway);
    EXPECT_FALSE(button_->isHighlighted());
    dispatcher.dispatchTouchMoved(1, kCentre);
    EXPECT_TRUE(button_->isHighlighted());
    dispatcher.dispatchTouchMoved(1, kFarAway);
    dispatcher.dispatchTouchEnded(1, kFarAway);
    EXPECT_EQ(journal_, (std::vector<std::string>{"b 1", "b 16", "b 8", "b 16", "b 64"}));
    EXPECT_EQ(count("b" + kUpInside), 0u);

    // A press that starts outside is not the button's at all.
    journal_.clear();
    tap(kFarAway, kCentre);
    EXPECT_TRUE(journal_.empty());
}

// The button takes no touch while it is disabled or it or an ancestor is hidden; the touch then
// reaches the button behind it. When the front button takes it, it swallows it.
TEST_F(ControlButtonTest, HiddenOrDisabledButtonTakesNoTouch)
{
    ControlButton* behind = makeButton("behind");
    scene_->addChild(behind, -1);
    listen(button_, "front", Control::bit(Event::TouchUpInside));
    listen(behind, "behind", Control::bit(Event::TouchUpInside));

    struct Case {
        const char* what;
        bool parentVisible;
        bool buttonVisible;
        bool enabled;
        const char* fires;
    };
    const Case cases[] = {
        {"shown and enabled", true, true, true, "front"},
        {"hidden parent", false, true, true, "behind"},
        {"hidden button", true, false, true, "behind"},
        {"disabled", true, true, false, "behind"},
    };
    for (const Case& c : cases) {
        parent_->setVisible(c.parentVisible);
        button_->setVisible(c.buttonVisible);
        button_->setEnabled(c.enabled);
        journal_.clear();
        tap(kCentre, kCentre);
        EXPECT_EQ(journal_, (std::vector<std::string>{std::string(c.fires) + kUpInside})) << c.what;
        EXPECT_FALSE(button_->isHighlighted()) << c.what;
    }

    // Any hidden ancestor counts, not just the parent.
    parent_->setVisible(true);
    button_->setVisible(true);
    button_->setEnabled(true);
    engine::Node* inner = engine::Node::create();
    parent_->addChild(inner);
    button_->retain();
    button_->removeFromParentAndCleanup(false);
    inner->addChild(button_);
    button_->release();
    journal_.clear();
    tap(kCentre, kCentre);
    EXPECT_EQ(journal_, (std::vector<std::string>{std::string("front") + kUpInside}));
    parent_->setVisible(false);
    journal_.clear();
    tap(kCentre, kCentre);
    EXPECT_EQ(journal_, (std::vector<std::string>{std::string("behind") + kUpInside}));

    // Disabled while pressed: the release sends nothing.
    parent_->setVisible(true);
    journal_.clear();
    director().getEventDispatcher().dispatchTouchBegan(1, kCentre);
    button_->setEnabled(false);
    director().getEventDispatcher().dispatchTouchEnded(1, kCentre);
    EXPECT_TRUE(journal_.empty());
}

TEST_F(ControlButtonTest, TitleAndColourFollowTheStateWithTheNormalStateAsFallback)
{
    button_->setTitleForState("Tap", State::Normal);
    button_->setTitleForState("Pressed", State::Highlighted);
    button_->setTitleColorForState(engine::Color3B{1, 2, 3}, State::Normal);
    button_->setTitleColorForState(engine::Color3B{9, 9, 9}, State::Disabled);

    struct Case {
        const char* what;
        bool highlighted;
        bool enabled;
        const char* title;
        engine::Color3B color;
    };
    const Case cases[] = {
        {"normal", false, true, "Tap", {1, 2, 3}},
        {"highlighted", true, true, "Pressed", {1, 2, 3}},
        {"disabled", false, false, "Tap", {9, 9, 9}},
        {"disabled wins over highlighted", true, false, "Tap", {9, 9, 9}},
    };
    for (const Case& c : cases) {
        button_->setHighlighted(c.highlighted);
        button_->setEnabled(c.enabled);
        EXPECT_EQ(button_->getTitleLabel()->getString(), c.title) << c.what;
        EXPECT_EQ(button_->getCurrentTitle(), c.title) << c.what;
        EXPECT_EQ(button_->getTitleLabel()->getColor(), c.color) << c.what;
    }

    // The title keeps its font and size across states unless a state sets its own.
    EXPECT_EQ(button_->getTitleTTFForState(State::Selected), "kiloji.ttf");
    EXPECT_FLOAT_EQ(button_->getTitleTTFSizeForState(State::Highlighted), 24);
    button_->setEnabled(true);
    button_->setHighlighted(false);
    button_->setTitleForState("", State::Normal);
    EXPECT_FALSE(button_->getTitleLabel()->isVisible());
}

TEST_F(ControlButtonTest, SizeWrapsTheTitleOrTakesThePreferredSize)
{
    Size title = button_->getTitleLabel()->getContentSize();
    ASSERT_GT(title.width, 0);
    ASSERT_TRUE(button_->doesAdjustBackgroundImage());
    Size adjusted(title.width + 2 * ControlButton::kDefaultMarginH, title.height + 2 * ControlButton::kDefaultMarginV);
    EXPECT_EQ(button_->getContentSize(), adjusted);
    EXPECT_EQ(button_->getBackgroundSprite()->getContentSize(), adjusted);

    button_->setPreferredSize(Size(200, 80));
    EXPECT_FALSE(button_->doesAdjustBackgroundImage());
    EXPECT_EQ(button_->getContentSize(), Size(200, 80));
    EXPECT_EQ(button_->getBackgroundSprite()->getPreferredSize(), Size(200, 80));
    // The title sits in the middle.
    EXPECT_EQ(button_->getTitleLabel()->getPosition(), Vec2(100, 40));

    button_->setPreferredSize(Size(200, 0));
    EXPECT_EQ(button_->getContentSize(), Size(200, title.height));

    // Touches follow the size: (320 + 90, 480) is inside 200 wide, outside the adjusted width.
    listen(button_, "b", Control::bit(Event::TouchUpInside));
    tap(Vec2(410, 480), Vec2(410, 480));
    EXPECT_EQ(count("b" + kUpInside), 1u);
    button_->setPreferredSize(Size(0, 0));
    EXPECT_TRUE(button_->doesAdjustBackgroundImage());
    ASSERT_LT(button_->getContentSize().width / 2, 90);
    tap(Vec2(410, 480), Vec2(410, 480));
    EXPECT_EQ(count("b" + kUpInside), 1u);
}

TEST_F(ControlButtonTest, BackgroundPerStateShowsOnlyTheCurrentOne)
{
    Scale9Sprite* normal = button_->getBackgroundSpriteForState(State::Normal);
    Scale9Sprite* pressed = background();
    button_->setBackgroundSpriteForState(pressed, State::Highlighted);
    EXPECT_EQ(button_->getBackgroundSpriteForState(State::Disabled), normal);  // falls back

    button_->setHighlighted(true);
    EXPECT_EQ(button_->getBackgroundSprite(), pressed);
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    button_->setHighlighted(false);
    EXPECT_EQ(button_->getBackgroundSprite(), normal);
    EXPECT_FALSE(pressed->isVisible());

    // Replacing a state's background takes the old one out of the button.
    Scale9Sprite* other = background();
    button_->setBackgroundSpriteForState(other, State::Highlighted);
    EXPECT_EQ(pressed->getParent(), nullptr);
    EXPECT_EQ(other->getParent(), button_);
}

TEST_F(ControlButtonTest, ActionsAreSentPerEventInOrderAndCanBeRemovedByTarget)
{
    engine::Node* owner = engine::Node::create();
    std::vector<std::string> calls;
    button_->addTargetWithActionForControlEvent(
        owner, [&](engine::Ref* sender, Event) { calls.push_back(sender == button_ ? "owner" : "wrong sender"); },
        Event::TouchUpInside);
    listen(button_, "other", Control::bit(Event::TouchUpInside) | Control::bit(Event::ValueChanged));
    EXPECT_EQ(button_->getActionCount(Event::TouchUpInside), 2u);

    button_->sendActionsForControlEvents(Control::bit(Event::TouchUpInside) | Control::bit(Event::ValueChanged));
    EXPECT_EQ(calls, (std::vector<std::string>{"owner"}));
    EXPECT_EQ(journal_, (std::vector<std::string>{"other 32", "other 256"}));

    button_->removeTargetWithActionForControlEvents(owner, Control::kAllEvents);
    EXPECT_EQ(button_->getActionCount(Event::TouchUpInside), 1u);
    button_->removeTargetWithActionForControlEvents(nullptr, Control::bit(Event::TouchUpInside));
    EXPECT_EQ(button_->getActionCount(Event::TouchUpInside), 0u);
    EXPECT_EQ(button_->getActionCount(Event::ValueChanged), 1u);

    // An action may take its own button out of the scene.
    button_->addTargetWithActionForControlEvent(
        nullptr, [&](engine::Ref*, Event) { button_->removeFromParent(); }, Event::TouchUpInside);
    listen(button_, "after", Control::bit(Event::TouchUpInside));
    tap(kCentre, kCentre);
    EXPECT_EQ(button_->getParent(), nullptr);
    EXPECT_EQ(count("after" + kUpInside), 1u);
}

TEST_F(ControlButtonTest, ZoomsWhileHighlightedWhenAsked)
{
    director().getEventDispatcher().dispatchTouchBegan(1, kCentre);
    director().mainLoopStep(0.1f);
    EXPECT_FLOAT_EQ(button_->getScale(), ControlButton::kZoomScale);
    director().getEventDispatcher().dispatchTouchEnded(1, kCentre);
    director().mainLoopStep(0.1f);
    EXPECT_FLOAT_EQ(button_->getScale(), 1);

    button_->setZoomOnTouchDown(false);
    director().getEventDispatcher().dispatchTouchBegan(1, kCentre);
    director().mainLoopStep(0.1f);
    EXPECT_FLOAT_EQ(button_->getScale(), 1);
    EXPECT_TRUE(button_->isHighlighted());
}

}  // namespace
