#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"

using engine::Director;
using engine::Node;
using engine::Rect;
using engine::ScrollView;
using engine::Size;
using engine::Vec2;

namespace {

// Every report the view sends, with the offset and zoom at that moment.
class RecordingDelegate : public engine::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
    void scrollViewDidZoom(ScrollView* view) override { zooms.push_back(view->getZoomScale()); }
    std::vector<Vec2> offsets;
    std::vector<float> zooms;
};

// The null back end, also noting scissor pushes and pops among the draws, in order.
class ClipRecordingBackend : public engine::NullRenderBackend {
public:
    void beginFrame() override
    {
        NullRenderBackend::beginFrame();
        events.clear();
    }
    void drawQuads(engine::Texture* texture, const engine::BlendFunc& blend, const engine::Quad* quads,
                   size_t count) override
    {
        NullRenderBackend::drawQuads(texture, blend, quads, count);
        events.push_back("draw " + std::to_string(count));
    }
    void pushScissor(const Rect& rect) override
    {
        events.push_back("push");
        scissor = rect;
    }
    void popScissor() override { events.push_back("pop"); }
    std::vector<std::string> events;
    Rect scissor;
};

// A node that draws one untextured quad over its content rectangle.
class Box : public Node {
public:
    static Box* create(float x, float y, float width, float height)
    {
        auto* box = new Box();
        box->setAnchorPoint(Vec2(0, 0));
        box->setPosition(x, y);
        box->setContentSize(Size(width, height));
        box->autorelease();
        return box;
    }
    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override
    {
        engine::Quad quad = engine::makeQuad(Rect(Vec2(), getContentSize()), nodeToWorld, engine::Color4B{});
        renderer.addQuads(nullptr, &quad, 1);
    }
};

class ScrollViewTest : public ::testing::Test {
protected:
    // A vertical 300 x 400 view at (100, 200) over a 300 x 1000 content.
    void SetUp() override
    {
        director().reset();
        scene_ = engine::Scene::create();
        director().runWithScene(scene_);
        content_ = Node::create();
        content_->setContentSize(Size(300, 1000));
        view_ = ScrollView::create(Size(300, 400), content_);
        view_->setDirection(ScrollView::Direction::Vertical);
        view_->setPosition(100, 200);
        view_->setDelegate(&delegate_);
        scene_->addChild(view_);
    }
    void TearDown() override
    {
        view_->setDelegate(nullptr);
        director().reset();
    }
    static Director& director() { return Director::getInstance(); }
    static void step(float dt, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) director().mainLoopStep(dt);
    }
    static engine::EventDispatcher& touches() { return director().getEventDispatcher(); }
    // Drags touch 1 from `from` through `to` in `steps` equal moves, then lifts it.
    static void drag(Vec2 from, Vec2 to, int steps = 1)
    {
        touches().dispatchTouchBegan(1, from);
        for (int i = 1; i <= steps; ++i) touches().dispatchTouchMoved(1, from + (to - from) * (float(i) / steps));
        touches().dispatchTouchEnded(1, to);
    }

    engine::Scene* scene_ = nullptr;
    Node* content_ = nullptr;
    ScrollView* view_ = nullptr;
    RecordingDelegate delegate_;
};

TEST_F(ScrollViewTest, OffsetRangeRunsFromViewMinusContentToZero)
{
    EXPECT_EQ(view_->maxContainerOffset(), Vec2(0, 0));
    EXPECT_EQ(view_->minContainerOffset(), Vec2(0, -600));

    struct Case {
        bool bounce;
        Vec2 asked;
        Vec2 expected;
    };
    const Case cases[] = {
        {false, Vec2(0, -300), Vec2(0, -300)}, {false, Vec2(0, 50), Vec2(0, 0)}, {false, Vec2(0, -700), Vec2(0, -600)},
        {false, Vec2(20, -10), Vec2(0, -10)},  {true, Vec2(0, 50), Vec2(0, 50)}, {true, Vec2(0, -700), Vec2(0, -700)},
    };
    for (const Case& c : cases) {
        view_->setBounceable(c.bounce);
        view_->setContentOffset(c.asked);
        EXPECT_EQ(view_->getContentOffset(), c.expected) << c.asked.x << ", " << c.asked.y;
        EXPECT_EQ(content_->getPosition(), c.expected);
    }

    // Content shorter than the view keeps to the view's top: the minimum wins.
    content_->setContentSize(Size(300, 100));
    view_->setBounceable(false);
    view_->setContentOffset(Vec2(0, 0));
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 300));
}

