#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Classes/screens/ReadScreenTestSupport.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "screens/AkumaTalkSceneLayer.h"
#include "ui/TableViewCustom.h"

namespace {

using engine::Color3B;
using engine::Label;
using engine::Sprite;
using engine::Vec2;
using readtest::Lines;

const Color3B kBlack{0, 0, 0};
const Color3B kDimmed{100, 100, 100};

// Several lines at the chat's wrap width.
const std::string kLong =
    "おまえの願いをひとつだけかなえてやろう。そのかわり、おまえの大切なものをひとつもらう。"
    "さあ、よく考えて答えるがいい。時間はたっぷりあるのだからな。";

class AkumaTalk : public readtest::ReadScreenTest {
protected:
    AkumaTalkSceneLayer* openTalk(const Lines& lines, const kSceneMgr& state, bool restore)
    {
        screen_ = open<AkumaTalkSceneLayer>(AkumaTalkSceneLayer::kMode, lines, state, restore);
        return screen_;
    }
    AkumaTalkSceneLayer* openTalk(const Lines& lines) { return openTalk(lines, atStart(1), false); }

    // The height a message label has: wrapped at 530 by the real font at size 28.
    static float heightOf(const std::string& text)
    {
        return Label::create(text, "kiloji.ttf", 28, engine::Size(530, 0))->getContentSize().height;
    }
    std::vector<Label*> labels() const
    {
        std::vector<Label*> result;
        for (engine::Node* child : screen_->msgContainer->getChildren())
            if (auto* label = dynamic_cast<Label*>(child)) result.push_back(label);
        return result;
    }
    std::vector<Sprite*> bubbles() const
    {
        std::vector<Sprite*> result;
        for (engine::Node* child : screen_->msgContainer->getChildren())
            if (auto* sprite = dynamic_cast<Sprite*>(child)) result.push_back(sprite);
        return result;
    }
    void tapNext() { tap(buttonOf(screen_)); }

    AkumaTalkSceneLayer* screen_ = nullptr;
};

TEST_F(AkumaTalk, OpensFromItsLayoutWithTheChatAreaAndMusic)
{
    ASSERT_NE(openTalk({"pause"}), nullptr);
    ASSERT_NE(screen_->scView, nullptr);
    ASSERT_NE(screen_->msgContainer, nullptr);
    EXPECT_EQ(screen_->scView->getContainer(), screen_->msgContainer);
    EXPECT_EQ(screen_->msgContainer->getContentSize(), engine::Size(600, 435));
    EXPECT_EQ(screen_->scView->getContentOffset(), screen_->scView->maxContainerOffset());
    ASSERT_NE(screen_->scrollBar, nullptr);
    EXPECT_EQ(screen_->scrollBar->getScrollView(), screen_->scView);
    EXPECT_EQ(screen_->owner, screen_);
    EXPECT_NE(buttonOf(screen_), nullptr) << "the next button";
    EXPECT_TRUE(musicStarted("akuma.mp3"));
}

// One message per case, opened by the script: where its label goes, whether it has a bubble and
// of which side, and where the cursor ends.
TEST_F(AkumaTalk, BubbleSides)
{
    struct Case {
        const char* line;
        const char* shown;
        const char* bubble;  // picture, or null for none
        float labelX;
        bool cursorMoves;
        bool gap;
    };
    const Case cases[] = {
        {"ようこそ left", "ようこそ", "msgLeft.png", 50, true, true},
        {"ようこそ right", "ようこそ", "msgRight.png", 30, true, true},
        {"ようこそ", "ようこそ", nullptr, 30, true, false},
        {"ようこそ まんなか left", "ようこそ", "msgLeft.png", 50, true, true},
        {"ようこそ up", "ようこそ", nullptr, 30, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_NE(openTalk({c.line, "pause"}), nullptr);
        const std::vector<Label*> shown = labels();
        ASSERT_EQ(shown.size(), 1u);
        Label* label = shown[0];
        const float h = heightOf(c.shown);
        EXPECT_EQ(label->getString(), c.shown);
        EXPECT_EQ(label->getPosition(), Vec2(c.labelX, 425));
        EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 1));
        EXPECT_EQ(label->getFontSize(), 28);
        EXPECT_EQ(label->getContentSize().height, h);
        EXPECT_EQ(label->getDimensions(), label->getContentSize());
        EXPECT_EQ(label->getLocalZOrder(), 5);
        EXPECT_EQ(label->getColor(), kBlack);

        const std::vector<Sprite*> drawn = bubbles();
        if (c.bubble) {
            ASSERT_EQ(drawn.size(), 1u);
            Sprite* bubble = drawn[0];
            EXPECT_EQ(bubble->getTexture(), engine::TextureCache::getInstance().addImage(c.bubble));
            EXPECT_EQ(bubble->getAnchorPoint(), Vec2(0, 1));
            EXPECT_EQ(bubble->getPosition(), Vec2(0, 432));
            EXPECT_FLOAT_EQ(bubble->getScaleY(), h / bubble->getContentSize().height + 0.15f);
            EXPECT_EQ(bubble->getScaleX(), 1);
            EXPECT_EQ(bubble->getLocalZOrder(), 4);
            EXPECT_EQ(screen_->lastMsgNodes, 2);
        } else {
            EXPECT_TRUE(drawn.empty());
        }
        const float expectedNext = c.cursorMoves ? 425 - h - (c.gap ? 25 : 0) : 425;
        EXPECT_FLOAT_EQ(screen_->msgNextY, expectedNext);
    }
}

