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

    // Queues `work` and then calls the wake handler, so a loop waiting for events steps at once.
    void post(std::function<void()> work);
    // Called (on the posting thread, outside the queue's lock) after every post; the frame loop
    // sets one that wakes its wait for events. An empty function removes it.
    void setWakeHandler(std::function<void()> wake);
    // Runs, on the calling (engine) thread, everything posted before the call. Work posted while
    // running waits for the next call. Returns how many functions ran.
    size_t runPending();
    size_t pendingCount() const;

private:
    EngineThreadQueue() = default;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::function<void()> wake_;
};

}  // namespace engine
