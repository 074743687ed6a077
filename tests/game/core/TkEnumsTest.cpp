// The game's enumerations: their meta classes as level data and editors see them, their range
// checks on reading, and the conversion tables.
#include "game/core/TkEnums.h"

#include "kernel/system/LogTestSupport.h"
#include "maths/ValueTapeTestSupport.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Checks the enumeration descriptors against the meta classes registered for them, then the read
// functions and lookup tables built on the same enumerations. The descriptor table drives the
// reflection test, so a new enumeration is covered once it is in that table and the expected count
// is raised. The read tests write a value to a tape, rewind it and read it back, watching the
// return value, the target variable and, for the shared read function, the log. The last test pins
// single entries of the conversion tables, including the answers for unknown keys and indices past
// the end.
class TkEnumsTest : public ::testing::Test
{
protected:
    // Runs before each test, because the lookups by name find nothing until the meta classes are
    // registered. It must therefore tolerate being called again in the same process.
    void SetUp() override { EnsureMetaStarted(); }
};
} // namespace

TEST_F(TkEnumsTest, EveryEnumerationIsReflectedWithItsLabelsAndItemIds)
{
    u32 count = 0;
    const qSTkEnumDesc* const* descs = GetTkEnumDescs(count);
    ASSERT_EQ(count, 17u);
    for (u32 d = 0; d < count; ++d)
    {
        const qSTkEnumDesc& desc = *descs[d];
        SCOPED_TRACE(desc.m_pMetaName);
        // The cast yields null for a name that is not registered and also for a meta class that is
        // not an enumeration, so the one assert below covers both.
        auto* meta = dynamic_cast<qCEnumMetaClass*>(FindMetaClassByName(desc.m_pMetaName));
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->GetTypeId(), desc.GetTypeId());
        EXPECT_EQ(meta->GetLabel(), qCTStringRef<qChar>(desc.m_pDisplayName));
        // An assert rather than an expect, since the loop below indexes the meta class with the
        // descriptor's count.
        ASSERT_EQ(meta->GetValueCount(), desc.m_uCount);
        for (u32 i = 0; i < desc.m_uCount; ++i)
        {
            const qCMetaEnumValue* value = meta->GetValueAt(i);
            // Values run from 0 without gaps and item ids run in step with them, so value 3 has
            // the first item id plus 3. Inserting a label in the middle would shift the value and
            // id of those after it.
            EXPECT_EQ(value->GetValue(), i);
            EXPECT_EQ(value->GetId(), desc.m_uFirstItemId + i);
            // The values of an enumeration share the name "i", so only the label, value and id
            // tell them apart.
            EXPECT_EQ(value->GetName(), "i"_qs);
            EXPECT_EQ(value->GetLabel(), qCTStringRef<qChar>(desc.GetLabel(i)));
        }
    }
    EXPECT_STREQ(qSTkLevel::GetLabel(21), "Cutscene7 - End");
    EXPECT_STREQ(qSTkCharacterType::GetLabel(19), "Tik Fixel Etabli");
    EXPECT_STREQ(qETkInteractionType::GetLabel(25), "Projectile Prevention");
    EXPECT_EQ(qSTkEnumTables::GetSaveReasonName(10), std::string("Exit Shop"));
    // The achievements have labels but no meta class.
    EXPECT_STREQ(qSTkAchievement::GetLabel(27), "ACH_AWAKE_SLEEPY");
    EXPECT_EQ(FindMetaClassByName("qSTkAchievement", false), nullptr);
}

TEST_F(TkEnumsTest, ReadingAcceptsOnlyValuesInRange)
{
    struct SCase
    {
        u32 m_uStored;
        u32 m_uCount;
        bool m_bAccepted;
    };
    // The cases sit on the edges of the ranges: with 22 levels, 21 is the last one accepted and 22
    // the first refused. 0xFFFFFFFF is what a stored -1 becomes as an unsigned number, and it has
    // to fail the same check.
    const SCase cases[] = {{21, qSTkLevel::Count, true},          {22, qSTkLevel::Count, false},
                           {0xFFFFFFFFu, qSTkLevel::Count, false}, {3, qSTkAttackerType::Count, true},
                           {4, qSTkAttackerType::Count, false},    {19, qSTkCharacterType::Count, true},
                           {25, qETkInteractionType::Count, true}, {2, qSTkEntityCpntInteractionMethod::Count, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_uStored);
        CValueTape tape;
        u32 stored = c.m_uStored;
        // Writing does not check the range: this call must succeed even for level 22, or there
        // would be nothing for the read to refuse.
        ASSERT_TRUE(SerializeTkEnum(tape, stored, c.m_uCount, "qCTkTest", "m_eValue"));
        tape.Rewind();
        CLogCapture log;
        // No case stores 1, so finding 1 afterwards proves that a refused read left the variable
        // alone.
        u32 member = 1;
        EXPECT_EQ(SerializeTkEnum(tape, member, c.m_uCount, "qCTkTest", "m_eValue"), c.m_bAccepted);
        EXPECT_EQ(member, c.m_bAccepted ? c.m_uStored : 1u);
        EXPECT_EQ(log.Contains({"qCTkTest", "m_eValue"}, qSLogLevel::Error), !c.m_bAccepted);
    }
    // A read that fails keeps the member too.
    CValueTape empty;
    empty.Rewind();
    CLogCapture log;
    u32 member = 7;
    EXPECT_FALSE(SerializeTkEnum<qSTkLevel>(empty, member, "qCTkTest", "m_eLevel"));
    EXPECT_EQ(member, 7u);
}

