/*
 * Drives engine actions by hand: a test puts an action on a node, advances the clock with
 * `step(seconds, count)` and reads back position, scale, opacity or the calls a callback recorded.
 * Nothing depends on real time, so the expected values are simple fractions of each action's
 * duration. Later tests cover composition (sequences, endless repeats), stopping from outside and
 * from inside a callback, and nodes that leave the scene or have not joined it yet. Callbacks
 * capture test locals by reference, so those locals must be alive at each step that can run them.
 */
#include <string>
#include <vector>

#include "RuntimeTest.h"
#include "engine/runtime/ActionTween.h"
#include "engine/runtime/CallFunc.h"
#include "engine/runtime/DelayTime.h"
#include "engine/runtime/FadeIn.h"
#include "engine/runtime/FadeOut.h"
#include "engine/runtime/FadeTo.h"
#include "engine/runtime/MoveBy.h"
#include "engine/runtime/MoveTo.h"
#include "engine/runtime/RemoveSelf.h"
#include "engine/runtime/RepeatForever.h"
#include "engine/runtime/ScaleTo.h"
#include "engine/runtime/Sequence.h"

using engine::Node;
using engine::Vec2;
using runtime_test::RuntimeTest;

namespace {

constexpr float kFrame = 1.0f / 60;

class ActionTest : public RuntimeTest {};

TEST_F(ActionTest, FadesGoFromTheCurrentOpacityAndEndExactly)
{
    // `halfway` is compared with a tolerance of 1 because the interpolated opacity is rounded to a
    // byte, while `end` must match exactly. Fading in from 155 covers 100 levels, so half of it
    // gives 155 + 50 = 205; fading out gives 127.5, listed as 128.
    struct Case {
        const char* name;
        uint8_t start;
        std::function<engine::Action*()> make;
        uint8_t halfway;
        uint8_t end;
    };
    const Case cases[] = {
        {"fade in from 0", 0, [] { return engine::FadeIn::create(0.5f); }, 128, 255},
        {"fade in from 155", 155, [] { return engine::FadeIn::create(0.5f); }, 205, 255},
        {"fade out", 255, [] { return engine::FadeOut::create(0.5f); }, 128, 0},
        {"fade to 100 from 200", 200, [] { return engine::FadeTo::create(0.5f, 100); }, 150, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        node->setOpacity(c.start);
        node->runAction(c.make());
        // 15 frames of 1/60 s make 0.25 s, half of each 0.5 s fade.
        step(kFrame, 15);
        EXPECT_NEAR(node->getOpacity(), c.halfway, 1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        // The 30th frame completes the fade. The action has to be gone in that same step, even
        // though thirty rounded values of 1/60 need not add up to exactly 0.5.
        step(kFrame, 15);
        EXPECT_EQ(node->getOpacity(), c.end);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, MovesAndScalesFollowTheFrameClock)
{
    struct Case {
        const char* name;
        std::function<engine::Action*()> make;
        Vec2 afterQuarter;
        Vec2 atEnd;
    };
    // Both moves start at (10, 10). After a quarter, the relative one has added (10, -5) and
    // stands at (20, 5); the absolute one has covered 25 of its 100 units and stands at (35, 10).
    const Case cases[] = {
        {"move by", [] { return engine::MoveBy::create(1, Vec2(40, -20)); }, {20, 5}, {50, -10}},
        {"move to", [] { return engine::MoveTo::create(1, Vec2(110, 10)); }, {35, 10}, {110, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        node->setPosition(10, 10);
        node->runAction(c.make());
        step(0.25f);
        EXPECT_NEAR(node->getPositionX(), c.afterQuarter.x, 1e-3);
        EXPECT_NEAR(node->getPositionY(), c.afterQuarter.y, 1e-3);
        step(0.5f, 2);  // past the end: clamped, not overshot
        EXPECT_NEAR(node->getPositionX(), c.atEnd.x, 1e-3);
        EXPECT_NEAR(node->getPositionY(), c.atEnd.y, 1e-3);
    }
    Node* node = addNode();
    // Starting from scale 1, half of the second brings x to 1 + 2 / 2 = 2 and y to 1 + 1 / 2 =
    // 1.5, so the axes are interpolated separately.
    node->runAction(engine::ScaleTo::create(1, 3, 2));
    step(0.5f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.5f);
}

TEST_F(ActionTest, TweenCallsBackWithTheValueAndEndsOnTheTarget)
{
    Node* node = addNode();
    std::vector<float> values;
    node->runAction(engine::ActionTween::create(0.5f, 100, 0, [&](float value) { values.push_back(value); }));
    // Five steps fill the 0.5 s and report 80, 60, 40, 20 and 0. The two further steps show that a
    // finished tween makes no more calls.
    step(0.1f, 7);
    // Asserted, not just expected, because the lines below index into the vector.
    ASSERT_EQ(values.size(), 5u);
    EXPECT_NEAR(values[0], 80, 1e-3);
    EXPECT_NEAR(values[3], 20, 1e-3);
    EXPECT_EQ(values.back(), 0);
}

TEST_F(ActionTest, SequenceRunsInOrderAndCarriesTimeAcross)
{
    Node* node = addNode();
    std::vector<std::string> calls;
    // Timeline: first move 0 to 1 s, delay 1 to 2 s, second move 2 to 3 s, then the last call.
    // Steps of 1 s deliberately cross these borders; if the unused part of a step were dropped,
    // the delay would begin at 1.5 s and y would still be 0 at 2.5 s.
    node->runAction(engine::Sequence::create({
        engine::MoveBy::create(1, Vec2(10, 0)),
        engine::CallFunc::create([&] { calls.push_back("after move"); }),
        engine::DelayTime::create(1),
        engine::MoveBy::create(1, Vec2(0, 10)),
        engine::CallFunc::create([&] { calls.push_back("end"); }),
    }));
    step(0.5f);
    EXPECT_NEAR(node->getPositionX(), 5, 1e-3);
    EXPECT_TRUE(calls.empty());
    step(1.0f);  // 1.5 s: the first move is done and the delay is half over
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
    EXPECT_EQ(calls, (std::vector<std::string>{"after move"}));
    step(1.0f);  // 2.5 s: half of the second move
    EXPECT_NEAR(node->getPositionY(), 5, 1e-3);
    // The clock is now at 2.99 s, just short of the end, so the last callback must still be
    // waiting; the next step takes it to 3.01 s.
    step(0.49f);
    EXPECT_EQ(calls.size(), 1u);
    step(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"after move", "end"}));
    EXPECT_NEAR(node->getPositionY(), 10, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverRestartsWithTheCarriedTime)
{
    Node* node = addNode();
    int rounds = 0;
    node->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::MoveBy::create(1, Vec2(10, 0)),
        engine::CallFunc::create([&] { ++rounds; }),
    })));
    // 2.5 s make two full rounds and half of a third. Each round's relative move starts where the
    // last one ended, so x goes 10, 20, 25, and the repeat itself still counts as running.
    step(0.5f, 5);
    EXPECT_EQ(rounds, 2);
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, RemoveSelfDetachesWithCleanupAndFreesAfterTheStep)
{
    bool destroyed = false;
    Node* node = runtime_test::TrackedNode::create(&destroyed);
    scene_->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    bool aliveInsideCallback = false;
    node->runAction(engine::Sequence::create({
        engine::DelayTime::create(0.5f),
        engine::RemoveSelf::create(),
        engine::CallFunc::create([&] { aliveInsideCallback = true; }),
    }));
    // This step also drains the autorelease pool, which leaves the scene as the node's owner, so
    // that the removal in the next step can really destroy it.
    step(0.25f);
    EXPECT_EQ(node->getParent(), scene_);
    step(0.25f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // The cleanup stopped the sequence itself: nothing after the removal ran.
    EXPECT_FALSE(aliveInsideCallback);
    // The every-frame timer ran in the first step. In the second, the removal and its cleanup came
    // before the timer's turn.
    EXPECT_EQ(ticks, 1);
}

TEST_F(ActionTest, AnActionStoppingItsOwnSequenceEndsIt)
{
    Node* node = addNode();
    std::vector<std::string> calls;
    node->runAction(engine::Sequence::create({
        engine::CallFunc::create([&] {
            calls.push_back("first");
            node->stopAllActions();
        }),
        engine::CallFunc::create([&] { calls.push_back("second"); }),
    }));
    // Added after the sequence to show that `stopAllActions` reaches it too. It would survive if
    // the callback ran inside `runAction` and not in the first step, because it would not have
    // been there to stop.
    node->runAction(engine::MoveBy::create(1, Vec2(10, 0)));
    step(kFrame, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsAreFoundAndStoppedByTag)
{
    Node* node = addNode();
    engine::Action* move = engine::MoveBy::create(1, Vec2(10, 0));
    move->setTag(3);
    node->runAction(move);
    node->runAction(engine::FadeOut::create(1));
    EXPECT_EQ(node->getActionByTag(3), move);
    EXPECT_EQ(node->getActionByTag(4), nullptr);
    // Stopped before any step, so x must stay at 0 while the untagged fade carries on to about
    // 127.5 at half time.
    node->stopActionByTag(3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    step(0.5f);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_NEAR(node->getOpacity(), 128, 1);
}

TEST_F(ActionTest, ActionsOfANodeThatIsNotRunningWait)
{
    Node* node = Node::create();
    // The steps below drain the pool while the node has no parent, so the test needs a reference
    // of its own. It gives that up once the scene holds the node.
    node->retain();
    node->runAction(engine::MoveBy::create(1, Vec2(10, 0)));
    // Two seconds would finish the one-second move if waiting actions counted time. After the node
    // joins the scene, 0.5 s gives x = 5, so the move began from zero then.
    step(0.5f, 4);
    EXPECT_EQ(node->getPositionX(), 0);
    scene_->addChild(node);
    node->release();
    step(0.5f);
    EXPECT_NEAR(node->getPositionX(), 5, 1e-3);
}

}  // namespace
