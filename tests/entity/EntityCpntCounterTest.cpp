/*
 * Drives a counter component with named events and checks its count, the values it publishes and
 * the components it activates at either end. The fixture links the counter to two one-shot
 * targets, A at the maximum and B at zero, whose journal shows each activation. Tests change the
 * settings first, then build the entity, and only then listen and post events. The last test
 * covers the stored form, including data written in the first version's layout.
 */
#include "EntityLogicTestSupport.h"

#include "entity/EntityCpntCounter.h"
#include "serialisation/RecordingSerializerTestSupport.h"

namespace
{
class CounterTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        // The name is the key by which Counter() finds the component after a build.
        NameSettings(m_oCounter, "Counter");
        m_oCounter.m_bInitiallyActive = true;
        PickCpnt(m_oCounter.m_oOnMaximum, "A");
        PickCpnt(m_oCounter.m_oOnZero, "B");
        // One-shot targets: every activation shows in the journal.
        m_oA.m_bAutoDeactivate = true;
        m_oB.m_bAutoDeactivate = true;
        // The counter comes before its targets in the list. Its picks go by name, so the targets
        // can follow it.
        Add(m_oCounter);
        Add(m_oA);
        Add(m_oB);
    }
    qCEntityCpntCounter* Counter() const { return Get<qCEntityCpntCounter>("Counter"); }

    qCEntityCpntCounterSettings m_oCounter;
};
} // namespace

TEST_F(CounterTest, ActivationStartsFromTheStartValueClampedToTheMaximum)
{
    // A start of -2 is raised to 0 and a start of 7 is lowered to the maximum, 3.
    const struct
    {
        i32 start, maximum, count;
    } kCases[] = {{-2, 3, 0}, {7, 3, 3}, {2, 3, 2}, {0, 3, 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.start);
        m_oCounter.m_oStartValue.m_oDefault.SetInt(c.start);
        m_oCounter.m_oMaximum.m_oDefault.SetInt(c.maximum);
        Build();
        EXPECT_TRUE(Counter()->IsActive());
        EXPECT_EQ(Counter()->GetCount(), c.count);
        // Destroys the entity before the next case changes the settings it was built from.
        m_pEntity.reset();
    }
}

TEST_F(CounterTest, EventsCountBetweenZeroAndMaximumActivatingAtEachEnd)
{
    // With a maximum of 3 and no loop, a fourth increment stays at 3: it publishes again but does
    // not activate A again. With loop it wraps to 0 and activates B, and a decrement from 0 wraps
    // to 3 and activates A.
    const struct
    {
        bool loop;
        const char* events; // '+' increment, '-' decrement, '?' another event
        const char* counts;
        const char* journal;
    } kCases[] = {
        {false, "++++", "1 2 3 3", "A+ A- "},
        {true, "++++-", "1 2 3 0 3", "A+ A- B+ B- A+ A- "},
        {false, "+---", "1 0 0 0", "B+ B- "},
        {true, "-", "3", "A+ A- "},
        {false, "?+?", "1", ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.events);
        m_oCounter.m_bLoop = c.loop;
        Build();
        // The journal is static, so it is emptied after the build to leave just what the events
        // cause.
        CJournalCpnt::s_sJournal.clear();
        CValueLog counts;
        Listen("Counter", qCEntityCpntCounter::kCountValueId, counts);
        std::string seen;
        // '?' posts a name the counter does not listen to. It must publish nothing, so "?+?"
        // yields a single count.
        for (const char* e = c.events; *e; ++e)
            Post(*e == '+' ? "COUNTER_INC" : *e == '-' ? "COUNTER_DEC" : "COUNTER_RESET");
        for (const std::string& value : counts.m_vValues)
            seen += (seen.empty() ? "" : " ") + value.substr(2);
        EXPECT_EQ(seen, c.counts);
        EXPECT_EQ(CJournalCpnt::s_sJournal, c.journal);
        m_pEntity.reset();
    }
}

TEST_F(CounterTest, PublishesCountMaximumRatioAndTextInOrder)
{
    Build();
    CValueLog log;
    // One log listens to all four ids, so the joined text shows the order of publication as well
    // as the values.
    for (u32 id : {qCEntityCpntCounter::kCountValueId, qCEntityCpntCounter::kMaximumValueId,
                   qCEntityCpntCounter::kRatioValueId, qCEntityCpntCounter::kTextValueId})
        Listen("Counter", id, log);
    // An id the component does not publish gives null, while the active value inherited from the
    // base is still available.
    EXPECT_EQ(Counter()->GetValueListeners(0x11ED9B71u), nullptr);
    EXPECT_NE(Counter()->GetValueListeners(qIEntityCpnt::kActiveValueId), nullptr);
    Post("COUNTER_INC");
    Post("COUNTER_INC");
    EXPECT_EQ(log.Joined(), "i:1 i:3 f:0.333333 s:1/3 i:2 i:3 f:0.666667 s:2/3");
}

