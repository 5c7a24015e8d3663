#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"

namespace {

// Counts destructions so a test sees exactly when an object is freed.
class Tracked : public engine::Ref {
public:
    explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++*destroyed_; }
    static Tracked* create(int* destroyed)
    {
        auto* object = new Tracked(destroyed);
        object->autorelease();
        return object;
    }

private:
    int* destroyed_;
};

TEST(Ref, CreatedAndNotRetainedIsFreedAtTheNextDrain)
{
    int destroyed = 0;
    Tracked::create(&destroyed);
    EXPECT_EQ(destroyed, 0);
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(destroyed, 1);
}

TEST(Ref, RetainedObjectSurvivesTheDrainUntilReleased)
{
    int destroyed = 0;
    Tracked* object = Tracked::create(&destroyed);
    object->retain();
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(Ref, ReleaseOfTheLastReferenceFreesAtOnce)
{
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    object->retain();
    object->release();
    EXPECT_EQ(destroyed, 0);
    object->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(Ref, ObjectsAutoreleasedWhileDrainingAreFreedInTheSameDrain)
{
    int destroyed = 0;
    struct Chain : engine::Ref {
        Tracked* next;
        explicit Chain(Tracked* nextObject) : next(nextObject) {}
        ~Chain() override { next->autorelease(); }
    };
    auto* inner = new Tracked(&destroyed);
    (new Chain(inner))->autorelease();
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(engine::AutoreleasePool::getInstance().size(), 0u);
}

TEST(Ref, AssignRetainedKeepsTheObjectWhenAssignedToItself)
{
    int destroyed = 0;
    Tracked* slot = nullptr;
    engine::assignRetained(slot, new Tracked(&destroyed));
    slot->release();  // drop the creation reference; the slot holds the other
    engine::assignRetained(slot, slot);
    EXPECT_EQ(destroyed, 0);
    engine::assignRetained<Tracked>(slot, nullptr);
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
