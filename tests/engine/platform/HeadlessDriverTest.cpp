// The headless driver's commands against a real engine: a headless GL run loop, the director,
// the event dispatcher and real controls. Only the host side (video reports, the stored record,
// the host's call list) is stood in for by hooks, as the host is another process's business.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/base/FileUtils.h"
#include "engine/base/WallClock.h"
#include "engine/platform/DesktopRunLoop.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/ObservedAudioBackend.h"
#include "engine/render/Image.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/EventTouch.h"
#include "engine/runtime/KeyCode.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/ControlButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "support/TemporaryFolder.h"

using engine::ControlButton;
using engine::Director;
using engine::Node;
using engine::Vec2;
using engine::WallClock;

namespace {

constexpr time_t kStartClock = 1700000000;

class HeadlessDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::getInstance().reset();
        engine::DesktopRunOptions options;
        options.headless = true;
        loop_ = engine::DesktopRunLoop::create(options);
        ASSERT_TRUE(loop_) << "no headless GL surface";
        auto observed =
            std::make_unique<engine::ObservedAudioBackend>(std::make_unique<engine::RecordingAudioBackend>());
        audio_ = observed.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(observed));
        WallClock::setFixed(kStartClock);

        scene_ = engine::Scene::create();
        Director::getInstance().runWithScene(scene_);

        hooks_.videoPending = [this] { return videoPending_; };
        hooks_.hostRecord = [this](std::vector<uint8_t>& bytes) {
            if (record_.empty()) return false;
            bytes = record_;
            return true;
        };
        hooks_.takeHostCalls = [this] {
            std::vector<std::string> calls;
            calls.swap(hostCalls_);
            return calls;
        };
        hooks_.gameFields = [](engine::JsonFields& fields) { fields.emplace_back("screen", "\"TestScreen\""); };
        driver_ = std::make_unique<engine::HeadlessDriver>(*loop_, hooks_, audio_);
    }
    void TearDown() override
    {
        driver_.reset();
        Director::getInstance().reset();
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
        engine::AutoreleasePool::getInstance().drain();
        loop_.reset();
        WallClock::useSystemTime();
    }

    // The output lines of the script's commands, carried out one line at a time.
    std::vector<std::string> run(const std::string& script)
    {
        std::istringstream in(script);
        std::ostringstream out;
        EXPECT_EQ(driver_->run(in, out), 0);
        std::vector<std::string> lines;
        std::istringstream printed(out.str());
        for (std::string line; std::getline(printed, line);) lines.push_back(line);
        return lines;
    }

    // A button of 200 x 80 points centred on `centre`, whose layout callback is `name`; each
    // activation appends `id` (by default the name) to taps_.
    ControlButton* addButton(Node* parent, const std::string& name, const Vec2& centre, const std::string& title = "",
                             const std::string& id = "")
    {
        ControlButton* button =
            title.empty() ? ControlButton::create() : ControlButton::create(title, "kiloji.ttf", 30);
        button->setPreferredSize(engine::Size(200, 80));
        button->setContentSize(engine::Size(200, 80));
        button->setAnchorPoint(Vec2(0.5f, 0.5f));
        button->setPosition(centre);
        button->setLayoutCallbackName(name);
        button->addTargetWithActionForControlEvent(
            button,
            [this, tapId = id.empty() ? name : id](engine::Ref*, ControlButton::EventType) { taps_.push_back(tapId); },
            ControlButton::EventType::TouchUpInside);
        parent->addChild(button);
        return button;
    }

    // A full-screen layer in front that takes every touch, as an open modal window does.
    void addModalCover()
    {
        auto* cover = engine::Layer::create();
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [](engine::Touch*, engine::EventTouch*) { return true; };
        Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, cover);
        scene_->addChild(cover, 100);
    }

    std::unique_ptr<engine::DesktopRunLoop> loop_;
    engine::ObservedAudioBackend* audio_ = nullptr;
    engine::Scene* scene_ = nullptr;
    engine::HeadlessDriver::Hooks hooks_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
    std::vector<std::string> taps_;
    bool videoPending_ = false;
    std::vector<uint8_t> record_;
    std::vector<std::string> hostCalls_;
};

