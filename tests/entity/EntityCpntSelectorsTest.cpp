/*
 * Exercises two components that keep one of several targets running: one compares a value with its
 * entries, the other takes the first entry whose condition is true. Tests add entries to the
 * fixture's settings, build the entity, activate the selector and read which targets started or
 * stopped from the journal. While a selector is active, published values do not act at once: they
 * queue a call on the host, and the selection changes at Flush. The storage tests save settings to
 * records and load them, including an older layout.
 */
#include "EntityLogicTestSupport.h"

#include "entity/EntityCpntSelectors.h"
#include "serialisation/RecordingSerializerTestSupport.h"

namespace
{
// The switch takes its value from the fixture's source component and falls back on the picker's
// default of 3 until that source has published something.
class SwitchSelectorTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oSwitch, "Switch");
        PickSource(m_oSwitch.m_oValuePicker, qCEntityValueUnion::Type_Int);
        m_oSwitch.m_oValuePicker.m_oDefault.SetInt(3);
        Add(m_oSwitch);
        Add(m_oA);
        Add(m_oB);
        Add(m_oC);
    }
    // Entries go into the settings and not into a built component, so they must be added before
    // Build.
    void AddEntry(u32 op, i32 value, const char* cpnt, bool interruptible = true)
    {
        qCEntityCpntSwitchSelectorEntrySettings& entry = *m_oSwitch.m_aEntries.AppendDefault();
        entry.m_eOperator = op;
        entry.m_oValuePicker.m_oDefault.SetInt(value);
        PickCpnt(entry.m_oCpnt, cpnt);
        entry.m_bInterruptible = interruptible;
    }
    qCEntityCpntSwitchSelector* Switch() const { return Get<qCEntityCpntSwitchSelector>("Switch"); }
    // Finds the selected entry by address, since the component hands out a pointer and no index.
    // The result is -1 when nothing is selected.
    i32 SelectedIndex() const
    {
        for (u32 i = 0; i < Switch()->GetEntryCount(); ++i)
            if (Switch()->GetEntry(i) == Switch()->GetSelected())
                return static_cast<i32>(i);
        return -1;
    }

    qCEntityCpntSwitchSelectorSettings m_oSwitch;
};

// Three value sources X, Y and Z act as switches for the targets A, B and C.
class SelectorTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oSelector, "Selector");
        Add(m_oSelector);
        Add(m_oA);
        Add(m_oB);
        Add(m_oC);
        m_aoConditions[0].m_oName.SetNameString("X"_qs);
        m_aoConditions[1].m_oName.SetNameString("Y"_qs);
        m_aoConditions[2].m_oName.SetNameString("Z"_qs);
        for (CValueSourceCpntSettings& condition : m_aoConditions)
        {
            // The sources start active so that they can publish without being activated by the
            // test.
            condition.m_bInitiallyActive = true;
            Add(condition);
        }
    }
    // Entries on A, B, C, each conditioned by the Bool of X, Y, Z.
    void AddEntries(bool interruptible)
    {
        const char* cpnts[] = {"A", "B", "C"};
        const char* conditions[] = {"X", "Y", "Z"};
        for (int i = 0; i < 3; ++i)
        {
            qCEntityCpntSelectorEntrySettings& entry = *m_oSelector.m_aEntries.AppendDefault();
            PickCpnt(entry.m_oCpnt, cpnts[i]);
            entry.m_oConditionValuePicker.SetSource(qCTStringRef<qChar>(conditions[i]),
                                                    static_cast<i32>(CValueSourceCpnt::kFirstTypedId + qCEntityValueUnion::Type_Bool));
            // The default is what an entry sees until its source publishes, so a condition that
            // has not been set counts as false.
            entry.m_oConditionValuePicker.m_oDefault.SetBool(false);
            entry.m_bInterruptible = interruptible;
        }
    }
    // The source is looked up in the built entity, so this works only after Build.
    void SetCondition(const char* name, bool value) { Get<CValueSourceCpnt>(name)->Publish(qCEntityValueUnion(value)); }
    qCEntityCpntSelector* Selector() const { return Get<qCEntityCpntSelector>("Selector"); }

    qCEntityCpntSelectorSettings m_oSelector;
    CValueSourceCpntSettings m_aoConditions[3];
};
} // namespace

