// Reference counting shared by every engine object.
//
// An object starts with one reference owned by whoever created it. `create` functions hand that
// reference to the autorelease pool, so a created object that nobody retains is freed when the
// pool is drained at the end of the main-loop step.
#pragma once

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; the object is deleted when none is left.
    void release();
    // Hands one reference to the autorelease pool, which releases it at its next drain.
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;

private:
    unsigned referenceCount_ = 1;
};

// Retains the new object before releasing the old one, so assigning an object to itself is safe.
template <typename T>
void assignRetained(T*& slot, T* object)
{
    if (object) object->retain();
    if (slot) slot->release();
    slot = object;
}

}  // namespace engine
