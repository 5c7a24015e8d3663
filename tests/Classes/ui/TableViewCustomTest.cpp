#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteTestSupport.h"
#include "ui/TableViewCustom.h"

namespace {

using engine::Rect;
using engine::ScrollView;
using engine::Size;
using engine::Vec2;

// A list view: a scroll view that handles its own scroll and zoom reports.
class ListView : public ScrollView, public engine::ScrollViewDelegate {
public:
    static ListView* create(const Size& viewSize, engine::Node* container)
    {
        auto* view = new ListView();
        view->autorelease();
        view->setViewSize(viewSize);
        view->setContainer(container);
        return view;
    }
    void scrollViewDidScroll(ScrollView*) override
    {
        ++scrolls;
        // Where the bar's thumb was when the report reached the view.
        if (bar) thumbAtReport = bar->getSpBar()->getPosition();
    }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    ~ListView() override
    {
        if (destroyed) *destroyed = true;
    }

    bool* destroyed = nullptr;
    int scrolls = 0;
    int zooms = 0;
    TableViewCustom* bar = nullptr;
    Vec2 thumbAtReport;
};

class CountingDelegate : public engine::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override {}
    int scrolls = 0;
};

class TableViewCustomTest : public sprite_test::FolderSceneTest {
protected:
    TableViewCustomTest() : FolderSceneTest("game-ui-scrollbar") {}

    void populate(engine::Scene* scene) override
    {
        screen_ = engine::Layer::create();
        scene->addChild(screen_);
    }

    // Puts a picture of that size in the texture cache under the bar's file name.
    static void picture(const std::string& name, int width, int height)
    {
        engine::Image image;
        ASSERT_TRUE(
            image.initWithRawData(std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 255), width, height, name));
        ASSERT_NE(engine::TextureCache::getInstance().addImage(image, name), nullptr);
    }
    // Track and thumb of the same height, as the game's pictures are.
    static void equalPictures()
    {
        picture("scviewbase.png", 10, 100);
        picture("scviewbar.png", 10, 100);
    }

    ScrollView* makeView(ScrollView::Direction direction, const Rect& frame, float contentLength)
    {
        engine::Node* container = engine::Node::create();
        bool horizontal = direction == ScrollView::Direction::Horizontal;
        container->setContentSize(horizontal ? Size(contentLength, frame.size.height)
                                             : Size(frame.size.width, contentLength));
        ScrollView* view = ScrollView::create(frame.size, container);
        view->setDirection(direction);
        view->setPosition(frame.origin);
        screen_->addChild(view);
        return view;
    }
    TableViewCustom* makeBar(ScrollView* view, bool forwardEvents = false)
    {
        TableViewCustom* bar = TableViewCustom::create();
        bar->setScrollView(view, screen_, forwardEvents);
        return bar;
    }
    static void setContentLength(ScrollView* view, float length)
    {
        Size size = view->getContainer()->getContentSize();
        if (view->getDirection() == ScrollView::Direction::Horizontal) {
            size.width = length;
        } else {
            size.height = length;
        }
        view->getContainer()->setContentSize(size);
    }

    // The thumb's rectangle in the bar node's space.
    static Rect thumb(TableViewCustom* bar) { return bar->getSpBar()->getBoundingBox(); }
    // A part's rectangle in the screen's space (the parent of both view and bar).
    static Rect onScreen(TableViewCustom* bar, engine::Sprite* part)
    {
        return bar->getNodeToParentTransform().apply(part->getBoundingBox());
    }
    static void expectRect(const Rect& actual, const Rect& expected)
    {
        EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3f);
        EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3f);
        EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
        EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
    }
    // Distance of the thumb's leading edge from the start of the track (its top for a vertical
    // bar, its left end for a horizontal one) and the thumb's length.
    static void thumbPlace(TableViewCustom* bar, float& start, float& length)
    {
        Rect box = thumb(bar);
        if (bar->getDirection() == 0) {
            start = box.getMinX();
            length = box.size.width;
        } else {
            start = bar->getContentSize().height - box.getMaxY();
            length = box.size.height;
        }
    }

    engine::Layer* screen_ = nullptr;
};

struct ThumbCase {
    float contentLength;
    float offset;         // along the scrolling axis
    float expectedStart;  // thumb's leading edge from the track's start
    float expectedLength;
};

void PrintTo(const ThumbCase& c, std::ostream* out) { *out << "content " << c.contentLength << " offset " << c.offset; }

