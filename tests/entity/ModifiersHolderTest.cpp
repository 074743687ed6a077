/*
 * Drives a modifiers holder through a real scheduler and checks how permanent and temporary
 * modifiers are counted, announced, timed out and folded into results. The fixture ties one holder
 * to its own scheduler and connects a listener that counts change calls and keeps the last holder
 * passed. Time moves only when a test calls Tick, so remaining durations stay exact between ticks.
 * Tests compare the holder's own registration flag with StepObjects, which asks the scheduler, and
 * reset the change counter just before the action whose calls they count.
 */
#include "entity/ModifiersHolder.h"

#include "app/Scheduler.h"
#include "entity/EntityModifier.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Setup and StepObjects must use the same value, because the step is looked up by priority and
// type id.
constexpr i32 kPriority = 42;

class ModifiersHolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_oHolder.Setup("Velocity"_qs, &m_oScheduler, kPriority);
        m_oHolder.GetListeners().ConnectFunction<&ModifiersHolderTest::OnChange>(this);
    }
    // Members are destroyed in reverse order, so m_oA and m_oB go before the holder. Clearing here
    // empties it while both still exist.
    void TearDown() override { m_oHolder.Clear(); }

    // Static with the fixture as first parameter, because ConnectFunction binds the given pointer
    // as the leading argument.
    static void OnChange(ModifiersHolderTest* self, qCEntityModifiersHolder* holder)
    {
        self->m_pLastHolder = holder;
        ++self->m_iChanges;
    }
    // The holders in the temporary-modifier step, 0 without the step.
    u32 StepObjects() const
    {
        qIScheduleStep* step = m_oScheduler.FindStep(kPriority, qCEntityModifiersHolder::kTypeId);
        return step ? static_cast<qIArrayScheduleStep*>(step)->GetObjectCount() : 0u;
    }
    void Tick(float dt)
    {
        // A new qSTime per call means the step sees just this dt, with no total carried over from
        // earlier ticks.
        qSTime time;
        time.Advance(dt);
        m_oScheduler.Update(time);
    }

    qCScheduler m_oScheduler;
    qCEntityModifiersHolder m_oHolder;
    qCEntityFloatModifier m_oA{2.0f};
    qCEntityFloatModifier m_oB{3.0f};
    int m_iChanges = 0;
    qCEntityModifiersHolder* m_pLastHolder = nullptr;
};

TEST_F(ModifiersHolderTest, PermanentModifiersAreCountedAndIndependentOfTemporaryOnes)
{
    m_oHolder.AddModifier(&m_oA);
    m_oHolder.AddModifier(&m_oA);
    m_oHolder.AddTempModifier(&m_oA, 1.0f);
    EXPECT_EQ(m_iChanges, 3);
    EXPECT_EQ(m_pLastHolder, &m_oHolder);
    // Adding the same modifier twice counts twice, so one removal leaves it held and the second
    // drops it. The temporary entry is not part of this count.
    EXPECT_EQ(m_oHolder.GetModifiers().GetCount(), 2u);

    m_oHolder.RemoveModifier(&m_oA);
    EXPECT_TRUE(m_oHolder.HasModifier(&m_oA));
    m_oHolder.RemoveModifier(&m_oA);
    EXPECT_FALSE(m_oHolder.HasModifier(&m_oA));
    // Removing what is not held still tells the listeners.
    m_oHolder.RemoveModifier(&m_oB);
    // Three adds and three removals, the one of m_oB included, make six calls.
    EXPECT_EQ(m_iChanges, 6);
    // The temporary entry of the same modifier stays.
    EXPECT_TRUE(m_oHolder.HasTempModifier(&m_oA));
    // No tick has run, so the full duration is left.
    EXPECT_FLOAT_EQ(m_oHolder.GetTempRemaining(&m_oA), 1.0f);
    EXPECT_TRUE(m_oHolder.HasAnyModifier());
}

