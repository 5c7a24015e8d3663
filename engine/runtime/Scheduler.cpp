#include "engine/runtime/Scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/base/Ref.h"

namespace engine {

struct Scheduler::Timer {
    Ref* target;
    std::string key;
    Callback callback;
    // Time is summed in double so that thousands of 1/60 s frames add up to the exact second.
    double interval;
    double delay;
    unsigned repeat;
    unsigned fired = 0;
    double elapsed = 0;
    bool waitingForDelay;
    bool dead = false;
};

struct Scheduler::Updater {
    Ref* target;
    Callback callback;
    int priority;
    bool dead = false;
};

namespace {

// Keeps the target alive while its callback runs, even if the callback removes it.
class RetainWhileRunning {
public:
    explicit RetainWhileRunning(Ref* target) : target_(target)
    {
        if (target_) target_->retain();
    }
    ~RetainWhileRunning()
    {
        if (target_) target_->release();
    }
    RetainWhileRunning(const RetainWhileRunning&) = delete;
    RetainWhileRunning& operator=(const RetainWhileRunning&) = delete;

private:
    Ref* target_;
};

}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(const Callback& callback, Ref* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key)
{
    unschedule(key, target);
    auto timer = std::make_shared<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = callback;
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeat = repeat;
    timer->waitingForDelay = delay > 0;
    timers_.push_back(std::move(timer));
    if (paused) pausedTargets_.insert(target);
}

void Scheduler::schedule(const Callback& callback, Ref* target, float interval, bool paused, const std::string& key)
{
    schedule(callback, target, interval, kRepeatForever, 0, paused, key);
}

void Scheduler::scheduleOnce(const Callback& callback, Ref* target, float delay, bool paused, const std::string& key)
{
    // A one-shot is a timer that fires after its delay and never repeats; with no delay it fires
    // at the next frame.
    schedule(callback, target, 0, 0, delay, paused, key);
}

void Scheduler::unschedule(const std::string& key, Ref* target)
{
    for (auto& timer : timers_) {
        if (!timer->dead && timer->target == target && timer->key == key) timer->dead = true;
    }
    purge();
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const
{
    return std::any_of(timers_.begin(), timers_.end(), [&](const std::shared_ptr<Timer>& timer) {
        return !timer->dead && timer->target == target && timer->key == key;
    });
}

void Scheduler::scheduleUpdate(const Callback& callback, Ref* target, int priority, bool paused)
{
    unscheduleUpdate(target);
    auto updater = std::make_shared<Updater>();
    updater->target = target;
    updater->callback = callback;
    updater->priority = priority;
    // After every updater of the same or lower priority, so equal priorities keep arrival order.
    auto position =
        std::upper_bound(updaters_.begin(), updaters_.end(), priority,
                         [](int value, const std::shared_ptr<Updater>& entry) { return value < entry->priority; });
    if (updating_ > 0) {
        // Inserting would shift the indices being walked; new updaters wait at the end until the
        // purge after the update puts them in place.
        updaters_.push_back(std::move(updater));
    } else {
        updaters_.insert(position, std::move(updater));
    }
    if (paused) pausedTargets_.insert(target);
}

void Scheduler::unscheduleUpdate(Ref* target)
{
    for (auto& updater : updaters_) {
        if (updater->target == target) updater->dead = true;
    }
    purge();
}

bool Scheduler::isUpdateScheduled(const Ref* target) const
{
    return std::any_of(updaters_.begin(), updaters_.end(), [&](const std::shared_ptr<Updater>& updater) {
        return !updater->dead && updater->target == target;
    });
}

void Scheduler::unscheduleAllForTarget(Ref* target)
{
    for (auto& timer : timers_) {
        if (timer->target == target) timer->dead = true;
    }
    for (auto& updater : updaters_) {
        if (updater->target == target) updater->dead = true;
    }
    // The address may be reused by a later object, which must not start out paused.
    pausedTargets_.erase(target);
    purge();
}

void Scheduler::unscheduleAll()
{
    for (auto& timer : timers_) timer->dead = true;
    for (auto& updater : updaters_) updater->dead = true;
    pausedTargets_.clear();
    purge();
}

void Scheduler::pauseTarget(Ref* target) { pausedTargets_.insert(target); }

void Scheduler::resumeTarget(Ref* target) { pausedTargets_.erase(target); }

bool Scheduler::isTargetPaused(const Ref* target) const { return pausedTargets_.count(target) > 0; }

void Scheduler::update(float dt)
{
    ++updating_;
    size_t updaterCount = updaters_.size();
    for (size_t i = 0; i < updaterCount; ++i) {
        std::shared_ptr<Updater> updater = updaters_[i];
        if (updater->dead || isTargetPaused(updater->target)) continue;
        RetainWhileRunning keep(updater->target);
        updater->callback(dt);
    }

    size_t timerCount = timers_.size();
    for (size_t i = 0; i < timerCount; ++i) {
        std::shared_ptr<Timer> timer = timers_[i];
        if (timer->dead || isTargetPaused(timer->target)) continue;
        RetainWhileRunning keep(timer->target);
        auto fire = [&](double passed) {
            ++timer->fired;
            // `fired` counts the first call too, so a timer is done after repeat + 1 calls.
            if (timer->repeat != kRepeatForever && timer->fired > timer->repeat) timer->dead = true;
            Callback callback = timer->callback;
            callback(static_cast<float>(passed));
        };
        timer->elapsed += dt;
        if (timer->waitingForDelay) {
            if (timer->elapsed < timer->delay) continue;
            timer->waitingForDelay = false;
            timer->elapsed -= timer->delay;
            fire(timer->delay);
            if (timer->interval <= 0) {
                timer->elapsed = 0;
                continue;
            }
        }
        double interval = timer->interval > 0 ? timer->interval : timer->elapsed;
        while (!timer->dead && !isTargetPaused(timer->target) && timer->elapsed >= interval) {
            timer->elapsed -= interval;
            fire(interval);
            if (timer->elapsed <= 0) break;
        }
    }
    --updating_;
    purge();
}

double Scheduler::secondsUntilNextCall() const
{
    double soonest = std::numeric_limits<double>::infinity();
    for (const auto& updater : updaters_)
        if (!updater->dead && !isTargetPaused(updater->target)) return 0;
    for (const auto& timer : timers_) {
        if (timer->dead || isTargetPaused(timer->target)) continue;
        const double due = timer->waitingForDelay ? timer->delay : timer->interval;
        soonest = std::min(soonest, std::max(0.0, due - timer->elapsed));
    }
    return soonest;
}

void Scheduler::purge()
{
    if (updating_ > 0) return;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const std::shared_ptr<Timer>& timer) { return timer->dead; }),
                  timers_.end());
    updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(),
                                   [](const std::shared_ptr<Updater>& updater) { return updater->dead; }),
                    updaters_.end());
    std::stable_sort(updaters_.begin(), updaters_.end(),
                     [](const std::shared_ptr<Updater>& a, const std::shared_ptr<Updater>& b) {
                         return a->priority < b->priority;
                     });
}

}  // namespace engine