TEST_F(HeadlessDriverTest, TapTouchesTheFrontMostVisibleControlOfThatCallbackName)
{
    addButton(scene_, "btnBack", Vec2(100, 100));
    addButton(scene_, "btnNext", Vec2(320, 200), "", "behind");
    ControlButton* front = addButton(scene_, "btnNext", Vec2(320, 600), "", "front");  // later, so in front
    auto* hiddenWindow = engine::Layer::create();
    hiddenWindow->setVisible(false);
    scene_->addChild(hiddenWindow);
    addButton(hiddenWindow, "btnClose", Vec2(320, 480));
    auto* fadedWindow = engine::Layer::create();
    fadedWindow->setOpacity(0);
    scene_->addChild(fadedWindow);
    addButton(fadedWindow, "btnFaded", Vec2(500, 900));

    EXPECT_EQ(run("tap btnNext\ntap btnBack\ntap btnFaded\n"), std::vector<std::string>{});
    // Opacity 0 is still visible.
    EXPECT_EQ(taps_, (std::vector<std::string>{"front", "btnBack", "btnFaded"}));

    taps_.clear();
    front->setVisible(false);
    EXPECT_EQ(run("tap btnNext\n"), std::vector<std::string>{});
    EXPECT_EQ(taps_, std::vector<std::string>{"behind"});

    EXPECT_EQ(run("tap btnClose\ntap nothing\ntap\n"),
              (std::vector<std::string>{"error: no control btnClose; visible controls: btnFaded btnNext btnBack",
                                        "error: no control nothing; visible controls: btnFaded btnNext btnBack",
                                        "error: tap needs the callback name of a control"}));
}

TEST_F(HeadlessDriverTest, TapGoesThroughTheDispatcherSoAModalWindowSwallowsIt)
{
    addButton(scene_, "btnNext", Vec2(320, 480));
    addModalCover();
    EXPECT_EQ(run("tap btnNext\n"), std::vector<std::string>{});
    EXPECT_TRUE(taps_.empty());
}

TEST_F(HeadlessDriverTest, TapTagAndTouchReachTheirNodeAndPoint)
{
    addButton(scene_, "btnA", Vec2(100, 100))->setTag(7);
    addButton(scene_, "btnB", Vec2(500, 100))->setTag(8);
    std::vector<Vec2> touches;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touches](engine::Touch* touch, engine::EventTouch*) {
        touches.push_back(touch->getLocation());
        return false;
    };
    Director::getInstance().getEventDispatcher().addEventListenerWithFixedPriority(listener, -1);

    EXPECT_EQ(run("taptag 8\ntaptag 7\ntouch 12.5 900\n"), std::vector<std::string>{});
    EXPECT_EQ(taps_, (std::vector<std::string>{"btnB", "btnA"}));
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_FLOAT_EQ(touches[0].x, 500);
    EXPECT_FLOAT_EQ(touches[0].y, 100);
    EXPECT_FLOAT_EQ(touches[2].x, 12.5f);
    EXPECT_FLOAT_EQ(touches[2].y, 900);

    const std::vector<std::string> errors = run("taptag 9\ntaptag x\ntouch 1\ntouch a b\n");
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "error: no node with tag 9");
    for (const std::string& line : errors) EXPECT_EQ(line.rfind("error: ", 0), 0u) << line;
}

