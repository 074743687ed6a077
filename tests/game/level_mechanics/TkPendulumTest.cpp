// The pendulum: hanging still, swinging with damping, pushed back past its largest angle, restarted
// by a teleport, finite with a rope of no length, and its stored layouts.
#include "game/level_mechanics/TkPendulum.h"

#include "app/SettingsTestSupport.h"
#include "entity/Entity.h"
#include "game/player/TkPlayerTestSupport.h"
#include "maths/Quaternion.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Fixture for one pendulum on a test entity. A test changes m_oSettings first, then calls Start,
// then runs PostUpdate frames by hand and reads the weight's position and velocity. Settings must
// be final before Start, which builds and activates the component.
class TkPendulumTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oSettings, "pendulum");
        // The weight hangs at the entity, so the first frame carries it by nothing.
        m_oSettings.m_oPivot.m_oDefault.SetVec3(qCVec3(0.0f, 1.0f, 0.0f));
    }
    // The order matters: the settings are added before Build, and the component can only be looked
    // up and activated once Build has made it.
    void Start()
    {
        Add(m_oSettings);
        Build();
        Pendulum()->Activate();
    }
    qCTkEntityCpntPendulum* Pendulum() const { return Get<qCTkEntityCpntPendulum>("pendulum"); }
    // The angle between the rope and straight down.
    f32 Angle() const
    {
        // Measured from the pivot that SetUp places, so it holds only while the entity hasn't
        // moved. A rope of (1, 0, 0) gives acos(0), a quarter turn. The clamp keeps a ratio
        // rounded just past 1 from turning acos into NaN.
        const qCVec3 rope = Pendulum()->GetWeightPosition() - qCVec3(0.0f, 1.0f, 0.0f);
        return std::acos(std::clamp(-rope.m_fY / std::sqrt(rope.GetSquaredNorm()), -1.0f, 1.0f));
    }

    qCTkEntityCpntPendulumSettings m_oSettings;
};
} // namespace

TEST_F(TkPendulumTest, ByDefaultItHangsStillBelowThePivot)
{
    Start();
    // Listening starts before the first frame, so ten frames must give exactly ten rope values.
    Listen(Pendulum(), qCTkEntityCpntPendulum::kRopeValueId, m_aoLogs[0]);
    for (int i = 0; i < 10; ++i)
        m_oHost.RunPhase(EntityPhase_PostUpdate, 0.05f);
    EXPECT_NEAR(Pendulum()->GetWeightPosition().m_fY, 0.0f, 1e-5f);
    EXPECT_NEAR(Pendulum()->GetWeightPosition().m_fX, 0.0f, 1e-5f);
    EXPECT_EQ(Pendulum()->GetVelocity().GetSquaredNorm(), 0.0f);
    ASSERT_EQ(m_aoLogs[0].m_vValues.size(), 10u);
    EXPECT_EQ(m_aoLogs[0].m_vValues.back(), "(0 -1 0)");
}

TEST_F(TkPendulumTest, ASwingIsDampedAcrossTheRope)
{
    m_oSettings.m_oInitialVelocity.m_oDefault.SetVec3(qCVec3(2.0f, 0.0f, 0.0f));
    Start();
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.01f);
    const qCVec3 v = Pendulum()->GetVelocity();
    // One frame of 0.01 s at a damping of 0.5 takes 2.0 down to 1.99.
    EXPECT_NEAR(std::sqrt(v.GetSquaredNorm()), 2.0f * (1.0f - 0.5f * 0.01f), 0.01f);
    const qCVec3 rope = Pendulum()->GetWeightPosition() - qCVec3(0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(rope.Dot(v), 0.0f, 1e-4f) << "only the part across the rope stays";
    EXPECT_NEAR(rope.GetSquaredNorm(), 1.0f, 1e-5f);
    // It swings out, turns back and passes below the pivot the other way.
    f32 lowestX = 1.0f;
    // Two seconds of frames; the lowest X starts above zero, so only a real swing to the other
    // side can bring it under -0.05.
    for (int i = 0; i < 200; ++i)
    {
        m_oHost.RunPhase(EntityPhase_PostUpdate, 0.01f);
        lowestX = std::min(lowestX, Pendulum()->GetWeightPosition().m_fX);
    }
    EXPECT_LT(lowestX, -0.05f);
}