TEST_F(SwitchSelectorTest, SelectsTheFirstMatchingEntry)
{
    const struct
    {
        i32 value;
        // For 3 both the second and third entries match and the earlier one wins, index 1. For 5
        // the test 5 > 5 fails and 5 <= 5 holds, again index 1. For 7 the first entry matches,
        // index 0.
        i32 selected;
    } kCases[] = {{3, 1}, {7, 0}, {5, 1}, {-9, 1}};
    AddEntry(2, 5, "A"); // >
    AddEntry(5, 5, "B"); // <=
    AddEntry(0, 3, "C"); // ==
    AddEntry(9, 3, "C"); // outside the operators: never
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        // The source does not publish in this test, so the default set here is the value compared.
        // It has to be in place before Build.
        m_oSwitch.m_oValuePicker.m_oDefault.SetInt(c.value);
        Build();
        CJournalCpnt::s_sJournal.clear();
        Switch()->Activate();
        EXPECT_EQ(SelectedIndex(), c.selected);
        EXPECT_EQ(CJournalCpnt::s_sJournal, c.selected == 0 ? "A+ " : "B+ ");
        Switch()->Deactivate();
        EXPECT_EQ(SelectedIndex(), -1);
        m_pEntity.reset();
    }
}

// The copy the meta class makes owns its entries and never points at the original's selection.
TEST_F(SwitchSelectorTest, ACopyOwnsItsEntriesAndSelectsNothing)
{
    AddEntry(0, 3, "A");
    AddEntry(1, 3, "B");
    Build();
    Switch()->Activate();
    ASSERT_EQ(SelectedIndex(), 0);
    {
        // The copy lives in its own block, so its destructor has run by the time the original is
        // checked again.
        qCEntityCpntSwitchSelector copy(*Switch());
        ASSERT_EQ(copy.GetEntryCount(), 2u);
        for (u32 i = 0; i < 2; ++i)
        {
            EXPECT_NE(copy.GetEntry(i), Switch()->GetEntry(i));
            // Settings and target components are shared with the original, and just the entry
            // objects are duplicated.
            EXPECT_EQ(copy.GetEntry(i)->m_pSettings, &m_oSwitch.m_aEntries[i]);
            EXPECT_EQ(copy.GetEntry(i)->m_pCpnt, Switch()->GetEntry(i)->m_pCpnt);
        }
        // A copy that kept the selection would point into the original's entries and could stop A
        // when it goes.
        EXPECT_EQ(copy.GetSelected(), nullptr);
    }
    EXPECT_EQ(SelectedIndex(), 0);
    CJournalCpnt::s_sJournal.clear();
    Switch()->Deactivate();
    // One stop, made by the original, shows that the copy took no part in running A.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A- ");
}

TEST_F(SwitchSelectorTest, ValueChangesReselectAtTheQueueFlush)
{
    AddEntry(0, 1, "A");
    AddEntry(0, 2, "B");
    Build();
    Source()->Publish(MakeInt(1));
    Switch()->Activate();
    CJournalCpnt::s_sJournal.clear();
    // Each change queues a call, but the choice is made from the value at flush time. The passing
    // 4, which matches no entry, leaves no trace, and the second call finds B already selected and
    // does not start it again.
    Source()->Publish(MakeInt(4));
    Source()->Publish(MakeInt(2));
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    EXPECT_EQ(m_oHost.m_vCalls.size(), 2u);
    m_oHost.Flush();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A- B+ ");
    EXPECT_EQ(SelectedIndex(), 1);

    // The selected component ends by itself while its entry still matches: it runs again.
    Find("B")->Deactivate();
    // The selection is dropped as soon as the component ends, while the new choice waits for the
    // flush.
    EXPECT_EQ(SelectedIndex(), -1);
    m_oHost.Flush();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A- B+ B- B+ ");

    // No match: the selection is dropped.
    Source()->Publish(MakeInt(9));
    m_oHost.Flush();
    EXPECT_EQ(SelectedIndex(), -1);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A- B+ B- B+ B- ");
    Source()->Publish(MakeInt(1));
    // The switch stops while a call for the value 1 is still queued. The flush must then do
    // nothing, or A would start on behalf of an inactive switch.
    Switch()->Deactivate();
    m_oHost.Flush();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A- B+ B- B+ B- ");
}

