#include "kernel/containers/Map.h"
#include "kernel/text/String.h"
#include "kernel/containers/Vector.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
template <class K, class V>
std::vector<std::pair<K, V>> Entries(const qCTMap<K, V>& map)
{
    std::vector<std::pair<K, V>> entries;
    for (const auto& [key, value] : map)
        entries.emplace_back(key, value);
    EXPECT_EQ(map.GetCount(), entries.size());
    return entries;
}

using IntMap = qCTMap<int, int>;
using Pairs = std::vector<std::pair<int, int>>;
} // namespace

TEST(MapTest, OrderedWithDuplicatesAfterEqualKeys)
{
    IntMap map;
    EXPECT_TRUE(map.IsEmpty());
    const int keys[] = {5, 3, 5, 1};
    for (int i = 0; i < 4; ++i)
        *map.InsertKey(keys[i]) = i;
    EXPECT_EQ(Entries(map), (Pairs{{1, 3}, {3, 1}, {5, 0}, {5, 2}}));

    // Find gives the first of equal keys; absent keys give null.
    ASSERT_NE(map.Find(5), nullptr);
    EXPECT_EQ(*map.Find(5), 0);
    EXPECT_EQ(map.Find(4), nullptr);
    EXPECT_FALSE(map.Contains(4));
    EXPECT_TRUE(map.Contains(1));

    // Remove takes the first of equal keys; an absent key changes nothing.
    EXPECT_TRUE(map.Remove(5));
    EXPECT_FALSE(map.Remove(42));
    EXPECT_EQ(Entries(map), (Pairs{{1, 3}, {3, 1}, {5, 2}}));

    // Set inserts rather than replaces.
    map.Set(3, 7);
    EXPECT_EQ(Entries(map), (Pairs{{1, 3}, {3, 1}, {3, 7}, {5, 2}}));

    // Removal by the address of an entry's key.
    const int* key = &map.GetNext(map.GetFirst())->m_Key;
    EXPECT_TRUE(map.RemoveEntry(key));
    EXPECT_EQ(Entries(map), (Pairs{{1, 3}, {3, 7}, {5, 2}}));
}

TEST(MapTest, OrderOfOtherKeyTypes)
{
    qCTMap<float, int> floats;
    for (float key : {0.5f, -2.0f, 0.1f})
        floats.Set(key, 0);
    std::vector<float> order;
    for (const auto& entry : floats)
        order.push_back(entry.m_Key);
    EXPECT_EQ(order, (std::vector<float>{-2.0f, 0.1f, 0.5f}));

    qCTMap<u64, int> wide;
    wide.Set(0xFFFFFFFF00000000ull, 1);
    wide.Set(7, 2);
    EXPECT_EQ(wide.GetFirst()->m_Key, 7u);

    // AppendNew keeps the caller's order (readers of stored maps).
    IntMap stored;
    *stored.AppendNew(9) = 1;
    *stored.AppendNew(2) = 2;
    EXPECT_EQ(Entries(stored), (Pairs{{9, 1}, {2, 2}}));
}

TEST(MapTest, RemoveAllGivesNodesBackToThePool)
{
    qSFixedSizePool* pool = GetFixedSizePool(IntMap::kNodeSize);
    ASSERT_NE(pool, nullptr);
    {
        IntMap map;
        for (int i = 0; i < 20; ++i)
            map.Set(i, i);
        const u32 freeBefore = pool->m_uFreeCount;
        map.RemoveAll();
        EXPECT_TRUE(map.IsEmpty());
        EXPECT_EQ(map.GetFirst(), nullptr);
        EXPECT_EQ(pool->m_uFreeCount, freeBefore + 20);
        map.Set(1, 1);
        EXPECT_EQ(pool->m_uFreeCount, freeBefore + 19); // reused, no new block
    }
    // The destructor returns the rest.
    const u32 total = pool->m_uTotalCount;
    EXPECT_EQ(pool->m_uFreeCount, total);
}

TEST(MapTest, CopyHasTheSameEntriesAndOwnsThem)
{
    IntMap source;
    for (int key : {4, 2, 4, 8})
        source.Set(key, key * 10);
    IntMap copy(source);
    EXPECT_EQ(Entries(copy), Entries(source));
    *copy.Find(2) = -1;
    copy.Remove(8);
    EXPECT_EQ(*source.Find(2), 20);
    EXPECT_TRUE(source.Contains(8));

    IntMap assigned;
    assigned.Set(99, 99);
    assigned = source;
    EXPECT_EQ(Entries(assigned), Entries(source));
}

TEST(MapTest, StringKeysAndOwnedValues)
{
    // Keys and values that own heap memory: leaks or double frees show under ASan.
    qCTMap<qCTString<>, qCTVector<int>> map;
    qCTString<> owned("beta");
    owned.Append("-long-enough-to-own-a-buffer"_qs);
    map.InsertKey(owned)->Append(1);
    map.InsertKey("alpha"_qs)->Append(2);
    map.InsertKey(qCTString<>("gamma"))->Append(3);

    // Lookups compare the text, whatever holds it.
    qCTString<> probe("beta-long-enough-to-own-a-buffer");
    ASSERT_NE(map.Find(probe), nullptr);
    EXPECT_EQ((*map.Find(probe))[0], 1);
    EXPECT_EQ((*map.Find("alpha"_qs))[0], 2);
    EXPECT_EQ(map.Find("alph"_qs), nullptr);
    EXPECT_EQ(map.Find("alphaa"_qs), nullptr);

    // Text keys are kept in character order.
    std::vector<std::string> order;
    for (const auto& entry : map)
        order.emplace_back(entry.m_Key.GetData(), entry.m_Key.GetLength());
    EXPECT_EQ(order, (std::vector<std::string>{"alpha", "beta-long-enough-to-own-a-buffer", "gamma"}));

    qCTMap<qCTString<>, qCTVector<int>> copy(map);
    EXPECT_TRUE(map.Remove("gamma"_qs));
    EXPECT_EQ(copy.GetCount(), 3u);
    EXPECT_EQ((*copy.Find("gamma"_qs))[0], 3);
}
