/*
 * Checks intrusive reference counting through an owner that records each object whose count falls
 * to zero. The counted objects are locals of the tests, so the owner notes the pointer and deletes
 * nothing, which lets a test read counts after the last release. Counts are driven first by direct
 * add and release calls, then through holders, a vector of holders and several threads. Each test
 * compares the count with the number of notices received so far.
 */
#include "kernel/containers/RefCount.h"
#include "kernel/containers/Vector.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
struct RecordingOwner : qIRefCountOwner
{
    // Has no lock, so the last reference of an object must not be released on two threads at once.
    std::vector<qCRefCountObject*> notified;
    void OnLastReferenceReleased(qCRefCountObject* counter) override { notified.push_back(counter); }
};

// The counter is not the first base, so its address differs from the object's.
struct Named
{
    int id = 0;
    virtual ~Named() = default;
};

struct Shared : Named, qCRefCountObject
{
    explicit Shared(qIRefCountOwner* owner) : qCRefCountObject(owner) {}
};
} // namespace

static_assert(qIsRelocatable<qCTCountedRef<Shared>>);

TEST(RefCountTest, OwnerIsToldOnceWhenTheLastReferenceGoes)
{
    RecordingOwner owner;
    Shared object(&owner);
    AddReference(&object);
    AddReference(&object);
    ReleaseReference(&object);
    EXPECT_TRUE(owner.notified.empty());
    ReleaseReference(&object);
    ASSERT_EQ(owner.notified.size(), 1u);
    // The notice carries the address of the counter part, so the comparison needs the cast to that
    // base.
    EXPECT_EQ(owner.notified[0], static_cast<qCRefCountObject*>(&object));
    EXPECT_NE(static_cast<void*>(owner.notified[0]), static_cast<void*>(&object));

    // Taken back from zero and released again: told again.
    AddReference(&object);
    ReleaseReference(&object);
    EXPECT_EQ(owner.notified.size(), 2u);
    // A release without a reference held changes nothing.
    ReleaseReference(&object);
    EXPECT_EQ(object.GetReferenceCount(), 0);
    EXPECT_EQ(owner.notified.size(), 2u);
}

TEST(RefCountTest, ObjectWithoutOwnerDropsToZeroQuietly)
{
    Shared object(nullptr);
    AddReference(&object);
    ReleaseReference(&object);
    EXPECT_EQ(object.GetReferenceCount(), 0);
}

TEST(RefCountTest, HoldersTakeAndGiveBackOneReferenceEach)
{
    RecordingOwner owner;
    Shared a(&owner), b(&owner);
    {
        qCTCountedRef<Shared> none(nullptr);
        EXPECT_FALSE(none);
        qCTCountedRef<Shared> first(&a);
        qCTCountedRef<Shared> second = first;
        EXPECT_EQ(a.GetReferenceCount(), 2);
        second = &a; // the same object again: never touches zero
        EXPECT_EQ(a.GetReferenceCount(), 2);
        EXPECT_TRUE(owner.notified.empty());
        // Gives up one reference to a (2 to 1) and takes one to b (0 to 1).
        second = &b;
        EXPECT_EQ(a.GetReferenceCount(), 1);
        EXPECT_EQ(b.GetReferenceCount(), 1);
        qCTCountedRef<Shared> moved(std::move(second));
        EXPECT_EQ(b.GetReferenceCount(), 1);
        // The moved-from holder is null, so b is released once at the end of the scope, by moved
        // alone.
        EXPECT_EQ(second.Get(), nullptr);
    }
    EXPECT_EQ(a.GetReferenceCount(), 0);
    EXPECT_EQ(b.GetReferenceCount(), 0);
    EXPECT_EQ(owner.notified.size(), 2u);
}

TEST(RefCountTest, VectorOfHoldersReleasesOnAssignRemoveAndDestroy)
{
    RecordingOwner owner;
    Shared a(&owner), b(&owner), c(&owner);
    {
        qCTVector<qCTCountedRef<Shared>> v;
        for (int i = 0; i < 10; ++i) // grows past 8: the holders move as bytes
            v.Append(qCTCountedRef<Shared>(&a));
        EXPECT_EQ(a.GetReferenceCount(), 10);

        const qCTCountedRef<Shared> source[2] = {&b, &c};
        v.Assign(source, 2); // two assigned over, eight destroyed
        EXPECT_EQ(a.GetReferenceCount(), 0);
        // One reference is held by source[0] and one by the vector's first element.
        EXPECT_EQ(b.GetReferenceCount(), 2);
        EXPECT_EQ(owner.notified.size(), 1u);

        v.RemoveAt(0);
        EXPECT_EQ(b.GetReferenceCount(), 1);
    }
    EXPECT_EQ(b.GetReferenceCount(), 0);
    EXPECT_EQ(c.GetReferenceCount(), 0);
    // One notice each: a during Assign, then b and c when the vector and the source array have
    // both gone.
    EXPECT_EQ(owner.notified.size(), 3u);
}

TEST(RefCountTest, CountsStayExactAcrossThreads)
{
    RecordingOwner owner;
    Shared shared(&owner);
    // Keeps the count at 1 or more while the workers run, so none of their releases reaches zero
    // and calls the unlocked owner.
    shared.AddReference(); // held by the test
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i)
            {
                shared.AddReference();
                shared.ReleaseReference();
            }
        });
    for (std::thread& w : workers)
        w.join();
    // The 4 x 20000 pairs cancel out, leaving the test's own reference; a lost update would show
    // as another number.
    EXPECT_EQ(shared.GetReferenceCount(), 1);
    EXPECT_TRUE(owner.notified.empty());
    shared.ReleaseReference();
    EXPECT_EQ(owner.notified.size(), 1u);
}
