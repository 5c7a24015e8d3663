#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

AutoreleasePool& AutoreleasePool::getInstance()
{
    // Never destroyed: a destructor that runs at exit may still autorelease, and objects pooled
    // since the last drain stay reachable instead of being dropped with the pool's storage.
    static AutoreleasePool* pool = new AutoreleasePool();
    return *pool;
}

void AutoreleasePool::addObject(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::drain()
{
    while (!objects_.empty()) {
        std::vector<Ref*> releasing;
        releasing.swap(objects_);
        for (Ref* object : releasing) object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
