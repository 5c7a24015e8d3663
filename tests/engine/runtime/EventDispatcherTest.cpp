#include <string>
#include <vector>

#include "RuntimeTest.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/EventTouch.h"
#include "engine/runtime/TransitionFade.h"
#include "engine/runtime/Touch.h"

using engine::EventListenerTouchOneByOne;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Touch;
using engine::Vec2;
using runtime_test::RuntimeTest;

namespace {

constexpr float kFrame = 1.0f / 60;

class EventDispatcherTest : public RuntimeTest {
protected:
    engine::EventDispatcher& dispatcher() { return director().getEventDispatcher(); }

    // A listener that journals every phase under `name`; it claims a touch when `claims` says so
    // (for a node: when the touch is inside the node's content).
    EventListenerTouchOneByOne* journalListener(const std::string& name, Node* node, bool swallow,
                                                bool claimAll = false)
    {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, node, claimAll](Touch* touch, engine::EventTouch*) {
            bool inside = claimAll || !node
                || Rect(Vec2(), node->getContentSize()).containsPoint(node->convertTouchToNodeSpace(touch));
            journal_.push_back(name + (inside ? " began" : " passed"));
            return inside;
        };
        listener->onTouchMoved = [this, name](Touch*, engine::EventTouch*) { journal_.push_back(name + " moved"); };
        listener->onTouchEnded = [this, name](Touch*, engine::EventTouch*) { journal_.push_back(name + " ended"); };
        listener->onTouchCancelled = [this, name](Touch*, engine::EventTouch*) {
            journal_.push_back(name + " cancelled");
        };
        return listener;
    }
    Node* box(Node* parent, const Rect& rect, int z = 0)
    {
        Node* node = Node::create();
        node->setPosition(rect.origin);
        node->setContentSize(rect.size);
        parent->addChild(node, z);
        return node;
    }
    void tap(const Vec2& point, int id = 0)
    {
        dispatcher().dispatchTouchBegan(id, point);
        dispatcher().dispatchTouchEnded(id, point);
    }

    std::vector<std::string> journal_;
};

TEST_F(EventDispatcherTest, AModalWindowLetsItsOwnButtonsTakeTouchesAndBlocksEverythingBehind)
{
    // The screen's button, then a window added above it with its own button inside.
    Node* screenButton = box(scene_, Rect(0, 0, 200, 200));
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("screen", screenButton, true), screenButton);
    Node* window = box(scene_, Rect(0, 0, 640, 960), 10);
    Node* windowButton = box(window, Rect(100, 100, 50, 50));
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("button", windowButton, true), windowButton);
    EventListenerTouchOneByOne* modal = journalListener("modal", window, true, true);
    dispatcher().addEventListenerWithSceneGraphPriority(modal, window);
    // As the screens do it; on a listener bound to a node this must change nothing.
    dispatcher().setPriority(modal, -1);
    EXPECT_EQ(modal->getFixedPriority(), 0);

    tap(Vec2(120, 120));  // on the window's button, which is also over the screen's button
    EXPECT_EQ(journal_, (std::vector<std::string>{"button began", "button ended"}));

    journal_.clear();
    tap(Vec2(20, 20));  // on the screen's button, behind the window
    EXPECT_EQ(journal_, (std::vector<std::string>{"button passed", "modal began", "modal ended"}));

    journal_.clear();
    window->removeFromParent();  // the window's listeners go with it
    tap(Vec2(20, 20));
    EXPECT_EQ(journal_, (std::vector<std::string>{"screen began", "screen ended"}));
    EXPECT_EQ(dispatcher().getListenerCount(), 1u);
}

