#include "kernel/containers/Singleton.h"

#include <gtest/gtest.h>

namespace
{
// One class per test: each T has its own instance pointer.
template <int Id>
struct Plain : qCTSingleton<Plain<Id>>
{
    int value = Id;
};

struct IService : qCTSingleton<IService>
{
    virtual ~IService() = default;
    virtual int Answer() const = 0;
};

struct Service : IService
{
    int seenInConstructor = 0;
    Service() { seenInConstructor = GetInstance() == this ? GetInstance()->Answer() : -1; }
    int Answer() const override { return 42; }
};

// A base placed before the singleton base: the instance must still be the whole object.
struct Padding
{
    virtual ~Padding() = default;
    char bytes[24] = {};
};

struct Offset : Padding, qCTSingleton<Offset>
{
    int value = 7;
};
} // namespace

TEST(SingletonTest, NewestObjectIsPublishedAndWithdrawnOnlyByItself)
{
    using A = Plain<1>;
    EXPECT_EQ(A::GetInstance(), nullptr);
    EXPECT_FALSE(A::HasInstance());
    {
        A first;
        EXPECT_TRUE(first.IsInstance());
        {
            A second;
            EXPECT_EQ(A::GetInstance(), &second);
            EXPECT_FALSE(first.IsInstance());
        }
        EXPECT_EQ(A::GetInstance(), nullptr); // the newer one left, although the first lives
        first.SetInstance();
        EXPECT_EQ(*A::GetInstanceSlot(), &first);
    }
    EXPECT_FALSE(A::HasInstance());

    using B = Plain<2>;
    auto* older = new B;
    B newer;
    delete older; // not the instance: the newer one stays published
    EXPECT_EQ(B::GetInstance(), &newer);
    B::ResetInstance();
    EXPECT_FALSE(B::HasInstance());
}

TEST(SingletonTest, ResetThenDestroyingTheFormerInstanceLeavesNull)
{
    using C = Plain<3>;
    C* former = new C;
    C::ResetInstance();
    EXPECT_FALSE(C::HasInstance());
    delete former;
    EXPECT_EQ(C::GetInstance(), nullptr);
}

TEST(SingletonTest, InterfaceInstanceIsTheImplementationAlreadyDuringConstruction)
{
    Service service;
    EXPECT_EQ(service.seenInConstructor, 42);
    ASSERT_EQ(IService::GetInstance(), &service);
    EXPECT_EQ(IService::GetInstance()->Answer(), 42);
}

TEST(SingletonTest, InstanceIsTheWholeObjectWhateverTheBaseOrder)
{
    Offset object;
    ASSERT_EQ(Offset::GetInstance(), &object);
    EXPECT_EQ(Offset::GetInstance()->value, 7);
    Offset copy(object); // a copy is a construction too
    EXPECT_EQ(Offset::GetInstance(), &copy);
}
