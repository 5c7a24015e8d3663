#include "engine/base/EngineThreadQueue.h"

namespace engine {

EngineThreadQueue& EngineThreadQueue::getInstance()
{
    static EngineThreadQueue queue;
    return queue;
}

void EngineThreadQueue::post(std::function<void()> work)
{
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::move(work));
        wake = wake_;
    }
    if (wake) wake();
}

void EngineThreadQueue::setWakeHandler(std::function<void()> wake)
{
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = std::move(wake);
}

size_t EngineThreadQueue::runPending()
{
    std::vector<std::function<void()>> running;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running.swap(pending_);
    }
    for (auto& work : running) work();
    return running.size();
}

size_t EngineThreadQueue::pendingCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

}  // namespace engine