TEST_F(EventDispatcherTest, PriorityBandsAndDrawingOrderDecideWhoHearsFirst)
{
    Node* back = box(scene_, Rect(0, 0, 10, 10));
    Node* behindBack = box(back, Rect(0, 0, 10, 10), -1);
    Node* front = box(scene_, Rect(0, 0, 10, 10));
    Node* frontChild = box(front, Rect(0, 0, 10, 10));
    dispatcher().addEventListenerWithFixedPriority(journalListener("fixed +3", nullptr, false), 3);
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("behind back", behindBack, false), behindBack);
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("back", back, false), back);
    dispatcher().addEventListenerWithFixedPriority(journalListener("fixed -1", nullptr, false), -1);
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("front", front, false), front);
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("front child", frontChild, false), frontChild);
    auto* movable = journalListener("fixed -5 then +1", nullptr, false);
    dispatcher().addEventListenerWithFixedPriority(movable, -5);
    dispatcher().addEventListenerWithFixedPriority(journalListener("fixed +1", nullptr, false), 1);

    dispatcher().dispatchTouchBegan(0, Vec2(5, 5));
    EXPECT_EQ(journal_,
              (std::vector<std::string>{"fixed -5 then +1 began", "fixed -1 began", "front child began", "front began",
                                        "back began", "behind back began", "fixed +1 began", "fixed +3 began"}));
    dispatcher().dispatchTouchCancelled(0, Vec2(5, 5));

    journal_.clear();
    dispatcher().setPriority(movable, 2);
    dispatcher().dispatchTouchBegan(1, Vec2(5, 5));
    EXPECT_EQ(journal_.front(), "fixed -1 began");
    EXPECT_EQ(journal_[5], "fixed +1 began");
    EXPECT_EQ(journal_[6], "fixed -5 then +1 began");
}

TEST_F(EventDispatcherTest, OnlyTheClaimingListenersFollowATouchAndSwallowingStopsTheRest)
{
    Node* front = box(scene_, Rect(0, 0, 100, 100));
    Node* back = box(scene_, Rect(0, 0, 100, 100), -1);
    Node* farBack = box(scene_, Rect(0, 0, 100, 100), -2);
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("refuses", front, false), front);
    front->setContentSize(Size(0, 0));  // so it refuses every touch
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("shares", back, false), back);
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("swallows", farBack, true), farBack);
    dispatcher().addEventListenerWithFixedPriority(journalListener("after", nullptr, false), 1);

    dispatcher().dispatchTouchBegan(0, Vec2(50, 50));
    dispatcher().dispatchTouchMoved(0, Vec2(60, 50));
    dispatcher().dispatchTouchEnded(0, Vec2(60, 50));
    EXPECT_EQ(journal_,
              (std::vector<std::string>{"refuses passed", "shares began", "swallows began", "shares moved",
                                        "swallows moved", "shares ended", "swallows ended"}));
}

TEST_F(EventDispatcherTest, ListenersOfNodesThatAreNotRunningAreSkipped)
{
    Node* detached = Node::create();
    detached->retain();
    detached->setContentSize(Size(100, 100));
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("detached", detached, true), detached);
    tap(Vec2(10, 10));
    EXPECT_TRUE(journal_.empty());

    scene_->addChild(detached);
    tap(Vec2(10, 10));
    EXPECT_EQ(journal_, (std::vector<std::string>{"detached began", "detached ended"}));

    journal_.clear();
    detached->removeFromParentAndCleanup(false);  // keeps its listener, but is not running
    tap(Vec2(10, 10));
    EXPECT_TRUE(journal_.empty());
    EXPECT_EQ(dispatcher().getListenerCount(), 1u);
    detached->release();
    step(kFrame);
    EXPECT_EQ(dispatcher().getListenerCount(), 0u);  // destroyed nodes take their listeners along
}

