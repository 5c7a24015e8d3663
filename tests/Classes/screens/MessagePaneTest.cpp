#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "screens/MessagePane.h"
#include "story/SceneManagement.h"
#include "ui/TableViewCustom.h"

namespace {

using engine::Color3B;
using engine::Label;
using engine::Vec2;

const Color3B kBlack{0, 0, 0};
const Color3B kGrey{100, 100, 100};

// A paragraph of several wrapped lines at the pane's width and one short line.
const std::string kLong =
    "むかしむかし、ある山のふもとの小さな村に、ひとりの若者が住んでいました。若者は毎朝早く起きて、"
    "井戸の水をくみ、畑をたがやし、夕方になると山の向こうに沈む日をながめていました。";
const std::string kShort = "はい。";

// A screen with a 540 x 450 vertical scroll view, as the main reading screen's window has, and
// the pane members a screen keeps.
class MessagePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director().reset();
        savedPaths_ = engine::FileUtils::getInstance().getSearchPaths();
        engine::FileUtils::getInstance().setSearchPaths({std::string(PROJECT_SOURCE_DIR) + "/assets/pictures"});
        engine::Scene* scene = engine::Scene::create();
        screen_ = engine::Layer::create();
        scene->addChild(screen_);
        scView = engine::ScrollView::create(engine::Size(540, 450));
        scView->setDirection(engine::ScrollView::Direction::Vertical);
        scView->setPosition(50, 300);
        screen_->addChild(scView);
        director().runWithScene(scene);
        pane_.setUp(screen_);
    }
    void TearDown() override
    {
        director().reset();
        engine::FileUtils::getInstance().setSearchPaths(savedPaths_);
    }
    static engine::Director& director() { return engine::Director::getInstance(); }

    // The height a paragraph has in the pane: wrapped at the pane's width by the real font.
    float heightOf(const std::string& text) const
    {
        Label* probe = Label::create(text, MessagePane::kFontFile, MessagePane::kFontSize, engine::Size(540, 0));
        return probe->getContentSize().height;
    }
    std::vector<Label*> labels() const
    {
        std::vector<Label*> result;
        for (engine::Node* child : msgContainer->getChildren()) result.push_back(dynamic_cast<Label*>(child));
        return result;
    }
    static float topOf(const Label* label) { return label->getPositionY(); }
    void stepFrames(float seconds)
    {
        for (float t = 0; t < seconds; t += 1.0f / 60) director().mainLoopStep(1.0f / 60);
    }

    engine::ScrollView* scView = nullptr;
    engine::Layer* msgContainer = nullptr;
    TableViewCustom* scrollBar = nullptr;
    float msgNextY = 0;
    MessagePane pane_{MessagePane::kGameMetrics, scView, msgContainer, scrollBar, msgNextY};
    engine::Layer* screen_ = nullptr;
    std::vector<std::string> savedPaths_;
};

TEST_F(MessagePaneTest, SetUpGivesTheViewAnEmptyContentAndABar)
{
    ASSERT_NE(msgContainer, nullptr);
    EXPECT_EQ(scView->getContainer(), msgContainer);
    EXPECT_EQ(msgContainer->getContentSize(), engine::Size(540, 450));
    EXPECT_EQ(scView->getContentOffset(), scView->maxContainerOffset());
    ASSERT_NE(scrollBar, nullptr);
    EXPECT_EQ(scrollBar->getScrollView(), scView);
    EXPECT_EQ(scrollBar->getParent(), screen_);
    EXPECT_FLOAT_EQ(msgNextY, 450);
}

TEST_F(MessagePaneTest, TheFirstParagraphHangsFromTheTopWrappedAtTheWidthAndFadesInBlack)
{
    const float h = heightOf(kLong);
    Label* label = pane_.addParagraph(kLong, false);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(labels().size(), 1u);
    EXPECT_GT(label->getLineCount(), 2u) << "the paragraph wraps";
    EXPECT_EQ(label->getContentSize(), engine::Size(540, h));
    EXPECT_EQ(label->getDimensions(), label->getContentSize());
    EXPECT_EQ(label->getFontName(), "kiloji.ttf");
    EXPECT_EQ(label->getFontSize(), 36);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(label->getPosition(), Vec2(0, 450));
    EXPECT_FLOAT_EQ(msgNextY, 450 - h);
    EXPECT_EQ(msgContainer->getContentSize(), engine::Size(540, 450)) << "it fits: no growth";
    EXPECT_EQ(label->getColor(), kBlack);
    EXPECT_EQ(label->getOpacity(), 0);
    stepFrames(0.25f);
    EXPECT_GT(label->getOpacity(), 0);
    EXPECT_LT(label->getOpacity(), 255);
    stepFrames(0.35f);
    EXPECT_EQ(label->getOpacity(), 255);
}