TEST_F(CounterTest, PickedMaximumClampsTheCountWithoutActivatingAnything)
{
    CValueSourceCpntSettings source("Max");
    source.m_bInitiallyActive = true;
    *m_vpSettings.InsertAt(0) = &source;
    // The source has one value id per type, its first typed id plus the type number, so this picks
    // the integer one.
    m_oCounter.m_oMaximum.SetSource("Max"_qs, static_cast<i32>(CValueSourceCpnt::kFirstTypedId + qCEntityValueUnion::Type_Int));
    Build();
    // Raises the maximum to 5, so four increments reach 4 without touching either end.
    Get<CValueSourceCpnt>("Max")->Publish(MakeInt(5));
    for (int i = 0; i < 4; ++i)
        Post("COUNTER_INC");
    EXPECT_EQ(Counter()->GetCount(), 4);
    CJournalCpnt::s_sJournal.clear();
    CValueLog text;
    Listen("Counter", qCEntityCpntCounter::kTextValueId, text);
    // Lowering the maximum to 2 pulls the count from 4 to 2 and publishes it. The count now equals
    // the maximum, yet A stays off: a clamp does not activate anything, unlike a counting event.
    Get<CValueSourceCpnt>("Max")->Publish(MakeInt(2));
    EXPECT_EQ(Counter()->GetCount(), 2);
    EXPECT_EQ(text.Joined(), "s:2/2");
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
}

TEST_F(CounterTest, EqualEventNamesIncrementAndDeactivationStopsCounting)
{
    m_oCounter.m_sDecrementEvent = m_oCounter.m_sIncrementEvent;
    Build();
    Post("COUNTER_INC");
    // Had the same event also counted down, the result would not be 1.
    EXPECT_EQ(Counter()->GetCount(), 1);
    Counter()->Deactivate();
    Post("COUNTER_INC");
    EXPECT_EQ(Counter()->GetCount(), 1);
    EXPECT_EQ(m_pEntity->m_oNamedEventListeners.GetCount(), 0u);
}

TEST(CounterStoredForm, RoundTripsAndReadsTheFirstVersion)
{
    EnsureMetaStarted();
    qCEntityCpntCounterSettings source;
    source.m_bLoop = true;
    source.m_oMaximum.m_oDefault.SetInt(9);
    source.m_oStartValue.m_oDefault.SetInt(4);
    source.m_sIncrementEvent = "UP"_qs;
    PickCpnt(source.m_oOnZero, "Zero");
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    {
        CRecordingLoader loader(records);
        qCEntityCpntCounterSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_TRUE(read.m_bLoop);
        EXPECT_EQ(read.m_oMaximum.m_oDefault.GetInt(), 9);
        EXPECT_EQ(read.m_oStartValue.m_oDefault.GetInt(), 4);
        EXPECT_TRUE(read.m_sIncrementEvent == "UP"_qs);
        EXPECT_EQ(read.m_oOnZero.GetEffectiveId(), source.m_oOnZero.GetEffectiveId());
        // Every record was consumed, so reader and writer agree on the layout.
        EXPECT_EQ(loader.GetPosition(), records.size());
    }
    // Version 1.0: the base, loop, a u32 maximum, the on-maximum picker.
    CRecords old;
    CRecordingSaver oldSaver(old);
    CJournalCpntSettings base("Old");
    ASSERT_TRUE(oldSaver.SerializeRoot(&base, "Root"));
    bool loop = false;
    u32 maximum = 5;
    qCEntityCpntPicker onMaximum;
    ASSERT_TRUE(oldSaver.SerializeBool(loop, "") && oldSaver.SerializeUInt(maximum, "") &&
                oldSaver.SerializeObject(onMaximum, ""));
    CRecordingLoader loader(old);
    loader.m_FileVersions[qCEntityCpntCounterSettings::kTypeId] = {1, 0};
    qCEntityCpntCounterSettings read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(loader.GetPosition(), old.size());
    // The old unsigned maximum has to arrive as an integer value, the type the counter now uses.
    EXPECT_EQ(read.m_oMaximum.m_oDefault.GetType(), qCEntityValueUnion::Type_Int);
    EXPECT_EQ(read.m_oMaximum.m_oDefault.GetInt(), 5);
    // The old layout has no event names, so both must keep their defaults.
    EXPECT_TRUE(read.m_sIncrementEvent == "COUNTER_INC"_qs);
    EXPECT_TRUE(read.m_sDecrementEvent == "COUNTER_DEC"_qs);
    EXPECT_EQ(read.GetOrderPriority(), 1000);
    EXPECT_EQ(qCEntityCpntCounterSettings::s_pMetaClass->GetVersion().m_u16Minor, 2);
}