TEST_F(EventDispatcherTest, ChangesMadeInsideACallbackApplyAfterTheDispatch)
{
    bool frontDestroyed = false;
    Node* front = runtime_test::TrackedNode::create(&frontDestroyed);
    front->setContentSize(Size(100, 100));
    scene_->addChild(front, 1);
    Node* middle = box(scene_, Rect(0, 0, 100, 100));
    Node* back = box(scene_, Rect(0, 0, 100, 100), -1);
    step(kFrame);  // `front` is held by the scene alone

    auto* backListener = journalListener("back", back, false);
    EventListenerTouchOneByOne* added = nullptr;
    auto* frontListener = EventListenerTouchOneByOne::create();
    bool frontAliveAfterRemoval = false;
    frontListener->onTouchBegan = [&](Touch*, engine::EventTouch*) {
        journal_.push_back("front began");
        front->removeFromParent();
        dispatcher().removeEventListener(backListener);
        added = journalListener("added", nullptr, false);
        dispatcher().addEventListenerWithFixedPriority(added, -1);
        frontAliveAfterRemoval = !frontDestroyed && front->getParent() == nullptr;
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(frontListener, front);
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("middle", middle, false), middle);
    dispatcher().addEventListenerWithSceneGraphPriority(backListener, back);

    dispatcher().dispatchTouchBegan(0, Vec2(10, 10));
    EXPECT_TRUE(frontAliveAfterRemoval);
    // The removed listener hears nothing more; the added one starts with the next event.
    EXPECT_EQ(journal_, (std::vector<std::string>{"front began", "middle began"}));
    EXPECT_FALSE(frontDestroyed);
    dispatcher().dispatchTouchEnded(0, Vec2(10, 10));

    step(kFrame);
    EXPECT_TRUE(frontDestroyed);
    journal_.clear();
    tap(Vec2(10, 10), 1);
    EXPECT_EQ(journal_, (std::vector<std::string>{"added began", "middle began", "added ended", "middle ended"}));
}

TEST_F(EventDispatcherTest, AListenerMayRemoveItselfAndANodeItsOwnListener)
{
    Node* node = box(scene_, Rect(0, 0, 100, 100));
    auto* listener = EventListenerTouchOneByOne::create();
    int began = 0;
    listener->onTouchBegan = [&](Touch*, engine::EventTouch*) {
        ++began;
        dispatcher().removeEventListener(listener);
        return true;
    };
    listener->onTouchEnded = [&](Touch*, engine::EventTouch*) { journal_.push_back("ended after removal"); };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    tap(Vec2(10, 10));
    tap(Vec2(10, 10));
    EXPECT_EQ(began, 1);
    EXPECT_TRUE(journal_.empty());
    EXPECT_FALSE(dispatcher().hasEventListener(listener));
    // Removing it again (the game's close-modal path) is harmless.
    dispatcher().removeEventListener(listener);
}

TEST_F(EventDispatcherTest, TheOrderFollowsTheSceneGraphAsItChangesBetweenEvents)
{
    Node* a = box(scene_, Rect(0, 0, 10, 10));
    Node* b = box(scene_, Rect(0, 0, 10, 10));
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("a", a, false), a);
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("b", b, false), b);
    auto heard = [this] {
        journal_.clear();
        dispatcher().dispatchTouchBegan(0, Vec2(5, 5));
        dispatcher().dispatchTouchCancelled(0, Vec2(5, 5));
        std::vector<std::string> began;
        for (const std::string& entry : journal_)
            if (entry.size() > 6 && entry.compare(entry.size() - 6, 6, " began") == 0) began.push_back(entry);
        return began;
    };
    EXPECT_EQ(heard(), (std::vector<std::string>{"b began", "a began"}));
    a->setLocalZOrder(1);
    EXPECT_EQ(heard(), (std::vector<std::string>{"a began", "b began"}));
    // Moved under a child of a that is drawn behind a, then in front of it.
    Node* behindA = box(a, Rect(0, 0, 10, 10), -1);
    Node* frontOfA = box(a, Rect(0, 0, 10, 10), 1);
    b->retain();
    b->removeFromParentAndCleanup(false);
    behindA->addChild(b);
    EXPECT_EQ(heard(), (std::vector<std::string>{"a began", "b began"}));
    b->removeFromParentAndCleanup(false);
    frontOfA->addChild(b);
    b->release();
    EXPECT_EQ(heard(), (std::vector<std::string>{"b began", "a began"}));
}

