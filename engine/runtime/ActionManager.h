// Runs actions on their target nodes, stepped once per frame with the frame's dt.
//
// The manager retains each action until it is done or removed; it does not own the targets (a
// node removes its actions when it is cleaned up or destroyed). Targets are paused and resumed as
// a whole; a paused target's actions neither run nor count time.
//
// Safe re-entry: an action's update may run, stop or remove anything, its own target included;
// the target and the action are retained until that step returns, actions added during a step
// first run at the next one, and removed actions are stopped at once.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target. An action already running is refused (logged).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);
    // Whether an action would run at the next update (one whose target is not paused).
    bool hasActiveActions() const;

private:
    struct Entry {
        Action* action;  // retained
        Node* target;
        bool dead;
    };
    void finish(Entry& entry);
    void purge();

    std::vector<Entry> entries_;  // in order of arrival
    std::vector<Node*> pausedTargets_;
    int updating_ = 0;
};

}  // namespace engine