TEST_F(TkPendulumTest, PastTheLargestAngleItIsPushedBackAtALimitedSpeedAndStopped)
{
    m_oSettings.m_oMaxAngle.m_oDefault.SetFloat(0.5f);
    m_oSettings.m_oInitialVelocity.m_oDefault.SetVec3(qCVec3(200.0f, 0.0f, 0.0f));
    Start();
    // The frame first swings the rope to about 1.106 rad, then gives back at most 0.314, which
    // leaves about 0.791, still beyond the limit of 0.5.
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.01f);
    // Two metres out (and the frame's fall below) on a one-metre rope, less 10 pi x 0.01.
    EXPECT_NEAR(Angle(), std::atan2(2.0f, 1.0f + 39.24f * 0.01f * 0.01f) - 0.31415928f, 1e-4f);
    EXPECT_EQ(Pendulum()->GetVelocity().GetSquaredNorm(), 0.0f);
    // The 0.291 left is less than one more push of 0.314, so five frames are ample.
    for (int i = 0; i < 5; ++i)
        m_oHost.RunPhase(EntityPhase_PostUpdate, 0.01f);
    EXPECT_LE(Angle(), 0.5f + 1e-4f);
}

TEST_F(TkPendulumTest, ATeleportRestartsAtTheEntityAndNoRopeStaysFinite)
{
    m_oSettings.m_oInitialVelocity.m_oDefault.SetVec3(qCVec3(2.0f, 0.0f, 0.0f));
    Start();
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
    // No frame runs between the teleport and the checks, so the restart must happen within the
    // call itself.
    m_pEntity->Teleport(qCVec3(7.0f, 1.0f, -2.0f), qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Pendulum()->GetVelocity().GetSquaredNorm(), 0.0f);
    EXPECT_EQ(Pendulum()->GetWeightPosition().m_fX, 7.0f);
    Pendulum()->Deactivate();
    // The second half needs a fresh entity within the same test, so the first is taken down by
    // hand; gtest calls TearDown again after the body.
    TearDown();

    // Emptied because Start adds m_oSettings again, which would otherwise be listed twice.
    m_vpSettings = {};
    // The initial velocity from the first half still applies, so the ropeless pendulum is pushed
    // as well.
    m_oSettings.m_oLength.m_oDefault.SetFloat(0.0f);
    Start();
    for (int i = 0; i < 5; ++i)
        m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
    const qCVec3 w = Pendulum()->GetWeightPosition();
    EXPECT_TRUE(std::isfinite(w.m_fX) && std::isfinite(w.m_fY) && std::isfinite(w.m_fZ));
    EXPECT_NEAR(w.m_fY, 1.0f, 1e-5f) << "at the pivot";
}

TEST(TkPendulumSettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= qCTkEntityCpntPendulumSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntPendulumSettings written;
        // The written values differ from what older layouts fall back to (damping 0.5, largest
        // angle pi), so a field that was dropped can't pass for one that was stored.
        written.m_oLength.m_oDefault.SetFloat(3.0f);
        written.m_oDamping.m_oDefault.SetFloat(0.1f);
        written.m_oMaxAngle.m_oDefault.SetFloat(1.0f);
        TkPick(written.m_oWeightNode, "weight");
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntPendulumSettings::GetStaticMetaClass()};
            // Scoped to the writing alone; the reading below runs with the normal versions.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntPendulumSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor;
        EXPECT_EQ(read.m_oLength.m_oDefault.GetFloat(), 3.0f);
        EXPECT_EQ(read.m_oDamping.m_oDefault.GetFloat(), minor >= 1 ? 0.1f : 0.5f) << minor;
        EXPECT_EQ(read.m_oMaxAngle.m_oDefault.GetFloat(), minor >= 1 ? 1.0f : 3.1415927f) << minor;
        EXPECT_EQ(read.m_oWeightNode.m_oMainId.GetId() != 0, minor >= 2) << minor;
    }
}