TEST_F(EventDispatcherTest, DuringATransitionTheSceneComingInHearsKeysBeforeTheOneGoingOut)
{
    std::vector<std::string> heard;
    auto keyListener = [&heard](const std::string& name) {
        auto* listener = engine::EventListenerKeyboard::create();
        listener->onKeyReleased = [&heard, name](engine::KeyCode, engine::Event*) { heard.push_back(name); };
        return listener;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(keyListener("out"), scene_);
    engine::Scene* incoming = engine::Scene::create();
    dispatcher().addEventListenerWithSceneGraphPriority(keyListener("in"), incoming);
    dispatcher().dispatchKeyReleased(6);
    EXPECT_EQ(heard, std::vector<std::string>{"out"});
    director().replaceScene(engine::TransitionFade::create(0.5f, incoming));
    step(kFrame);
    ASSERT_TRUE(director().isInTransition());
    heard.clear();
    dispatcher().dispatchKeyReleased(6);
    EXPECT_EQ(heard, (std::vector<std::string>{"in", "out"}));
    step(1);
    heard.clear();
    dispatcher().dispatchKeyReleased(6);
    EXPECT_EQ(heard, std::vector<std::string>{"in"});
}

TEST_F(EventDispatcherTest, TouchesThatBeginDuringATransitionAreNotDelivered)
{
    Node* node = box(scene_, Rect(0, 0, 640, 960));
    dispatcher().addEventListenerWithSceneGraphPriority(journalListener("old", node, true), node);
    director().replaceScene(engine::TransitionFade::create(0.5f, engine::Scene::create()));
    step(kFrame);
    ASSERT_TRUE(director().isInTransition());
    tap(Vec2(10, 10));
    EXPECT_TRUE(journal_.empty());
}

TEST_F(EventDispatcherTest, KeyReleasedReachesKeyboardListenersWithTheBackKey)
{
    EXPECT_EQ(static_cast<int>(engine::KeyCode::Back), 6);
    Node* screen = box(scene_, Rect(0, 0, 640, 960));
    auto* keys = engine::EventListenerKeyboard::create();
    std::vector<engine::KeyCode> released;
    keys->onKeyReleased = [&](engine::KeyCode code, engine::Event*) { released.push_back(code); };
    dispatcher().addEventListenerWithSceneGraphPriority(keys, screen);
    dispatcher().dispatchKeyPressed(6);
    dispatcher().dispatchKeyReleased(6);
    EXPECT_EQ(released, (std::vector<engine::KeyCode>{engine::KeyCode::Back}));

    screen->removeFromParent();
    dispatcher().dispatchKeyReleased(6);
    EXPECT_EQ(released.size(), 1u);
}

TEST_F(EventDispatcherTest, TouchCarriesItsLocationsInDesignPoints)
{
    Node* node = box(scene_, Rect(100, 100, 100, 100));
    auto* listener = EventListenerTouchOneByOne::create();
    std::vector<Vec2> seen;
    listener->onTouchBegan = [&](Touch* touch, engine::EventTouch*) {
        seen.push_back(node->convertTouchToNodeSpace(touch));
        return true;
    };
    listener->onTouchMoved = [&](Touch* touch, engine::EventTouch*) {
        seen.push_back(touch->getDelta());
        seen.push_back(touch->getStartLocation());
    };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    dispatcher().dispatchTouchBegan(3, Vec2(110, 120));
    dispatcher().dispatchTouchMoved(3, Vec2(115, 118));
    EXPECT_EQ(seen, (std::vector<Vec2>{Vec2(10, 20), Vec2(5, -2), Vec2(110, 120)}));
}

}  // namespace
