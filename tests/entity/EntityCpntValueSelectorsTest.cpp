/*
 * Checks two components that publish the value of one entry out of a list. The value selector
 * takes the first entry whose bool condition is true; the switch selector takes the first entry
 * whose comparison with a shared switch value holds. Each fixture registers its settings, and the
 * tests build the entity, listen on a typed output, activate the selector and publish changes
 * through source components. The rest covers copying a selector with its selection, and saving,
 * loading and retyping the settings of both.
 */
#include "EntityLogicTestSupport.h"

#include "entity/EntityCpntValueSelectors.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <algorithm>

namespace
{
// An output id is the first typed id plus the value type. The tests use the same ids for the
// source components and for both selectors.
constexpr u32 kFloatOutput = CValueSourceCpnt::kFirstTypedId + qCEntityValueUnion::Type_Float;
constexpr u32 kIntOutput = CValueSourceCpnt::kFirstTypedId + qCEntityValueUnion::Type_Int;

class ValueSelectorTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oSelector, "Selector");
        Add(m_oSelector);
        const char* names[] = {"X", "Y", "Z"};
        for (int i = 0; i < 3; ++i)
        {
            m_aoConditions[i].m_oName.SetNameString(qCTString<qChar>(names[i]));
            // The condition sources start active, so a test can publish through them without
            // activating them first.
            m_aoConditions[i].m_bInitiallyActive = true;
            Add(m_aoConditions[i]);
            qCEntityCpntValueSelectorEntrySettings& entry = *m_oSelector.m_vEntries.AppendDefault();
            // Entry i follows the Bool output of its own source X, Y or Z. The false default keeps
            // all entries unselected until a test publishes true, and the values are 10, 20 and
            // 30.
            entry.m_oCondition.SetSource(qCTStringRef<qChar>(names[i]),
                                         static_cast<i32>(CValueSourceCpnt::kFirstTypedId + qCEntityValueUnion::Type_Bool));
            entry.m_oCondition.m_oDefault.SetBool(false);
            entry.m_oValue.m_oDefault.SetFloat(10.0f * static_cast<f32>(i + 1));
        }
        // The second entry's value follows the source's Float.
        PickSource(m_oSelector.m_vEntries[1].m_oValue, qCEntityValueUnion::Type_Float);
    }
    void Set(const char* name, bool value) { Get<CValueSourceCpnt>(name)->Publish(qCEntityValueUnion(value)); }
    qCEntityCpntValueSelector* Selector() const { return Get<qCEntityCpntValueSelector>("Selector"); }

    qCEntityCpntValueSelectorSettings m_oSelector;
    CValueSourceCpntSettings m_aoConditions[3];
};

class ValueSwitchSelectorTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oSwitch, "Switch");
        m_oSwitch.m_iOutputType = qCEntityValueUnion::Type_Int;
        PickSource(m_oSwitch.m_oSwitchValue, qCEntityValueUnion::Type_Int);
        Add(m_oSwitch);
    }
    // The switch value is the left operand and the case value the right one: comparison 2 with
    // case value 3 asks whether the switch value is greater than 3. Entries are tested in the
    // order they are added.
    void AddEntry(u32 comparison, i32 caseValue, i32 value)
    {
        qCEntityCpntValueSwitchSelectorEntrySettings& entry = *m_oSwitch.m_vEntries.AppendDefault();
        entry.m_uComparison = comparison;
        entry.m_oCaseValue.m_oDefault.SetInt(caseValue);
        entry.m_oValue.m_oDefault.SetInt(value);
    }
    qCEntityCpntValueSwitchSelector* Switch() const { return Get<qCEntityCpntValueSwitchSelector>("Switch"); }

    qCEntityCpntValueSwitchSelectorSettings m_oSwitch;
};
} // namespace

