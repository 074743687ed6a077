/*
 * Tests the engine's growable array for its capacity rules, its element lifetimes and its handling
 * of sources that lie in its own storage. Most tests build a vector with Iota or by appending,
 * change it, then compare count, capacity and contents with values worked out by hand. Tests on
 * Owned also compare a shared live count, which the fixture sets to zero beforehand and expects at
 * zero once the test's own vectors are gone. Owned is declared relocatable, so its instances may
 * be moved as bytes without changing that count.
 */
#include "kernel/containers/Vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An element that owns heap memory and counts the live instances, so that a missed or doubled
// construction or destruction shows up in the count (and in ASan).
struct Owned
{
    static inline int s_live = 0;
    int* value;

    Owned() : value(new int(0)) { ++s_live; }
    explicit Owned(int v) : value(new int(v)) { ++s_live; }
    Owned(const Owned& other) : value(new int(*other.value)) { ++s_live; }
    // Writes into the integer already owned, so the pointer in value stays the same. The Assign
    // test relies on this to tell assignment in place from destroying and rebuilding.
    Owned& operator=(const Owned& other)
    {
        *value = *other.value;
        return *this;
    }
    ~Owned()
    {
        delete value;
        --s_live;
    }
    bool operator==(const Owned& other) const { return *value == *other.value; }
};

class VectorTest : public ::testing::Test
{
protected:
    void SetUp() override { Owned::s_live = 0; }
    // Runs after the test body's locals are destroyed, so an element leaked by a vector's
    // destructor is caught here as well.
    void TearDown() override { EXPECT_EQ(Owned::s_live, 0); }
};

// Appends 0 to n-1 one at a time, so the result has the capacity of step-by-step growth: Iota(5)
// has 5 elements in 8 slots.
qCTVector<int> Iota(u32 n)
{
    qCTVector<int> v;
    for (u32 i = 0; i < n; ++i)
        v.Append(static_cast<int>(i));
    return v;
}
} // namespace

// Owned holds nothing but a pointer to the heap, so its bytes stay valid at another address. This
// must stand before the first use of a vector of Owned, since a specialization may not follow the
// use that would instantiate it.
template <>
struct qSIsRelocatable<Owned> : std::true_type
{
};

static_assert(qIsRelocatable<int> && qIsRelocatable<float*> && qIsRelocatable<qCTBuffer<int>>);
static_assert(qIsRelocatable<qCTVector<qCTVector<int>>>);
static_assert(!qIsRelocatable<std::string>, "small-buffer strings point into themselves");

TEST_F(VectorTest, GrowthFromEightByDoubling)
{
    struct Case
    {
        u32 appends, capacity;
    };
    // Each pair sits at an edge of a doubling: 8 elements still fit 8 slots and the ninth makes
    // 16, while the seventeenth makes 32.
    for (const Case& c : {Case{1, 8}, Case{8, 8}, Case{9, 16}, Case{16, 16}, Case{17, 32}, Case{33, 64}})
    {
        qCTVector<int> v = Iota(c.appends);
        EXPECT_EQ(v.GetCount(), c.appends);
        EXPECT_EQ(v.GetCapacity(), c.capacity) << c.appends;
        for (u32 i = 0; i < c.appends; ++i)
            ASSERT_EQ(v[i], static_cast<int>(i));
    }

    qCTVector<int> range;
    // Adding 20 at once follows the same steps, 8, 16, 32, instead of allocating exactly 20.
    range.InsertRangeAt(0, 20);
    EXPECT_EQ(range.GetCapacity(), 32u);

    // From an exact capacity: 5 grows to 8 then 16; 9 doubles to 18, 36.
    struct ExactCase
    {
        u32 capacity, count, grown;
    };
    for (const ExactCase& c : {ExactCase{5, 6, 8}, ExactCase{5, 9, 16}, ExactCase{9, 10, 18}, ExactCase{9, 19, 36}})
    {
        qCTVector<int> v;
        v.SetCapacity(c.capacity);
        v.InsertRangeAt(0, c.count);
        EXPECT_EQ(v.GetCapacity(), c.grown) << c.capacity << " -> " << c.count;
    }
}