TEST_F(AkumaTalk, AnUnknownSideLeavesTheNextMessageOverItAndColoursAlone)
{
    ASSERT_NE(openTalk({"一つ目 left", "pause", "二つ目 up", "pause", "三つ目", "pause"}), nullptr);
    const float afterFirst = screen_->msgNextY;
    tapNext();
    ASSERT_EQ(labels().size(), 2u);
    EXPECT_EQ(labels()[1]->getPositionY(), afterFirst) << "shown at the cursor";
    EXPECT_FLOAT_EQ(screen_->msgNextY, afterFirst) << "the cursor did not move";
    EXPECT_EQ(labels()[0]->getColor(), kBlack) << "older messages are not dimmed";
    EXPECT_EQ(bubbles()[0]->getColor(), engine::colors::white);
    tapNext();
    ASSERT_EQ(labels().size(), 3u);
    EXPECT_EQ(labels()[2]->getPositionY(), afterFirst) << "laid out over the unknown one";
}

TEST_F(AkumaTalk, ExactlyTheOlderNodesAreDimmed)
{
    ASSERT_NE(openTalk({"一 left", "pause", "二", "pause", "三 right", "pause", "四", "pause"}), nullptr);
    // After each message: how many nodes the container holds and which stay black.
    const auto blackNodes = [this] {
        std::vector<engine::Node*> black;
        for (engine::Node* child : screen_->msgContainer->getChildren()) {
            if (child->getColor() == kBlack || child->getColor() == engine::colors::white) {
                black.push_back(child);
            } else {
                EXPECT_EQ(child->getColor(), kDimmed);
            }
        }
        return black;
    };
    EXPECT_EQ(blackNodes().size(), 2u) << "the first message: label and bubble";

    tapNext();
    std::vector<engine::Node*> black = blackNodes();
    ASSERT_EQ(black.size(), 1u) << "after a plain message only its label";
    EXPECT_EQ(black[0], labels()[1]);

    tapNext();
    black = blackNodes();
    ASSERT_EQ(black.size(), 2u) << "after a bubble message its label and bubble";
    EXPECT_NE(std::find(black.begin(), black.end(), labels()[2]), black.end());
    EXPECT_NE(std::find(black.begin(), black.end(), bubbles()[1]), black.end());

    tapNext();
    black = blackNodes();
    ASSERT_EQ(black.size(), 1u);
    EXPECT_EQ(black[0], labels()[3]);
    EXPECT_EQ(screen_->msgContainer->getChildrenCount(), 6u);
}

