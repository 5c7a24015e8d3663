#include "engine/runtime/Action.h"

namespace engine {

void Action::startWithTarget(Node* target) { target_ = target; }

void Action::stop() { target_ = nullptr; }

void Action::update(float) {}

bool Action::isDone() const { return true; }

}  // namespace engine