TEST_F(HeadlessDriverTest, DragMovesOneTouchAlongTheLineOverItsSecondsOfFrames)
{
    struct Phase {
        char kind;  // b(egan), m(oved), e(nded)
        Vec2 at;
        long frame;
    };
    std::vector<Phase> phases;
    long frame = 0;
    scene_->schedule([&frame](float) { ++frame; }, "count frames");
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch* touch, engine::EventTouch*) {
        phases.push_back({'b', touch->getLocation(), frame});
        return true;
    };
    listener->onTouchMoved = [&](engine::Touch* touch, engine::EventTouch*) {
        phases.push_back({'m', touch->getLocation(), frame});
    };
    listener->onTouchEnded = [&](engine::Touch* touch, engine::EventTouch*) {
        phases.push_back({'e', touch->getLocation(), frame});
    };
    Director::getInstance().getEventDispatcher().addEventListenerWithFixedPriority(listener, -1);

    const struct {
        const char* command;
        long moves;  // one a frame: round(S x 60), 0.3 s without S
    } cases[] = {{"drag 100 200 100 500", 18}, {"drag 320 480 20 480 1", 60}, {"drag 10 10 40 10 0", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        phases.clear();
        const time_t clock = WallClock::now();
        EXPECT_EQ(run(std::string(c.command) + "\n"), std::vector<std::string>{});
        ASSERT_EQ(long(phases.size()), c.moves + 2);
        EXPECT_EQ(phases.front().kind, 'b');
        EXPECT_EQ(phases.back().kind, 'e');
        const Vec2 from = phases.front().at, to = phases.back().at;
        for (long i = 1; i <= c.moves; ++i) {
            const Phase& move = phases[size_t(i)];
            EXPECT_EQ(move.kind, 'm');
            EXPECT_EQ(move.frame, phases.front().frame + i) << "a frame before every move";
            const Vec2 expected = from + (to - from) * (float(i) / float(c.moves));
            EXPECT_NEAR(move.at.x, expected.x, 0.01);
            EXPECT_NEAR(move.at.y, expected.y, 0.01);
        }
        EXPECT_EQ(phases[size_t(c.moves)].at, to) << "the last move reaches the end point";
        EXPECT_EQ(WallClock::now(), clock) << "the wall clock stays, as with frames";
    }
    EXPECT_EQ(phases.front().at, Vec2(10, 10));

    const std::vector<std::string> errors = run("drag 1 2 3\ndrag 1 2 3 4 -1\ndrag a 2 3 4\ndrag 1 2 3 4 5 6\n");
    ASSERT_EQ(errors.size(), 4u);
    for (const std::string& line : errors) EXPECT_EQ(line.rfind("error: drag needs", 0), 0u) << line;
}

// A drag over a scroll view scrolls it, and the dump reports where every visible view stands.
TEST_F(HeadlessDriverTest, DragScrollsAScrollViewAndDumpReportsItsOffsetAndSizes)
{
    auto* view = engine::ScrollView::create(engine::Size(300, 400), engine::Layer::create());
    view->setDirection(engine::ScrollView::Direction::Vertical);
    view->getContainer()->setContentSize(engine::Size(300, 1000));
    view->setPosition(100, 200);
    view->setContentOffset(view->minContainerOffset());
    scene_->addChild(view);
    auto* hidden = engine::ScrollView::create(engine::Size(50, 50), engine::Layer::create());
    hidden->setVisible(false);
    scene_->addChild(hidden);

    const std::vector<std::string> out = run("dump\ndrag 250 300 250 550 1\ndump\nwait 2\ndump\n");
    ASSERT_EQ(out.size(), 3u);
    const auto views = [](const std::string& dump) {
        const size_t start = dump.find("\"scrollViews\":");
        return dump.substr(start, dump.find("]}]", start) + 3 - start);
    };
    EXPECT_EQ(views(out[0]),
              "\"scrollViews\":[{\"origin\":[100,200],\"view\":[300,400],\"content\":[300,1000],"
              "\"offset\":[0,-600]}]");
    // Dragged 250 points up: the content followed the finger, then runs on after the release
    // and slows down, and never beyond the end of its range.
    EXPECT_EQ(views(out[1]),
              "\"scrollViews\":[{\"origin\":[100,200],\"view\":[300,400],\"content\":[300,1000],"
              "\"offset\":[0,-350]}]");
    const std::string settled = views(out[2]);
    const float offset = std::stof(settled.substr(settled.find("\"offset\":[0,") + 12));
    EXPECT_GT(offset, -350) << settled;
    EXPECT_LE(offset, 0) << settled;
}

