// The video request under ThreadSanitizer, without a JVM: the natives are called the way a host
// thread calls them (they ignore their JNI arguments) while a plain thread acting as the engine
// thread starts, resets and cancels requests and runs the queue. Without a JVM the host calls
// fail, so cancel keeps the request and reset is what ends it. Any data race fails the program.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/HostBridge.h"
#include "android/HostNatives.h"
#include "engine/base/EngineThreadQueue.h"

namespace {

struct Screen : engine::Ref {
    // Engine thread only, like every screen.
    int callbacks = 0;
    bool ended = false;
    void onResult()
    {
        EXPECT_FALSE(ended) << "a request that was reset ran";
        ++callbacks;
    }
};

TEST(AdMovieRace, ReportsFromHostThreadsRacingTheEngineThread)
{
    constexpr int kRequests = 20000;
    std::vector<Screen> screens(kRequests);
    std::atomic<bool> engineDone{false};

    auto reporter = [&engineDone](bool watched) {
        while (!engineDone.load()) {
            if (watched) {
                STORY_HOST_NATIVE(koukokuAdfurikunMovieOk)(nullptr, nullptr);
            } else {
                STORY_HOST_NATIVE(koukokuAdfurikunMovieNg)(nullptr, nullptr);
            }
        }
    };
    std::thread watchedReports(reporter, true);
    std::thread failedReports(reporter, false);

    std::thread engineThread([&] {
        auto& queue = engine::EngineThreadQueue::getInstance();
        for (int i = 0; i < kRequests; ++i) {
            Screen& screen = screens[static_cast<size_t>(i)];
            koukokuAdfurikunMovieStart(&screen, adMovieFunc(&Screen::onResult), adMovieFunc(&Screen::onResult));
            if (i % 3 == 0) queue.runPending();
            koukokuAdfurikunMovieCancel();
            if (i % 3 != 2) {
                koukokuAdfurikunMovieReset();
                screen.ended = true;
            }
            queue.runPending();
            if (i % 3 == 2) {
                // Cancel could not reach a host: the request stays until a report or a reset.
                koukokuAdfurikunMovieReset();
                screen.ended = true;
            }
        }
        engineDone.store(true);
    });
    engineThread.join();
    watchedReports.join();
    failedReports.join();
    engine::EngineThreadQueue::getInstance().runPending();

    int total = 0;
    for (const Screen& screen : screens) {
        EXPECT_LE(screen.callbacks, 1);
        total += screen.callbacks;
    }
    EXPECT_LE(total, kRequests);
    EXPECT_EQ(adMovieTarget, nullptr);
}

}  // namespace