TEST_F(SwitchSelectorTest, UninterruptibleEntryKeepsTheSelectionUntilItsComponentEnds)
{
    AddEntry(0, 1, "A", false);
    AddEntry(4, 0, "B");
    Build();
    Source()->Publish(MakeInt(1));
    Switch()->Activate();
    // The value no longer matches A's entry and does match B's. A stays because its entry may not
    // be interrupted.
    Source()->Publish(MakeInt(2));
    m_oHost.Flush();
    EXPECT_EQ(SelectedIndex(), 0);
    Find("A")->Deactivate();
    m_oHost.Flush();
    // Once A has ended by itself, the flush chooses again with the current value 2, which takes B.
    EXPECT_EQ(SelectedIndex(), 1);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ A- B+ ");
}

TEST_F(SwitchSelectorTest, AutoDeactivationStartsTheMatchAndLeavesItRunning)
{
    AddEntry(0, 3, "C");
    m_oSwitch.m_bAutoDeactivate = true;
    Build();
    Switch()->Activate();
    EXPECT_FALSE(Switch()->IsActive());
    EXPECT_TRUE(Find("C")->IsActive());
    Source()->Publish(MakeInt(8));
    // The switch is inactive by now and no longer reacts to its source, so the new value queues no
    // call and C keeps running.
    EXPECT_TRUE(m_oHost.m_vCalls.empty());
}

TEST(SwitchSelectorStoredForm, RoundTripsAndLoadsIntValues)
{
    EnsureMetaStarted();
    qCEntityCpntSwitchSelectorSettings source;
    qCEntityCpntSwitchSelectorEntrySettings& entry = *source.m_aEntries.AppendDefault();
    entry.m_eOperator = 3;
    entry.m_bInterruptible = false;
    entry.m_oValuePicker.m_oDefault.SetInt(11);
    PickCpnt(entry.m_oCpnt, "Door");
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    CRecordingLoader loader(records);
    qCEntityCpntSwitchSelectorSettings read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    ASSERT_EQ(read.m_aEntries.GetCount(), 1u);
    EXPECT_EQ(read.m_aEntries[0].m_eOperator, 3u);
    EXPECT_FALSE(read.m_aEntries[0].m_bInterruptible);
    EXPECT_EQ(read.m_aEntries[0].m_oValuePicker.m_oDefault.GetInt(), 11);
    // The reference is kept as an id hashed from the name, so it can be compared without a Door
    // component in existence.
    EXPECT_EQ(read.m_aEntries[0].m_oCpnt.GetEffectiveId(), qCHashId("Door"_qs).GetId());

    // Loading turns the Float defaults into Int 0 and owns every picker.
    read.m_oValuePicker.m_oDefault.SetFloat(2.5f);
    // A default of the wrong type is replaced and not converted, so 2.5 becomes 0 and not 2. The
    // entry's 11 is already an Int and is kept.
    read.LoadResources(nullptr);
    EXPECT_EQ(read.m_oValuePicker.m_oDefault.GetType(), qCEntityValueUnion::Type_Int);
    EXPECT_EQ(read.m_oValuePicker.m_oDefault.GetInt(), 0);
    EXPECT_EQ(read.m_aEntries[0].m_oValuePicker.m_oDefault.GetInt(), 11);
    // The owner is the selector's settings object and not the entry that holds the picker.
    EXPECT_EQ(read.m_aEntries[0].m_oCpnt.m_pOwner, &read);
    EXPECT_TRUE(read.m_aEntries[0].m_oValuePicker.m_oDefault.AreResourcesLoaded());
    read.UnloadResources();
    EXPECT_FALSE(read.m_oValuePicker.m_oDefault.AreResourcesLoaded());
    EXPECT_EQ(read.GetOrderPriority(), 990);
}