TEST_F(ScrollViewTest, SettingTheOffsetReportsEachChange)
{
    view_->setContentOffset(Vec2(0, -120));
    view_->setContentOffset(Vec2(0, -240));
    ASSERT_EQ(delegate_.offsets.size(), 2u);
    EXPECT_EQ(delegate_.offsets[0], Vec2(0, -120));
    EXPECT_EQ(delegate_.offsets[1], Vec2(0, -240));
    EXPECT_TRUE(delegate_.zooms.empty());
}

TEST_F(ScrollViewTest, TimedScrollReportsEveryFrameAndEndsExactlyOnTheTarget)
{
    view_->setContentOffsetInDuration(Vec2(0, -600), 0.5f);
    EXPECT_TRUE(delegate_.offsets.empty());  // nothing moves before the first frame
    step(0.125f, 6);
    const std::vector<Vec2> expected = {Vec2(0, -150), Vec2(0, -300), Vec2(0, -450), Vec2(0, -600)};
    EXPECT_EQ(delegate_.offsets, expected);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -600));

    // An animated set takes the short duration; a new timed scroll replaces a running one.
    delegate_.offsets.clear();
    view_->setContentOffsetInDuration(Vec2(0, 0), 10);
    step(0.125f);
    view_->setContentOffset(Vec2(0, -37), true);
    step(1.0f / 60, 12);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -37));
    EXPECT_GE(delegate_.offsets.size(), 10u);
    EXPECT_EQ(delegate_.offsets.back(), Vec2(0, -37));
    size_t reports = delegate_.offsets.size();
    step(1, 3);
    EXPECT_EQ(delegate_.offsets.size(), reports);
}

TEST_F(ScrollViewTest, StoppingTheViewsActionsStopsTheScroll)
{
    view_->setContentOffsetInDuration(Vec2(0, -600), 1);
    step(0.25f);
    view_->stopAllActions();
    step(0.25f, 4);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -150));
}

TEST_F(ScrollViewTest, DragMovesAlongTheDirectionAndBouncesBackWhenReleasedOutOfRange)
{
    // Up and sideways by 100 from the maximum: past the bottom end, x untouched.
    touches().dispatchTouchBegan(1, Vec2(250, 400));
    touches().dispatchTouchMoved(1, Vec2(300, 450));
    touches().dispatchTouchMoved(1, Vec2(350, 500));
    EXPECT_TRUE(view_->isDragging());
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 100));
    touches().dispatchTouchEnded(1, Vec2(350, 500));
    EXPECT_FALSE(view_->isDragging());
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 100));  // the bounce is animated

    delegate_.offsets.clear();
    step(1.0f / 60, 5);
    ASSERT_FALSE(delegate_.offsets.empty());
    EXPECT_GT(delegate_.offsets.front().y, 0);
    EXPECT_LT(delegate_.offsets.front().y, 100);
    step(1.0f / 60, 10);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 0));

    // Past the top end: back to the minimum.
    view_->setContentOffset(Vec2(0, -550));
    drag(Vec2(250, 500), Vec2(250, 400));
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -650));
    step(1.0f / 60, 15);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -600));
}

TEST_F(ScrollViewTest, ReleasedInRangeTheContentRunsOnAndStopsInsideTheRange)
{
    view_->setContentOffset(Vec2(0, -300));
    drag(Vec2(250, 500), Vec2(250, 440), 6);  // 10 points a move, downwards
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -360));
    step(1.0f / 60, 200);
    Vec2 settled = view_->getContentOffset();
    EXPECT_LT(settled.y, -400);  // ran on in the drag's direction
    EXPECT_GE(settled.y, -600);  // and never left the range for good
    size_t reports = delegate_.offsets.size();
    step(1.0f / 60, 10);
    EXPECT_EQ(delegate_.offsets.size(), reports);
    EXPECT_EQ(view_->getContentOffset(), settled);
}