TEST_F(VectorTest, RemovalShrinksAtHalfCapacityAndFreesWhenEmpty)
{
    // Storage shrinks when max(count, 8) is at most half the capacity. For 64 slots cut to 10
    // elements, single removals halve at 32 and at 16 left and then stay at 16, as 10 is more than
    // 8; one Shrink goes straight to 10.
    struct Case
    {
        u32 capacity, count, reducedTo, afterRemovals, afterShrink;
    };
    // Single removals apply the rule at every step; one Shrink applies it once.
    for (const Case& c : {Case{32, 32, 16, 16, 16}, Case{32, 32, 17, 32, 32}, Case{16, 9, 8, 8, 8},
                          Case{8, 8, 3, 8, 8}, Case{64, 40, 10, 16, 10}})
    {
        for (int byShrink = 0; byShrink < 2; ++byShrink)
        {
            qCTVector<int> v;
            v.SetCapacity(c.capacity);
            v.InsertRangeAt(0, c.count);
            if (byShrink)
                v.Shrink(c.reducedTo);
            else
                while (v.GetCount() > c.reducedTo)
                    v.RemoveAt(v.GetCount() - 1);
            EXPECT_EQ(v.GetCapacity(), byShrink ? c.afterShrink : c.afterRemovals)
                << c.capacity << "/" << c.count << " -> " << c.reducedTo << (byShrink ? " shrink" : " remove");
        }
    }

    // The floor of 8 slots holds only while elements remain; removing the last one frees the
    // storage.
    qCTVector<int> one = Iota(1);
    one.RemoveAt(0);
    EXPECT_EQ(one.GetData(), nullptr);
    EXPECT_EQ(one.GetCapacity(), 0u);
}

TEST_F(VectorTest, RemoveDuplicatesKeepsEachFirstValueInOrder)
{
    qCTVector<u32> v;
    for (u32 x : {3u, 1u, 3u, 2u, 1u, 3u, 0u, 2u})
        v.Append(x);
    v.RemoveDuplicates();
    ASSERT_EQ(v.GetCount(), 4u);
    EXPECT_TRUE(v[0] == 3u && v[1] == 1u && v[2] == 2u && v[3] == 0u);

    // Seventeen equal values in 32 slots: the removals shrink the storage as they go.
    qCTVector<u32> same;
    // The capacity halves to 16 when 16 values are left and to 8 when 8 are left, then stays at
    // the floor down to the single survivor.
    same.SetCapacity(32);
    for (int i = 0; i < 17; ++i)
        same.Append(7u);
    same.RemoveDuplicates();
    EXPECT_EQ(same.GetCount(), 1u);
    EXPECT_EQ(same.GetCapacity(), 8u);

    qCTVector<u32> one;
    one.Append(5u);
    one.RemoveDuplicates();
    EXPECT_EQ(one.GetCount(), 1u);
    qCTVector<u32> none;
    none.RemoveDuplicates();
    EXPECT_EQ(none.GetData(), nullptr);
}

TEST_F(VectorTest, InsertAndRemoveMoveTheTail)
{
    qCTVector<int> v = Iota(4);
    // The returned pointer is the opened slot, which the caller fills. It holds only until the
    // storage next moves; the seven elements reached below still fit the 8 slots.
    int* slot = v.InsertAt(0);
    EXPECT_EQ(slot, v.GetData());
    *slot = 42;
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{42, 0, 1, 2, 3}));

    int* range = v.InsertRangeAt(2, 2);
    range[0] = 7;
    range[1] = 8;
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{42, 0, 7, 8, 1, 2, 3}));

    // Index 1 holds the 0 and Remove(8) searches by value, so 42, 0, 7, 8, 1, 2, 3 becomes 42, 7,
    // 1, 2, 3 and the value 2 ends at index 3.
    v.RemoveAt(1);
    EXPECT_TRUE(v.Remove(8));
    EXPECT_FALSE(v.Remove(99));
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{42, 7, 1, 2, 3}));
    u32 index = 0;
    EXPECT_TRUE(v.IndexOf(2, index));
    EXPECT_EQ(index, 3u);
    EXPECT_FALSE(v.Contains(8));
    EXPECT_EQ(*v.Last(), 3);

    // Bad indices and counts change nothing or append.
    v.RemoveAt(5);
    // Index 5 is one past the last of five elements, and Shrink to 6 does not grow the vector.
    v.Shrink(6);
    EXPECT_EQ(v.GetCount(), 5u);
    *v.InsertRangeAt(100, 1) = 9;
    EXPECT_EQ(*v.Last(), 9);
    qCTVector<int> empty;
    EXPECT_EQ(empty.Last(), nullptr);
}