TEST_F(SelectorTest, SelectsTheFirstTrueConditionAndHoldsItUnlessInterruptible)
{
    for (bool interruptible : {false, true})
    {
        SCOPED_TRACE(interruptible);
        // The settings outlive one pass, so the previous pass's entries are removed before new
        // ones are added.
        m_oSelector.m_aEntries.Clear();
        AddEntries(interruptible);
        Build();
        // Both conditions are set before activation. Y belongs to the earlier entry, so index 1 is
        // selected although Z is true as well.
        SetCondition("Y", true);
        SetCondition("Z", true);
        CJournalCpnt::s_sJournal.clear();
        Selector()->Activate();
        EXPECT_EQ(Selector()->GetSelected(), Selector()->GetEntry(1));
        SetCondition("X", true);
        m_oHost.Flush();
        if (interruptible)
            EXPECT_EQ(CJournalCpnt::s_sJournal, "B+ B- A+ ");
        else
        {
            // X is true and comes first, but B's entry may not be interrupted, so A waits until B
            // ends by itself.
            EXPECT_EQ(CJournalCpnt::s_sJournal, "B+ ");
            Find("B")->Deactivate();
            m_oHost.Flush();
            EXPECT_EQ(CJournalCpnt::s_sJournal, "B+ B- A+ ");
        }
        EXPECT_EQ(Selector()->GetSelected(), Selector()->GetEntry(0));
        m_pEntity.reset();
    }
}

TEST_F(SelectorTest, AllFalseSelectsNothingAndExitFollowsItsFlag)
{
    AddEntries(true);
    const struct
    {
        bool deactivateOnExit, autoDeactivate;
        const char* journal;
    } kCases[] = {
        {true, false, "A- "},
        {false, false, ""},
        {true, true, "A+ A- "},
    };
    for (const auto& c : kCases)
    {
        m_oSelector.m_bDeactivateSelectionOnExit = c.deactivateOnExit;
        m_oSelector.m_bAutoDeactivate = c.autoDeactivate;
        Build();
        Selector()->Activate();
        EXPECT_EQ(Selector()->GetSelected(), nullptr);
        // Finding no true condition does not end the selector: it stays active and waits unless it
        // deactivates by itself.
        EXPECT_EQ(Selector()->IsActive(), !c.autoDeactivate);
        SetCondition("X", true);
        // In the automatic case the selector has already stopped, so it needs a new activation to
        // see X. In the other two it is still active, and the flush carries out the change.
        Selector()->Activate();
        m_oHost.Flush();
        CJournalCpnt::s_sJournal.clear();
        if (!c.autoDeactivate)
        {
            EXPECT_EQ(Selector()->GetSelected(), Selector()->GetEntry(0));
            Selector()->Deactivate();
        }
        else
            Selector()->Activate();
        EXPECT_EQ(CJournalCpnt::s_sJournal, c.journal);
        m_pEntity.reset();
    }
}

TEST(SelectorStoredForm, FirstVersionDeactivatesTheSelectionOnExit)
{
    EnsureMetaStarted();
    qCEntityCpntSelectorSettings source;
    source.m_bDeactivateSelectionOnExit = false;
    source.m_aEntries.AppendDefault()->m_bInterruptible = true;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    for (u16 minor : {1, 0})
    {
        CRecords stored = records;
        // The exit flag is the last record written, so removing the final record gives the layout
        // of minor version 0.
        if (minor == 0)
            stored.pop_back();
        CRecordingLoader loader(stored);
        loader.m_FileVersions[qCEntityCpntSelectorSettings::kTypeId] = {1, minor};
        qCEntityCpntSelectorSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(loader.GetPosition(), stored.size());
        ASSERT_EQ(read.m_aEntries.GetCount(), 1u);
        EXPECT_TRUE(read.m_aEntries[0].m_bInterruptible);
        // The source was saved with false. Minor version 1 reads that back, while version 0 has no
        // record for it and ends up with true.
        EXPECT_EQ(read.m_bDeactivateSelectionOnExit, minor == 0);
        read.LoadResources(nullptr);
        EXPECT_EQ(read.m_aEntries[0].m_oConditionValuePicker.m_oDefault.GetType(), qCEntityValueUnion::Type_Bool);
    }
}
