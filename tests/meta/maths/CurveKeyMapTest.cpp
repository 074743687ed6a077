// Stored float-keyed maps that old files keep ramp keys in.
#include "meta/maths/CurveKeyMap.h"

#include "maths/ValueTapeTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Keeps the map's own iteration order, so comparing the result checks the order as well as the
// content.
template <class V>
static std::vector<std::pair<float, V>> Entries(const qCTMapStorage<float, V>& map)
{
    std::vector<std::pair<float, V>> out;
    for (const auto& entry : map)
        out.emplace_back(entry.m_Key, entry.m_Value);
    return out;
}

TEST(CurveKeyMap, FloatMapStoresSortedEntriesWithLabels)
{
    qCTMapStorage<float, float> map;
    // Set in descending order on purpose: the tape must show 0.1 before 0.5.
    map.Set(0.5f, 2.0f);
    map.Set(0.1f, 1.0f);
    EXPECT_EQ(map.GetTypeId(), 0x01F23762u);

    CValueTape tape;
    ASSERT_TRUE(map.Serialize(tape));
    // The unlabelled first item is the count, followed by a key and a value per entry, which puts
    // the keys at items 1 and 3.
    EXPECT_EQ(tape.Labels(), (std::vector<std::string>{"", "Key", "Value", "Key", "Value"}));
    EXPECT_EQ(tape.m_aItems[0].m_uBits, 2u);
    EXPECT_EQ(tape.m_aItems[1].AsFloat(), 0.1f);
    EXPECT_EQ(tape.m_aItems[3].AsFloat(), 0.5f);

    tape.Rewind();
    qCTMapStorage<float, float> read;
    read.Set(9.0f, 9.0f); // emptied before reading
    ASSERT_TRUE(read.Serialize(tape));
    EXPECT_EQ(Entries(read), (std::vector<std::pair<float, float>>{{0.1f, 1.0f}, {0.5f, 2.0f}}));
}

TEST(CurveKeyMap, StoredOrderIsKeptAndComponentsAreUnlabelled)
{
    // Entries are appended as stored, not re-sorted.
    CValueTape tape;
    u32 count = 2;
    // Each entry takes three floats, a key and two vector components, so i % 3 == 0 picks out the
    // keys. They descend from 0.75 to 0.25 to reveal any sorting.
    float values[] = {0.75f, 1.0f, 2.0f, 0.25f, 3.0f, 4.0f};
    tape.SerializeUInt(count, "");
    for (int i = 0; i < 6; ++i)
        tape.SerializeFloat(values[i], i % 3 == 0 ? "Key" : "");
    tape.Rewind();
    qCTMapStorage<float, qCVec2> map;
    ASSERT_TRUE(map.Serialize(tape));
    EXPECT_EQ(Entries(map),
              (std::vector<std::pair<float, qCVec2>>{{0.75f, qCVec2(1.0f, 2.0f)}, {0.25f, qCVec2(3.0f, 4.0f)}}));

    qCTMapStorage<float, qCColor> colors;
    colors.Set(0.0f, qCColor(0.1f, 0.2f, 0.3f, 0.4f));
    CValueTape out;
    ASSERT_TRUE(colors.Serialize(out));
    EXPECT_EQ(out.Labels(), (std::vector<std::string>{"", "Key", "", "", "", ""}));
}

TEST(CurveKeyMap, ZeroCountReadsEmptyAndFailuresLeaveNothing)
{
    CValueTape empty;
    u32 zero = 0;
    empty.SerializeUInt(zero, "");
    empty.Rewind();
    qCTMapStorage<float, float> map;
    map.Set(1.0f, 1.0f);
    EXPECT_TRUE(map.Serialize(empty));
    EXPECT_EQ(map.GetCount(), 0u);

    qCTMapStorage<float, qCColor> colors;
    colors.Set(0.0f, qCColor(0.0f, 0.0f, 0.0f, 0.0f));
    colors.Set(1.0f, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    CValueTape tape;
    ASSERT_TRUE(colors.Serialize(tape));
    // Fail at the count, at the first entry's value and at the second entry's last component; and
    // a count larger than what is stored.
    for (int failAt : {0, 2, 10})
    {
        tape.Rewind();
        // Item 0 is the count, items 1 to 5 are the first key and colour, items 6 to 10 the
        // second.
        tape.m_iFailAt = failAt;
        qCTMapStorage<float, qCColor> read;
        EXPECT_FALSE(read.Serialize(tape)) << failAt;
        // With failAt 10 the first entry had already been read completely, and it must be dropped
        // too.
        EXPECT_EQ(read.GetCount(), 0u) << failAt;
    }
    tape.Rewind();
    tape.m_iFailAt = -1;
    // Two entries are stored but three announced, so the tape runs out at the third key.
    tape.m_aItems[0].m_uBits = 3;
    qCTMapStorage<float, qCColor> read;
    EXPECT_FALSE(read.Serialize(tape));
    EXPECT_EQ(read.GetCount(), 0u);
}
