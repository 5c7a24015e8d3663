#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "RuntimeTest.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/MoveBy.h"
#include "engine/runtime/TransitionFade.h"

using engine::Scene;
using runtime_test::RuntimeTest;

namespace {

constexpr float kFrame = 1.0f / 60;

// A scene that journals its lifecycle and flags its destruction.
class JournalScene : public Scene {
public:
    static JournalScene* create(const std::string& name, std::vector<std::string>* journal, bool* destroyed)
    {
        auto* scene = new JournalScene(name, journal, destroyed);
        scene->autorelease();
        return scene;
    }
    ~JournalScene() override { *destroyed_ = true; }
    void onEnter() override
    {
        journal_->push_back("enter " + name_);
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        journal_->push_back("finish " + name_);
        Scene::onEnterTransitionDidFinish();
    }
    void onExit() override
    {
        journal_->push_back("exit " + name_);
        Scene::onExit();
    }

private:
    JournalScene(const std::string& name, std::vector<std::string>* journal, bool* destroyed)
        : name_(name),
          journal_(journal),
          destroyed_(destroyed)
    {
    }
    std::string name_;
    std::vector<std::string>* journal_;
    bool* destroyed_;
};

class DirectorTest : public RuntimeTest {
protected:
    void SetUp() override { director().reset(); }

    // Members, not locals: scenes still alive at the end are freed by TearDown.
    std::vector<std::string> journal_;
    bool oldDestroyed = false, newDestroyed = false;
    bool aDestroyed = false, bDestroyed = false, cDestroyed = false;
};

TEST_F(DirectorTest, FadeTransitionHandsOverWhenItsTimeIsUp)
{
    auto* oldScene = JournalScene::create("old", &journal_, &oldDestroyed);
    director().runWithScene(oldScene);
    EXPECT_EQ(director().getRunningScene(), oldScene);
    step(kFrame);
    journal_.clear();
    auto* newScene = JournalScene::create("new", &journal_, &newDestroyed);

    director().replaceScene(engine::TransitionFade::create(0.5f, newScene));
    EXPECT_EQ(director().getRunningScene(), oldScene);  // applied at the end of the step
    step(kFrame);
    auto* transition = dynamic_cast<engine::TransitionFade*>(director().getRunningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_TRUE(director().isInTransition());
    EXPECT_EQ(transition->getInScene(), newScene);
    EXPECT_EQ(transition->getOutScene(), oldScene);
    EXPECT_TRUE(oldScene->isRunning());
    EXPECT_TRUE(newScene->isRunning());
    EXPECT_EQ(journal_, (std::vector<std::string>{"enter new"}));

    step(kFrame, 15);
    EXPECT_EQ(transition->getShownScene(), newScene);
    EXPECT_GT(transition->getCoverOpacity(), 240);
    step(kFrame, 14);
    EXPECT_EQ(director().getRunningScene(), transition);
    EXPECT_FALSE(oldDestroyed);
    EXPECT_TRUE(oldScene->isRunning());

    step(kFrame);
    EXPECT_EQ(director().getRunningScene(), newScene);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_TRUE(oldDestroyed);
    EXPECT_FALSE(newDestroyed);
    EXPECT_EQ(journal_, (std::vector<std::string>{"enter new", "exit old", "finish new"}));
}

TEST_F(DirectorTest, ASceneReplacedFromATimerStaysAliveUntilTheCallbackReturns)
{
    auto* oldScene = JournalScene::create("old", &journal_, &oldDestroyed);
    Scene* newScene = nullptr;
    director().runWithScene(oldScene);
    engine::Node* node = engine::Node::create();
    oldScene->addChild(node);
    bool stillRunningInCallback = false;
    node->scheduleOnce(
        [&](float) {
            newScene = JournalScene::create("new", &journal_, &newDestroyed);
            director().replaceScene(newScene);
            stillRunningInCallback =
                !oldDestroyed && oldScene->isRunning() && node->isRunning() && director().getRunningScene() == oldScene;
        },
        0.1f, "switch");
    step(kFrame, 6);
    EXPECT_TRUE(stillRunningInCallback);
    EXPECT_EQ(director().getRunningScene(), newScene);
    EXPECT_TRUE(oldDestroyed);
    EXPECT_TRUE(newScene->isRunning());
}

TEST_F(DirectorTest, TheLastReplacementOfAStepWins)
{
    director().runWithScene(JournalScene::create("first", &journal_, &cDestroyed));
    auto* a = JournalScene::create("a", &journal_, &aDestroyed);
    auto* b = JournalScene::create("b", &journal_, &bDestroyed);
    director().replaceScene(a);
    director().replaceScene(b);
    step(kFrame);
    EXPECT_EQ(director().getRunningScene(), b);
    EXPECT_TRUE(aDestroyed);
    EXPECT_TRUE(cDestroyed);
    EXPECT_EQ(journal_, (std::vector<std::string>{"enter first", "finish first", "exit first", "enter b", "finish b"}));
}

TEST_F(DirectorTest, AReplacementDuringATransitionCompletesItFirst)
{
    auto* a = JournalScene::create("a", &journal_, &aDestroyed);
    auto* b = JournalScene::create("b", &journal_, &bDestroyed);
    director().runWithScene(a);
    director().replaceScene(engine::TransitionFade::create(0.5f, b));
    step(kFrame, 5);
    journal_.clear();
    auto* c = JournalScene::create("c", &journal_, &cDestroyed);
    director().replaceScene(c);
    step(kFrame);
    EXPECT_EQ(director().getRunningScene(), c);
    EXPECT_TRUE(aDestroyed);
    EXPECT_TRUE(bDestroyed);
    EXPECT_EQ(journal_, (std::vector<std::string>{"exit a", "finish b", "exit b", "enter c", "finish c"}));
}

TEST_F(DirectorTest, MainLoopStepRunsPostedWorkThenDrainsThePool)
{
    director().runWithScene(Scene::create());
    std::vector<std::string> order;
    std::thread poster([&] { engine::EngineThreadQueue::getInstance().post([&] { order.push_back("posted"); }); });
    poster.join();
    bool destroyed = false;
    runtime_test::TrackedNode::create(&destroyed);
    director().getRunningScene()->scheduleOnce([&](float) { order.push_back("timer"); }, 0, "t");
    EXPECT_TRUE(order.empty());
    step(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "timer"}));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(director().getTotalFrames(), 1u);
}

