/*
 * Checks that a sequence component activates the components of its list one at a time, moves on
 * when the current one goes inactive, and reads its loop value at the end of the list to decide
 * whether to start over. The fixture adds the settings once; a test then fills the list, calls
 * Build and only afterwards fetches live components by name. Order is judged from the shared
 * journal string, where + after a name is an activation and - a deactivation. The stored-form test
 * needs no entity and loads the settings as versions 1.1 and 1.0.
 */
#include "EntityLogicTestSupport.h"

#include "entity/EntityCpntSequence.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <algorithm>

namespace
{
class SequenceTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oSequence, "Sequence");
        PickSource(m_oSequence.m_oLoopValuePicker, qCEntityValueUnion::Type_Bool);
        Add(m_oSequence);
        Add(m_oA);
        Add(m_oB);
        Add(m_oC);
    }
    // Refills the list from empty. A null name leaves its picker at the default, which gives the
    // list an entry that picks no component.
    void List(std::initializer_list<const char*> names)
    {
        m_oSequence.m_aCpnts.Clear();
        for (const char* name : names)
        {
            qCEntityCpntPicker& picker = *m_oSequence.m_aCpnts.AppendDefault();
            if (name)
                PickCpnt(picker, name);
        }
    }
    qCEntityCpntSequence* Sequence() const { return Get<qCEntityCpntSequence>("Sequence"); }

    qCEntityCpntSequenceSettings m_oSequence;
};
} // namespace

TEST_F(SequenceTest, RunsEachComponentInTurnThenEnds)
{
    // An entry that picks nothing is stepped over, so A is followed by B. Lists with nothing to
    // run must end at once even when looping is on, or Activate would not return. A listed twice
    // in a row runs once.
    const struct
    {
        std::initializer_list<const char*> list;
        bool loop;
        const char* journal;
    } kCases[] = {
        {{"A", nullptr, "B", "C"}, false, "A+ A- B+ B- C+ C- "},
        {{}, false, ""},
        {{}, true, ""},
        {{nullptr, nullptr}, true, ""},
        {{"A", "A"}, false, "A+ A- "},
    };
    // With auto-deactivation a component goes off within its own activation, so the whole sequence
    // plays out inside the single Activate call below.
    m_oA.m_bAutoDeactivate = true;
    m_oB.m_bAutoDeactivate = true;
    m_oC.m_bAutoDeactivate = true;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.journal);
        List(c.list);
        Build();
        Source()->Publish(qCEntityValueUnion(c.loop));
        CJournalCpnt::s_sJournal.clear();
        Sequence()->Activate();
        EXPECT_EQ(CJournalCpnt::s_sJournal, c.journal);
        EXPECT_FALSE(Sequence()->IsActive());
        m_pEntity.reset();
    }
}

TEST_F(SequenceTest, OutsideDeactivationsAdvanceAndTheLoopValueIsReadAtTheEnd)
{
    List({"A", "B"});
    Build();
    Source()->Publish(qCEntityValueUnion(true));
    Sequence()->Activate();
    Find("A")->Deactivate();
    Find("B")->Deactivate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ A- B+ B- A+ ");
    EXPECT_EQ(Sequence()->GetCurrentIndex(), 0u);
    Find("A")->Deactivate();
    // By now the second round has reached B. The value is looked at only when B ends, so this late
    // change still stops the loop.
    Source()->Publish(qCEntityValueUnion(false));
    Find("B")->Deactivate();
    EXPECT_FALSE(Sequence()->IsActive());

    // Ending the sequence ends its list and starts nothing more.
    CJournalCpnt::s_sJournal.clear();
    Sequence()->Activate();
    Sequence()->Deactivate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ A- ");
    EXPECT_FALSE(Find("B")->IsActive());
}

TEST(SequenceStoredForm, FirstVersionHasNoLoopValue)
{
    EnsureMetaStarted();
    qCEntityCpntSequenceSettings source;
    PickCpnt(*source.m_aCpnts.AppendDefault(), "Door");
    source.m_aCpnts.AppendDefault();
    source.m_oLoopValuePicker.m_oDefault.SetBool(true);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    for (u16 minor : {1, 0})
    {
        CRecords stored = records;
        if (minor == 0)
        {
            // The loop picker is the last value picker written.
            auto last = std::find_if(stored.rbegin(), stored.rend(), [](const CRecord& r) {
                return r.m_cKind == 'O' && r.m_uValue == qCEntityCpntValuePicker::kTypeId;
            });
            // last.base() points one past the record found, so std::prev leads back to it. Erasing
            // from there to the end also drops the records nested in the picker.
            stored.erase(std::prev(last.base()), stored.end());
        }
        CRecordingLoader loader(stored);
        loader.m_FileVersions[qCEntityCpntSequenceSettings::kTypeId] = {1, minor};
        qCEntityCpntSequenceSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(loader.GetPosition(), stored.size());
        ASSERT_EQ(read.m_aCpnts.GetCount(), 2u);
        EXPECT_EQ(read.m_aCpnts[0].GetEffectiveId(), qCHashId("Door"_qs).GetId());
        // The stored value was true, so false at minor version 0 can only be the default.
        EXPECT_EQ(read.m_oLoopValuePicker.m_oDefault.GetBool(), minor == 1);
    }
}