TEST_F(TkEnumsTest, QuestHintAndNotificationKindsReadOnlyTheirValues)
{
    struct SCase
    {
        bool m_bQuestHint;
        i32 m_iStored;
        bool m_bAccepted;
    };
    const SCase cases[] = {{true, 5, true}, {true, 6, false}, {true, -1, false}, {false, 0, true}, {false, 1, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_iStored);
        CValueTape tape;
        i32 stored = c.m_iStored;
        // Stored as a plain signed integer, which lets the test put values such as -1 or 6 on the
        // tape.
        ASSERT_TRUE(tape.SerializeInt(stored, nullptr));
        tape.Rewind();
        CLogCapture log;
        // The accepted notification case stores 0 as well, so there the return value alone shows
        // that the read succeeded.
        u32 member = 0;
        const bool read = c.m_bQuestHint ? SerializeQuestHintType(tape, member) : SerializeNotificationKind(tape, member);
        EXPECT_EQ(read, c.m_bAccepted);
        EXPECT_EQ(member, c.m_bAccepted ? u32(c.m_iStored) : 0u);
    }
    EXPECT_STREQ(GetQuestHintTypeLabel(3), "Vudu");
    EXPECT_STREQ(GetNotificationLabel(0), "All Level Full Heal");
    EXPECT_EQ(qSTkQuestHintType::GetDesc().m_uFirstItemId, 0x152DD30Cu);
}

TEST_F(TkEnumsTest, KeysAndConversionTables)
{
    EXPECT_EQ(qSTkEnumTables::GetCharacterTypeFromKey("BRWN"), 0u);
    EXPECT_EQ(qSTkEnumTables::GetCharacterTypeFromKey("FIXL"), 6u);
    // Keys must match in case and in full length. 20 is the answer for a key that is not found,
    // one past the last character type, 19; for the enemies it is 2.
    EXPECT_EQ(qSTkEnumTables::GetCharacterTypeFromKey("brwn"), 20u);
    EXPECT_EQ(qSTkEnumTables::GetCharacterTypeFromKey("BRW"), 20u);
    EXPECT_EQ(qSTkEnumTables::GetEnemyFromKey("SCR"), 1u);
    EXPECT_EQ(qSTkEnumTables::GetEnemyFromKey("XYZ"), 2u);
    EXPECT_EQ(qSTkEnumTables::GetCostumeCharacter(0), 4u);
    EXPECT_EQ(qSTkEnumTables::GetCostumeCharacter(8), 3u);
    EXPECT_EQ(qSTkEnumTables::GetCostumeStyle(4), 1u);
    EXPECT_EQ(qSTkEnumTables::GetCostumeStyle(5), 2u);
    EXPECT_FALSE(qSTkEnumTables::IsAlternativeCostume(0));
    EXPECT_TRUE(qSTkEnumTables::IsAlternativeCostume(8));
    EXPECT_EQ(qSTkEnumTables::GetLevelChapter(14), 4u);
    // Cutscene levels belong to chapter 5, which has no label, code or district.
    for (u32 level = 15; level < 22; ++level)
        EXPECT_EQ(qSTkEnumTables::GetLevelChapter(level), 5u);
    EXPECT_STREQ(qSTkChapters::GetLabel(5), "");
    EXPECT_STREQ(qSTkEnumTables::GetChapterCode(5), "");
    EXPECT_STREQ(qSTkEnumTables::GetChapterCode(3), "SWA");
    EXPECT_EQ(qSTkEnumTables::GetChapterDistrict(4), 0u);
    EXPECT_EQ(qSTkEnumTables::GetDistrictNumber(3), 4u);
    EXPECT_FALSE(qSTkEnumTables::IsUpgradeAvailable(5));
    u32 available = 0;
    // Each true counts as 1, so the sum is the number of available upgrades. The separate count
    // function has to be kept in step with the table behind it.
    for (u32 i = 0; i < qSTkUpgradeItems::Count; ++i)
        available += qSTkEnumTables::IsUpgradeAvailable(i);
    EXPECT_EQ(available, qSTkEnumTables::GetAvailableUpgradeCount());
    EXPECT_EQ(available, 18u);
    EXPECT_EQ(qSTkEnumTables::GetDifficultyTextKey(2), 79);
    // Index 2 is the last difficulty with a text key; an index past it gives -1 instead of reading
    // beyond the table.
    EXPECT_EQ(qSTkEnumTables::GetDifficultyTextKey(3), -1);
}
