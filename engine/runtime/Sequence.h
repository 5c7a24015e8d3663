// Runs actions one after the other; its duration is the sum of theirs. Time that one frame
// carries past the end of an action goes to the next, so a sequence keeps to the frame clock.
// An action of the sequence may stop the sequence (or remove its target) from its update.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/runtime/ActionInterval.h"

namespace engine {

class Sequence : public ActionInterval {
public:
    // Null entries are skipped. The sequence retains its actions.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;

protected:
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);

private:
    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<double> starts_;              // start time of each action within the sequence
    size_t current_ = 0;                      // the first action not yet finished
    bool currentStarted_ = false;
};

}  // namespace engine
