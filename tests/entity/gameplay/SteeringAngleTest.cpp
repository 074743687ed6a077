// The shared turning model and steering description: how a heading closes on its target (the
// short way, braking, landing on it), turning by a rate input, older stored settings, and the
// weight-and-clamp of a steering vector.
#include "entity/gameplay/SteeringAngle.h"

#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/OlderMinor.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace SteeringAngleTest
{
constexpr f32 kPi = 3.1415927f;
constexpr f32 kStep = 1.0f / 60.0f;

TEST(SteeringAngle, ClosesOnTheTargetTheShortWayAndLandsOnIt)
{
    qCSteeringAngleSettings settings;
    qCSteeringAngle angle;
    angle.m_pSettings = &settings;
    angle.Reset(4.0f);
    EXPECT_FLOAT_EQ(angle.m_fCurrent, 4.0f - 2.0f * kPi);
    EXPECT_FLOAT_EQ(angle.m_fTarget, angle.m_fCurrent);

    // Across the seam: from 3 to -3 is 0.28 the positive way.
    angle.Reset(3.0f);
    angle.SetTarget(-3.0f);
    EXPECT_NEAR(angle.GetDelta(), 2.0f * kPi - 6.0f, 1e-5f);
    const f32 first = angle.Update(kStep);
    EXPECT_GT(angle.m_fSpeed, 0.0f);
    EXPECT_GT(first, 3.0f);
    // Weight 50 at 1/60 s: each step closes five sixths of the gap to the wanted speed.
    const f32 wanted = settings.m_fMaxSpeed * (std::fabs(2.0f * kPi - 6.0f) / settings.m_fBrakeDist);
    EXPECT_NEAR(angle.m_fSpeed, wanted * 5.0f / 6.0f, 1e-4f);
    // Braking within 1 mrad only: a step reaches past the target.
    settings.m_fBrakeDist = 1e-3f;
    for (int i = 0; i < 600 && angle.m_fCurrent != angle.m_fTarget; ++i)
        angle.Update(kStep);
    EXPECT_EQ(angle.m_fCurrent, -3.0f) << "lands exactly on the target";
    EXPECT_NE(angle.m_fSpeed, 0.0f) << "the speed keeps its last value";

    // Without the clamp the heading may pass the target, and comes back.
    settings.m_bClampToTarget = false;
    settings.m_fSteeringRatio = 100.0f;
    settings.m_fBrakeDist = 0.01f;
    angle.Reset(0.0f);
    angle.SetTarget(0.5f);
    f32 most = 0.0f;
    for (int i = 0; i < 120; ++i)
        most = std::fmax(most, angle.Update(kStep));
    EXPECT_GT(most, 0.5f);
    EXPECT_NEAR(angle.m_fCurrent, 0.5f, 0.06f);
}

TEST(SteeringAngle, TurnsByARateInputWithoutTouchingTheTarget)
{
    qCSteeringAngleSettings settings;
    qCSteeringAngle angle;
    angle.m_pSettings = &settings;
    angle.Reset(0.0f);
    angle.SetTarget(1.0f);
    for (int i = 0; i < 60; ++i)
        angle.UpdateWithInput(-1.0f, kStep);
    EXPECT_NEAR(angle.m_fSpeed, -settings.m_fMaxSpeed, 1e-4f);
    EXPECT_LT(angle.m_fCurrent, -2.5f);
    EXPECT_FLOAT_EQ(angle.m_fTarget, 1.0f);
}

TEST(SteeringAngle, OlderSettingsLoadWithTheirLimits)
{
    EnsureMetaStarted();
    qCSteeringAngleSettings written;
    written.m_fSteeringRatio = 80.0f;
    written.m_fMaxAcc = 3.0f;
    written.m_bClampToTarget = false;
    struct Case
    {
        u16 minor;
        f32 ratio, acc;
        bool clamp;
    };
    const Case cases[] = {{0, 50.0f, 628.31854f, true}, {1, 80.0f, 628.31854f, true}, {2, 80.0f, 3.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minor);
        std::vector<u8> bytes;
        {
            COlderMinor<qCSteeringAngleSettings> older(c.minor);
            bytes = SaveBinaryBytes(written);
        }
        qCSteeringAngleSettings read;
        ASSERT_TRUE(LoadBinaryBytes(bytes, read));
        EXPECT_FLOAT_EQ(read.m_fSteeringRatio, c.ratio);
        EXPECT_FLOAT_EQ(read.m_fMaxAcc, c.acc);
        EXPECT_EQ(read.m_bClampToTarget, c.clamp);
    }
}

TEST(SteeringDef, WeighsAndClampsAndRoundTrips)
{
    EnsureMetaStarted();
    qCSteeringDef def;
    const qCVec3 five(3.0f, 0.0f, 4.0f);
    EXPECT_EQ(def.ApplyWeight(five), five) << "security 0 never clamps";
    def.m_fWeight = 2.0f;
    EXPECT_EQ(def.ApplyWeight(five), qCVec3(6.0f, 0.0f, 8.0f));
    def.m_fWeight = 1.0f;
    def.m_fSecurity = 2.0f;
    const qCVec3 clamped = def.ApplyWeight(five);
    EXPECT_NEAR(clamped[0], 1.2f, 1e-6f);
    EXPECT_NEAR(clamped[2], 1.6f, 1e-6f);

    def.m_bFullCircle = false;
    def.m_fAngle = 1.0f;
    def.m_fRadius = 3.0f;
    qCSteeringDef read;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(def), read));
    EXPECT_FALSE(read.m_bFullCircle);
    EXPECT_FLOAT_EQ(read.m_fAngle, 1.0f);
    EXPECT_FLOAT_EQ(read.m_fRadius, 3.0f);
    EXPECT_FLOAT_EQ(read.m_fSecurity, 2.0f);
}

TEST(SteeringDef, HeadingsFromDirections)
{
    struct Case
    {
        qCVec3 direction;
        f32 heading;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, 0.0f},
        {{1.0f, 0.0f, 0.0f}, kPi / 2.0f},
        {{-1.0f, 0.0f, 1e-7f}, -kPi / 2.0f},
        {{0.0f, 0.0f, -1.0f}, kPi},
        {{std::nanf(""), 0.0f, 0.0f}, -kPi / 2.0f}, // x >= 0 fails: the negative side
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HeadingOf(c.direction), c.heading, 1e-6f);
}
} // namespace SteeringAngleTest
