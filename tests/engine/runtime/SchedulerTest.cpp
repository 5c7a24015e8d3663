#include <string>
#include <vector>

#include "RuntimeTest.h"
#include "engine/runtime/Scheduler.h"

using engine::Node;
using runtime_test::RuntimeTest;

namespace {

constexpr float kFrame = 1.0f / 60;

class SchedulerTest : public RuntimeTest {};

TEST_F(SchedulerTest, FrameUpdatesRunEveryFrameInPriorityOrder)
{
    std::vector<std::string> calls;
    struct Updated : Node {
        std::vector<std::string>* calls;
        std::string name;
        void update(float dt) override
        {
            EXPECT_FLOAT_EQ(dt, kFrame);
            calls->push_back(name);
        }
    };
    const std::pair<const char*, int> priorities[] = {{"late", 5}, {"first", -3}, {"zero a", 0}, {"zero b", 0}};
    for (auto [name, priority] : priorities) {
        auto* node = new Updated();
        node->autorelease();
        node->calls = &calls;
        node->name = name;
        scene_->addChild(node);
        node->scheduleUpdateWithPriority(priority);
    }
    step(kFrame, 2);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first", "zero a", "zero b", "late", "first", "zero a", "zero b", "late"}));
}

TEST_F(SchedulerTest, TimersFireByIntervalRepeatAndDelay)
{
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        float dt;
        int frames;
        int expectedCalls;
    };
    const Case cases[] = {
        {"every frame", 0, engine::Scheduler::kRepeatForever, 0, kFrame, 10, 10},
        {"half-second interval over two seconds", 0.5f, engine::Scheduler::kRepeatForever, 0, kFrame, 120, 4},
        {"not before the first interval", 0.5f, engine::Scheduler::kRepeatForever, 0, kFrame, 29, 0},
        {"one long frame spans three intervals", 0.5f, engine::Scheduler::kRepeatForever, 0, 1.6f, 1, 3},
        {"repeat 2 means three calls", 0.1f, 2, 0, kFrame, 120, 3},
        {"delay first, then the interval", 1, engine::Scheduler::kRepeatForever, 0.25f, kFrame, 75, 2},
        {"delay not yet over", 1, engine::Scheduler::kRepeatForever, 0.25f, kFrame, 14, 0},
    };
    for (const Case& c : cases) {
        Node* node = addNode();
        int calls = 0;
        node->schedule([&](float) { ++calls; }, c.interval, c.repeat, c.delay, "timer");
        step(c.dt, c.frames);
        EXPECT_EQ(calls, c.expectedCalls) << c.name;
        node->removeFromParent();
    }
}

TEST_F(SchedulerTest, EightyEightSecondOneShotFiresOnceAfterItsTime)
{
    Node* node = addNode();
    int calls = 0;
    node->scheduleOnce([&](float) { ++calls; }, 88, "onEnd");
    step(kFrame, 88 * 60 - 1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(node->isScheduled("onEnd"));
    step(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(node->isScheduled("onEnd"));
    step(kFrame, 600);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, SchedulingAKeyAgainReplacesTheTimer)
{
    Node* node = addNode();
    int first = 0, second = 0;
    node->schedule([&](float) { ++first; }, 0, "same");
    node->schedule([&](float) { ++second; }, 0, "same");
    step(kFrame, 3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
}

TEST_F(SchedulerTest, UnscheduleInsideACallbackIsSafeAndImmediate)
{
    Node* node = addNode();
    int selfCalls = 0, victimCalls = 0, addedCalls = 0;
    node->schedule(
        [&](float) {
            ++selfCalls;
            if (selfCalls == 2) node->unschedule("self");
        },
        0, "self");
    node->schedule(
        [&](float) {
            // Removes a timer that comes later in the same frame, and adds one.
            node->unschedule("victim");
            if (!node->isScheduled("added")) node->schedule([&](float) { ++addedCalls; }, 0, "added");
        },
        0, "killer");
    node->schedule([&](float) { ++victimCalls; }, 0, "victim");

    step(kFrame);
    EXPECT_EQ(victimCalls, 0);
    EXPECT_EQ(addedCalls, 0);  // new timers start with the next frame
    step(kFrame, 3);
    EXPECT_EQ(selfCalls, 2);
    EXPECT_EQ(addedCalls, 3);
}

TEST_F(SchedulerTest, TimersOfANodeThatIsNotRunningWaitUntilItRuns)
{
    Node* node = Node::create();
    node->retain();
    int calls = 0;
    float received = 0;
    node->scheduleOnce(
        [&](float delay) {
            ++calls;
            received = delay;
        },
        0.5f, "start");
    int updates = 0;
    struct Counting : Node {
        int* updates;
        void update(float) override { ++*updates; }
    };
    auto* counting = new Counting();
    counting->autorelease();
    counting->updates = &updates;
    counting->scheduleUpdate();
    node->addChild(counting);

    step(kFrame, 120);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(updates, 0);

    scene_->addChild(node);
    node->release();
    step(kFrame, 29);
    EXPECT_EQ(calls, 0);  // time counts only while running
    EXPECT_EQ(updates, 29);
    step(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(received, 0.5f);

    node->schedule([&](float) { ++calls; }, 0, "tick");
    node->removeFromParentAndCleanup(false);
    step(kFrame, 10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(updates, 30);
}

TEST_F(SchedulerTest, ANodeRemovedByItsOwnTimerLivesUntilTheCallbackReturns)
{
    bool destroyed = false;
    Node* node = runtime_test::TrackedNode::create(&destroyed);
    scene_->addChild(node);
    step(kFrame);  // only the scene holds it now
    bool aliveAfterRemoval = false;
    node->scheduleOnce(
        [&](float) {
            node->removeFromParent();
            aliveAfterRemoval = !destroyed && node->getParent() == nullptr && !node->isScheduled("x");
        },
        0, "remove");
    step(kFrame);
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_TRUE(destroyed);  // released once the step drained the pool
}

TEST_F(SchedulerTest, PlainTargetsAndPausing)
{
    engine::Scheduler scheduler;
    Node* target = Node::create();
    int calls = 0;
    scheduler.schedule([&](float) { ++calls; }, target, 0, false, "k");
    scheduler.update(kFrame);
    scheduler.pauseTarget(target);
    scheduler.update(kFrame);
    EXPECT_TRUE(scheduler.isTargetPaused(target));
    scheduler.resumeTarget(target);
    scheduler.update(kFrame);
    EXPECT_EQ(calls, 2);
    scheduler.unscheduleAllForTarget(target);
    scheduler.update(kFrame);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(scheduler.isScheduled("k", target));
}

}  // namespace
