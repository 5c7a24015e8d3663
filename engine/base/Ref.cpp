#include "engine/base/Ref.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retain()
{
    assert(referenceCount_ > 0 && "retain on an object that was already freed");
    ++referenceCount_;
}

void Ref::release()
{
    assert(referenceCount_ > 0 && "release on an object that was already freed");
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease()
{
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

}  // namespace engine