TEST_F(DirectorTest, EndIsAFlagAndResetRestoresAFreshDirector)
{
    EXPECT_EQ(director().getDesignSize(), engine::Size(640, 960));
    director().setDesignSize(engine::Size(320, 480));
    EXPECT_EQ(Scene::create()->getContentSize(), engine::Size(320, 480));
    director().runWithScene(JournalScene::create("s", &journal_, &aDestroyed));
    EXPECT_FALSE(director().isEndRequested());
    director().end();
    EXPECT_TRUE(director().isEndRequested());
    step(kFrame);
    EXPECT_TRUE(director().isEndRequested());

    director().reset();
    EXPECT_FALSE(director().isEndRequested());
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_TRUE(aDestroyed);
    EXPECT_EQ(director().getDesignSize(), engine::Size(640, 960));
}

TEST(Application, TheLiveObjectIsTheInstance)
{
    struct Game : engine::Application {
        bool applicationDidFinishLaunching() override { return true; }
    };
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    {
        Game game;
        EXPECT_EQ(engine::Application::getInstance(), &game);
        EXPECT_TRUE(engine::Application::getInstance()->applicationDidFinishLaunching());
    }
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

}  // namespace

namespace {

using engine::Director;
using engine::Node;

// What the frame loop sleeps on: the time until a step would do anything.
TEST_F(RuntimeTest, SecondsUntilTheNextStepFollowTimersActionsUpdatesAndPostedWork)
{
    Director& director = Director::getInstance();
    EXPECT_TRUE(std::isinf(director.secondsUntilNextStep())) << "nothing scheduled";

    Node* timed = addNode();
    timed->schedule([](float) {}, 2.0f, "slow");
    timed->scheduleOnce([](float) {}, 0.75f, "once");
    EXPECT_NEAR(director.secondsUntilNextStep(), 0.75, 1e-6);
    step(0.5f);
    EXPECT_NEAR(director.secondsUntilNextStep(), 0.25, 1e-6);
    step(0.5f);  // the one-shot has fired and gone
    EXPECT_NEAR(director.secondsUntilNextStep(), 1.0, 1e-6);

    // A node that is not running counts no time, so its timers wait for nothing.
    Node* detached = Node::create();
    detached->schedule([](float) {}, 0.1f, "detached");
    EXPECT_NEAR(director.secondsUntilNextStep(), 1.0, 1e-6);

    struct Case {
        const char* name;
        std::function<void()> start;
        std::function<void()> stop;
    };
    Node* busy = addNode();
    const Case nowCases[] = {
        {"a frame update", [busy] { busy->scheduleUpdate(); }, [busy] { busy->unscheduleUpdate(); }},
        {"an every-frame timer", [busy] { busy->schedule([](float) {}, "each"); },
         [busy] { busy->unschedule("each"); }},
        {"a running action", [busy] { busy->runAction(engine::MoveBy::create(1, engine::Vec2(5, 0))); },
         [busy] { busy->stopAllActions(); }},
        {"a scene change", [] { Director::getInstance().replaceScene(Scene::create()); }, [] { step(kFrame); }},
        {"posted work", [] { engine::EngineThreadQueue::getInstance().post([] {}); }, [] { step(kFrame); }},
    };
    for (const Case& c : nowCases) {
        c.start();
        EXPECT_EQ(director.secondsUntilNextStep(), 0) << c.name;
        c.stop();
    }
}

}  // namespace
