// Two-way choices: the panel read from "ChoicesLayer.ccbi" (compiled here from a layout source),
// its texts, its modal touch handling, the jump to the chosen label, and the screens and files
// that cannot show a choice.
#include "StoryTestSupport.h"

#include "ChoiceMembers.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutCallbackResolver.h"
#include "engine/layout/LayoutMemberBinder.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"

namespace {

using storytest::Lines;
using storytest::StoryTest;

// A panel like the devil-talk screen's: the question label and two buttons whose callbacks are
// named after the answers.
const char* const kChoicesSource = R"({
  "root": {
    "class": "CCNode",
    "properties": [{"name": "contentSize", "type": "Size", "value": [100, 100, 1]}],
    "children": [
      {"class": "CCLabelTTF", "memberTarget": "owner", "memberName": "choicesMsg", "properties": [
        {"name": "position", "type": "Position", "value": [320, 700, 0]},
        {"name": "fontName", "type": "FontTTF", "value": "kiloji.ttf"},
        {"name": "fontSize", "type": "FloatScale", "value": [30, 0]},
        {"name": "string", "type": "Text", "value": "?"}]},
      {"class": "CCControlButton", "memberTarget": "owner", "memberName": "btnChoices1", "properties": [
        {"name": "position", "type": "Position", "value": [320, 500, 0]},
        {"name": "ccControl", "type": "BlockCCControl", "value": ["choices1Click", "owner", 32]},
        {"name": "title|1", "type": "String", "value": "1"},
        {"name": "titleTTF|1", "type": "FontTTF", "value": "kiloji.ttf"},
        {"name": "titleTTFSize|1", "type": "FloatScale", "value": [30, 0]},
        {"name": "preferedSize", "type": "Size", "value": [400, 100, 0]}]},
      {"class": "CCControlButton", "memberTarget": "owner", "memberName": "btnChoices2", "properties": [
        {"name": "position", "type": "Position", "value": [320, 300, 0]},
        {"name": "ccControl", "type": "BlockCCControl", "value": ["choices2Click", "owner", 32]},
        {"name": "title|1", "type": "String", "value": "2"},
        {"name": "titleTTF|1", "type": "FontTTF", "value": "kiloji.ttf"},
        {"name": "titleTTFSize|1", "type": "FloatScale", "value": [30, 0]},
        {"name": "preferedSize", "type": "Size", "value": [400, 100, 0]}]}
    ]
  }
})";

// A screen that binds the panel's members into its manager and answers through it, as the
// devil-talk screen does; `answers` keeps the texts the answers returned.
class ChoiceScreen : public storytest::TestScreen,
                     public engine::LayoutMemberBinder,
                     public engine::LayoutCallbackResolver {
public:
    static ChoiceScreen* create()
    {
        auto* screen = new ChoiceScreen();
        screen->autorelease();
        return screen;
    }

    bool onAssignLayoutMember(engine::Ref* target, const std::string& name, engine::Node* node) override
    {
        return target == this && storytest::bindChoiceMember(*this, name, node);
    }
    engine::LayoutControlHandler onResolveLayoutControlCallback(engine::Ref* target, const std::string& name) override
    {
        if (target != this) return nullptr;
        if (name == "choices1Click") return [this](engine::Ref*, uint32_t) { answers.push_back(choices1Click()); };
        if (name == "choices2Click") return [this](engine::Ref*, uint32_t) { answers.push_back(choices2Click()); };
        return nullptr;
    }
    engine::LayoutMenuHandler onResolveLayoutMenuCallback(engine::Ref*, const std::string&) override { return nullptr; }

    std::vector<std::string> answers;

protected:
    ChoiceScreen() = default;
};

