// Frame updates and timers, stepped by the main loop with the frame's dt.
//
// Timers are keyed by (target, key); scheduling the same pair again replaces the timer. Updates
// are one per target and run before timers, lower priority first (equal priorities in the order
// they were scheduled). Targets are paused and resumed as a whole: a paused target's updates and
// timers neither run nor count time.
//
// Safe re-entry: a callback may schedule or unschedule anything, itself included. Removed entries
// stop at once; entries added during an update run from the next update on. The target of a
// firing callback is retained until the callback returns.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Ref;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = UINT_MAX;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The first call comes after `delay` (or after `interval` when delay is 0), then `repeat`
    // more calls every `interval`; the callback receives the time since its previous call. An
    // interval of 0 calls every frame. When one frame spans several intervals the timer fires
    // once for each.
    void schedule(const Callback& callback, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(const Callback& callback, Ref* target, float interval, bool paused, const std::string& key);
    void scheduleOnce(const Callback& callback, Ref* target, float delay, bool paused, const std::string& key);
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;

    void scheduleUpdate(const Callback& callback, Ref* target, int priority, bool paused);
    void unscheduleUpdate(Ref* target);
    bool isUpdateScheduled(const Ref* target) const;

    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Runs updates, then timers, for one frame of `dt` seconds.
    void update(float dt);
    // Seconds until the next update would call anything: 0 with a frame update or an
    // every-frame timer of a running target, the time left of the soonest timer otherwise, and
    // infinity when nothing is scheduled (paused targets count time for nothing).
    double secondsUntilNextCall() const;

private:
    struct Timer;
    struct Updater;
    void purge();

    std::vector<std::shared_ptr<Updater>> updaters_;  // sorted by priority, then arrival
    std::vector<std::shared_ptr<Timer>> timers_;      // in order of scheduling
    std::set<const Ref*> pausedTargets_;
    int updating_ = 0;  // > 0 while callbacks run: removals only mark entries dead
};

}  // namespace engine