TEST_F(ModifiersHolderTest, TemporaryEntriesKeepTheHolderInItsStepUntilTheLastGoes)
{
    m_oHolder.AddModifier(&m_oB);
    // m_oB is held only permanently here, which gives no remaining time and no place in the step.
    EXPECT_EQ(m_oHolder.GetTempRemaining(&m_oB), 0.0f);
    EXPECT_EQ(StepObjects(), 0u);

    m_oHolder.AddTempModifier(&m_oA, 0.5f);
    m_oHolder.AddTempModifier(&m_oB, 0.5f);
    EXPECT_TRUE(m_oHolder.IsStepRegistered());
    // The step counts holders, not entries: two temporary modifiers still make one object.
    EXPECT_EQ(StepObjects(), 1u);
    // Drops the calls made by the adds above, so that what follows counts removals and expiries
    // alone.
    m_iChanges = 0;

    // Absent: nothing changes, nobody is told.
    qCEntityFloatModifier other;
    m_oHolder.RemoveTempModifier(&other);
    EXPECT_EQ(m_iChanges, 0);

    Tick(0.25f);
    EXPECT_FLOAT_EQ(m_oHolder.GetTempRemaining(&m_oA), 0.25f);
    EXPECT_EQ(m_iChanges, 0);
    // Both expire in one step: one call each, the step left once.
    Tick(0.25f);
    // 0.5 - 0.25 - 0.25 is exactly 0 in binary floats, so an entry ends on reaching zero and need
    // not go below it.
    EXPECT_EQ(m_iChanges, 2);
    EXPECT_EQ(m_oHolder.GetTempCount(), 0);
    EXPECT_FALSE(m_oHolder.IsStepRegistered());
    EXPECT_FALSE(m_oHolder.HasTempModifier(&m_oA));
    // The holder's flag is already false; the scheduler's own count is read after one more update.
    Tick(0.1f);
    EXPECT_EQ(StepObjects(), 0u);
    EXPECT_TRUE(m_oHolder.HasModifier(&m_oB));
}

TEST_F(ModifiersHolderTest, RemovalAndClearLeaveTheStep)
{
    // A non-positive duration is dropped at the next step.
    m_oHolder.AddTempModifier(&m_oA, 0.0f);
    // Outlives the short tick, so the holder is still in the step until this entry is removed by
    // hand.
    m_oHolder.AddTempModifier(&m_oB, 5.0f);
    Tick(0.01f);
    EXPECT_FALSE(m_oHolder.HasTempModifier(&m_oA));
    m_oHolder.RemoveTempModifier(&m_oB);
    EXPECT_FALSE(m_oHolder.IsStepRegistered());

    m_oHolder.AddTempModifier(&m_oA, 5.0f);
    m_oHolder.AddTempModifier(&m_oA, 6.0f);
    m_iChanges = 0;
    m_oHolder.Clear();
    // Clear makes one call for the whole holder, not one per add.
    EXPECT_EQ(m_iChanges, 1);
    EXPECT_FALSE(m_oHolder.HasAnyModifier());
    EXPECT_FALSE(m_oHolder.IsStepRegistered());
    Tick(0.01f);
    EXPECT_EQ(StepObjects(), 0u);
}

TEST_F(ModifiersHolderTest, HoldersOfOneSchedulerAndPriorityShareTheStep)
{
    qCEntityModifiersHolder second;
    // The name differs from the fixture's holder, which shows that scheduler and priority alone
    // decide which step is shared.
    second.Setup("TimeScaleModifierTempModUpdate"_qs, &m_oScheduler, kPriority);
    m_oHolder.AddTempModifier(&m_oA, 1.0f);
    second.AddTempModifier(&m_oB, 1.0f);
    EXPECT_EQ(StepObjects(), 2u);
    EXPECT_EQ(m_oScheduler.GetStepCount(), 1u);
    // This holder is local and ends before TearDown, so it leaves the step here while its modifier
    // and the scheduler still exist.
    second.Clear();
}

TEST_F(ModifiersHolderTest, CopyKeepsPermanentModifiersButNotTheTemporaryOnes)
{
    m_oHolder.AddModifier(&m_oA);
    m_oHolder.AddTempModifier(&m_oB, 1.0f);
    qCEntityModifiersHolder copy(m_oHolder);
    EXPECT_EQ(copy.GetName(), m_oHolder.GetName());
    EXPECT_TRUE(copy.HasModifier(&m_oA));
    EXPECT_FALSE(copy.HasTempModifier(&m_oB));
    EXPECT_FALSE(copy.IsStepRegistered());
    // The original's entry still runs out in the shared step, the copy is not in it.
    EXPECT_EQ(StepObjects(), 1u);
    m_iChanges = 0;
    // The listeners are copied: they hear of the copy's changes with the copy.
    copy.AddModifier(&m_oB);
    EXPECT_EQ(m_iChanges, 1);
    EXPECT_EQ(m_pLastHolder, &copy);
    // One tick as long as the whole duration is enough to end the original's entry.
    Tick(1.0f);
    EXPECT_FALSE(m_oHolder.HasTempModifier(&m_oB));
}

