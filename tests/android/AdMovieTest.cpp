// Rewarded-video requests through a real JVM: the recording host raises the reports from Java
// threads, and the engine thread (this test's main thread) runs the queue as the main loop would.
#include <gtest/gtest.h>

#include <vector>

#include "host/HostBridge.h"
#include "engine/base/EngineThreadQueue.h"
#include "engine/platform/support/JvmHarness.h"
#include "engine/platform/support/RecordingHost.h"

using jvmtest::RecordingHost;
using Calls = std::vector<std::string>;

namespace {

struct Screen : engine::Ref {
    int watched = 0;
    int failed = 0;
    // Set once the screen has cancelled its request; no callback may arrive after that.
    bool cancelled = false;
    void onWatched()
    {
        EXPECT_FALSE(cancelled) << "a cancelled request ran";
        ++watched;
    }
    void onFailed()
    {
        EXPECT_FALSE(cancelled) << "a cancelled request ran";
        ++failed;
    }
    int callbacks() const { return watched + failed; }
};

size_t runEngineStep() { return engine::EngineThreadQueue::getInstance().runPending(); }

void startFor(Screen& screen)
{
    koukokuAdfurikunMovieStart(&screen, adMovieFunc(&Screen::onWatched), adMovieFunc(&Screen::onFailed));
}

void expectIdle()
{
    EXPECT_EQ(adMovieTarget, nullptr);
    EXPECT_EQ(adMovieOkFunc, nullptr);
    EXPECT_EQ(adMovieNgFunc, nullptr);
}

class AdMovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env_ = RecordingHost::start();
        koukokuAdfurikunMovieReset();
        runEngineStep();
    }
    void report(bool watched) { RecordingHost::reportFromJavaThread(env_, watched); }

    JNIEnv* env_ = nullptr;
};

TEST_F(AdMovieTest, ReportRunsItsMemberFunctionOnceOnTheEngineThread)
{
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "failed");
        Screen screen;
        startFor(screen);
        EXPECT_EQ(RecordingHost::takeCalls(env_), Calls{"koukokuAdfurikunMovieStart()"});
        EXPECT_EQ(adMovieTarget, &screen);

        report(watched);
        EXPECT_EQ(screen.callbacks(), 0) << "the callback ran on the host's thread";
        EXPECT_EQ(runEngineStep(), 1u);
        EXPECT_EQ(screen.watched, watched ? 1 : 0);
        EXPECT_EQ(screen.failed, watched ? 0 : 1);
        expectIdle();

        // A second report, of either kind, finds nothing pending.
        report(true);
        report(false);
        runEngineStep();
        EXPECT_EQ(screen.callbacks(), 1);
        expectIdle();
    }
}

TEST_F(AdMovieTest, ReportWithNothingPendingRunsNothing)
{
    report(true);
    report(false);
    EXPECT_EQ(engine::EngineThreadQueue::getInstance().pendingCount(), 0u);
    expectIdle();
}

TEST_F(AdMovieTest, SecondStartReplacesTheFirstRequest)
{
    Screen first;
    Screen second;
    startFor(first);
    startFor(second);
    report(true);
    runEngineStep();
    EXPECT_EQ(first.callbacks(), 0);
    EXPECT_EQ(second.watched, 1);
    expectIdle();
}

// A report already taken by the host's thread but not yet run on the engine thread belongs to the
// request that was live when it was taken.
TEST_F(AdMovieTest, ReportTakenBeforeTheRequestEndedRunsNothing)
{
    struct Case {
        const char* name;
        void (*end)();
    };
    const Case cases[] = {{"cancel", koukokuAdfurikunMovieCancel},
                          {"reset", koukokuAdfurikunMovieReset},
                          {"replace", nullptr}};
    for (const Case& ending : cases) {
        SCOPED_TRACE(ending.name);
        Screen screen;
        Screen next;
        startFor(screen);
        report(true);
        if (ending.end) {
            ending.end();
        } else {
            startFor(next);
        }
        screen.cancelled = true;
        runEngineStep();
        EXPECT_EQ(next.callbacks(), 0);
        if (!ending.end) {
            // The replacing request is still live and gets its own report.
            report(false);
            runEngineStep();
            EXPECT_EQ(next.failed, 1);
        }
        expectIdle();
    }
}

TEST_F(AdMovieTest, CancelCallsTheHostAndForgetsTheRequest)
{
    Screen screen;
    startFor(screen);
    RecordingHost::takeCalls(env_);
    koukokuAdfurikunMovieCancel();
    EXPECT_EQ(RecordingHost::takeCalls(env_), Calls{"koukokuAdfurikunMovieCancel()"});
    expectIdle();
    report(true);
    runEngineStep();
    EXPECT_EQ(screen.callbacks(), 0);
}

// The callback starts the next video, as a screen offering another one would.
struct ChainingScreen : engine::Ref {
    Screen next;
    void onWatched() { startFor(next); }
};

TEST_F(AdMovieTest, CallbackThatStartsANewRequestKeepsIt)
{
    ChainingScreen screen;
    koukokuAdfurikunMovieStart(&screen, adMovieFunc(&ChainingScreen::onWatched), nullptr);
    report(true);
    runEngineStep();
    EXPECT_EQ(adMovieTarget, &screen.next);
    report(true);
    runEngineStep();
    EXPECT_EQ(screen.next.watched, 1);
}

// A Java thread reports without pause while the engine thread starts, steps and cancels requests.
TEST_F(AdMovieTest, ReportsRacingCancelNeverRunTwiceNorAfterCancel)
{
    constexpr int kRequests = 3000;
    constexpr int kReports = 30000;
    std::vector<Screen> screens(kRequests);
    jobject reporter = RecordingHost::startReporter(env_, kReports);
    for (int i = 0; i < kRequests; ++i) {
        Screen& screen = screens[static_cast<size_t>(i)];
        startFor(screen);
        if (i % 2 == 0) runEngineStep();
        koukokuAdfurikunMovieCancel();
        screen.cancelled = true;
        runEngineStep();
    }
    RecordingHost::join(env_, reporter);
    runEngineStep();
    int total = 0;
    for (const Screen& screen : screens) {
        EXPECT_LE(screen.callbacks(), 1);
        total += screen.callbacks();
    }
    EXPECT_LE(total, kRequests);
    expectIdle();
    RecordingHost::takeCalls(env_);
}

}  // namespace
