/*
 * Runs a value animation component inside a small entity and checks the curve value, clock and
 * ratio it publishes. The fixture registers the settings once; a test then edits them, calls
 * Build, attaches a log to the outputs it watches, activates the component and steps the PreUpdate
 * phase. Logs are attached before Activate because activation itself publishes. The remaining
 * tests cover the stored settings, including the shorter version 1.0 layout, and a constant whose
 * float is chosen by the current performance profile.
 */
#include "EntityLogicTestSupport.h"

#include "app/PerformanceProfile.h"
#include "entity/EntityCpntPerformanceProfileValue.h"
#include "entity/EntityCpntValueAnim.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <cmath>

namespace
{
class ValueAnimTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oAnim, "Anim");
        PickCpnt(m_oAnim.m_oEndCpnt, "A");
        // Only the start time follows the source component. Until the source publishes, the
        // picker's default applies, which is why the tests can set start times through m_oDefault.
        PickSource(m_oAnim.m_oStartTime, qCEntityValueUnion::Type_Float);
        // Add comes before the tests edit m_oAnim, yet each Build sees the edits, so the entity
        // works from this very object and not from a snapshot taken here.
        Add(m_oAnim);
        Add(m_oA);
    }
    qCEntityCpntValueAnim* Anim() const { return Get<qCEntityCpntValueAnim>("Anim"); }
    void Run(f32 elapsed, int frames)
    {
        for (int i = 0; i < frames; ++i)
            m_oHost.RunPhase(EntityPhase_PreUpdate, elapsed);
    }

    qCEntityCpntValueAnimSettings m_oAnim;
};
} // namespace

TEST_F(ValueAnimTest, PlaysTheCurveAndEndsOrLoops)
{
    // The expected clock is frames * 0.25 * speed against a duration of 2. Four frames give 1 and
    // ratio 0.5; nine give 2.25, which is held at 2 and ends the animation; with looping, ten give
    // 2.5, which wraps to 0.5. Speed 0 keeps publishing zeros and never ends.
    const struct
    {
        bool loop;
        f32 speed;
        int frames;
        const char* last; // value, clock, ratio of the last frame
        bool active;
    } kCases[] = {
        {false, 1.0f, 4, "f:0.5 f:1 f:0.5", true},
        {false, 1.0f, 9, "f:1 f:2 f:1", false},
        {true, 1.0f, 10, "f:0.25 f:0.5 f:0.25", true},
        {false, 2.0f, 2, "f:0.5 f:1 f:0.5", true},
        {true, 0.0f, 3, "f:0 f:0 f:0", true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.loop << " " << c.speed << " " << c.frames);
        m_oAnim.m_bLoop = c.loop;
        m_oAnim.m_oSpeed.m_oDefault.SetFloat(c.speed);
        Build();
        CValueLog log;
        Listen("Anim", qCEntityCpntValueAnim::kFirstTypedValueId, log);
        Listen("Anim", qCEntityCpntValueAnim::kClockValueId, log);
        Listen("Anim", qCEntityCpntValueAnim::kRatioValueId, log);
        CJournalCpnt::s_sJournal.clear();
        Anim()->Activate();
        // Activation publishes all three outputs before any frame has run. The 11 characters
        // compared are exactly those three entries.
        EXPECT_EQ(log.Joined().substr(0, 11), "f:0 f:0 f:0");
        Run(0.25f, c.frames);
        ASSERT_GE(log.m_vValues.size(), 3u);
        // One update adds three entries in the order value, clock, ratio, so the last three belong
        // to the final frame.
        const std::string last = log.m_vValues[log.m_vValues.size() - 3] + " " + log.m_vValues[log.m_vValues.size() - 2] +
                                 " " + log.m_vValues.back();
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(Anim()->IsActive(), c.active);
        // The end component is activated only when the animation finishes by itself; a case that
        // is still running leaves the journal empty.
        EXPECT_EQ(CJournalCpnt::s_sJournal, c.active ? "" : "A+ ");
        // The entity goes before the next pass edits the settings and builds again, and while the
        // log it publishes to is still alive.
        m_pEntity.reset();
    }
}

TEST_F(ValueAnimTest, StartTimesDurationsAndColours)
{
    // With duration 2, a start of 5 wraps to 1 when looping (5 - 2 * 2), and is held at 2 when
    // not, which ends the animation during activation. A zero duration or a negative start
    // publishes nothing and leaves the component inactive.
    const struct
    {
        bool loop;
        f32 start, duration;
        const char* published;
        bool active;
    } kCases[] = {
        {true, 5.0f, 2.0f, "f:1 f:0.5", true},
        {false, 5.0f, 2.0f, "f:2 f:1", false},
        {true, 0.0f, 0.0f, "", false},
        {true, -1.0f, 2.0f, "", false},
    };
    for (const auto& c : kCases)
    {
        m_oAnim.m_bLoop = c.loop;
        m_oAnim.m_oStartTime.m_oDefault.SetFloat(c.start);
        m_oAnim.m_oDuration.m_oDefault.SetFloat(c.duration);
        Build();
        CValueLog log;
        Listen("Anim", qCEntityCpntValueAnim::kClockValueId, log);
        Listen("Anim", qCEntityCpntValueAnim::kRatioValueId, log);
        Anim()->Activate();
        EXPECT_EQ(log.Joined(), c.published) << c.start << " " << c.duration;
        EXPECT_EQ(Anim()->IsActive(), c.active);
        m_pEntity.reset();
    }

    // A changed start time moves the clock at once, active or not.
    m_oAnim.m_oStartTime.m_oDefault.SetFloat(0.0f);
    m_oAnim.m_iValueType = qCEntityValueUnion::Type_Color;
    Build();
    Anim()->Activate();
    EXPECT_TRUE(Anim()->GetValue().GetColor() == qCColor(1, 1, 1, 1));
    // No phase runs here: the publish alone moves the clock to 1, halfway through the duration of
    // 2 left by the last case. The red channel has then dropped from 1 to 0.5 while alpha stays at
    // 1.
    Source()->Publish(qCEntityValueUnion(1.0f));
    EXPECT_FLOAT_EQ(Anim()->GetClock(), 1.0f);
    const qCColor half = Anim()->GetValue().GetColor();
    EXPECT_NEAR(half.m_fR, 0.5f, 1e-5f);
    EXPECT_EQ(half.m_fA, 1.0f);
    // Only the output of the configured type exists. The colour output sits 4 past the first typed
    // id, and the float output answers null.
    EXPECT_NE(Anim()->GetValueListeners(qCEntityCpntValueAnim::kFirstTypedValueId + 4), nullptr);
    EXPECT_EQ(Anim()->GetValueListeners(qCEntityCpntValueAnim::kFirstTypedValueId), nullptr);
}

TEST_F(ValueAnimTest, RandomStartIsAThousandthOfTheDurationStep)
{
    m_oAnim.m_bRandomStart = true;
    m_oAnim.m_oDuration.m_oDefault.SetFloat(4.0f);
    Build();
    // Each activation draws a new start, so several are sampled. With duration 4 a step is 0.004,
    // and the clock must be a whole number of steps below 4; the tolerance absorbs float division
    // error.
    for (int i = 0; i < 20; ++i)
    {
        Anim()->Activate();
        const f32 steps = Anim()->GetClock() / 0.004f;
        EXPECT_NEAR(steps, std::round(steps), 1e-2f);
        EXPECT_LT(Anim()->GetClock(), 4.0f);
        Anim()->Deactivate();
    }
    // A random start ignores start-time changes.
    Source()->Publish(qCEntityValueUnion(3.0f));
    EXPECT_FALSE(Anim()->GetClock() == 3.0f);
}