TEST_F(ModifiersHolderTest, ComputersFoldPermanentThenTemporaryModifiers)
{
    // A product starts from 1, its neutral value, so an empty fold changes nothing.
    EXPECT_EQ(qCEntityModifierFloatMulComputer().m_fResult, 1.0f);
    // An empty fold leaves the extremes of the float range.
    EXPECT_EQ(qCEntityModifierFloatMinComputer().m_fResult, 3.4028235e38f);
    EXPECT_EQ(qCEntityModifierFloatMaxComputer().m_fResult, -3.4028235e38f);
    qCEntityModifierVec3AddComputer empty;
    m_oHolder.Apply(empty);
    EXPECT_EQ(empty.m_v3Result.m_fX, 0.0f);

    qCEntityFloatModifier c{-1.0f}, zero{0.0f};
    m_oHolder.AddModifier(&m_oA);
    m_oHolder.AddModifier(&zero);
    m_oHolder.AddTempModifier(&m_oB, 1.0f);
    m_oHolder.AddTempModifier(&c, 1.0f);
    qCEntityModifierFloatAddComputer add;
    qCEntityModifierFloatMulComputer mul;
    qCEntityModifierFloatMinComputer min;
    qCEntityModifierFloatMaxComputer max;
    qCEntityModifierSliceCountComputer slices;
    // The total has to be set before Apply, since each value divides it during the fold.
    slices.m_fTotal = 7.0f;
    for (qIEntityModifierComputer* computer :
         std::initializer_list<qIEntityModifierComputer*>{&add, &mul, &min, &max, &slices})
        m_oHolder.Apply(*computer);
    // 2 + 0 + 3 - 1 = 4, so both the permanent and the temporary values are included.
    EXPECT_EQ(add.m_fResult, 4.0f);
    // 2 * 0 * 3 * -1 gives negative zero. The comparison treats 0 and -0 as equal, so either sign
    // passes.
    EXPECT_EQ(mul.m_fResult, -0.0f);
    EXPECT_EQ(min.m_fResult, -1.0f);
    EXPECT_EQ(max.m_fResult, 3.0f);
    // 7/2 → 3, 7/3 → 2; zero and negative values are skipped.
    EXPECT_EQ(slices.m_fSliceCount, 5.0f);

    qCEntityModifiersHolder velocity;
    qCEntityVec3Modifier up{qCVec3(0.0f, 1.0f, 0.0f)}, side{qCVec3(2.0f, 0.0f, -1.0f)};
    velocity.AddModifier(&up);
    velocity.AddModifier(&side);
    qCEntityModifierVec3AddComputer sum;
    velocity.Apply(sum);
    EXPECT_EQ(sum.m_v3Result.m_fX, 2.0f);
    EXPECT_EQ(sum.m_v3Result.m_fY, 1.0f);
    EXPECT_EQ(sum.m_v3Result.m_fZ, -1.0f);
}

TEST(EntityModifierTest, ModifiersStoreTheirValuesUnnamed)
{
    EnsureMetaStarted();
    qCEntityFloatModifier f{1.5f};
    qCEntityVec3Modifier v{qCVec3(1.0f, 2.0f, 3.0f)};
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(f.Serialize(saver));
    ASSERT_TRUE(v.Serialize(saver));
    // One record for the float and three for the vector, which puts the vector's z at index 3.
    ASSERT_EQ(records.size(), 4u);
    for (const CRecord& r : records)
    {
        EXPECT_EQ(r.m_cKind, 'F');
        EXPECT_TRUE(r.m_sLabel.empty());
    }
    EXPECT_EQ(records[3].m_fValue, 3.0f);

    struct
    {
        const qIMetaClass* meta;
        const char* label;
    } const kClasses[] = {{qIEntityModifier::s_pMetaClass, "Modifier"},
                          {qCEntityFloatModifier::s_pMetaClass, "Float Modifier"},
                          {qCEntityVec3Modifier::s_pMetaClass, "Vec3 Modifier"}};
    for (const auto& c : kClasses)
    {
        ASSERT_NE(c.meta, nullptr);
        EXPECT_EQ(std::string(c.meta->GetLabel().CStr()), c.label);
        EXPECT_EQ(c.meta->GetVersion().m_u16Major, 1u);
    }
}
} // namespace
