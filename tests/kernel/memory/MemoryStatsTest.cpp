/*
 * Checks the global table that counts allocations per memory category. Register gives a category
 * id a table index, the Count functions book calls and bytes under an index or under the calling
 * thread's current category, and EndPeriod turns the running counts into averages. Since table and
 * current category outlive a test, the fixture resets both before and after each one.
 */
#include "kernel/memory/MemoryStats.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
// The table is global: every test starts from a fresh table and leaves one behind.
class MemoryStatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qCMemoryStats::Init();
        // Init is followed by an explicit return to category 0, because the current category is
        // state of the thread and not an entry of the table.
        SetCurrentMemoryCategory(0);
    }
    void TearDown() override
    {
        // Also brings the table back after a test that shut it down.
        qCMemoryStats::Init();
        SetCurrentMemoryCategory(0);
    }

    static const qSMemoryCategory& At(u32 index) { return qCMemoryStats::GetTable().m_aEntries[index]; }
};
} // namespace

// The default category has id 0 and takes index 0, so the first one registered by a test gets
// index 1.
TEST_F(MemoryStatsTest, InitRegistersTheDefaultCategory)
{
    const qSMemoryCategoryTable& table = qCMemoryStats::GetTable();
    EXPECT_TRUE(qCMemoryStats::IsEnabled());
    EXPECT_EQ(table.m_uCount, 1u);
    EXPECT_EQ(qCMemoryStats::Find(0), 0u);
    EXPECT_EQ(At(0).m_sName, "<default>"_qs);
    EXPECT_EQ(At(0).m_iUserData, -1);
    EXPECT_EQ(qCMemoryStats::Find(7), qCMemoryStats::kNotFound);
}

TEST_F(MemoryStatsTest, CountingKeepsLiveAndBytesAtOrAboveZero)
{
    const u32 index = qCMemoryStats::Register(42, "Meshes"_qs, 9);
    ASSERT_EQ(index, 1u);
    EXPECT_EQ(At(index).m_iUserData, 9);

    CountAlloc(index, 100);
    CountAlloc(index, 50);
    // 100 + 50 - 50 + 80 = 180 bytes; a realloc leaves the live count at 2.
    CountRealloc(index, 50, 80);
    EXPECT_EQ(At(index).m_uLive, 2u);
    EXPECT_EQ(At(index).m_uBytes, 180u);
    // The old size alone exceeds the 180 bytes held, yet the result is 10: the floor of 0 applies
    // to the final sum, not after the subtraction.
    CountRealloc(index, 200, 30); // 180 - 200 + 30 = 10
    EXPECT_EQ(At(index).m_uBytes, 10u);
    CountRealloc(index, 500, 30); // negative: 0
    EXPECT_EQ(At(index).m_uBytes, 0u);

    CountFree(index, 70);
    CountFree(index, 1);
    // Third free for two live blocks: live goes 2, 1, 0 and stays 0, while the count of frees
    // still rises to 3.
    CountFree(index, 1);
    EXPECT_EQ(At(index).m_uLive, 0u);
    EXPECT_EQ(At(index).m_uBytes, 0u);
    EXPECT_EQ(At(index).m_uAllocs, 2u);
    EXPECT_EQ(At(index).m_uReallocs, 3u);
    EXPECT_EQ(At(index).m_uFrees, 3u);

    // Sets bytes first, then live blocks, so the free of 300 below leaves 700 bytes and 3 blocks.
    qCMemoryStats::SetState(index, 1000, 4);
    CountFree(index, 300);
    EXPECT_EQ(At(index).m_uBytes, 700u);
    EXPECT_EQ(At(index).m_uLive, 3u);
    EXPECT_EQ(At(0).m_uAllocs, 0u) << "other entries untouched";

    // An index beyond the count changes nothing.
    CountAlloc(5, 10);
    qCMemoryStats::SetUserData(5, 1);
    qCMemoryStats::SetState(5, 1, 1);
    EXPECT_EQ(At(5).m_uAllocs, 0u);
    EXPECT_EQ(At(5).m_uBytes, 0u);
    EXPECT_EQ(At(5).m_iUserData, -1);
}

TEST_F(MemoryStatsTest, EndPeriodAveragesAndResets)
{
    const u32 index = qCMemoryStats::Register(1, "Textures"_qs);
    for (int i = 0; i < 7; ++i)
        CountAlloc(index, 1);
    for (int i = 0; i < 5; ++i)
        CountRealloc(index, 1, 1);
    CountFree(index, 1);
    qCMemoryStats::EndPeriod(0); // ignored
    EXPECT_EQ(At(index).m_uAllocs, 7u);

    // The averages are whole numbers rounded down: 7 / 2 = 3, 5 / 2 = 2 and 1 / 2 = 0.
    qCMemoryStats::EndPeriod(2);
    EXPECT_EQ(At(index).m_uAllocsPerPeriod, 3u);
    EXPECT_EQ(At(index).m_uReallocsPerPeriod, 2u);
    EXPECT_EQ(At(index).m_uFreesPerPeriod, 0u);
    EXPECT_EQ(At(index).m_uAllocs, 0u);
    EXPECT_EQ(At(index).m_uReallocs, 0u);
    EXPECT_EQ(At(index).m_uFrees, 0u);
    EXPECT_EQ(At(index).m_uLive, 6u) << "live allocations are not a per-period count";
}