TEST_F(ValueSelectorTest, PublishesTheFirstTrueEntryAndFollowsItsValue)
{
    Build();
    CValueLog log;
    Listen("Selector", kFloatOutput, log);
    EXPECT_EQ(Selector()->GetValueListeners(kIntOutput), nullptr);
    Set("Y", true);
    Set("Z", true);
    Selector()->Activate();
    // Y and Z are both true, so the earlier entry wins. Its source has not published yet, so its
    // default of 20 is used.
    EXPECT_EQ(log.Joined(), "f:20");
    // X comes before Y and takes over with 10. Clearing Z changes nothing because it was not
    // selected, and clearing X falls back to Y with 20.
    Set("X", true);
    Set("Z", false); // the first true entry stays the first
    Set("X", false);
    EXPECT_EQ(log.Joined(), "f:20 f:10 f:20");
    Source()->Publish(qCEntityValueUnion(25.0f)); // the selected entry's value
    EXPECT_EQ(log.Joined(), "f:20 f:10 f:20 f:25");
    Set("Y", false); // all false: nothing published, nothing selected
    EXPECT_EQ(Selector()->GetSelection().GetSelected(), nullptr);
    Source()->Publish(qCEntityValueUnion(26.0f)); // no longer selected: not forwarded
    EXPECT_EQ(log.Joined(), "f:20 f:10 f:20 f:25");
    // The 26 was not forwarded earlier, but the entry's value did follow the source, so selecting
    // Y again publishes 26. The reactivation below publishes it a second time.
    Set("Y", true);
    Selector()->Deactivate();
    Selector()->Activate();
    EXPECT_EQ(log.Joined(), "f:20 f:10 f:20 f:25 f:26 f:26");
    Selector()->Deactivate();
    Set("X", true);
    // While inactive, a condition that would change the selection publishes nothing.
    EXPECT_EQ(log.m_vValues.size(), 6u);
}

// The meta class's copy takes its own records and, as its selection, its own record in the place
// of the original's.
TEST_F(ValueSelectorTest, ACopySelectsItsOwnRecord)
{
    Build();
    Set("Y", true);
    Selector()->Activate();
    const qCEntityValueSelection& original = Selector()->GetSelection();
    {
        // The copy lives in its own scope so that the original's selection can be checked again
        // once the copy has been destroyed.
        qCEntityCpntValueSelector copy(*Selector());
        const qCEntityValueSelection& copied = copy.GetSelection();
        ASSERT_EQ(copied.GetCount(), 3u);
        for (u32 i = 0; i < 3; ++i)
        {
            // The records are separate objects, but both sets refer to the same entry settings,
            // which are not duplicated.
            EXPECT_NE(copied.GetRecord(i), original.GetRecord(i));
            EXPECT_EQ(copied.GetRecord(i)->m_pEntry, &m_oSelector.m_vEntries[i]);
        }
        // Copying the selected pointer as it stands would leave it aimed at the original's record;
        // it must be moved to the copy's record with the same index.
        EXPECT_EQ(copied.GetSelected(), copied.GetRecord(1));
        EXPECT_FLOAT_EQ(copied.GetSelected()->m_oValue.GetValue().GetFloat(), 20.0f);
    }
    EXPECT_EQ(original.GetSelected(), original.GetRecord(1));
    Selector()->Deactivate();
}

TEST_F(ValueSwitchSelectorTest, ComparesTheSwitchValueAsSignedInt)
{
    // 5 matches both > 3 and == 5, and the earlier entry wins. -1 is not > 3, as it would be if
    // compared unsigned, so it reaches <= 0. For 2 no entry matches and nothing is published.
    const struct
    {
        i32 switchValue;
        const char* published;
    } kCases[] = {{5, "i:100"}, {-1, "i:300"}, {6, "i:100"}, {2, ""}};
    // Placed first with a case value that one of the cases uses: if an unknown comparison ever
    // matched, 400 would appear in place of the 100 expected for 6.
    AddEntry(6, 6, 400); // outside the operators: never
    AddEntry(2, 3, 100); // >
    AddEntry(0, 5, 200); // ==
    AddEntry(5, 0, 300); // <=
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.switchValue);
        m_oSwitch.m_oSwitchValue.m_oDefault.SetInt(c.switchValue);
        Build();
        CValueLog log;
        Listen("Switch", kIntOutput, log);
        Switch()->Activate();
        EXPECT_EQ(log.Joined(), c.published);
        m_pEntity.reset();
    }
    // A switch value change re-selects at once.
    m_oSwitch.m_oSwitchValue.m_oDefault.SetInt(5);
    Build();
    CValueLog log;
    Listen("Switch", kIntOutput, log);
    Switch()->Activate();
    // The value 2 matches no entry and adds nothing to the log; -3 then selects the <= 0 entry.
    Source()->Publish(MakeInt(2));
    Source()->Publish(MakeInt(-3));
    EXPECT_EQ(log.Joined(), "i:100 i:300");
}