TEST_F(VectorTest, ResizeIsExactAndZeroFills)
{
    qCTVector<float> v;
    v.Resize(10);
    EXPECT_EQ(v.GetCount(), 10u);
    EXPECT_EQ(v.GetCapacity(), 10u);
    for (float f : v)
        EXPECT_EQ(f, 0.0f);

    qCTVector<float> w;
    w.InsertRangeAt(0, 12); // capacity 16, uninitialised
    // Unlike Shrink, Resize gives back surplus slots even when 10 is more than half of 16.
    w.Resize(10);
    EXPECT_EQ(w.GetCapacity(), 10u);
    w.Resize(14); // grows exactly; the new four are zero
    EXPECT_EQ(w.GetCapacity(), 14u);
    for (u32 i = 10; i < 14; ++i)
        EXPECT_EQ(w[i], 0.0f);
    w.Resize(0);
    EXPECT_EQ(w.GetData(), nullptr);
}

TEST_F(VectorTest, ElementsAreConstructedAndDestroyedExactlyOnce)
{
    {
        // The values left are 1 to 19 after RemoveAt, 1 to 15 after Shrink, 1 to 12 after Resize
        // and 1 to 10 after SetCapacity, which destroys the two elements that no longer fit.
        qCTVector<Owned> v;
        for (int i = 0; i < 20; ++i) // several reallocations move the elements as bytes
            v.Append(Owned(i));
        EXPECT_EQ(Owned::s_live, 20);
        v.RemoveAt(0);
        v.Shrink(15);
        v.Resize(12);
        v.SetCapacity(10);
        EXPECT_EQ(v.GetCount(), 10u);
        EXPECT_EQ(Owned::s_live, 10);
        v.AppendDefault();
        EXPECT_EQ(*v.Last()->value, 0);
        EXPECT_EQ(*v[0].value, 1);
        EXPECT_EQ(*v[9].value, 10);

        // The copy makes eleven new elements beside the eleven in v. TakeFrom then destroys the 5
        // already in taken and takes over the copy's storage, so the count is 22 again.
        qCTVector<Owned> copy(v);
        EXPECT_EQ(Owned::s_live, 22);
        qCTVector<Owned> taken;
        taken.Append(Owned(5));
        taken.TakeFrom(copy);
        EXPECT_EQ(copy.GetData(), nullptr);
        EXPECT_EQ(taken.GetCount(), 11u);
        EXPECT_EQ(Owned::s_live, 22);
        v.Clear();
        EXPECT_EQ(Owned::s_live, 11);
    }
    EXPECT_EQ(Owned::s_live, 0);
}

TEST_F(VectorTest, AssignReusesCommonElementsAndDropsTheSurplus)
{
    qCTVector<Owned> v;
    for (int i = 0; i < 5; ++i)
        v.Append(Owned(i));
    int* firstValue = v[0].value;
    const Owned source[3] = {Owned(10), Owned(11), Owned(12)};

    // Three elements are left in v beside the three in source, hence six live.
    v.Assign(source, 3);
    EXPECT_EQ(v.GetCount(), 3u);
    EXPECT_EQ(v.GetCapacity(), 8u); // max(3, 8) is not at most 8 / 2
    EXPECT_EQ(v[0].value, firstValue); // assigned in place, not rebuilt
    EXPECT_EQ(*v[2].value, 12);
    EXPECT_EQ(Owned::s_live, 6);

    const Owned more[4] = {Owned(1), Owned(2), Owned(3), Owned(4)};
    // The first three are assigned over and the fourth is constructed: 4 in v, 3 in source and 4
    // in more make 11.
    v.Assign(more, 4);
    EXPECT_EQ(*v[3].value, 4);
    EXPECT_EQ(Owned::s_live, 11);

    // Element 2 is both the source of the new second element and part of the surplus, so the
    // copying has to come before the surplus is destroyed.
    v.Assign(v.GetData() + 1, 2); // from its own elements
    EXPECT_EQ(v.GetCount(), 2u);
    EXPECT_EQ(*v[0].value, 2);
    EXPECT_EQ(*v[1].value, 3);
    v.Assign(nullptr, 0);
    EXPECT_EQ(v.GetData(), nullptr);
}

