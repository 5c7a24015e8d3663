// Calls a function once, at its place in a sequence.
#pragma once

#include <functional>

#include "engine/runtime/ActionInstant.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);
    void update(float progress) override;

protected:
    explicit CallFunc(const std::function<void()>& function) : function_(function) {}

private:
    std::function<void()> function_;
};

}  // namespace engine
