#include "engine/runtime/RemoveSelf.h"

#include "engine/scene/Node.h"

namespace engine {

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    auto* action = new RemoveSelf(cleanup);
    action->autorelease();
    return action;
}

void RemoveSelf::update(float) { getTarget()->removeFromParentAndCleanup(cleanup_); }

}  // namespace engine
