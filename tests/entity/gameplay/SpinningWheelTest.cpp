// The spinning wheel driven by a journal component's activity (its is-active value), stepped by
// the test host's step phase.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/SpinningWheel.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
// Builds a wheel controller next to two journal components and steps them by hand. The activity of
// one journal component switches the spinning on and off; the other is activated by the wheel once
// it has come to rest, which leaves an entry in a static journal string. A test changes the
// fixture's settings first and then calls Make, which builds the components from them. Further
// tests cover the wrapping of angles, activation at start-up and the stored form.
constexpr f32 kHalfPi = 1.5707964f;

class SpinningWheelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The journal is static and outlives a test, so entries left by an earlier one are dropped
        // here.
        CJournalCpnt::s_sJournal.clear();
        m_oWheel.m_oName.SetNameString("wheel"_qs);
        // Spinning while "spin" is active.
        m_oWheel.m_oSpinningPicker.SetSource("spin"_qs, i32(qIEntityCpnt::kActiveValueId));
        m_oWheel.m_oOnStopCpntPicker.m_oMainId.SetNameString("stopped"_qs);
        // With 0 the wheel takes its target speed at once, so ten steps of 0.1 s at speed 1 turn
        // it by 1 rad.
        m_oWheel.m_oAccelerationPicker.m_oDefault.SetFloat(0.0f);
    }

    void Make()
    {
        m_vpSettings.Clear();
        // The order fixes the indexes that Wheel and Spin rely on: wheel 0, spin 1, stopped 2.
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oWheel, &m_oSpin, &m_oStopped})
            m_vpSettings.Append(s);
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
    }
    qCEntityCpntSpinningWheelController* Wheel() const
    {
        return static_cast<qCEntityCpntSpinningWheelController*>(m_pEntity->GetCpnts()[0]);
    }
    qIEntityCpnt* Spin() const { return m_pEntity->GetCpnts()[1]; }
    void Steps(u32 count)
    {
        for (u32 i = 0; i < count; ++i)
            m_oHost.RunPhase(EntityPhase_Step, 0.1f);
    }
    // Steps until the wheel leaves the phase (at most 1000 steps); the number of steps.
    u32 StepsToStop()
    {
        u32 steps = 0;
        // The cap ends the loop for a wheel that does not settle. A result of 1000 then counts as
        // no stop, so tests that check it ask for less.
        while (Wheel()->IsPhaseRegistered(EntityPhase_Step) && steps < 1000)
        {
            Steps(1);
            ++steps;
        }
        return steps;
    }

    CTestEntityHost m_oHost;
    qCEntityCpntSpinningWheelControllerSettings m_oWheel;
    CJournalCpntSettings m_oSpin{"spin"};
    CJournalCpntSettings m_oStopped{"stopped"};
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    // The last member, so it is destroyed first, while the host and the settings it was built from
    // still exist.
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(SpinningWheelTest, StopsOnTheNextNotchAhead)
{
    struct Case
    {
        const char* name;
        f32 reference;
        f32 speed;
        f32 notch;
        f32 stopAngle;
    };
    // In the last row the wheel stands at 1.3 when it is told to stop, so going on forward to 0.3
    // takes 2 pi - 1 = 5.28 rad, nearly a whole turn.
    const Case cases[] = {
        // Forward through 1.0 rad: the next notch is pi/2.
        {"forward", 0.0f, 1.0f, kHalfPi, kHalfPi},
        // Backward from 0.3 to -0.7: the grid 0.3 + k pi/2 has -1.2708 next.
        {"backward off the origin", 0.3f, -1.0f, kHalfPi, 0.3f - kHalfPi},
        // Without a grid the wheel stops at the reference.
        {"no notch", 0.3f, 1.0f, 0.0f, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_oWheel.m_oReferenceAnglePicker.m_oDefault.SetFloat(c.reference);
        m_oWheel.m_oSpinSpeedPicker.m_oDefault.SetFloat(c.speed);
        m_oWheel.m_fNotchAngle = c.notch;
        Make();
        Wheel()->Activate();
        EXPECT_FALSE(Wheel()->IsPhaseRegistered(EntityPhase_Step)) << "idle while not spinning";
        // This changes the value that the wheel's picker reads, which is what starts the wheel;
        // nothing is called on the wheel itself.
        Spin()->Activate();
        Steps(10);
        // No acceleration: the target speed at once.
        EXPECT_EQ(Wheel()->GetSpeed(), c.speed);
        EXPECT_NEAR(Wheel()->GetAngle(), c.reference + c.speed * 1.0f, 1e-5f);
        Spin()->Deactivate();
        // Spin writes to the same journal, so its entries are cleared after its last change and
        // before the stopping steps. The comparison below then sees only what the stop adds.
        CJournalCpnt::s_sJournal.clear();
        EXPECT_NEAR(Wheel()->GetStopAngle(), c.stopAngle, 1e-5f);
        EXPECT_LT(StepsToStop(), 1000u);
        // Equal, not merely near: the wheel is set on the stop angle at the end instead of passing
        // it.
        EXPECT_EQ(Wheel()->GetAngle(), Wheel()->GetStopAngle());
        EXPECT_EQ(Wheel()->GetSpeed(), 0.0f);
        EXPECT_EQ(CJournalCpnt::s_sJournal, "stopped+ ");
        m_pEntity.reset();
    }
}

// From angle 1.0 the notch at pi/2 is 0.571 ahead, less than the stop range of 3, so the slowdown
// is spread over that 0.571. The first step still runs at 1 and covers 0.1; the second runs at
// 0.471 / 0.571 = 0.825.
TEST_F(SpinningWheelTest, StopSlowsWithTheRemainingAngle)
{
    // Stop range larger than the way left: the speed falls linearly with the remaining angle.
    m_oWheel.m_oSpinSpeedPicker.m_oDefault.SetFloat(1.0f);
    m_oWheel.m_fNotchAngle = kHalfPi;
    m_oWheel.m_oStopRangePicker.m_oDefault.SetFloat(3.0f);
    Make();
    Wheel()->Activate();
    Spin()->Activate();
    Steps(10);
    Spin()->Deactivate();
    const f32 span = Wheel()->GetStopAngle() - Wheel()->GetAngle();
    Steps(1);
    EXPECT_FLOAT_EQ(Wheel()->GetSpeed(), 1.0f) << "the whole way is left at the first step";
    // Taken before the step, as the speed of a step comes from the way left at its start.
    const f32 left = Wheel()->GetStopAngle() - Wheel()->GetAngle();
    Steps(1);
    EXPECT_NEAR(Wheel()->GetSpeed(), left / span, 1e-5f);
    EXPECT_LT(Wheel()->GetSpeed(), 1.0f);
    StepsToStop();
    EXPECT_EQ(Wheel()->GetAngle(), Wheel()->GetStopAngle());
}

// The range runs from -pi up to but not including pi: pi itself becomes about -pi, while -pi
// stays. 7 becomes 7 - 2 pi = 0.717, and infinities and NaN give 0.
TEST(SpinningWheelWrap, FarAnglesComeIntoRangeAndNearOnesKeepTheirWrap)
{
    const f32 twoPi = 6.2831855f;
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    const struct
    {
        f32 m_fAngle;
        f32 m_fWrapped;
    } exact[] = {{0.5f, 0.5f}, {7.0f, 7.0f - twoPi}, {-7.0f, -7.0f + twoPi}, {3.1415927f, 3.1415927f - twoPi},
                 {-3.1415927f, -3.1415927f}, {inf, 0.0f}, {-inf, 0.0f}, {nan, 0.0f}};
    // Near angles must match a single f32 step of 2 pi exactly, so a way of wrapping that rounds
    // differently fails here.
    for (const auto& row : exact)
        EXPECT_EQ(qCEntityCpntSpinningWheelController::WrapAngle(row.m_fAngle), row.m_fWrapped) << row.m_fAngle;
    // Beyond 2^27 a step of 2 pi no longer changes the angle.
    for (const f32 far : {1e30f, -1e30f, 3.0e38f, 1.4e8f, -2.0e9f})
    {
        // 1.4e8 lies just past 2^27 = 134217728, where neighbouring floats are 16 apart.
        // Subtracting 6.28 rounds back to the same number, so a loop of such steps would not end.
        const f32 wrapped = qCEntityCpntSpinningWheelController::WrapAngle(far);
        EXPECT_GE(wrapped, -3.1415927f) << far;
        EXPECT_LT(wrapped, 3.1415927f) << far;
    }
}

TEST_F(SpinningWheelTest, AFarReferenceAngleStillStartsAndStopsOnTheGrid)
{
    m_oWheel.m_oReferenceAnglePicker.m_oDefault.SetFloat(1e30f);
    m_oWheel.m_oSpinSpeedPicker.m_oDefault.SetFloat(1.0f);
    m_oWheel.m_fNotchAngle = kHalfPi;
    Make();
    Wheel()->Activate();
    const f32 start = Wheel()->GetAngle();
    // Floats near 1e30 are 2^76 apart, so the number says little as an angle, but the wheel and
    // the direct call must agree on it.
    EXPECT_EQ(start, qCEntityCpntSpinningWheelController::WrapAngle(1e30f));
    Spin()->Activate();
    Steps(10);
    Spin()->Deactivate();
    // The stop angle has to be in the same range as the wheel's angle; a full turn between them
    // would keep the two from comparing equal.
    EXPECT_GE(Wheel()->GetStopAngle(), -3.1415927f);
    EXPECT_LT(Wheel()->GetStopAngle(), 3.1415927f);
    EXPECT_LT(StepsToStop(), 1000u);
    EXPECT_EQ(Wheel()->GetAngle(), Wheel()->GetStopAngle());
    EXPECT_EQ(Wheel()->GetSpeed(), 0.0f);
}

TEST_F(SpinningWheelTest, StartUpActivationSpinsAtFullSpeed)
{
    // Without a source the picker falls back on its default, so the spin component plays no part
    // here.
    m_oWheel.m_oSpinningPicker.SetSource(""_qs, qCEntityCpntValuePicker::kNoValue);
    m_oWheel.m_oSpinningPicker.m_oDefault.SetBool(true);
    m_oWheel.m_oSpinSpeedPicker.m_oDefault.SetFloat(2.0f);
    m_oWheel.m_bInitiallyActive = true;
    Make();
    ASSERT_TRUE(Wheel()->IsActive());
    // No step has run yet: activation at start-up sets the full speed directly. The later Activate
    // begins at 0 and leaves the speed to the registered step phase.
    EXPECT_EQ(Wheel()->GetSpeed(), 2.0f);
    Wheel()->Deactivate();
    Wheel()->Activate();
    EXPECT_EQ(Wheel()->GetSpeed(), 0.0f);
    EXPECT_TRUE(Wheel()->IsPhaseRegistered(EntityPhase_Step));
}

TEST_F(SpinningWheelTest, StoredFormAndRegistration)
{
    m_oWheel.m_fNotchAngle = 0.5f;
    m_oWheel.m_oStopRangePicker.m_oDefault.SetFloat(2.0f);
    const std::string text = SaveToText(m_oWheel);
    qCEntityCpntSpinningWheelControllerSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_fNotchAngle, 0.5f);
    EXPECT_EQ(read.m_oStopRangePicker.m_oDefault.GetFloat(), 2.0f);
    EXPECT_EQ(read.m_oSpinningPicker.m_iValueId, i32(qIEntityCpnt::kActiveValueId));

    // Minor 1 has no notch angle.
    std::string older = text;
    // Both edits are asserted, since a text left unchanged would not test the older form.
    ASSERT_TRUE(SetRecordedVersion(older, "qCEntityCpntSpinningWheelControllerSettings", "1.1")) << older;
    ASSERT_TRUE(ReplaceOnce(older, "f|=0.5\n", "")) << older;
    qCEntityCpntSpinningWheelControllerSettings old;
    ASSERT_TRUE(LoadFromText(older, old)) << older;
    // An older wheel reads 0, which means no grid: it stops at its reference angle.
    EXPECT_EQ(old.m_fNotchAngle, 0.0f);
    EXPECT_EQ(old.m_oStopRangePicker.m_oDefault.GetFloat(), 2.0f);

    // Version 1.2 of the settings is the one with the notch angle, one minor above the 1.1 text
    // loaded above.
    const qSExpectedClass rows[] = {
        {"qCEntityCpntSpinningWheelControllerSettings", 0x13827E7Fu, "qIEntityCpntSettings", {1, 2},
         "Spinning Wheel Controller"},
        {"qCEntityCpntSpinningWheelController", 0x1382ACA3u, "qIEntityCpnt", {1, 0}, ""},
    };
    for (const qSExpectedClass& row : rows)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);
    EXPECT_EQ(std::string(GetCategory(FindMetaClassById(0x13827E7Fu)).GetName().CStr()), "Common Controller");
}
