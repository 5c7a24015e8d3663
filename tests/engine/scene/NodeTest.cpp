#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/MoveBy.h"
#include "engine/runtime/RepeatForever.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using engine::Director;
using engine::Node;
using engine::Vec2;

namespace {

// Records lifecycle calls (on the way down the tree) into a shared journal and flags its own
// destruction.
class Probe : public Node {
public:
    static Probe* create(const std::string& name, std::vector<std::string>* journal, bool* destroyed = nullptr)
    {
        auto* probe = new Probe(name, journal, destroyed);
        probe->autorelease();
        return probe;
    }
    ~Probe() override
    {
        if (destroyed_) *destroyed_ = true;
    }
    void onEnter() override
    {
        journal_->push_back("enter " + getName());
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        journal_->push_back("finish " + getName());
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override
    {
        journal_->push_back("exit " + getName());
        Node::onExit();
    }
    void cleanup() override
    {
        journal_->push_back("cleanup " + getName());
        Node::cleanup();
    }

private:
    Probe(const std::string& name, std::vector<std::string>* journal, bool* destroyed)
        : journal_(journal),
          destroyed_(destroyed)
    {
        setName(name);
    }
    std::vector<std::string>* journal_;
    bool* destroyed_;
};

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::getInstance().reset();
        scene_ = engine::Scene::create();
        Director::getInstance().runWithScene(scene_);
    }
    void TearDown() override { Director::getInstance().reset(); }
    void step(float dt, int frames = 1)
    {
        for (int i = 0; i < frames; ++i) Director::getInstance().mainLoopStep(dt);
    }
    std::vector<int> childTags(const Node* parent) const
    {
        std::vector<int> tags;
        for (const Node* child : parent->getChildren()) tags.push_back(child->getTag());
        return tags;
    }

    engine::Scene* scene_ = nullptr;
};

void expectNear(const Vec2& actual, const Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

TEST_F(NodeTest, ChildrenAreOrderedByZOrderThenArrival)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> added;  // (tag, z-order) in order of adding
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"same z keeps arrival", {{1, 0}, {2, 0}, {3, 0}}, {1, 2, 3}},
        {"lower z first", {{1, 5}, {2, -1}, {3, 0}}, {2, 3, 1}},
        {"equal z after earlier equals", {{1, 0}, {2, -1}, {3, 0}, {4, 2}, {5, -1}}, {2, 5, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        Node* parent = Node::create();
        for (auto [tag, z] : c.added) parent->addChild(Node::create(), z, tag);
        EXPECT_EQ(childTags(parent), c.expected) << c.name;
    }
}

TEST_F(NodeTest, ReorderingMovesAChildBehindItsNewEquals)
{
    Node* parent = Node::create();
    for (int tag = 1; tag <= 3; ++tag) parent->addChild(Node::create(), 0, tag);
    parent->getChildByTag(1)->setLocalZOrder(0);
    EXPECT_EQ(childTags(parent), (std::vector<int>{2, 3, 1}));
    parent->getChildByTag(3)->setLocalZOrder(-2);
    EXPECT_EQ(childTags(parent), (std::vector<int>{3, 2, 1}));
}

TEST_F(NodeTest, ChildLookupByTagAndNameFindsTheFirstInOrder)
{
    Node* parent = Node::create();
    Node* back = Node::create();
    Node* front = Node::create();
    parent->addChild(front, 1, 7);
    parent->addChild(back, 0, 7);
    front->setName("same");
    back->setName("same");
    EXPECT_EQ(parent->getChildByTag(7), back);
    EXPECT_EQ(parent->getChildByName("same"), back);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    EXPECT_EQ(parent->getChildByName("other"), nullptr);
    EXPECT_EQ(back->getParent(), parent);
}

TEST_F(NodeTest, ANodeWithAParentIsNotAddedTwice)
{
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = Node::create();
    first->addChild(child);
    second->addChild(child);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(second->getChildrenCount(), 0u);
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndTimersOfTheSubtree)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    scene_->addChild(parent);
    parent->addChild(child);
    child->addChild(grandchild);
    int fired = 0;
    for (Node* node : {child, grandchild}) {
        node->runAction(engine::RepeatForever::create(engine::MoveBy::create(1, Vec2(1, 0))));
        node->schedule([&](float) { ++fired; }, 0, "tick");
    }

    parent->removeChild(child, true);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(grandchild->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    EXPECT_FALSE(grandchild->isScheduled("tick"));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, RemovalWithoutCleanupKeepsActionsAndTimersPausedUntilReAdded)
{
    Node* child = Node::create();
    scene_->addChild(child);
    int fired = 0;
    child->schedule([&](float) { ++fired; }, 0, "tick");
    child->runAction(engine::MoveBy::create(1, Vec2(10, 0)));
    child->retain();
    scene_->removeChild(child, false);

    step(0.5f, 2);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(child->getPositionX(), 0);
    EXPECT_TRUE(child->isScheduled("tick"));
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);

    scene_->addChild(child);
    child->release();
    step(0.5f);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(child->getPositionX(), 5, 1e-4);
}