TEST_F(ScrollViewTest, TouchesAreTakenOnlyInsideAShownEnabledView)
{
    struct Case {
        const char* what;
        Vec2 start;
        bool hideParent;
        bool disableTouch;
        bool moves;
    };
    const Case cases[] = {
        {"inside", Vec2(250, 400), false, false, true},
        {"outside the view", Vec2(50, 400), false, false, false},
        {"hidden parent", Vec2(250, 400), true, false, false},
        {"touch disabled", Vec2(250, 400), false, true, false},
    };
    for (const Case& c : cases) {
        scene_->setVisible(!c.hideParent);
        view_->setTouchEnabled(!c.disableTouch);
        view_->setContentOffset(Vec2(0, -300));
        drag(c.start, c.start + Vec2(0, -100));
        EXPECT_EQ(view_->getContentOffset().y != -300, c.moves) << c.what;
        step(1.0f / 60, 300);
    }
    // A tap shorter than the drag threshold does not scroll.
    scene_->setVisible(true);
    view_->setTouchEnabled(true);
    view_->setContentOffset(Vec2(0, -300));
    drag(Vec2(250, 400), Vec2(251, 402));
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -300));
}

TEST_F(ScrollViewTest, ZoomIsClampedKeepsTheCentreAndIsReported)
{
    view_->setDirection(ScrollView::Direction::Both);
    view_->setContentOffset(Vec2(0, -300));
    view_->setZoomScale(2);
    EXPECT_FLOAT_EQ(view_->getZoomScale(), 1);  // both limits start at 1

    delegate_.offsets.clear();
    view_->setMaxScale(2);
    view_->setZoomScale(3);
    EXPECT_FLOAT_EQ(view_->getZoomScale(), 2);
    ASSERT_EQ(delegate_.zooms.size(), 2u);
    EXPECT_FLOAT_EQ(delegate_.zooms.back(), 2);
    EXPECT_EQ(view_->minContainerOffset(), Vec2(300 - 600, 400 - 2000));
    // The content point under the centre (150, 200) was (150, 500); it still is.
    EXPECT_EQ(view_->getContentOffset(), Vec2(150 - 300, 200 - 1000));
    ASSERT_FALSE(delegate_.offsets.empty());
    EXPECT_EQ(delegate_.offsets.back(), view_->getContentOffset());

    view_->setZoomScaleInDuration(1, 0.25f);
    step(0.125f, 3);
    EXPECT_FLOAT_EQ(view_->getZoomScale(), 1);
    EXPECT_EQ(delegate_.zooms.size(), 4u);

    // Two fingers moving apart to one and a half times their distance pinch the zoom up.
    touches().dispatchTouchBegan(1, Vec2(200, 400));
    touches().dispatchTouchBegan(2, Vec2(300, 400));
    touches().dispatchTouchMoved(2, Vec2(350, 400));
    EXPECT_FLOAT_EQ(view_->getZoomScale(), 1.5f);
    touches().dispatchTouchMoved(1, Vec2(50, 400));
    EXPECT_FLOAT_EQ(view_->getZoomScale(), 2);  // three times apart, held at the maximum
    touches().dispatchTouchEnded(2, Vec2(350, 400));
    touches().dispatchTouchEnded(1, Vec2(50, 400));
    EXPECT_FALSE(view_->isDragging());
}

TEST_F(ScrollViewTest, WithoutBounceAFlingStopsAtTheEnd)
{
    view_->setBounceable(false);
    view_->setContentOffset(Vec2(0, -550));
    drag(Vec2(250, 500), Vec2(250, 440), 3);  // 20 points a move, towards the minimum
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -600));
    delegate_.offsets.clear();
    step(1.0f / 60, 5);
    EXPECT_LE(delegate_.offsets.size(), 1u);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -600));
}