TEST_F(HeadlessDriverTest, WaitFramesAndClockMoveFramesAndTheWallClockAsTheirTableSays)
{
    int frames = 0;
    Node* counter = Node::create();
    counter->schedule([&frames](float) { ++frames; }, "count");
    scene_->addChild(counter);

    struct Case {
        const char* command;
        int frames;
        time_t clock;
    };
    const Case cases[] = {
        {"wait 1.5", 90, kStartClock + 1},  // the clock moves after the 60th frame only
        {"wait 2", 120, kStartClock + 3},  {"wait 0.01", 1, kStartClock + 3},     // round(0.6) frames
        {"wait 0", 0, kStartClock + 3},    {"frames 150", 150, kStartClock + 3},  // frames never move the clock
        {"clock 5000", 0, 5000},           {"clock +42", 0, 5042},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        frames = 0;
        EXPECT_EQ(run(std::string(c.command) + "\n"), std::vector<std::string>{});
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(WallClock::now(), c.clock);
    }

    const char* malformed[] = {"wait",    "wait -1",  "wait x",      "frames 1.5", "frames -3", "clock",
                               "clock +", "clock -4", "clock 12abc", "frames 1 2", "jump 3"};
    for (const char* line : malformed) {
        SCOPED_TRACE(line);
        frames = 0;
        const std::vector<std::string> out = run(std::string(line) + "\n");
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].rfind("error: ", 0), 0u) << out[0];
        EXPECT_EQ(frames, 0);
        EXPECT_EQ(WallClock::now(), 5042);
    }
}

TEST_F(HeadlessDriverTest, CommentsAndBlankLinesPrintNothingAndQuitStopsReading)
{
    int frames = 0;
    Node* counter = Node::create();
    counter->schedule([&frames](float) { ++frames; }, "count");
    scene_->addChild(counter);
    EXPECT_EQ(run("# a playthrough\n\n   \nframes 3   # three frames\nquit\nframes 5\n"), std::vector<std::string>{});
    EXPECT_EQ(frames, 3);
}

TEST_F(HeadlessDriverTest, AfterTheBackKeyEndsTheGameOnlyDumpAndHostsaveAnswer)
{
    int frames = 0;
    Node* counter = Node::create();
    counter->schedule([&frames](float) { ++frames; }, "count");
    scene_->addChild(counter);
    addButton(scene_, "btnNext", Vec2(320, 480));
    auto* keys = engine::EventListenerKeyboard::create();
    std::vector<engine::KeyCode> released;
    keys->onKeyReleased = [&released](engine::KeyCode code, engine::Event*) {
        released.push_back(code);
        Director::getInstance().end();
    };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene_);
    record_ = {0x01, 0x00, 0xab};

    const std::vector<std::string> out =
        run("back\nframes 10\nwait 1\ntap btnNext\nback\nvideo ok\nclock 5\nscreenshot x.png\nhostsave\ndump\n");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(static_cast<int>(released[0]), 6);
    ASSERT_EQ(out.size(), 9u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(out[i], "error: ended");
    EXPECT_EQ(out[7], "0100ab");
    EXPECT_NE(out[8].find("\"ended\":true"), std::string::npos) << out[8];
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(taps_.empty());
    EXPECT_EQ(WallClock::now(), kStartClock);
}

TEST_F(HeadlessDriverTest, DumpListsVisibleTextsInDrawOrderSoundsAndHostCallsSinceTheLastDump)
{
    auto* title = engine::Label::create("第一章「\"夜\"」", "kiloji.ttf", 30);
    scene_->addChild(title);
    addButton(scene_, "btnNext", Vec2(320, 100), "つぎへ");
    auto* hidden = engine::Label::create("見えない", "kiloji.ttf", 30);
    hidden->setVisible(false);
    scene_->addChild(hidden);
    auto* back = engine::Label::create("うしろ\n二行", "kiloji.ttf", 30);
    scene_->addChild(back, -1);

    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->playBackgroundMusic("bgm_night.mp3");
    audio->playEffect("ef_button.mp3");
    audio->playEffect("ef_door.mp3");
    hostCalls_ = {"fileSave", "viewStore"};

    const std::vector<std::string> first = run("dump\n");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0],
              "{\"screen\":\"TestScreen\",\"texts\":[\"うしろ\\n二行\",\"第一章「\\\"夜\\\"」\",\"つぎへ\"],"
              "\"scrollViews\":[],"
              "\"music\":\"bgm_night.mp3\",\"effects\":[\"ef_button.mp3\",\"ef_door.mp3\"],"
              "\"host\":[\"fileSave\",\"viewStore\"],\"ended\":false}");

    audio->stopBackgroundMusic();
    const std::vector<std::string> second = run("dump\nhostsave\n");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second[0].find("\"music\":\"\",\"effects\":[],\"host\":[]"), std::string::npos) << second[0];
    EXPECT_EQ(second[1], "none");
}