TEST_F(AkumaTalk, TheContainerGrowsByTheOverflowAndScrollsToTheNewest)
{
    Lines lines;
    for (int i = 0; i < 5; ++i) {
        lines.push_back(kLong);
        lines.push_back("pause");
    }
    ASSERT_NE(openTalk(lines), nullptr);
    const float h = heightOf(kLong);
    ASSERT_GT(h, 100) << "a message of several lines";
    int taps = 0;
    while (screen_->msgNextY - h >= 0) {
        tapNext();
        ASSERT_LT(++taps, 5);
    }
    const float cursor = screen_->msgNextY;
    const std::vector<Label*> before = labels();
    std::vector<float> tops;
    for (Label* label : before) tops.push_back(label->getPositionY());
    const float offsetBefore = screen_->scView->getContentOffset().y;

    tapNext();
    const int grow = std::abs(int(cursor) - 7 - int(h));
    Label* newest = labels().back();
    // The first growth since start-up: sized from the new label's place.
    EXPECT_TRUE(AkumaTalkSceneLayer::containerGrown);
    EXPECT_FLOAT_EQ(screen_->msgContainer->getContentSize().height, (442 - cursor) + h);
    EXPECT_EQ(screen_->msgContainer->getContentSize().width, 600);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_FLOAT_EQ(before[i]->getPositionY(), tops[i] + grow) << i;
        EXPECT_EQ(before[i]->getColor(), kDimmed) << i;
    }
    EXPECT_FLOAT_EQ(newest->getPositionY(), cursor + grow);
    EXPECT_NEAR(newest->getPositionY() - h, 7, 1) << "the newest ends just above the bottom edge";
    EXPECT_FLOAT_EQ(screen_->msgNextY, cursor + grow - h);
    EXPECT_FLOAT_EQ(screen_->scView->getContentOffset().y, offsetBefore - grow) << "nothing jumps at once";
    frames(0.6f);
    EXPECT_FLOAT_EQ(screen_->scView->getContentOffset().y, screen_->scView->maxContainerOffset().y)
        << "scrolled to the newest";

    // Later growths add to the height.
    const float height = screen_->msgContainer->getContentSize().height;
    const float next = screen_->msgNextY;
    tapNext();
    EXPECT_FLOAT_EQ(screen_->msgContainer->getContentSize().height, height + std::abs(int(next) - 7 - int(h)));

    // So does the first growth on a later visit to the screen.
    ASSERT_NE(openTalk(lines), nullptr);
    for (taps = 0; screen_->msgNextY - h >= 0; ++taps) {
        ASSERT_LT(taps, 4);
        tapNext();
    }
    const float laterCursor = screen_->msgNextY;
    tapNext();
    EXPECT_FLOAT_EQ(screen_->msgContainer->getContentSize().height, 435 + std::abs(int(laterCursor) - 7 - int(h)));
}

// A first overflow on a tall bubble: the container takes the bubble's drawn height, so every
// message of the chat, the first one included, lies inside it where scrolling reaches.
TEST_F(AkumaTalk, ATallFirstOverflowOnABubbleKeepsEveryMessageInsideTheContainer)
{
    Lines lines;
    for (int i = 0; i < 6; ++i) {
        lines.push_back(kLong + (i % 2 ? " right" : " left"));
        lines.push_back("pause");
    }
    ASSERT_NE(openTalk(lines), nullptr);
    const float h = heightOf(kLong);
    ASSERT_GT(h, 100) << "a message of three lines or more";
    int taps = 0;
    while (screen_->msgNextY - h >= 0) {
        tapNext();
        ASSERT_LT(++taps, 5);
    }
    const float cursor = screen_->msgNextY;
    tapNext();
    ASSERT_TRUE(AkumaTalkSceneLayer::containerGrown);
    Sprite* bubble = bubbles().back();
    const float drawn = bubble->getContentSize().height * bubble->getScaleY();
    ASSERT_GT(drawn, bubble->getContentSize().height + 3) << "the scaled height differs from the picture's";
    EXPECT_FLOAT_EQ(screen_->msgContainer->getContentSize().height, (442 - (cursor + 7)) + drawn);

    for (int more = 0; more < 3; ++more) {
        const float height = screen_->msgContainer->getContentSize().height;
        for (Label* label : labels()) {
            EXPECT_LE(label->getPositionY(), height) << label->getString();
            EXPECT_GE(label->getPositionY() - label->getContentSize().height, 0) << label->getString();
        }
        tapNext();
    }
}