TEST_F(ScrollViewTest, ClipsToTheViewAndSkipsChildrenOutsideIt)
{
    // The view shows content y 0..400 at offset 0; boxes at the bottom, straddling the top edge,
    // and far above.
    content_->addChild(Box::create(0, 10, 100, 100));
    content_->addChild(Box::create(0, 350, 100, 100));
    Box* far = Box::create(0, 800, 100, 100);
    content_->addChild(far);
    view_->setContentOffset(Vec2(0, 0));

    engine::Renderer renderer(std::make_unique<ClipRecordingBackend>());
    auto& backend = static_cast<ClipRecordingBackend&>(renderer.getBackend());
    auto frame = [&] {
        scene_->visit(renderer, engine::AffineTransform::identity());
        renderer.render();
    };
    frame();
    EXPECT_EQ(backend.events, (std::vector<std::string>{"push", "draw 2", "pop"}));
    EXPECT_EQ(backend.scissor, Rect(100, 200, 300, 400));
    EXPECT_FALSE(view_->isNodeVisible(far));

    view_->setContentOffset(Vec2(0, -500));  // now content y 500..900 shows
    frame();
    EXPECT_EQ(backend.events, (std::vector<std::string>{"push", "draw 1", "pop"}));
    EXPECT_TRUE(view_->isNodeVisible(far));

    view_->setClippingToBounds(false);
    frame();
    EXPECT_EQ(backend.events, (std::vector<std::string>{"draw 3"}));
}