class Choices : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        storytest::writeLayout(folder_, "ChoicesLayer.ccbi", kChoicesSource);
        screen_ = ChoiceScreen::create();
        director().getRunningScene()->addChild(screen_);
        // Whatever lies beneath the panel: a listener on the screen that takes every touch.
        beneath_ = engine::EventListenerTouchOneByOne::create();
        beneath_->setSwallowTouches(true);
        beneath_->onTouchBegan = [this](engine::Touch*, engine::EventTouch*) {
            ++touchesBeneath_;
            return true;
        };
        director().getEventDispatcher().addEventListenerWithSceneGraphPriority(beneath_, screen_);
    }

    void tap(float x, float y)
    {
        static int id = 0;
        ++id;
        director().getEventDispatcher().dispatchTouchBegan(id, engine::Vec2(x, y));
        director().getEventDispatcher().dispatchTouchEnded(id, engine::Vec2(x, y));
    }

    ChoiceScreen* screen_ = nullptr;
    engine::EventListenerTouchOneByOne* beneath_ = nullptr;
    int touchesBeneath_ = 0;
};

const Lines kChoiceScript = {"before", "choices 問い L1 はい L2 いいえ", "L2", "text-two", "pause", "L1", "text-one",
                             "pause"};

TEST_F(Choices, ChoiceOpensThePanelAndTheFirstButtonReadsOnAfterItsLabel)
{
    useScenario(*screen_, 1, kChoiceScript);
    EXPECT_EQ(screen_->next(true, nullptr), "before");
    EXPECT_EQ(screen_->sceneMgr.lineNo, 2) << "the cursor moves past the choices line";
    EXPECT_TRUE(screen_->waitFlag);
    ASSERT_NE(screen_->choicesNode, nullptr);
    EXPECT_EQ(screen_->choicesNode->getParent(), screen_);
    EXPECT_EQ(screen_->choicesNode->getLocalZOrder(), 1000);
    ASSERT_NE(screen_->choicesMsg, nullptr);
    EXPECT_EQ(screen_->choicesMsg->getString(), "問い");
    using State = engine::Control::State;
    for (State state : {State::Normal, State::Selected, State::Highlighted}) {
        EXPECT_EQ(screen_->btnChoices1->getTitleForState(state), "はい");
        EXPECT_EQ(screen_->btnChoices2->getTitleForState(state), "いいえ");
    }
    EXPECT_EQ(screen_->choice1Label, "L1");
    EXPECT_EQ(screen_->choice2Label, "L2");
    EXPECT_FALSE(screen_->setButtonFlag(true)) << "the screen's buttons wait for the answer";
    takeSaves();

    // A touch beside the buttons goes nowhere.
    tap(40, 40);
    EXPECT_EQ(touchesBeneath_, 0);
    EXPECT_TRUE(screen_->answers.empty());

    audio_->clearCalls();
    tap(320, 500);
    ASSERT_EQ(screen_->answers.size(), 1u);
    EXPECT_EQ(screen_->answers[0], "text-one");
    EXPECT_EQ(screen_->sceneMgr.lineNo, 8);
    EXPECT_EQ(screen_->sceneMgr.sectionLine, 6);
    EXPECT_FALSE(screen_->waitFlag);
    EXPECT_EQ(screen_->choicesNode, nullptr);
    EXPECT_EQ(screen_->panelListener, nullptr);
    ASSERT_GE(audio_->calls().size(), 2u);
    EXPECT_EQ(audio_->calls()[1].find("playEffect ef_button.mp3 once"), 0u) << audio_->calls()[1];

    // The jump is saved with its section, then the step after the label.
    const std::vector<kSaveData> saves = takeSaves();
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].sceneMgr.lineNo, 6);
    EXPECT_EQ(saves[0].sceneMgr.sectionLine, 6);
    EXPECT_EQ(saves[1].sceneMgr.lineNo, 8);
    EXPECT_EQ(saves[1].sceneMgr.sectionLine, 6);

    // With the panel gone, touches reach the screen again.
    tap(40, 40);
    EXPECT_EQ(touchesBeneath_, 1);
}

TEST_F(Choices, SecondButtonTakesTheSecondLabel)
{
    useScenario(*screen_, 1, kChoiceScript);
    screen_->next(true, nullptr);
    tap(320, 300);
    ASSERT_EQ(screen_->answers.size(), 1u);
    EXPECT_EQ(screen_->answers[0], "text-two");
    EXPECT_EQ(screen_->sceneMgr.lineNo, 5);
    EXPECT_EQ(screen_->sceneMgr.sectionLine, 3);
}