TEST(ValueSelectorStoredForm, RoundTripsAndRetypesOnLoad)
{
    EnsureMetaStarted();
    qCEntityCpntValueSwitchSelectorSettings source;
    source.m_iOutputType = qCEntityValueUnion::Type_Int;
    qCEntityCpntValueSwitchSelectorEntrySettings& entry = *source.m_vEntries.AppendDefault();
    entry.m_uComparison = 4;
    entry.m_oCaseValue.m_oDefault.SetInt(7);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    CRecordingLoader loader(records);
    qCEntityCpntValueSwitchSelectorSettings read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    ASSERT_EQ(read.m_vEntries.GetCount(), 1u);
    EXPECT_EQ(read.m_vEntries[0].m_uComparison, 4u);
    EXPECT_EQ(read.m_vEntries[0].m_oCaseValue.m_oDefault.GetInt(), 7);
    read.LoadResources(nullptr);
    // The switch and case values are compared as ints, and an entry's value takes the output type.
    // Retyping must not reset a default that already has the right type, so the case value is
    // still 7.
    EXPECT_EQ(read.m_oSwitchValue.m_oDefault.GetType(), qCEntityValueUnion::Type_Int);
    EXPECT_EQ(read.m_vEntries[0].m_oValue.m_oDefault.GetType(), qCEntityValueUnion::Type_Int);
    EXPECT_EQ(read.m_vEntries[0].m_oCaseValue.m_oDefault.GetInt(), 7);
    read.UnloadResources();

    // Version 1.0 of the value selector: the output type and no entries.
    qCEntityCpntValueSelectorSettings selector;
    selector.m_iOutputType = qCEntityValueUnion::Type_Vec3;
    // Deliberately the wrong type for a condition. Loading resources must turn it into a Bool, and
    // the result is false: the 1.0 is dropped, not converted to true.
    selector.m_vEntries.AppendDefault()->m_oCondition.m_oDefault.SetFloat(1.0f);
    CRecords selectorRecords;
    CRecordingSaver selectorSaver(selectorRecords);
    ASSERT_TRUE(selectorSaver.SerializeRoot(&selector, "Root"));
    {
        CRecordingLoader current(selectorRecords);
        qCEntityCpntValueSelectorSettings readSelector;
        ASSERT_TRUE(current.SerializeRoot(&readSelector, "Root"));
        ASSERT_EQ(readSelector.m_vEntries.GetCount(), 1u);
        readSelector.LoadResources(nullptr);
        EXPECT_EQ(readSelector.m_vEntries[0].m_oCondition.m_oDefault.GetType(), qCEntityValueUnion::Type_Bool);
        EXPECT_FALSE(readSelector.m_vEntries[0].m_oCondition.m_oDefault.GetBool());
        EXPECT_EQ(readSelector.m_vEntries[0].m_oValue.m_oDefault.GetType(), qCEntityValueUnion::Type_Vec3);
    }
    // One entry was appended, so its count is stored as an unsigned 1. Cutting the records from
    // there on leaves the output type as the last thing stored, as in version 1.0.
    auto vector = std::find_if(selectorRecords.begin(), selectorRecords.end(),
                               [](const CRecord& r) { return r.m_cKind == 'U' && r.m_uValue == 1; });
    ASSERT_NE(vector, selectorRecords.end());
    selectorRecords.erase(vector, selectorRecords.end());
    CRecordingLoader old(selectorRecords);
    old.m_FileVersions[qCEntityCpntValueSelectorSettings::kTypeId] = {1, 0};
    qCEntityCpntValueSelectorSettings readOld;
    ASSERT_TRUE(old.SerializeRoot(&readOld, "Root"));
    EXPECT_EQ(readOld.m_iOutputType, qCEntityValueUnion::Type_Vec3);
    EXPECT_TRUE(readOld.m_vEntries.IsEmpty());
    // The position shows that the loader stopped after the output type and did not look for an
    // entry count.
    EXPECT_EQ(old.GetPosition(), selectorRecords.size());
}
