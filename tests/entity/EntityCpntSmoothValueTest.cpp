/*
 * Checks a component that moves a value toward a target at constant speed while active, stepping
 * when its phase runs and publishing both the value and whether the target is reached. Tests edit
 * the settings, call Build, attach listeners, activate, and then advance time by hand through
 * RunPhase, so the steps are exact and repeatable. The fixture takes the target from Source(),
 * with 1.0 standing in until something is published. The last test leaves the entity aside and
 * covers the stored form, including a class name and a layout that differ from the current ones.
 */
#include "EntityLogicTestSupport.h"

#include "entity/EntityCpntSmoothValue.h"
#include "serialisation/RecordingSerializerTestSupport.h"

namespace
{
class SmoothValueTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oSmooth, "Smooth");
        PickSource(m_oSmooth.m_oTarget, qCEntityValueUnion::Type_Float);
        m_oSmooth.m_oTarget.m_oDefault.SetFloat(1.0f);
        Add(m_oSmooth);
    }
    qCEntityCpntSmoothValue* Smooth() const { return Get<qCEntityCpntSmoothValue>("Smooth"); }

    qCEntityCpntSmoothValueSettings m_oSmooth;
};
} // namespace

TEST_F(SmoothValueTest, FloatApproachesTheTargetAtConstantSpeed)
{
    // Activation publishes one pair and the five runs one pair each, which makes six. At speed 1 a
    // run of 0.25 moves the value by 0.25, so the fourth run reaches 1 and the fifth stays there.
    // Speed 0 holds the value, and reached is then true only if it began on the target. A negative
    // speed moves away: 0.5, 0.25, 0, -0.25.
    const struct
    {
        f32 initial, speed;
        const char* published;
    } kCases[] = {
        {0.0f, 1.0f, "f:0 b:0 f:0.25 b:0 f:0.5 b:0 f:0.75 b:0 f:1 b:1 f:1 b:1"},
        {0.0f, 0.0f, "f:0 b:0 f:0 b:0 f:0 b:0 f:0 b:0 f:0 b:0 f:0 b:0"},
        {1.0f, 0.0f, "f:1 b:1 f:1 b:1 f:1 b:1 f:1 b:1 f:1 b:1 f:1 b:1"},
        {0.5f, -1.0f, "f:0.5 b:0 f:0.25 b:0 f:0 b:0 f:-0.25 b:0 f:-0.5 b:0 f:-0.75 b:0"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.published);
        m_oSmooth.m_oInitialValue.m_oDefault.SetFloat(c.initial);
        m_oSmooth.m_oSpeed.m_oDefault.SetFloat(c.speed);
        Build();
        CValueLog log;
        Listen("Smooth", qCEntityCpntSmoothValue::kValueId, log);
        Listen("Smooth", qCEntityCpntSmoothValue::kReachedValueId, log);
        Smooth()->Activate();
        EXPECT_TRUE(Smooth()->IsPhaseRegistered(EntityPhase_PostUpdate));
        // Steps of 0.25 have exact binary values, so the published text can be compared literally
        // without rounding noise.
        for (int i = 0; i < 5; ++i)
            m_oHost.RunPhase(EntityPhase_PostUpdate, 0.25f);
        EXPECT_EQ(log.Joined(), c.published);
        Smooth()->Deactivate();
        EXPECT_FALSE(Smooth()->IsPhaseRegistered(EntityPhase_PostUpdate));
        m_pEntity.reset();
    }
}

TEST_F(SmoothValueTest, TargetChangesRedirectAndUnscaledTimeIgnoresTheTimeFactor)
{
    m_oSmooth.m_bUnscaled = true;
    Build();
    // A factor of 0 would freeze a scaled phase. The unscaled one still gets its full 0.5 seconds
    // and moves from 0 to 0.5.
    m_pEntity->SetTimeFactor(0.0f);
    Smooth()->Activate();
    EXPECT_TRUE(Smooth()->IsPhaseRegistered(EntityPhase_Unscaled));
    m_oHost.RunPhase(EntityPhase_Unscaled, 0.5f);
    EXPECT_FLOAT_EQ(Smooth()->GetCurrentFloat(), 0.5f);
    // The new target takes effect from the current value, not from the initial one: 0.5 moves down
    // by 0.5 and gives 0.
    Source()->Publish(qCEntityValueUnion(-1.0f));
    m_oHost.RunPhase(EntityPhase_Unscaled, 0.5f);
    EXPECT_FLOAT_EQ(Smooth()->GetCurrentFloat(), 0.0f);
}