TEST_F(HeadlessDriverTest, VideoReportsFromAHostThreadAndRunsFramesUntilTheEngineHandledIt)
{
    int frames = 0;
    Node* counter = Node::create();
    counter->schedule([&frames](float) { ++frames; }, "count");
    scene_->addChild(counter);
    std::vector<std::string> handled;
    std::atomic<bool> reportedOffThread{false};
    const std::thread::id engineThread = std::this_thread::get_id();
    hooks_.reportVideo = [&](bool watched) {
        // As the host does: a thread of its own posts the result, and the screen's handler hands
        // its work on to the engine queue once more.
        std::thread reporter([&, watched] {
            reportedOffThread = std::this_thread::get_id() != engineThread;
            engine::EngineThreadQueue::getInstance().post([&, watched] {
                videoPending_ = false;
                engine::EngineThreadQueue::getInstance().post(
                    [&, watched] { handled.push_back(watched ? "reward" : "sorry"); });
            });
        });
        reporter.join();
    };
    driver_ = std::make_unique<engine::HeadlessDriver>(*loop_, hooks_, audio_);

    EXPECT_EQ(run("video ok\n"), std::vector<std::string>{"error: no video pending"});
    EXPECT_EQ(frames, 0);

    videoPending_ = true;
    EXPECT_EQ(run("video ok\n"), std::vector<std::string>{});
    EXPECT_TRUE(reportedOffThread);
    EXPECT_EQ(handled, std::vector<std::string>{"reward"});
    EXPECT_EQ(frames, 2);  // one frame per hand-over, and no more
    EXPECT_EQ(WallClock::now(), kStartClock);

    videoPending_ = true;
    EXPECT_EQ(run("video ng\nvideo\nvideo maybe\n"),
              (std::vector<std::string>{"error: video needs ok or ng", "error: video needs ok or ng"}));
    EXPECT_EQ(handled, (std::vector<std::string>{"reward", "sorry"}));
}

TEST_F(HeadlessDriverTest, ScreenshotWritesTheFrameAsAPngOfTheSurface)
{
    auto* red = engine::LayerColor::create(engine::Color4B{255, 0, 0, 255}, 320, 480);
    scene_->addChild(red);
    testsupport::TemporaryFolder folder("driver-shot");
    const std::string file = folder.file("shot.png");
    EXPECT_EQ(run("frames 1\nscreenshot " + file + "\n"), std::vector<std::string>{});

    engine::Image image;
    engine::FileUtils::getInstance().setSearchPaths({});
    ASSERT_TRUE(image.initWithImageFile(file));
    ASSERT_EQ(image.getWidth(), 640);
    ASSERT_EQ(image.getHeight(), 960);
    auto pixel = [&image](int x, int yFromTop) {
        const uint8_t* p = &image.getPixels()[(size_t(yFromTop) * 640 + size_t(x)) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(10, 950), (std::vector<int>{255, 0, 0}));  // the layer, lower left
    EXPECT_EQ(pixel(600, 10), (std::vector<int>{0, 0, 0}));    // the cleared background

    const std::vector<std::string> out = run("screenshot " + folder.file("no/such/folder/x.png") + "\nscreenshot\n");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].rfind("error: cannot write the screenshot", 0), 0u) << out[0];
    EXPECT_EQ(out[1], "error: screenshot needs a file name");
}

}  // namespace