TEST_F(MessagePaneTest, EmptyTextAddsNothingAndKeepsTheColours)
{
    pane_.addParagraph(kShort, false);
    const float nextY = msgNextY;
    EXPECT_EQ(pane_.addParagraph("", false), nullptr);
    ASSERT_EQ(labels().size(), 1u);
    EXPECT_EQ(labels()[0]->getColor(), kBlack);
    EXPECT_EQ(msgNextY, nextY);
}

TEST_F(MessagePaneTest, ParagraphsStackDownwardsAndOnlyTheNewestIsBlack)
{
    const float shortH = heightOf(kShort);
    for (int i = 0; i < 3; ++i) pane_.addParagraph(kShort, false);
    std::vector<Label*> shown = labels();
    ASSERT_EQ(shown.size(), 3u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_FLOAT_EQ(topOf(shown[i]), 450 - i * shortH) << i;
        EXPECT_EQ(shown[i]->getColor(), i + 1 == shown.size() ? kBlack : kGrey) << i;
    }
    EXPECT_FLOAT_EQ(msgNextY, 450 - 3 * shortH);
}

// Where the paragraph lands for a given room left above the content's bottom edge; the text's
// height comes from the real font.
struct RoomCase {
    const char* name;
    float room;  // msgNextY before the step, as an offset from the paragraph's height
    float grow;  // expected growth of the content
};

TEST_F(MessagePaneTest, ARoomThatFitsExactlyOrOverflowsGrowsByTheWholePointsMissing)
{
    const float h = heightOf(kLong);
    const RoomCase cases[] = {
        {"fits exactly", 0, 0},
        {"one point short", -1, 1},
        {"overflow by 50", -50, 50},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        pane_.addParagraph(kShort, true);
        pane_.addParagraph(kShort, true);
        std::vector<Label*> before = labels();
        std::vector<float> tops;
        for (Label* label : before) tops.push_back(topOf(label));
        msgNextY = h + c.room;
        const float startY = msgNextY;
        const float height = msgContainer->getContentSize().height;
        const float offset = scView->getContentOffset().y;

        Label* label = pane_.addParagraph(kLong, true);
        ASSERT_NE(label, nullptr);
        EXPECT_FLOAT_EQ(msgContainer->getContentSize().height, height + c.grow);
        EXPECT_FLOAT_EQ(scView->getContentOffset().y, offset - c.grow) << "the text on screen stays put";
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_FLOAT_EQ(topOf(before[i]), tops[i] + c.grow) << i;
            EXPECT_EQ(before[i]->getColor(), kGrey) << i;
        }
        EXPECT_FLOAT_EQ(topOf(label), startY + c.grow);
        EXPECT_FLOAT_EQ(msgNextY, startY + c.grow - h);
        EXPECT_EQ(label->getColor(), kBlack);
    }
}

// The placement rule on its own, for heights the real font never gives (it measures in whole
// points at 36 points).
TEST(MessagePanePlacement, GrowthCountsWholePointsOnly)
{
    struct Case {
        float nextY, height;
        bool overflows;
        float grow, top, after;
    } cases[] = {
        {450, 120, false, 0, 450, 330},
        {120, 120, false, 0, 120, 0},  // exactly as high as the room left
        {100, 150, true, 50, 150, 0},
        {10.5f, 10.7f, true, 0, 10.5f, -0.2f},  // does not fit, but both truncate to 10
        {-0.2f, 36, true, 36, 35.8f, -0.2f},    // after that, the next one overflows whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nextY << " / " << c.height);
        MessagePane::Placement placed = MessagePane::place(c.nextY, c.height);
        EXPECT_EQ(placed.overflows, c.overflows);
        EXPECT_FLOAT_EQ(placed.grow, c.grow);
        EXPECT_FLOAT_EQ(placed.top, c.top);
        EXPECT_NEAR(placed.nextY, c.after, 1e-5);
    }
}