TEST_F(TableViewCustomTest, VerticalThumbFollowsTheOffsetForEveryContentLength)
{
    equalPictures();
    // View 200 high. Offsets run from 200 - content (top of the content shown) to 0 (its end).
    const ThumbCase cases[] = {
        {200, 0, 0, 200},                             // content as long as the view: whole track, at the top
        {100, 100, 0, 200},                           // shorter content sits at the top; thumb as long as the track
        {400, -200, 0, 100},                          // twice the view, at the top: half the track
        {400, 0, 100, 100},                           // scrolled to the end: far edge on the end of the track
        {400, -100, 50, 100},                         // halfway
        {800, -300.7f, 75, 50},                       // truncated to -300: 300 of 600 scrolled
        {800, -300.2f, 75, 50}, {400, -260, 0, 100},  // pulled past the top: held at the top
        {400, 30, 100, 100},                          // pulled past the bottom: held at the bottom
    };
    for (const ThumbCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        ScrollView* view = makeView(ScrollView::Direction::Vertical, Rect(40, 100, 300, 200), c.contentLength);
        TableViewCustom* bar = makeBar(view);
        view->setContentOffset(Vec2(0, c.offset));
        float start = 0, length = 0;
        thumbPlace(bar, start, length);
        EXPECT_NEAR(start, c.expectedStart, 1e-3f);
        EXPECT_NEAR(length, c.expectedLength, 1e-3f);
        // The thumb hangs from its top-left corner along the track's left edge.
        EXPECT_NEAR(thumb(bar).getMinX(), 0, 1e-3f);
        EXPECT_NEAR(thumb(bar).size.width, 10, 1e-3f);
        EXPECT_NEAR(bar->getSpBar()->getScaleX(), 1, 1e-6f);
        screen_->removeAllChildren();
    }
}

TEST_F(TableViewCustomTest, HorizontalThumbFollowsTheOffsetForEveryContentLength)
{
    equalPictures();
    // View 300 wide. Offsets run from 0 (left end shown) to 300 - content (right end).
    const ThumbCase cases[] = {
        {300, 0, 0, 300},         {150, 0, 0, 300},
        {600, 0, 0, 150},         {600, -300, 150, 150},    // right end: far edge on the end of the track
        {600, -150, 75, 150},     {600, -150.9f, 75, 150},  // truncated to -150
        {1200, -450, 112.5f, 75}, {600, 40, 0, 150},        // pulled past the left end
        {600, -360, 150, 150},                              // pulled past the right end
    };
    for (const ThumbCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        ScrollView* view = makeView(ScrollView::Direction::Horizontal, Rect(20, 500, 300, 120), c.contentLength);
        TableViewCustom* bar = makeBar(view);
        view->setContentOffset(Vec2(c.offset, 0));
        float start = 0, length = 0;
        thumbPlace(bar, start, length);
        EXPECT_NEAR(start, c.expectedStart, 1e-3f);
        EXPECT_NEAR(length, c.expectedLength, 1e-3f);
        // Turned a quarter clockwise, the thumb's width hangs below the node's bottom edge.
        EXPECT_NEAR(thumb(bar).getMaxY(), 0, 1e-3f);
        EXPECT_NEAR(thumb(bar).size.height, 10, 1e-3f);
        screen_->removeAllChildren();
    }
}

TEST_F(TableViewCustomTest, UnequalPicturesScaleTheThumbByTheTracksScale)
{
    // Track 12 x 80, thumb 6 x 40: s = 200 / 80 = 2.5, t = (200 / 500) * 2.5 = 1, thumb 40 long,
    // travel 200 - 40.
    picture("scviewbase.png", 12, 80);
    picture("scviewbar.png", 6, 40);
    ScrollView* view = makeView(ScrollView::Direction::Vertical, Rect(0, 0, 300, 200), 500);
    TableViewCustom* bar = makeBar(view);
    EXPECT_FLOAT_EQ(bar->getSpBase()->getScaleY(), 2.5f);
    EXPECT_FLOAT_EQ(bar->getSpBar()->getScaleY(), 1.0f);
    view->setContentOffset(Vec2(0, -150));  // 150 of 300 scrolled
    float start = 0, length = 0;
    thumbPlace(bar, start, length);
    EXPECT_NEAR(length, 40, 1e-3f);
    EXPECT_NEAR(start, 80, 1e-3f);
    // The thumb's width decides the bar's place: its node starts barW + 5 inside the right edge.
    expectRect(onScreen(bar, bar->getSpBase()), Rect(300 - 6 - 5, 0, 12, 200));
}