TEST_F(AkumaTalk, NextIsRefusedWhileAStepIsHandledOrAChoiceIsOpen)
{
    ASSERT_NE(openTalk({"一", "pause", "二", "pause", "三", "pause"}), nullptr);
    screen_->buttonFlag = true;
    tapNext();
    EXPECT_EQ(labels().size(), 1u);
    screen_->buttonFlag = false;
    screen_->waitFlag = true;
    tapNext();
    EXPECT_EQ(labels().size(), 1u);
    screen_->waitFlag = false;
    tapNext();
    EXPECT_EQ(labels().size(), 2u);
    EXPECT_FALSE(screen_->buttonFlag) << "released by the message";
    EXPECT_EQ(effectPlays("ef_button.mp3"), 1u);
}

// The choice panel: question and titles from the script, buttons that answer by touch, jump to
// their labels and save the new section.
const Lines kChoiceScript = {
    "あくまが来た left",                           // 0
    "pause",                                       // 1
    "choices どうする？ L1 ついていく L2 にげる",  // 2
    "迷っている",                                  // 3
    "L1",                                          // 4
    "ついていった right",                          // 5
    "pause",                                       // 6
    "L2",                                          // 7
    "にげだした",                                  // 8
    "pause",                                       // 9
};

TEST_F(AkumaTalk, ChoicesAreAnsweredThroughThePanelsButtons)
{
    struct Case {
        bool first;
        const char* shown;
        int32_t section;  // the line after the chosen label
        int32_t line;     // after the branch's first step
    };
    for (const Case& c : {Case{true, "ついていった", 5, 7}, Case{false, "にげだした", 8, 10}}) {
        SCOPED_TRACE(c.shown);
        ASSERT_NE(openTalk(kChoiceScript), nullptr);
        tapNext();
        ASSERT_NE(screen_->choicesNode, nullptr) << "the step opened the panel";
        EXPECT_TRUE(screen_->waitFlag);
        EXPECT_FALSE(screen_->buttonFlag);
        EXPECT_EQ(screen_->choicesNode->getParent(), screen_);
        EXPECT_EQ(screen_->choicesNode->getLocalZOrder(), 1000);
        ASSERT_NE(screen_->choicesMsg, nullptr);
        ASSERT_NE(screen_->btnChoices1, nullptr);
        ASSERT_NE(screen_->btnChoices2, nullptr);
        EXPECT_EQ(screen_->choicesMsg->getString(), "どうする？");
        using State = engine::Control::State;
        for (State state : {State::Normal, State::Selected, State::Highlighted}) {
            EXPECT_EQ(screen_->btnChoices1->getTitleForState(state), "ついていく");
            EXPECT_EQ(screen_->btnChoices2->getTitleForState(state), "にげる");
        }
        EXPECT_EQ(labels().size(), 1u) << "the choices step shows no message";
        takeSaves();
        const size_t sounds = effectPlays("ef_button.mp3");

        tap(c.first ? screen_->btnChoices1 : screen_->btnChoices2);
        EXPECT_EQ(screen_->choicesNode, nullptr) << "the panel is closed";
        EXPECT_EQ(screen_->panelListener, nullptr);
        EXPECT_FALSE(screen_->waitFlag);
        EXPECT_EQ(effectPlays("ef_button.mp3"), sounds + 1);
        ASSERT_EQ(labels().size(), 2u);
        EXPECT_EQ(labels()[1]->getString(), c.shown);
        EXPECT_EQ(screen_->sceneMgr.sectionLine, c.section);
        EXPECT_EQ(screen_->sceneMgr.lineNo, c.line);
        const std::vector<kSaveData> saves = takeSaves();
        ASSERT_FALSE(saves.empty());
        EXPECT_EQ(saves.front().sceneMgr.sectionLine, c.section) << "the jump is saved at once";
        EXPECT_EQ(saves.front().sceneMgr.lineNo, c.section);
        EXPECT_EQ(saves.back().sceneMgr.lineNo, c.line);

        tapNext();
        EXPECT_EQ(labels().size(), 2u + (c.first ? 1u : 0u)) << "reading goes on in the branch";
    }
}