TEST_F(Choices, LabelOnlyBeforeTheChoiceIsNotFoundAndTheScreenReadsOn)
{
    useScenario(*screen_, 1, {"L1", "a", "L1 x", "choices Q L1 T1 L2 T2", "after", "pause", "L2", "two"});
    EXPECT_EQ(screen_->getNextPtr("L1", 0), 0);
    EXPECT_EQ(screen_->getNextPtr("L1", 1), -1) << "a line with more than the label is no label";
    EXPECT_EQ(screen_->getNextPtr("L2", 0), 6);
    EXPECT_EQ(screen_->getNextPtr("L2", 7), -1);
    screen_->sceneMgr.lineNo = 3;
    screen_->next(true, nullptr);
    ASSERT_TRUE(screen_->waitFlag);
    takeSaves();

    engine::LogCapture log;
    tap(320, 500);
    ASSERT_EQ(screen_->answers.size(), 1u);
    EXPECT_EQ(screen_->answers[0], "");
    EXPECT_TRUE(log.contains("choice label \"L1\" is not found"));
    EXPECT_EQ(screen_->sceneMgr.lineNo, 4) << "the story does not move";
    EXPECT_EQ(screen_->choicesNode, nullptr);
    EXPECT_TRUE(takeSaves().empty());
    EXPECT_FALSE(screen_->waitFlag) << "the screen's buttons work again";
    EXPECT_TRUE(screen_->setButtonFlag(false));
    EXPECT_EQ(screen_->next(true, nullptr), "after");
}

TEST_F(Choices, ScreenThatCannotShowAChoiceEndsTheStepAsAPause)
{
    struct Case {
        const char* name;
        bool bindsMembers;
        bool layoutPresent;
        const char* logged;
    };
    const Case cases[] = {
        {"a screen that binds no choice members", false, true, "binds no choice members"},
        {"no ChoicesLayer.ccbi", true, false, "\"ChoicesLayer.ccbi\" cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.layoutPresent) std::remove(folder_.file("ChoicesLayer.ccbi").c_str());
        storytest::TestScreen* plain = storytest::TestScreen::create();
        SceneManagement* manager = c.bindsMembers ? static_cast<SceneManagement*>(screen_) : plain;
        director().getRunningScene()->addChild(plain);
        useScenario(*manager, 1, {"a", "choices Q L1 T1 L2 T2", "b", "pause", "L1", "c"});
        manager->sceneMgr.lineNo = 0;
        engine::LogCapture log;
        EXPECT_EQ(manager->next(true, nullptr), "a");
        EXPECT_EQ(manager->sceneMgr.lineNo, 2);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_FALSE(manager->waitFlag);
        EXPECT_EQ(manager->choicesNode, nullptr);
        EXPECT_EQ(manager->panelListener, nullptr);
        EXPECT_EQ(manager->choicesMsg, nullptr);
        EXPECT_EQ(manager->next(true, nullptr), "b");
        tap(40, 40);
        EXPECT_EQ(touchesBeneath_, 1) << "nothing swallows the screen's touches";
        touchesBeneath_ = 0;
        plain->removeFromParent();
    }
}

TEST_F(Choices, ReplayOpensAnOpenChoiceAgain)
{
    useScenario(*screen_, 1, kChoiceScript);
    screen_->sceneMgr.lineNo = 2;
    kSceneMgr scratch = screen_->sceneMgr;
    scratch.lineNo = 0;
    EXPECT_EQ(screen_->next(false, &scratch), "before");
    EXPECT_EQ(scratch.lineNo, 2);
    EXPECT_TRUE(screen_->waitFlag);
    ASSERT_NE(screen_->choicesNode, nullptr);
    EXPECT_TRUE(takeSaves().empty());
    tap(320, 500);
    ASSERT_EQ(screen_->answers.size(), 1u);
    EXPECT_EQ(screen_->answers[0], "text-one");
}

}  // namespace