TEST_F(MessagePaneTest, AFractionalRoomGrowsByTheTruncatedDifferenceWithRealLabels)
{
    const float h = heightOf(kShort);
    // 10.5 points left: truncated to 10, so the content grows by h - 10 (not by h - 10.5 or
    // h - 11), the label's top edge lands at h + 0.5 and the next paragraph starts 0.5 up.
    msgNextY = 10.5f;
    Label* first = pane_.addParagraph(kShort, true);
    EXPECT_FLOAT_EQ(msgContainer->getContentSize().height, 450 + std::trunc(h) - 10);
    EXPECT_FLOAT_EQ(topOf(first), 10.5f + std::trunc(h) - 10);
    // Past the bottom edge by 0.2: it truncates to 0, so the next paragraph grows the content by
    // its whole height and ends 0.2 below the edge again.
    msgNextY = -0.2f;
    const float height = msgContainer->getContentSize().height;
    Label* second = pane_.addParagraph(kShort, true);
    EXPECT_FLOAT_EQ(msgContainer->getContentSize().height, height + std::trunc(h));
    EXPECT_FLOAT_EQ(topOf(second), std::trunc(h) - 0.2f);
    EXPECT_NEAR(msgNextY, -0.2f + std::trunc(h) - h, 1e-4);
    EXPECT_FLOAT_EQ(topOf(first), 10.5f + 2 * std::trunc(h) - 10) << "moved up with the content";
}

TEST_F(MessagePaneTest, OverflowScrollsToTheNewestUnlessAskedNot)
{
    for (int i = 0; i < 6; ++i) pane_.addParagraph(kLong, true);
    ASSERT_GT(msgContainer->getContentSize().height, 450) << "the column outgrew the view";
    const float lowered = scView->getContentOffset().y;
    EXPECT_LT(lowered, 0) << "replayed growth leaves the view where the text was";
    EXPECT_EQ(scView->getNumberOfRunningActions(), 0u);
    pane_.showNewest();
    EXPECT_EQ(scView->getContentOffset(), Vec2(0, 0));

    pane_.addParagraph(kLong, false);
    const float start = scView->getContentOffset().y;
    EXPECT_LT(start, 0);
    stepFrames(0.25f);
    EXPECT_GT(scView->getContentOffset().y, start);
    EXPECT_LT(scView->getContentOffset().y, 0);
    // A tap during the scroll restarts it from where it is.
    pane_.addParagraph(kLong, false);
    EXPECT_EQ(scView->getNumberOfRunningActions(), 1u);
    stepFrames(0.55f);
    EXPECT_EQ(scView->getContentOffset(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(msgNextY, 0) << "whole heights end the column on the bottom edge";
    std::vector<Label*> shown = labels();
    for (size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_EQ(shown[i]->getColor(), kGrey) << i;
    EXPECT_EQ(shown.back()->getColor(), kBlack);
    // The column is contiguous from the top: each label's top is the previous one's bottom.
    EXPECT_FLOAT_EQ(topOf(shown.front()), msgContainer->getContentSize().height);
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_FLOAT_EQ(topOf(shown[i]), topOf(shown[i - 1]) - shown[i - 1]->getContentSize().height) << i;
}

// The replay loop, with steps standing in for the interpreter: each moves the copy's cursor by
// the number of lines it is given, as a step consuming those lines would.
TEST_F(MessagePaneTest, AReplayStepsFromTheSectionStartToTheLiveCursorAndStopsWhenACursorStandsStill)
{
    struct Case {
        const char* name;
        std::vector<int> moves;  // lines each step consumes; 0 is a step that cannot move
        bool stopWhenWaiting;
        int waitAfterStep;                 // the step after which waitFlag is set; -1 never
        std::vector<int> expectedCursors;  // the copy's cursor as each step saw it
        int expectedLive;
    } cases[] = {
        {"to the live cursor", {2, 3, 1}, false, -1, {4, 6, 9}, 10},
        {"already there", {}, false, -1, {}, 10},
        {"a cursor past the end of the file", {2, 0, 5}, false, -1, {4, 6}, 10},
        {"waiting ends it when asked", {2, 3, 1}, true, 0, {4}, 6},
        {"waiting is ignored otherwise", {2, 3, 1}, false, 0, {4, 6, 9}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManagement manager;
        manager.sceneMgr.sectionLine = c.moves.empty() ? 10 : 4;
        manager.sceneMgr.lineNo = 10;
        manager.sceneMgr.gejiMax = 7;
        std::vector<int> seen;
        size_t step = 0;
        pane_.replay(
            manager,
            [&](kSceneMgr* copy) {
                ASSERT_NE(copy, &manager.sceneMgr);
                EXPECT_EQ(copy->gejiMax, 7) << "a copy of the whole state";
                seen.push_back(copy->lineNo);
                ASSERT_LT(step, c.moves.size()) << "stepped past the live cursor";
                copy->lineNo += c.moves[step];
                if (int(step) == c.waitAfterStep) manager.waitFlag = true;
                ++step;
            },
            c.stopWhenWaiting);
        EXPECT_EQ(seen, c.expectedCursors);
        EXPECT_EQ(manager.sceneMgr.lineNo, c.expectedLive);
    }
}

}  // namespace