TEST(ValueAnimStoredForm, RoundTripsAndOldDataKeepsLaterDefaults)
{
    EnsureMetaStarted();
    qCEntityCpntValueAnimSettings source;
    source.m_bLoop = false;
    source.m_iValueType = qCEntityValueUnion::Type_Color;
    source.m_bUnscaled = true;
    source.m_oDuration.m_oDefault.SetFloat(7.0f);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    CRecordingLoader loader(records);
    qCEntityCpntValueAnimSettings read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    // Reading must use up every record. A field written but not read, or read in another order,
    // would show up here or in the values below.
    EXPECT_EQ(loader.GetPosition(), records.size());
    EXPECT_FALSE(read.m_bLoop);
    EXPECT_TRUE(read.m_bUnscaled);
    EXPECT_EQ(read.m_iValueType, qCEntityValueUnion::Type_Color);
    EXPECT_EQ(read.m_oDuration.m_oDefault.GetFloat(), 7.0f);

    // Version 1.0 ends after the loop flag.
    CRecords old;
    CRecordingSaver oldSaver(old);
    // These settings supply the leading records that component settings have in common; the
    // animation's own fields follow in stored order, and && keeps that order.
    CJournalCpntSettings base("Old");
    qCEntityCpntValueAnimSettings fresh;
    bool randomStart = true, loop = false;
    ASSERT_TRUE(oldSaver.SerializeRoot(&base, "Root") && fresh.m_oCurve.Serialize(oldSaver) &&
                oldSaver.SerializeObject(fresh.m_oDuration, "") && oldSaver.SerializeObject(fresh.m_oStartTime, "") &&
                oldSaver.SerializeBool(randomStart, "") && oldSaver.SerializeBool(loop, ""));
    CRecordingLoader oldLoader(old);
    oldLoader.m_FileVersions[qCEntityCpntValueAnimSettings::kTypeId] = {1, 0};
    qCEntityCpntValueAnimSettings readOld;
    ASSERT_TRUE(oldLoader.SerializeRoot(&readOld, "Root"));
    EXPECT_EQ(oldLoader.GetPosition(), old.size());
    EXPECT_TRUE(readOld.m_bRandomStart);
    EXPECT_FALSE(readOld.m_bLoop);
    // Speed and value type come after the point where version 1.0 stops, so they must keep their
    // defaults.
    EXPECT_EQ(readOld.m_oSpeed.m_oDefault.GetFloat(), 1.0f);
    EXPECT_EQ(readOld.m_iValueType, 0);
}

TEST_F(EntityLogicTest, PerformanceProfileValuePublishesTheCurrentProfilesFloatAtActivation)
{
    qCEntityCpntFloatPerformanceProfileConstantValueSettings settings;
    NameSettings(settings, "Profiled");
    // Profile i holds i + 1, so profile 1 publishes 2 and profile 2 publishes 3.
    for (u32 i = 0; i < kPerformanceProfileCount; ++i)
        settings.m_oValue.GetForProfile(i) = static_cast<f32>(i + 1);
    Add(settings);
    Build();
    CValueLog log;
    Listen("Profiled", qCEntityCpntFloatPerformanceProfileConstantValue::kValueId, log);
    const u32 previous = GetPerformanceProfile();
    SetPerformanceProfile(1);
    Find("Profiled")->Activate();
    // Switching profile while the component is active publishes nothing; the new value appears
    // only at the next activation.
    SetPerformanceProfile(2);
    EXPECT_EQ(log.Joined(), "f:2");
    Find("Profiled")->Deactivate();
    Find("Profiled")->Activate();
    EXPECT_EQ(log.Joined(), "f:2 f:3");
    // The profile is global state, so it is put back for the tests that run afterwards.
    SetPerformanceProfile(previous);

    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&settings, "Root"));
    CRecordingLoader loader(records);
    qCEntityCpntFloatPerformanceProfileConstantValueSettings read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_oValue.GetForProfile(2), 3.0f);
}