TEST_F(TableViewCustomTest, BarSitsBesideTheViewAboveTheScreensContent)
{
    equalPictures();
    ScrollView* vertical = makeView(ScrollView::Direction::Vertical, Rect(40, 100, 300, 200), 400);
    TableViewCustom* bar = makeBar(vertical);
    EXPECT_EQ(bar->getParent(), screen_);
    EXPECT_EQ(bar->getLocalZOrder(), TableViewCustom::kZOrder);
    EXPECT_EQ(bar->getOwnerNode(), screen_);
    EXPECT_EQ(bar->getDirection(), 1);
    EXPECT_EQ(bar->getContentSize(), Size(10, 200));
    // The track runs the view's height just inside its right edge (340): 340 - 10 - 5.
    expectRect(onScreen(bar, bar->getSpBase()), Rect(325, 100, 10, 200));

    ScrollView* horizontal = makeView(ScrollView::Direction::Horizontal, Rect(20, 500, 300, 120), 600);
    TableViewCustom* hbar = makeBar(horizontal);
    EXPECT_EQ(hbar->getDirection(), 0);
    EXPECT_EQ(hbar->getContentSize(), Size(300, 10));
    // From the view's left edge along its width, its top 5 points below the view's bottom.
    expectRect(onScreen(hbar, hbar->getSpBase()), Rect(20, 485, 300, 10));
    expectRect(onScreen(hbar, hbar->getSpBar()), Rect(20, 485, 150, 10));

    // A view scrolling both ways gets a vertical bar.
    ScrollView* both = makeView(ScrollView::Direction::Both, Rect(0, 0, 100, 100), 200);
    EXPECT_EQ(makeBar(both)->getDirection(), 2);

    // A bar the screen had already added is moved in front all the same.
    TableViewCustom* early = TableViewCustom::create();
    screen_->addChild(early);
    early->setScrollView(both, screen_, false);
    EXPECT_EQ(early->getParent(), screen_);
    EXPECT_EQ(early->getLocalZOrder(), TableViewCustom::kZOrder);
}

TEST_F(TableViewCustomTest, BarReplacesTheDelegateAndCapsTheZoom)
{
    equalPictures();
    ScrollView* view = makeView(ScrollView::Direction::Vertical, Rect(0, 0, 300, 200), 400);
    CountingDelegate earlier;
    view->setDelegate(&earlier);
    view->setMaxScale(3);
    TableViewCustom* bar = makeBar(view);
    EXPECT_EQ(view->getDelegate(), bar);
    EXPECT_FLOAT_EQ(view->getMaxScale(), 1.0f);
    view->setContentOffset(Vec2(0, -100));
    EXPECT_EQ(earlier.scrolls, 0);
}

TEST_F(TableViewCustomTest, AnimatedScrollsMoveTheThumbEveryFrame)
{
    equalPictures();
    ScrollView* view = makeView(ScrollView::Direction::Vertical, Rect(0, 0, 300, 200), 400);
    TableViewCustom* bar = makeBar(view);
    view->setContentOffset(Vec2(0, -200));
    float start = 0, length = 0;
    thumbPlace(bar, start, length);
    ASSERT_NEAR(start, 0, 1e-3f);

    // From the top to the end over one second, stepped in quarters.
    view->setContentOffsetInDuration(Vec2(0, 0), 1.0f);
    float previous = start;
    for (int frame = 0; frame < 3; ++frame) {
        director().mainLoopStep(0.25f);
        thumbPlace(bar, start, length);
        EXPECT_GT(start, previous) << "frame " << frame;
        EXPECT_LT(start, 100) << "frame " << frame;
        previous = start;
    }
    director().mainLoopStep(0.25f);
    thumbPlace(bar, start, length);
    EXPECT_NEAR(start, 100, 1e-3f);

    // The short animated form ends on its target too.
    view->setContentOffset(Vec2(0, -100), true);
    director().mainLoopStep(ScrollView::kAnimationDuration / 2);
    thumbPlace(bar, start, length);
    EXPECT_GT(start, 50);
    EXPECT_LT(start, 100);
    director().mainLoopStep(ScrollView::kAnimationDuration);
    thumbPlace(bar, start, length);
    EXPECT_NEAR(start, 50, 1e-3f);
}

TEST_F(TableViewCustomTest, ReSizeShortensTheThumbAndPlacesItForTheCurrentOffset)
{
    equalPictures();
    ScrollView* view = makeView(ScrollView::Direction::Vertical, Rect(0, 0, 300, 200), 400);
    TableViewCustom* bar = makeBar(view);
    view->setContentOffset(Vec2(0, -100));  // halfway through 400
    float start = 0, length = 0;
    thumbPlace(bar, start, length);
    ASSERT_NEAR(start, 50, 1e-3f);
    ASSERT_NEAR(length, 100, 1e-3f);

    // The container grows to 800 and moves without a scroll report, as a screen does when it
    // makes room for new text: at offset -300, 300 of 600 are scrolled.
    setContentLength(view, 800);
    view->getContainer()->setPosition(0, -300);
    bar->setReSize();
    thumbPlace(bar, start, length);
    EXPECT_NEAR(length, 50, 1e-3f);
    EXPECT_NEAR(start, 75, 1e-3f);

    // A taller view gives a longer track and node.
    view->setViewSize(Size(300, 400));
    bar->setReSize();
    EXPECT_EQ(bar->getContentSize(), Size(10, 400));
    EXPECT_NEAR(onScreen(bar, bar->getSpBase()).size.height, 400, 1e-3f);
    thumbPlace(bar, start, length);
    EXPECT_NEAR(length, 200, 1e-3f);  // 400 / 800 of the track
}

