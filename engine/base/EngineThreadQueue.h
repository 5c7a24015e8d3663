// Functions posted from any thread to run on the engine thread at the next main-loop step.
// This is the one place where the engine takes a lock for cross-thread hand-over.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class EngineThreadQueue {
public:
    static EngineThreadQueue& getInstance();

    void post(std::function<void()> work);
    // Runs, on the calling (engine) thread, everything posted before the call. Work posted while
    // running waits for the next call. Returns how many functions ran.
    size_t runPending();
    size_t pendingCount() const;

private:
    EngineThreadQueue() = default;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine
