/*
 * Runs a timer component by feeding it frames of chosen length and comparing what it publishes
 * with what it does to other components. Each frame reduces the time left; reaching zero ends a
 * loop, and the last loop ends the timer. The fixture wires three journal components to these
 * events, and value logs record text, loop index and fractions. Other cases resume a timer from
 * persistent data, reload its settings and data, including an older layout, and check the message
 * for a pause that can never lift.
 */
#include "EntityLogicTestSupport.h"

#include "entity/EntityCpntTimer.h"
#include "game_framework/CheckReport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <limits>

namespace
{
// Fixture for a timer that activates A at each loop end and B at its final end, when it also
// deactivates C. With the settings left alone, the timer runs one loop of three seconds and starts
// during Build.
class TimerTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oTimer, "Timer");
        m_oTimer.m_bInitiallyActive = true;
        PickCpnt(m_oTimer.m_oOnLoop, "A");
        PickCpnt(m_oTimer.m_oOnEnd, "B");
        PickCpnt(m_oTimer.m_oDeactivateOnEnd, "C");
        m_oA.m_bAutoDeactivate = true;
        m_oC.m_bInitiallyActive = true;
        // C first: it is active when the timer ends at its own activation.
        Add(m_oC);
        Add(m_oTimer);
        Add(m_oA);
        Add(m_oB);
    }
    qCEntityCpntTimer* Timer() const { return Get<qCEntityCpntTimer>("Timer"); }
    // Feeds equal frames to the PreUpdate phase only. A timer set to the unscaled phase has to be
    // driven through RunPhase directly.
    void Run(f32 elapsed, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            m_oHost.RunPhase(EntityPhase_PreUpdate, elapsed);
    }

    qCEntityCpntTimerSettings m_oTimer;
};
} // namespace

TEST_F(TimerTest, LoopsActivateEachEndAndTheLastOneEndsTheTimer)
{
    m_oTimer.m_oLoopCount.m_oDefault.SetInt(2);
    Build();
    // Build has already activated C and the timer, so the journal is cleared and the logs are
    // attached afterwards; they hold only what the frames cause.
    CJournalCpnt::s_sJournal.clear();
    CValueLog loops, text;
    Listen("Timer", qCEntityCpntTimer::kLoopIndexValueId, loops);
    Listen("Timer", qCEntityCpntTimer::kTextValueId, text);
    Run(1.0f, 2);
    EXPECT_EQ(text.Joined(), "s:00:02 s:00:01");
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    // The third second uses up the first loop. The timer goes straight back to 3.0 and still has
    // one loop to go, so A is triggered but B is not.
    Run(1.0f);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ A- ");
    EXPECT_FLOAT_EQ(Timer()->GetTimeLeft(), 3.0f);
    Run(1.0f, 3);
    // The final loop counts as a loop too: A is triggered once more, then B is activated, and C is
    // deactivated last.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ A- A+ A- B+ C- ");
    EXPECT_FALSE(Timer()->IsActive());
    EXPECT_EQ(text.m_vValues.back(), "s:00:00");
    EXPECT_EQ(loops.Joined(), "i:1 i:2");
    // A further frame must add nothing, since a finished timer no longer counts.
    Run(1.0f);
    EXPECT_EQ(loops.m_vValues.size(), 2u);
}

TEST_F(TimerTest, EndlessLoopsCarryTheOvershootAndTheUnscaledPhaseIsHonoured)
{
    const struct
    {
        bool unscaled;
        EEntityPhase phase;
    } kCases[] = {{false, EntityPhase_PreUpdate}, {true, EntityPhase_Unscaled}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.unscaled);
        m_oTimer.m_bUnscaledPhase = c.unscaled;
        // A loop count of 0 means endless.
        m_oTimer.m_oLoopCount.m_oDefault.SetInt(0);
        Build();
        EXPECT_TRUE(Timer()->IsPhaseRegistered(c.phase));
        CJournalCpnt::s_sJournal.clear();
        // Four seconds overrun the three-second loop by one, and that second is taken off the next
        // loop: 3 - 1 = 2. Resetting to the full duration would lose time whenever a frame is not
        // an exact fit.
        m_oHost.RunPhase(c.phase, 4.0f);
        EXPECT_FLOAT_EQ(Timer()->GetTimeLeft(), 2.0f);
        EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ A- ");
        // Each frame goes from 2 to -1 and wraps to 2 again, so every one of them ends exactly one
        // loop.
        for (int i = 0; i < 5; ++i)
            m_oHost.RunPhase(c.phase, 3.0f);
        EXPECT_TRUE(Timer()->IsActive());
        // Endless loops count no index.
        EXPECT_EQ(Timer()->GetLoopIndex(), 0);
        // Six loops have ended, one in the long frame and five here, and each wrote the six
        // characters of "A+ A- ".
        EXPECT_EQ(CJournalCpnt::s_sJournal.size(), 6u * 6u);
        Timer()->Deactivate();
        EXPECT_FALSE(Timer()->IsPhaseRegistered(c.phase));
        // The entity must be gone before the next round changes the settings and builds another
        // one from them.
        m_pEntity.reset();
    }
}

TEST_F(TimerTest, ZeroDurationEndsAtOnceAndNegativeLoopCountIsNearlyEndless)
{
    m_oTimer.m_oDuration.m_oDefault.SetFloat(0.0f);
    Build();
    // Everything happens inside Build: C starts, then the timer ends its only loop on activation,
    // triggers A, activates B and deactivates C.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "C+ A+ A- B+ C- ");
    EXPECT_FALSE(Timer()->IsActive());
    // With a duration of zero there is no meaningful quotient of time left and duration, so the
    // fraction has the fixed value 1.
    EXPECT_FLOAT_EQ(Timer()->GetRemainingFraction(), 1.0f);
    m_pEntity.reset();

    m_oTimer.m_oDuration.m_oDefault.SetFloat(1.0f);
    // Unlike 0, a count of -1 keeps the loop index running: ten frames of one second give index 10
    // and the timer is still active.
    m_oTimer.m_oLoopCount.m_oDefault.SetInt(-1);
    Build();
    Run(1.0f, 10);
    EXPECT_TRUE(Timer()->IsActive());
    EXPECT_EQ(Timer()->GetLoopIndex(), 10);
}

TEST_F(TimerTest, PausedValueStopsCountingAndPublishing)
{
    PickSource(m_oTimer.m_oPaused, qCEntityValueUnion::Type_Bool);
    Build();
    CValueLog remaining;
    Listen("Timer", qCEntityCpntTimer::kRemainingValueId, remaining);
    Source()->Publish(qCEntityValueUnion(true));
    Run(1.0f, 5);
    // Five paused seconds leave the time untouched. They are not made up for later either: the
    // first frame after the pause takes off only its own 1.5 seconds, and 1.5 / 3 gives the
    // published 0.5.
    EXPECT_FLOAT_EQ(Timer()->GetTimeLeft(), 3.0f);
    EXPECT_TRUE(remaining.m_vValues.empty());
    Source()->Publish(qCEntityValueUnion(false));
    Run(1.5f);
    EXPECT_EQ(remaining.Joined(), "f:0.5");
}

TEST_F(TimerTest, TextShowsWholeMinutesAndSeconds)
{
    m_oTimer.m_oDuration.m_oDefault.SetFloat(80.0f);
    Build();
    CValueLog log;
    Listen("Timer", qCEntityCpntTimer::kTextValueId, log);
    Listen("Timer", qCEntityCpntTimer::kElapsedValueId, log);
    Run(4.5f);
    // Elapsed is published as a fraction, 4.5 / 80 = 0.05625. The 75.5 seconds left are cut to 75,
    // shown as 01:15. Elapsed comes first although its listener was added second, so the log shows
    // the publishing order.
    EXPECT_EQ(log.Joined(), "f:0.05625 s:01:15");
}

TEST_F(TimerTest, OutOfRangeSavedStateGivesASaturatedTextAndAnUnsignedLoopIndex)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct SCase
    {
        const char* m_pName;
        bool m_bSaved; // resumed from data, else fresh with the duration
        f32 m_fTime;   // saved time left, or the duration
        i32 m_iLoopIndex;
        i32 m_iLoopCount;
        const char* m_pText; // at activation, then after one second
        const char* m_pLoops;
    };
    // NaN shows as 00:00 and never reaches an end. For 1e30 the seconds stop at the largest signed
    // 32-bit number: 35791394 * 60 + 7 = 2147483647. In the last row 0.5 seconds minus a full one
    // leaves -0.5, which carried into a new three-second loop gives 2.5, shown as 00:02.
    const SCase cases[] = {
        {"saved NaN", true, nan, 0, 0, "s:00:00 s:00:00", "i:0"},
        {"drawn NaN", false, nan, 0, 0, "s:00:00 s:00:00", "i:0"},
        {"saved 1e30", true, 1e30f, 0, 0, "s:35791394:07 s:35791394:07", "i:0"},
        // A loop count of -1 runs past the last signed index.
        {"last signed index", true, 0.5f, 0x7FFFFFFF, -1, "s:00:00 s:00:02", "i:2147483647 i:-2147483648"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qCEntityCpntTimerPersistentData* data = nullptr;
        if (c.m_bSaved)
        {
            data = static_cast<qCEntityCpntTimerPersistentData*>(m_oTimer.CreatePersistentData());
            m_oTimer.FillPersistentData(*data);
            // FillPersistentData marks the data as fresh, which would make the timer start over.
            // Clearing the flag makes it resume from the values set here.
            data->m_bFresh = false;
            data->m_fTimeLeft = c.m_fTime;
            data->m_fLoopDuration = 3.0f;
            data->m_iLoopIndex = c.m_iLoopIndex;
            data->m_iLoopCount = c.m_iLoopCount;
            m_vpData.Append(data);
        }
        else
            m_oTimer.m_oDuration.m_oDefault.SetFloat(c.m_fTime);
        // Built without entering the scene, so the listeners are in place before activation and
        // the first text and loop index are logged as well.
        Build(false);
        CValueLog text, loops;
        Listen("Timer", qCEntityCpntTimer::kTextValueId, text);
        Listen("Timer", qCEntityCpntTimer::kLoopIndexValueId, loops);
        m_pEntity->EnterScene();
        Run(1.0f);
        EXPECT_EQ(text.Joined(), c.m_pText);
        EXPECT_EQ(loops.Joined(), c.m_pLoops);
        EXPECT_TRUE(Timer()->IsActive());
        if (data)
        {
            // Compared as unsigned because adding 1 to 0x7FFFFFFF as a signed number would
            // overflow. With a loop count of 0 the index must stay as it was.
            EXPECT_EQ(static_cast<u32>(data->m_iLoopIndex), static_cast<u32>(c.m_iLoopIndex) + (c.m_iLoopCount ? 1u : 0u));
        }
        // The entity goes first, as the timer works on this data while it exists; only then is the
        // list cleared and the data deleted. For a fresh case the pointer is null and the delete
        // does nothing.
        m_pEntity.reset();
        m_vpData.Clear();
        delete data;
        // The settings are shared by all rounds, so the NaN duration of one case must not reach
        // the next.
        m_oTimer.m_oDuration.m_oDefault.SetFloat(3.0f);
    }
}

TEST_F(TimerTest, DeviationDrawsAroundTheDuration)
{
    m_oTimer.m_oDeviation.m_oDefault.SetFloat(1.0f);
    m_oTimer.m_oLoopCount.m_oDefault.SetInt(0);
    Build();
    // Running exactly the time left ends the loop without overshoot, so each round sees a newly
    // drawn duration. Around 3 with a deviation of 1, the values start at 2 and stay just below 4.
    for (int i = 0; i < 50; ++i)
    {
        const f32 duration = Timer()->GetLoopDuration();
        EXPECT_GE(duration, 2.0f);
        EXPECT_LE(duration, 3.9985f);
        Run(Timer()->GetTimeLeft());
    }
}

TEST_F(TimerTest, RespawnedTimerResumesFromItsPersistentData)
{
    qCEntityCpntPersistentData* made = m_oTimer.CreatePersistentData();
    auto* data = static_cast<qCEntityCpntTimerPersistentData*>(made);
    ASSERT_EQ(data->GetMetaClass(), qCEntityCpntTimerPersistentData::s_pMetaClass);
    m_oTimer.FillPersistentData(*data);
    EXPECT_TRUE(data->m_bFresh);
    m_vpData.Append(data);
    m_oTimer.m_oLoopCount.m_oDefault.SetInt(4);
    Build();
    // The first activation clears the flag, and from then on the data holds a running state that
    // can be resumed.
    EXPECT_FALSE(data->m_bFresh);
    // Four seconds are one full loop of three plus one second, hence 2.0 left at index 1. The data
    // follows the timer while it runs, not only when the scene is left.
    Run(1.0f, 4);
    EXPECT_FLOAT_EQ(data->m_fTimeLeft, 2.0f);
    EXPECT_EQ(data->m_iLoopIndex, 1);
    EXPECT_EQ(data->m_iLoopCount, 4);
    m_pEntity->LeaveScene();

    m_pEntity->EnterScene();
    EXPECT_FLOAT_EQ(Timer()->GetTimeLeft(), 2.0f);
    EXPECT_EQ(Timer()->GetLoopIndex(), 1);
    // Leaving and entering the scene resumes, but an explicit deactivation followed by an
    // activation starts from the beginning with the full duration and index 0.
    Timer()->Deactivate();
    Timer()->Activate();
    EXPECT_FLOAT_EQ(Timer()->GetTimeLeft(), 3.0f);
    EXPECT_EQ(Timer()->GetLoopIndex(), 0);
    m_pEntity.reset();
    delete data;
}