TEST_F(VectorTest, AppendingItsOwnElementSurvivesReallocation)
{
    qCTVector<Owned> v;
    for (int i = 0; i < 8; ++i)
        v.Append(Owned(i + 100));
    ASSERT_EQ(v.GetCapacity(), 8u);
    v.Append(v[3]); // the source lives in the storage that the growth replaces
    EXPECT_EQ(*v.Last()->value, 103);

    qCTVector<Owned> w;
    for (int i = 0; i < 8; ++i)
        w.Append(Owned(i));
    // The sources, 6 and 7, are displaced twice over: ten elements outgrow 8 slots, and the
    // insertion at 0 shifts the tail.
    w.InsertRangeCopyAt(0, w.GetData() + 6, 2);
    EXPECT_EQ(*w[0].value, 6);
    EXPECT_EQ(*w[1].value, 7);
    EXPECT_EQ(w.GetCount(), 10u);
}

TEST_F(VectorTest, VectorsOfVectorsKeepTheirInnerStorage)
{
    qCTVector<qCTVector<int>> outer;
    for (u32 i = 0; i < 17; ++i)
        outer.Append(Iota(i + 1));
    // The inner vectors have been moved by two growths and now by the shift. Slot i holds what was
    // Iota(i + 2), whose last value is i + 1.
    outer.RemoveAt(0);
    for (u32 i = 0; i < outer.GetCount(); ++i)
        ASSERT_EQ(*outer[i].Last(), static_cast<int>(i + 1));

    qCTVector<int> loose[2] = {Iota(3), Iota(9)};
    // The two objects live on and their destructors still run at the end of the test, so they must
    // be left empty, not merely freed.
    qCTVector<int>::FreeVectors(loose, 2);
    EXPECT_EQ(loose[0].GetData(), nullptr);
    EXPECT_EQ(loose[1].GetCapacity(), 0u);
}

TEST_F(VectorTest, BufferViewReadsTheVectorsCountAndData)
{
    qCTVector<int> v = Iota(5);
    const qCTBuffer<int>& view = v;
    EXPECT_EQ(view.GetCount(), 5u);
    EXPECT_EQ(view.GetData(), v.GetData());
    EXPECT_EQ(view[4], 4);
}

TEST_F(VectorTest, ClearingWithoutDestroyingFreesOnlyTheStorage)
{
    // The elements' own memory is released by hand first: ASan reports the storage if it stays.
    qCTVector<Owned> v;
    for (int i = 0; i < 20; ++i)
        v.Append(Owned(i));
    // From here the slots hold dead objects, and an ordinary Clear or the vector's destructor
    // would delete each integer a second time.
    for (Owned& element : v)
        element.~Owned();
    EXPECT_EQ(Owned::s_live, 0);
    v.ClearWithoutDestroying();
    EXPECT_EQ(Owned::s_live, 0) << "no destructor ran again";
    EXPECT_EQ(v.GetData(), nullptr);
    EXPECT_EQ(v.GetCount(), 0u);
    EXPECT_EQ(v.GetCapacity(), 0u);
    // A second call on the emptied vector must do no harm, and the vector must accept elements
    // again afterwards.
    v.ClearWithoutDestroying();
    v.Append(Owned(3));
    EXPECT_EQ(*v[0].value, 3);
}