TEST_F(TableViewCustomTest, ReportsReachTheViewsOwnHandlersOnlyWhenForwarded)
{
    equalPictures();
    for (bool forward : {false, true}) {
        SCOPED_TRACE(forward ? "forwarded" : "not forwarded");
        engine::Node* container = engine::Node::create();
        container->setContentSize(Size(300, 400));
        ListView* view = ListView::create(Size(300, 200), container);
        view->setDirection(ScrollView::Direction::Vertical);
        screen_->addChild(view);
        TableViewCustom* bar = makeBar(view, forward);
        view->bar = bar;
        EXPECT_EQ(bar->isForwardEvents(), forward);

        view->setContentOffset(Vec2(0, 0));
        EXPECT_EQ(view->scrolls, forward ? 1 : 0);
        if (forward) {
            // The bar had already moved to the end when the view heard of the scroll.
            EXPECT_NEAR(view->thumbAtReport.y, 200 - 100, 1e-3f);
        }
        view->setZoomScale(1.0f);
        EXPECT_EQ(view->zooms, forward ? 1 : 0);
        if (!forward) {
            EXPECT_EQ(view->scrolls, 0);
        }
        screen_->removeAllChildren();
    }
}

TEST_F(TableViewCustomTest, NeitherSideKeepsADanglingPointerToTheOther)
{
    equalPictures();
    bool destroyed = false;
    engine::Node* container = engine::Node::create();
    container->setContentSize(Size(300, 400));
    ListView* view = ListView::create(Size(300, 200), container);
    view->destroyed = &destroyed;
    view->setDirection(ScrollView::Direction::Vertical);
    screen_->addChild(view);
    view->retain();
    TableViewCustom* bar = makeBar(view);
    // The bar goes first: the view no longer reports to it.
    bar->removeFromParent();
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(view->getDelegate(), nullptr);
    view->setContentOffset(Vec2(0, -50));

    // The view goes first: the bar keeps it until it goes itself.
    TableViewCustom* second = makeBar(view);
    second->retain();
    view->release();
    view->removeFromParent();
    engine::AutoreleasePool::getInstance().drain();
    ASSERT_FALSE(destroyed);
    EXPECT_EQ(view->getDelegate(), second);
    second->setReSize();
    second->removeFromParent();
    second->release();
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(destroyed);
}

TEST_F(TableViewCustomTest, MissingPicturesLeaveAnEmptyBarThatStillWorks)
{
    engine::LogCapture log;
    ScrollView* view = makeView(ScrollView::Direction::Vertical, Rect(0, 0, 300, 200), 400);
    TableViewCustom* bar = makeBar(view);
    EXPECT_TRUE(log.contains("scviewbase.png"));
    EXPECT_TRUE(log.contains("scviewbar.png"));
    ASSERT_NE(bar->getSpBase(), nullptr);
    ASSERT_NE(bar->getSpBar(), nullptr);
    EXPECT_EQ(bar->getSpBase()->getTexture(), nullptr);
    view->setContentOffset(Vec2(0, 0));
    EXPECT_EQ(bar->getContentSize(), Size(10, 200));
}

TEST_F(TableViewCustomTest, TheGamesPicturesMakeAHalfTrackThumbForTwiceTheView)
{
    engine::FileUtils::getInstance().setSearchPaths({std::string(PROJECT_SOURCE_DIR) + "/assets/pictures"});
    ScrollView* view = makeView(ScrollView::Direction::Vertical, Rect(0, 0, 540, 600), 1200);
    TableViewCustom* bar = makeBar(view);
    ASSERT_NE(bar->getSpBase()->getTexture(), nullptr);
    ASSERT_NE(bar->getSpBar()->getTexture(), nullptr);
    view->setContentOffset(Vec2(0, 0));
    float start = 0, length = 0;
    thumbPlace(bar, start, length);
    EXPECT_NEAR(length, 300, 1e-3f);
    EXPECT_NEAR(start + length, 600, 1e-3f);
}

}  // namespace