TEST(TimerStoredForm, SettingsAndDataRoundTripAndOldSettingsKeepTheirValues)
{
    EnsureMetaStarted();
    qCEntityCpntTimerSettings source;
    source.m_bRawFrameTime = true;
    source.m_bUnscaledPhase = true;
    source.m_oDuration.m_oDefault.SetFloat(7.0f);
    source.m_oLoopCount.m_oDefault.SetInt(3);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    {
        CRecordingLoader loader(records);
        qCEntityCpntTimerSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_TRUE(read.m_bRawFrameTime && read.m_bUnscaledPhase);
        EXPECT_EQ(read.m_oDuration.m_oDefault.GetFloat(), 7.0f);
        EXPECT_EQ(read.m_oLoopCount.m_oDefault.GetInt(), 3);
        EXPECT_EQ(loader.GetPosition(), records.size());
    }
    // Version 1.0: the base, a float duration, a u32 loop count, on-loop and on-end pickers.
    CRecords old;
    CRecordingSaver oldSaver(old);
    CJournalCpntSettings base("Old");
    ASSERT_TRUE(oldSaver.SerializeRoot(&base, "Root"));
    f32 duration = 2.5f;
    u32 loops = 6;
    qCEntityCpntPicker onLoop, onEnd;
    ASSERT_TRUE(oldSaver.SerializeFloat(duration, "") && oldSaver.SerializeUInt(loops, "") &&
                oldSaver.SerializeObject(onLoop, "") && oldSaver.SerializeObject(onEnd, ""));
    // The records were written by the present saver, so the version set for this type is what
    // selects the old layout.
    CRecordingLoader loader(old);
    loader.m_FileVersions[qCEntityCpntTimerSettings::kTypeId] = {1, 0};
    qCEntityCpntTimerSettings read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(loader.GetPosition(), old.size());
    EXPECT_EQ(read.m_oDuration.m_oDefault.GetFloat(), 2.5f);
    // The old layout has no deviation or frame time field, so these must end up at their neutral
    // values.
    EXPECT_EQ(read.m_oDeviation.m_oDefault.GetFloat(), 0.0f);
    EXPECT_EQ(read.m_oLoopCount.m_oDefault.GetInt(), 6);
    EXPECT_FALSE(read.m_bRawFrameTime);

    qCEntityCpntTimerPersistentData data;
    data.SetActive(true);
    data.m_fTimeLeft = 1.25f;
    data.m_iLoopIndex = 2;
    data.m_iLoopCount = -1;
    data.m_bFresh = true;
    CRecords dataRecords;
    CRecordingSaver dataSaver(dataRecords);
    ASSERT_TRUE(dataSaver.SerializeRoot(&data, "Root"));
    CRecordingLoader dataLoader(dataRecords);
    qCEntityCpntTimerPersistentData readData;
    // Preset to true so that the load has to clear it. The saved object was fresh as well, which
    // shows that the flag is not carried over: loaded data always counts as a state to resume.
    readData.m_bFresh = true;
    ASSERT_TRUE(dataLoader.SerializeRoot(&readData, "Root"));
    EXPECT_TRUE(readData.IsActive());
    EXPECT_EQ(readData.m_fTimeLeft, 1.25f);
    EXPECT_EQ(readData.m_iLoopIndex, 2);
    EXPECT_EQ(readData.m_iLoopCount, -1);
    EXPECT_FALSE(readData.m_bFresh);
}

TEST(TimerCheck, PausedPickerThatCanOnlyReadTrueIsAnError)
{
    EnsureMetaStarted();
    // Only a pause value with no source and a default of true is stuck for good. Either kind of
    // source is enough to drop the error, because its value may become false. A null message means
    // that no entry is expected.
    const struct
    {
        const char* description;
        bool pausedDefault;
        int source; // 0 none, 1 a component's value, 2 a global value
        const char* message;
    } kCases[] = {
        {"", true, 0, "T : Paused Timer picker has no value and default is set at true. Timer will not work."},
        {"Door", true, 0, "Door\\T : Paused Timer picker has no value and default is set at true. Timer will not work."},
        {"", false, 0, nullptr},
        {"", true, 1, nullptr},
        {"", true, 2, nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.description);
        qCEntityCpntTimerSettings settings;
        NameSettings(settings, "T");
        settings.m_sDescription = qCTStringRef<qChar>(c.description);
        settings.m_oPaused.m_oDefault.SetBool(c.pausedDefault);
        if (c.source == 1)
            settings.m_oPaused.SetSource("Door"_qs, 0x0FD2C966);
        if (c.source == 2)
            settings.m_oPaused.SetGlobalSource(7);
        qCCheckReport report;
        // Both calls write to one report, and a single entry is expected in total, so only one of
        // the two may raise the message.
        settings.Check(0, report, nullptr);
        settings.Check(1, report, nullptr);
        ASSERT_EQ(report.GetEntryCount(), c.message ? 1u : 0u);
        if (c.message)
        {
            EXPECT_EQ(report.GetEntry(0)->m_uSeverity, 2u);
            EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), c.message);
        }
    }
}