// The offset is drawn rounded to whole output pixels, so text scrolls without blurring and
// every step of a scroll moves it by whole pixels; the offset itself keeps its value, and a view
// at a fractional place keeps that place.
TEST_F(ScrollViewTest, TheContentIsDrawnAtTheOffsetRoundedToWholePixels)
{
    content_->addChild(Box::create(0, 10, 100, 100));
    engine::Renderer renderer(std::make_unique<ClipRecordingBackend>());
    auto& backend = static_cast<ClipRecordingBackend&>(renderer.getBackend());
    struct Case {
        const char* what;
        Vec2 pixelsPerPoint;
        Vec2 viewAt;
        Vec2 offset;
        Vec2 drawnAt;  // the box's lower-left corner on the screen
    };
    const Case cases[] = {
        {"whole", {1, 1}, {100, 200}, {0, -10}, {100, 200}},
        {"rounded down", {1, 1}, {100, 200}, {0, -10.4f}, {100, 200}},
        {"rounded up", {1, 1}, {100, 200}, {0, -10.6f}, {100, 199}},
        {"across", {1, 1}, {100, 200}, {-3.7f, -10}, {96, 200}},
        {"half-point pixels", {2, 2}, {100, 200}, {0, -10.4f}, {100, 199.5f}},
        {"a view between pixels", {1, 1}, {100.25f, 200.5f}, {0, -10.4f}, {100.25f, 200.5f}},
        {"stretched apart", {1, 3}, {100, 200}, {-0.4f, -10.2f}, {100, 199 + 2.0f / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view_->setDirection(ScrollView::Direction::Both);
        view_->setPosition(c.viewAt);
        view_->setContentOffset(c.offset);
        renderer.setViewScale(c.pixelsPerPoint.x, c.pixelsPerPoint.y);
        EXPECT_EQ(view_->getContentOffset(), c.offset);
        scene_->visit(renderer, engine::AffineTransform::identity());
        renderer.render();
        ASSERT_EQ(backend.getDraws().size(), 1u);
        const Vec2 corner = backend.getDraws()[0].quads[0].bottomLeft.position;
        EXPECT_FLOAT_EQ(corner.x, c.drawnAt.x);
        EXPECT_FLOAT_EQ(corner.y, c.drawnAt.y);
    }
    // Turned, a whole step along the view is no whole step on the screen: drawn as it stands.
    view_->setPosition(100, 200);
    view_->setContentOffset(Vec2(0, -10.4f));
    view_->setRotation(30);
    renderer.setViewScale(1, 1);
    scene_->visit(renderer, engine::AffineTransform::identity());
    renderer.render();
    ASSERT_EQ(backend.getDraws().size(), 1u);
    const engine::AffineTransform turned = view_->getNodeToWorldTransform();
    const Vec2 expected = turned.apply(Vec2(0, 10 - 10.4f));
    EXPECT_NEAR(backend.getDraws()[0].quads[0].bottomLeft.position.x, expected.x, 1e-4);
    EXPECT_NEAR(backend.getDraws()[0].quads[0].bottomLeft.position.y, expected.y, 1e-4);
}

TEST_F(ScrollViewTest, AChildLeftOutOfAFrameIsDrawnOnceAChangeBelowTheContainerBringsItIn)
{
    // The view shows content x 0..300, y 0..400. Each box starts outside it (above, or to the
    // left) with an inner box of its own over the same area, is left out of one frame, then one
    // change brings part of it into view.
    const Vec2 above(0, 450), left(-150, 100);
    struct Case {
        const char* what;
        Vec2 start;
        std::function<void(Box* box, Box* inner)> change;
        size_t quads;  // drawn in the next frame: the whole subtree, the scissor clips the rest
    };
    const Case cases[] = {
        {"moved", above, [](Box* box, Box*) { box->setPosition(0, 100); }, 2},
        {"anchored at its top", above, [](Box* box, Box*) { box->setAnchorPoint(Vec2(0, 1)); }, 2},
        {"flipped", above, [](Box* box, Box*) { box->setScaleY(-1); }, 2},
        {"widened", left, [](Box* box, Box*) { box->setContentSize(Size(200, 100)); }, 2},
        {"its child moved", above, [](Box*, Box* inner) { inner->setPosition(0, -300); }, 2},
        {"its child added", above, [](Box* box, Box*) { box->addChild(Box::create(0, -200, 10, 10)); }, 3},
        {"all the container's children moved", above, [this](Box*, Box*) { content_->moveChildrenBy(Vec2(0, -350)); },
         2},
    };
    engine::Renderer renderer(std::make_unique<ClipRecordingBackend>());
    auto& backend = static_cast<ClipRecordingBackend&>(renderer.getBackend());
    auto quadsDrawn = [&] {
        scene_->visit(renderer, engine::AffineTransform::identity());
        renderer.render();
        return backend.getQuadCount();
    };
    view_->setContentOffset(Vec2(0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box* box = Box::create(c.start.x, c.start.y, 100, 100);
        Box* inner = Box::create(0, 0, 100, 100);
        box->addChild(inner);
        content_->addChild(box);
        ASSERT_EQ(quadsDrawn(), 0u);
        c.change(box, inner);
        EXPECT_EQ(quadsDrawn(), c.quads);
        content_->removeChild(box);
        EXPECT_EQ(quadsDrawn(), 0u);
    }

    // Shown again, added, reordered behind: each is drawn in the very next frame.
    Box* hidden = Box::create(0, 100, 100, 100);
    hidden->setVisible(false);
    content_->addChild(hidden);
    EXPECT_EQ(quadsDrawn(), 0u);
    hidden->setVisible(true);
    EXPECT_EQ(quadsDrawn(), 1u);
    Box* added = Box::create(0, 200, 50, 50);
    content_->addChild(added);
    EXPECT_EQ(quadsDrawn(), 2u);
    content_->reorderChild(added, -1);
    EXPECT_EQ(quadsDrawn(), 2u);
    ASSERT_EQ(backend.getDraws().size(), 1u);
    EXPECT_FLOAT_EQ(backend.getDraws()[0].quads[0].bottomLeft.position.y, 200 + 200);  // the reordered box first

    // A column moved out of view, then a child arriving in view: the arrival is measured where
    // it is, the others where the move took them.
    content_->moveChildrenBy(Vec2(0, 1000));
    EXPECT_EQ(quadsDrawn(), 0u);
    content_->addChild(Box::create(0, 100, 50, 50));
    EXPECT_EQ(quadsDrawn(), 1u);
    content_->moveChildrenBy(Vec2(0, -1000));
    EXPECT_EQ(quadsDrawn(), 2u) << "the two older boxes come back; the arrival leaves";
}

TEST_F(ScrollViewTest, ReplacingTheContainerAnchorsItAtItsLowerLeftCorner)
{
    engine::Layer* layer = engine::Layer::create();
    layer->setContentSize(Size(300, 450));
    view_->setContainer(layer);
    EXPECT_EQ(view_->getContainer(), layer);
    EXPECT_EQ(content_->getParent(), nullptr);
    EXPECT_EQ(layer->getParent(), view_);
    view_->setContentOffset(view_->minContainerOffset());
    EXPECT_EQ(layer->getBoundingBox(), Rect(0, -50, 300, 450));
    // The view's content size is its view size, as layout files set it.
    view_->setContentSize(Size(320, 200));
    EXPECT_EQ(view_->getViewSize(), Size(320, 200));
    EXPECT_EQ(view_->minContainerOffset(), Vec2(20, -250));
}

}  // namespace