TEST_F(AkumaTalk, ARestoreAfterAChoiceReplaysOnlyTheChosenBranch)
{
    ASSERT_NE(openTalk(kChoiceScript), nullptr);
    tapNext();
    ASSERT_NE(screen_->btnChoices1, nullptr);
    takeSaves();
    tap(screen_->btnChoices1);
    const std::vector<kSaveData> saves = takeSaves();
    ASSERT_FALSE(saves.empty());
    ASSERT_NE(openTalk(kChoiceScript, saves.back().sceneMgr, true), nullptr);
    ASSERT_EQ(labels().size(), 1u) << "the conversation before the choice is not replayed";
    EXPECT_EQ(labels()[0]->getString(), "ついていった");
    EXPECT_EQ(bubbles().size(), 1u);
}

TEST_F(AkumaTalk, TheOpenPanelKeepsTouchesFromWhatLiesBeneath)
{
    ASSERT_NE(openTalk(kChoiceScript), nullptr);
    // A listener on the screen itself hears every touch that reaches the screen's level.
    int heard = 0;
    auto* probe = engine::EventListenerTouchOneByOne::create();
    probe->onTouchBegan = [&heard](engine::Touch*, engine::EventTouch*) {
        ++heard;
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(probe, screen_);
    tapAt(Vec2(600, 900));
    EXPECT_EQ(heard, 1) << "without a panel the screen hears touches";

    tapNext();
    ASSERT_NE(screen_->choicesNode, nullptr);
    engine::ControlButton* next = buttonOf(screen_);
    const engine::Vec2 onNext =
        next->convertToWorldSpace(Vec2(next->getContentSize().width / 2, next->getContentSize().height / 2));
    dispatcher().dispatchTouchBegan(++touchId_, onNext);
    EXPECT_FALSE(next->isHighlighted()) << "the next button beneath the panel takes no touch";
    dispatcher().dispatchTouchEnded(touchId_, onNext);
    tapAt(Vec2(600, 900));
    tapAt(Vec2(50, 200));  // on the chat area, beside the panel's buttons
    EXPECT_EQ(heard, 1) << "nothing beneath the panel hears a touch";
    ASSERT_NE(screen_->choicesNode, nullptr) << "the panel stays open";

    tap(screen_->btnChoices1);
    EXPECT_EQ(screen_->choicesNode, nullptr) << "the panel's own button works";
    tapAt(Vec2(600, 900));
    EXPECT_EQ(heard, 2) << "once closed, touches reach the screen again";
}

TEST_F(AkumaTalk, AChoiceLabelThatIsMissingLetsReadingGoOnAfterTheChoice)
{
    engine::LogCapture log;
    ASSERT_NE(openTalk({"一", "L2", "pause", "choices 問い L1 はい L2 いいえ", "続き", "pause"}), nullptr);
    tapNext();
    ASSERT_NE(screen_->choicesNode, nullptr);
    tap(screen_->btnChoices2);  // L2 occurs only before the choice
    EXPECT_TRUE(log.contains("\"L2\" is not found")) << "logged";
    EXPECT_EQ(screen_->choicesNode, nullptr);
    EXPECT_FALSE(screen_->waitFlag) << "the buttons work again";
    EXPECT_EQ(labels().size(), 1u);
    tapNext();
    ASSERT_EQ(labels().size(), 2u);
    EXPECT_EQ(labels()[1]->getString(), "続き");
}

TEST_F(AkumaTalk, AnUnreadableChoicePanelEndsTheStepLikeAPause)
{
    folder_.write("ChoicesLayer.ccbi", "not a layout");
    engine::LogCapture log;
    ASSERT_NE(openTalk({"一", "pause", "choices 問い L1 はい L2 いいえ", "続き", "pause"}), nullptr);
    tapNext();
    EXPECT_TRUE(log.contains("ChoicesLayer.ccbi")) << "logged";
    EXPECT_EQ(screen_->choicesNode, nullptr);
    EXPECT_FALSE(screen_->waitFlag);
    EXPECT_FALSE(screen_->buttonFlag);
    EXPECT_EQ(screen_->sceneMgr.lineNo, 3);
    tapNext();
    ASSERT_EQ(labels().size(), 2u);
    EXPECT_EQ(labels()[1]->getString(), "続き");
}

// Restoring: the conversation of the section is rebuilt on a scratch copy.
TEST_F(AkumaTalk, ARestoredScreenReplaysTheSectionWithoutSavingOrScrolling)
{
    Lines lines = {"前の話", "pause", "modechange 1"};
    for (int i = 0; i < 4; ++i) {
        lines.push_back(kLong + (i % 2 ? " left" : ""));
        lines.push_back("pause");
    }
    kSceneMgr state = atStart(1);
    state.sectionLine = 3;
    state.lineNo = 9;  // three messages read
    ASSERT_NE(openTalk(lines, state, true), nullptr);
    EXPECT_TRUE(takeSaves().empty()) << "the replay saves nothing";
    ASSERT_EQ(labels().size(), 3u);
    EXPECT_EQ(screen_->sceneMgr.lineNo, 9);
    EXPECT_TRUE(AkumaTalkSceneLayer::containerGrown) << "the replay grew the container";
    EXPECT_FLOAT_EQ(screen_->scView->getContentOffset().y, screen_->scView->maxContainerOffset().y)
        << "the newest message is in view at once";
    EXPECT_EQ(screen_->scView->getNumberOfRunningActions(), 0u) << "no scroll animation on a replay";
    EXPECT_FALSE(screen_->buttonFlag);
    tapNext();
    EXPECT_EQ(labels().size(), 4u);
}

TEST_F(AkumaTalk, AReplayStopsAtAnOpenChoice)
{
    kSceneMgr state = atStart(1);
    state.lineNo = 3;  // the panel was open when the state was saved
    ASSERT_NE(openTalk(kChoiceScript, state, true), nullptr);
    EXPECT_TRUE(takeSaves().empty());
    ASSERT_EQ(labels().size(), 1u);
    ASSERT_NE(screen_->choicesNode, nullptr) << "the replay opened the panel again";
    EXPECT_TRUE(screen_->waitFlag);
    EXPECT_EQ(screen_->sceneMgr.lineNo, 3) << "the live cursor is just after the choice";
    EXPECT_EQ(screen_->choicesMsg->getString(), "どうする？");
    tapNext();
    EXPECT_EQ(labels().size(), 1u) << "next is refused while the choice is open";
    tap(screen_->btnChoices2);
    ASSERT_EQ(labels().size(), 2u);
    EXPECT_EQ(labels()[1]->getString(), "にげだした");
}

TEST_F(AkumaTalk, AReplayEndsWhereTheCursorCannotMove)
{
    struct Case {
        const char* what;
        Lines lines;
        int32_t savedLine;
        size_t shown;
    };
    const Case cases[] = {
        {"past the end of the file", {"一", "pause", "二", "pause"}, 40, 2},
        {"a screen switch inside the section", {"一", "pause", "modechange 2", "後"}, 40, 1},
        {"a file switch inside the section", {"一", "pause", "filechange 3", "後"}, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeScenario(3, {"別のファイル", "pause"});
        kSceneMgr state = atStart(1);
        state.lineNo = c.savedLine;
        ASSERT_NE(openTalk(c.lines, state, true), nullptr) << "the screen opens and stays";
        EXPECT_EQ(labels().size(), c.shown);
        EXPECT_EQ(screen_->sceneMgr.fileNo, 0);
        EXPECT_EQ(screen_->sceneMgr.lineNo, c.savedLine) << "the live state is left alone";
        EXPECT_FALSE(screen_->waitFlag);
        const std::vector<std::string> calls = takeCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "visibleAdfurikun()"), 1)
            << "only the switch that opened this screen";
    }
}

TEST_F(AkumaTalk, BackKeyEndsTheApplicationAndTheScreenLogsItsEnd)
{
    ASSERT_NE(openTalk({"一", "pause"}), nullptr);
    takeSaves();
    dispatcher().dispatchKeyReleased(5);
    EXPECT_FALSE(director().isEndRequested()) << "other keys are ignored";
    pressBack();
    EXPECT_TRUE(director().isEndRequested());
    EXPECT_TRUE(takeSaves().empty()) << "nothing more is saved";
    engine::LogCapture log;
    director().reset();
    EXPECT_TRUE(log.contains("AkumaTalkSceneLayer Destructor"));
}

}  // namespace
