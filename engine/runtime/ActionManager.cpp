#include "engine/runtime/ActionManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/runtime/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) return;
    for (const Entry& entry : entries_) {
        if (!entry.dead && entry.action == action) {
            log("ActionManager: action %p is already running; the second run is ignored", static_cast<void*>(action));
            return;
        }
    }
    action->retain();
    entries_.push_back({action, target, false});
    if (paused) pauseTarget(target);
    action->startWithTarget(target);
}

void ActionManager::finish(Entry& entry)
{
    // Marked first: stop() may call back into the manager.
    entry.dead = true;
    entry.action->stop();
}

void ActionManager::removeAction(Action* action)
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].dead && entries_[i].action == action) finish(entries_[i]);
    }
    purge();
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (!entry.dead && entry.target == target && entry.action->getTag() == tag) {
            finish(entry);
            break;
        }
    }
    purge();
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].dead && entries_[i].target == target) finish(entries_[i]);
    }
    pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target), pausedTargets_.end());
    purge();
}

void ActionManager::removeAllActions()
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].dead) finish(entries_[i]);
    }
    pausedTargets_.clear();
    purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    for (const Entry& entry : entries_) {
        if (!entry.dead && entry.target == target && entry.action->getTag() == tag) return entry.action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return !entry.dead && entry.target == target;
    }));
}

void ActionManager::pauseTarget(Node* target)
{
    if (!isTargetPaused(target)) pausedTargets_.push_back(target);
}

void ActionManager::resumeTarget(Node* target)
{
    pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target), pausedTargets_.end());
}

bool ActionManager::hasActiveActions() const
{
    for (const Entry& entry : entries_)
        if (!entry.dead && !isTargetPaused(entry.target)) return true;
    return false;
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    return std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
}

void ActionManager::update(float dt)
{
    ++updating_;
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].dead || isTargetPaused(entries_[i].target)) continue;
        Action* action = entries_[i].action;
        Node* target = entries_[i].target;
        target->retain();
        action->retain();
        action->step(dt);
        // The entry may have been removed during the step; `entries_` only grows while updating,
        // so index i still names it.
        if (!entries_[i].dead && action->isDone()) finish(entries_[i]);
        action->release();
        target->release();
    }
    --updating_;
    purge();
}

void ActionManager::purge()
{
    if (updating_ > 0) return;
    std::vector<Entry> dead;
    auto alive =
        std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& entry) { return !entry.dead; });
    dead.assign(alive, entries_.end());
    entries_.erase(alive, entries_.end());
    // Released after the list is consistent: an action's destructor may release nodes whose
    // destructors call back into the manager.
    for (Entry& entry : dead) entry.action->release();
}

}  // namespace engine