TEST_F(NodeTest, ARemovedChildIsFreedAtTheNextDrainNotAtOnce)
{
    std::vector<std::string> journal;
    bool destroyed = false;
    Probe* child = Probe::create("child", &journal, &destroyed);
    scene_->addChild(child);
    step(0);  // the creation reference is drained; only the parent holds it now
    scene_->removeChild(child);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(child->getName(), "child");
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(destroyed);
}

TEST_F(NodeTest, EnterAndExitFollowAttachmentToTheRunningScene)
{
    std::vector<std::string> journal;
    Probe* parent = Probe::create("parent", &journal);
    Probe* child = Probe::create("child", &journal);
    parent->addChild(child);
    EXPECT_FALSE(parent->isRunning());
    EXPECT_TRUE(journal.empty());

    scene_->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(journal, (std::vector<std::string>{"enter parent", "enter child", "finish parent", "finish child"}));

    journal.clear();
    parent->removeFromParent();
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(journal, (std::vector<std::string>{"exit parent", "exit child", "cleanup parent", "cleanup child"}));

    journal.clear();
    Probe* detached = Probe::create("detached", &journal);
    Node::create()->addChild(detached);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(detached->isRunning());
}

TEST_F(NodeTest, TransformsPlaceTheAnchorPointAtThePosition)
{
    struct Case {
        const char* name;
        Vec2 position;
        Vec2 anchor;
        engine::Size size;
        float scaleX, scaleY, rotation;
        bool ignoreAnchor;
        Vec2 local;
        Vec2 expectedInParent;
    };
    const Case cases[] = {
        {"plain", {10, 20}, {0, 0}, {50, 40}, 1, 1, 0, false, {5, 5}, {15, 25}},
        {"centred anchor", {100, 200}, {0.5f, 0.5f}, {50, 40}, 1, 1, 0, false, {0, 0}, {75, 180}},
        {"scaled about anchor", {100, 200}, {0.5f, 0.5f}, {50, 40}, 2, 3, 0, false, {0, 0}, {50, 140}},
        {"rotated clockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, false, {1, 0}, {0, -1}},
        {"rotated about centre", {50, 50}, {0.5f, 0.5f}, {20, 20}, 1, 1, 90, false, {20, 10}, {50, 40}},
        {"anchor ignored", {10, 20}, {0.5f, 0.5f}, {50, 40}, 1, 1, 0, true, {0, 0}, {10, 20}},
        {"anchor ignored, scaled", {10, 20}, {0.5f, 0.5f}, {50, 40}, 2, 2, 0, true, {0, 0}, {-15, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setContentSize(c.size);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectNear(node->getNodeToParentTransform().apply(c.local), c.expectedInParent);
        expectNear(node->getParentToNodeTransform().apply(c.expectedInParent), c.local);
    }
}

TEST_F(NodeTest, WorldConversionComposesEveryAncestor)
{
    Node* outer = Node::create();
    outer->setPosition(100, 100);
    outer->setScale(2);
    Node* inner = Node::create();
    inner->setContentSize(engine::Size(20, 10));
    inner->setAnchorPoint(Vec2(0.5f, 0.5f));
    inner->setPosition(10, 10);
    inner->setRotation(180);
    scene_->addChild(outer);
    outer->addChild(inner);

    // inner (0, 0) -> outer (20, 15) -> world (140, 130)
    expectNear(inner->convertToWorldSpace(Vec2(0, 0)), Vec2(140, 130));
    expectNear(inner->convertToNodeSpace(Vec2(140, 130)), Vec2(0, 0));
    // Relative to the anchor: the anchor itself lands on outer's (10, 10), world (120, 120).
    expectNear(inner->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(120, 120));
    expectNear(inner->convertToNodeSpaceAR(Vec2(120, 120)), Vec2(0, 0));
    expectNear(inner->convertToNodeSpace(inner->convertToWorldSpace(Vec2(3, 7))), Vec2(3, 7));
}

TEST_F(NodeTest, BoundingBoxIsTheTransformedContentInTheParent)
{
    struct Case {
        const char* name;
        float scale, rotation;
        engine::Rect expected;
    };
    const Case cases[] = {
        {"plain", 1, 0, {90, 180, 20, 40}},
        {"scaled", 2, 0, {80, 160, 40, 80}},
        {"quarter turn", 1, 90, {80, 190, 40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setContentSize(engine::Size(20, 40));
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(100, 200);
        node->setScale(c.scale);
        node->setRotation(c.rotation);
        engine::Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.origin.x, c.expected.origin.x, 1e-3);
        EXPECT_NEAR(box.origin.y, c.expected.origin.y, 1e-3);
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3);
    }
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenTheParentOptsIn)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    child->setOpacity(128);
    child->setColor(engine::Color3B{255, 0, 255});
    parent->setOpacity(128);
    parent->setColor(engine::Color3B{255, 255, 0});
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), (engine::Color3B{255, 0, 255}));

    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), (engine::Color3B{255, 0, 0}));
    // The child does not cascade, so its own child sees only its own values.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);

    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    parent->setOpacity(0);
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);

    // A child added later picks the cascade up; a removed child drops it.
    Node* late = Node::create();
    parent->setOpacity(255);
    parent->setColor(engine::Color3B{0, 255, 255});
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedColor(), (engine::Color3B{0, 255, 255}));
    parent->removeChild(late);
    EXPECT_EQ(late->getDisplayedColor(), engine::colors::white);
}

