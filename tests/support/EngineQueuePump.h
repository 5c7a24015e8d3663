// Runs the engine thread's queue until a condition holds, for tests that wait on real I/O done by
// another thread (a download). Gives up after a generous bound so a broken test fails instead of
// hanging; the bound is a safety net, not a timing expectation.
#pragma once

#include <chrono>
#include <thread>

#include "engine/base/EngineThreadQueue.h"

namespace testsupport {

template <typename Condition>
bool pumpEngineQueueUntil(Condition done, std::chrono::seconds bound = std::chrono::seconds(20))
{
    auto giveUp = std::chrono::steady_clock::now() + bound;
    for (;;) {
        engine::EngineThreadQueue::getInstance().runPending();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits, without running anything, until the condition holds (same bound).
template <typename Condition>
bool waitUntil(Condition done, std::chrono::seconds bound = std::chrono::seconds(20))
{
    auto giveUp = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testsupport
