// Changes the target's opacity from its value at the start to a given one.
#pragma once

#include <cstdint>

#include "engine/runtime/ActionInterval.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), toOpacity_(opacity) {}

private:
    uint8_t fromOpacity_ = 0;
    uint8_t toOpacity_;
};

}  // namespace engine