TEST_F(NodeTest, DescriptionNamesTheClass)
{
    Director::getInstance().setDesignSize(engine::Size(320, 480));
    struct Case {
        Node* node;
        const char* className;
    };
    const Case cases[] = {{Node::create(), "Node"},
                          {engine::Scene::create(), "Scene"},
                          {engine::Layer::create(), "Layer"}};
    for (const Case& c : cases) {
        c.node->setTag(42);
        EXPECT_EQ(c.node->getDescription(), std::string("<") + c.className + " | tag = 42>");
    }
    EXPECT_EQ(cases[1].node->getContentSize(), engine::Size(320, 480));
    EXPECT_EQ(cases[2].node->getContentSize(), engine::Size(320, 480));
}

TEST_F(NodeTest, DrawingOrderPutsNegativeZBehindTheParentAndVisitsHiddenNodes)
{
    Node* root = Node::create();
    root->setTag(0);
    root->addChild(Node::create(), 1, 3);
    root->addChild(Node::create(), -1, 1);
    Node* front = root->getChildByTag(3);
    front->addChild(Node::create(), 0, 4);
    front->setVisible(false);
    std::vector<int> order;
    root->forEachInDrawingOrder([&](Node* node) { order.push_back(node->getTag()); });
    EXPECT_EQ(order, (std::vector<int>{1, 0, 3, 4}));
}

TEST_F(NodeTest, UserObjectIsRetainedUntilReplaced)
{
    Node* node = Node::create();
    node->retain();
    Node* object = Node::create();
    node->setUserObject(object);
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    node->setUserObject(nullptr);
    node->release();
}

}  // namespace

TEST_F(NodeTest, MovingAllChildrenAtOnceActsAsMovingEachOfThem)
{
    Node* column = Node::create();
    scene_->addChild(column);
    Node* top = Node::create();
    top->setContentSize(engine::Size(10, 10));
    top->setPosition(0, 10.5f);
    Node* bottom = Node::create();
    bottom->setPosition(5, 20);
    column->addChild(top);
    column->addChild(bottom);

    const uint64_t before = column->getDescendantsRevision();
    column->moveChildrenBy(Vec2(0, 50));
    EXPECT_NE(column->getDescendantsRevision(), before);
    Node* arrival = Node::create();
    column->addChild(arrival);
    column->moveChildrenBy(Vec2(1, 2));

    EXPECT_EQ(top->getPosition(), Vec2(1, 62.5f));
    EXPECT_EQ(bottom->getPosition(), Vec2(6, 72));
    EXPECT_EQ(arrival->getPosition(), Vec2(1, 2)) << "only moves made after it arrived";
    EXPECT_EQ(top->getBoundingBox().origin, Vec2(1, 62.5f));
    expectNear(top->convertToWorldSpace(Vec2()), Vec2(1, 62.5f));

    // A removed child keeps where the moves left it, and moves its new parent made earlier are
    // not its own.
    bottom->retain();
    column->removeChild(bottom);
    column->moveChildrenBy(Vec2(0, 100));
    Node* other = Node::create();
    other->moveChildrenBy(Vec2(7, 7));
    other->addChild(bottom);
    bottom->release();
    EXPECT_EQ(bottom->getPosition(), Vec2(6, 72));

    // A position set after a move is taken as it is, and later moves add to it.
    arrival->setPosition(0, 0);
    EXPECT_EQ(arrival->getPosition(), Vec2(0, 0));
    column->moveChildrenBy(Vec2(0, 3));
    EXPECT_EQ(arrival->getPosition(), Vec2(0, 3));

    // Many whole-point moves add up exactly as many single moves would.
    float expectedY = top->getPositionY();
    for (int i = 0; i < 10000; ++i) {
        column->moveChildrenBy(Vec2(0, 37));
        expectedY += 37;
    }
    EXPECT_EQ(top->getPositionY(), expectedY);
}
