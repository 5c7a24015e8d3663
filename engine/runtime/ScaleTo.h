// Scales the target to given x and y scales over the duration.
#pragma once

#include "engine/runtime/ActionInterval.h"

namespace engine {

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    ScaleTo(float duration, float scaleX, float scaleY) : ActionInterval(duration), endX_(scaleX), endY_(scaleY) {}

private:
    float startX_ = 1, startY_ = 1;
    float endX_, endY_;
};

}  // namespace engine