TEST_F(SmoothValueTest, ColourComponentsMoveIndependently)
{
    m_oSmooth.m_iValueType = qCEntityValueUnion::Type_Color;
    m_oSmooth.m_oInitialValue.m_oDefault.SetColor(qCColor(1, 1, 1, 1));
    // A fresh picker drops the source chosen in SetUp, so the target is the fixed default colour
    // set next.
    m_oSmooth.m_oTarget = qCEntityCpntValuePicker();
    m_oSmooth.m_oTarget.m_oDefault.SetColor(qCColor(0, 0, 0, 1));
    m_oSmooth.m_oSpeed.m_oDefault.SetFloat(2.0f);
    Build();
    CValueLog reached;
    Listen("Smooth", qCEntityCpntSmoothValue::kReachedValueId, reached);
    // With colour as the value type, this typed id leads to the same listener list as the general
    // value id, while the first typed id has no list.
    EXPECT_EQ(Smooth()->GetValueListeners(qCEntityCpntSmoothValue::kFirstTypedValueId + 4),
              Smooth()->GetValueListeners(qCEntityCpntSmoothValue::kValueId));
    EXPECT_EQ(Smooth()->GetValueListeners(qCEntityCpntSmoothValue::kFirstTypedValueId), nullptr);
    Smooth()->Activate();
    // Speed 2 for 0.125 seconds moves a component by 0.25, so 1 becomes 0.75. Alpha starts on its
    // target and stays at 1.
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.125f);
    EXPECT_TRUE(Smooth()->GetCurrentColor() == qCColor(0.75f, 0.75f, 0.75f, 1.0f));
    for (int i = 0; i < 3; ++i)
        m_oHost.RunPhase(EntityPhase_PostUpdate, 0.125f);
    EXPECT_TRUE(Smooth()->GetCurrentColor() == qCColor(0, 0, 0, 1));
    // One entry comes from activation and four from the runs. Reached turns true only when the
    // last component has arrived, after 4 x 0.25.
    EXPECT_EQ(reached.Joined(), "b:0 b:0 b:0 b:0 b:1");
}

TEST(SmoothValueStoredForm, FormerNameAndFloatSpeedLoad)
{
    EnsureMetaStarted();
    qCEntityCpntSmoothValueSettings settings;
    qSClassInfoUpgrade record;
    record.m_sFileName.Assign("qCEntityCpntSmoothFloatSettings"_qs);
    record.m_sExpectedName.Assign("qCEntityCpntSmoothValueSettings"_qs);
    // The upgrade rewrites the record in place: the file name becomes the current class name, and
    // the file id is filled in to match.
    ASSERT_TRUE(settings.UpgradeClassInfo(record));
    EXPECT_TRUE(record.m_sFileName == "qCEntityCpntSmoothValueSettings"_qs);
    EXPECT_EQ(record.m_uFileId, qCEntityCpntSmoothValueSettings::kTypeId);

    qCEntityCpntSmoothValueSettings source;
    source.m_oTarget.m_oDefault.SetFloat(4.0f);
    source.m_iValueType = qCEntityValueUnion::Type_Color;
    source.m_bUnscaled = true;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    {
        CRecordingLoader loader(records);
        qCEntityCpntSmoothValueSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_iValueType, qCEntityValueUnion::Type_Color);
        EXPECT_TRUE(read.m_bUnscaled);
        EXPECT_EQ(loader.GetPosition(), records.size());
    }
    // Version 1.0: initial, target, a float speed; nothing after.
    source.m_iValueType = 0;
    CRecords old;
    CRecordingSaver oldSaver(old);
    // Only the base part is wanted from this object: written as the root, it supplies the records
    // that come ahead of the smooth value's own fields.
    CJournalCpntSettings base("Old");
    f32 speed = 3.0f;
    // The order of these calls is the 1.0 layout. && runs them left to right and stops at the
    // first failure.
    ASSERT_TRUE(oldSaver.SerializeRoot(&base, "Root") && oldSaver.SerializeObject(source.m_oInitialValue, "") &&
                oldSaver.SerializeObject(source.m_oTarget, "") && oldSaver.SerializeFloat(speed, ""));
    CRecordingLoader loader(old);
    loader.m_FileVersions[qCEntityCpntSmoothValueSettings::kTypeId] = {1, 0};
    qCEntityCpntSmoothValueSettings read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(loader.GetPosition(), old.size());
    EXPECT_EQ(read.m_oTarget.m_oDefault.GetFloat(), 4.0f);
    // The plain float lands in the default of the speed picker, so old data keeps its constant
    // speed.
    EXPECT_EQ(read.m_oSpeed.m_oDefault.GetFloat(), 3.0f);
    EXPECT_EQ(read.m_iValueType, 0);
    EXPECT_FALSE(read.m_bUnscaled);
}