TEST_F(MemoryStatsTest, RegisterRefusesBrokenPreconditions)
{
    EXPECT_EQ(qCMemoryStats::Register(0, "Again"_qs), qCMemoryStats::kNotFound) << "duplicate id";
    const std::string name = "Stack text";
    // The text lives in a local string that dies with the test, whereas the table outlasts it;
    // Register therefore takes only literals.
    EXPECT_EQ(qCMemoryStats::Register(3, qCTStringRef<qChar>(name.c_str())), qCMemoryStats::kNotFound)
        << "not a literal";

    // With index 0 taken by the default, each id here equals its index, and 126 more entries fill
    // the table at 127.
    for (i32 id = 1; id < 127; ++id)
        ASSERT_EQ(qCMemoryStats::Register(id, "Category"_qs), u32(id));
    EXPECT_EQ(qCMemoryStats::GetTable().m_uCount, 127u);
    EXPECT_EQ(qCMemoryStats::Register(500, "One too many"_qs), qCMemoryStats::kNotFound);
    EXPECT_EQ(qCMemoryStats::Find(126), 126u);
}

TEST_F(MemoryStatsTest, DisabledTableCountsNothing)
{
    const u32 index = qCMemoryStats::Register(5, "Sounds"_qs);
    CountAlloc(index, 10);
    qCMemoryStats::Shutdown();
    EXPECT_FALSE(qCMemoryStats::IsEnabled());
    EXPECT_EQ(qCMemoryStats::Register(6, "Late"_qs), qCMemoryStats::kNotFound);
    CountAlloc(0, 10);
    // Without an index the bytes go to the thread's current category, which must be ignored as
    // well once the table is off.
    CountAlloc(10);
    CountFree(0, 10);
    CountRealloc(0, 1, 2);
    EXPECT_EQ(qCMemoryStats::GetTable().m_uCount, 0u);
    EXPECT_EQ(At(0).m_uAllocs, 0u);
    EXPECT_EQ(At(0).m_uBytes, 0u);
}

TEST_F(MemoryStatsTest, CurrentCategoryIsPerThreadAndScoped)
{
    const u32 a = qCMemoryStats::Register(10, "A"_qs);
    const u32 b = qCMemoryStats::Register(11, "B"_qs);
    {
        qCMemoryCategoryScope outer(a);
        CountAlloc(8);
        {
            qCMemoryCategoryScope inner(b);
            CountAlloc(16);
            // A new thread starts in category 0 whatever this thread's is.
            std::thread([] { CountAlloc(32); }).join();
        }
        // The inner scope has ended, so this is booked on a again and brings it back to 0 bytes. A
        // free counts against the category current at that moment.
        CountFree(8);
    }
    EXPECT_EQ(GetCurrentMemoryCategory(), 0u);
    CountAlloc(64);
    EXPECT_EQ(At(a).m_uAllocs, 1u);
    EXPECT_EQ(At(a).m_uFrees, 1u);
    EXPECT_EQ(At(a).m_uBytes, 0u);
    EXPECT_EQ(At(b).m_uBytes, 16u);
    // 32 from the other thread and 64 from after both scopes.
    EXPECT_EQ(At(0).m_uBytes, 96u);
}

TEST(MemoryStatsNames, KindNamesAndPhysicalMemory)
{
    EXPECT_EQ(GetAllocatorKindName(0), "Allocator"_qs);
    EXPECT_EQ(GetAllocatorKindName(1), "Basic"_qs);
    EXPECT_EQ(GetAllocatorKindName(2), "Stack"_qs);
    EXPECT_TRUE(GetAllocatorKindName(3).IsEmpty());
    const char* containers[] = {"Vector", "Map", "Free-list", "String", "String"};
    // 3 and 7 both give "String", so the last name also serves a number beyond the first four.
    const u32 kinds[] = {0, 1, 2, 3, 7};
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(GetContainerKindName(kinds[i]), qCTStringRef<qChar>(containers[i])) << kinds[i];
    // Only a plausibility floor of 16 MiB, as the real figure depends on the machine.
    EXPECT_GT(GetTotalPhysicalMemory(), u64(16) << 20);
}
