/*
 * Checks eased transitions of a switch and of an orbit camera state, stepped by hand with Update.
 * A new goal starts from the value shown at that moment and runs for the full duration again; once
 * the time is used up the transition becomes inactive. The switch can show only two values and
 * flips past half the eased progress, while the orbit state is blended.
 */
#include "maths/Scalar.h"
#include "maths/Transition.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(EaseTransition, SwitchDefaults)
{
    const qCTEaseTransition<bool> t;
    EXPECT_EQ(t.m_eEasing, qSEase::OutQuart);
    EXPECT_EQ(t.m_fDuration, 0.4f);
    EXPECT_FALSE(t.GetValue());
    EXPECT_EQ(t.GetProgress(), 1.0f);
    EXPECT_EQ(t.Blend(2.0f, 7.0f), 2.0f);
}

TEST(EaseTransition, SwitchFlipsAtHalfTheEasedProgress)
{
    qCTEaseTransition<bool> t;
    t.Set(true);
    EXPECT_TRUE(t.m_bActive);
    bool sawFalse = false, sawTrue = false;
    for (int i = 0; i < 8; ++i) // 8 x 0.05 s = the whole duration
    {
        ASSERT_TRUE(t.m_bActive) << i;
        // Read before the step, so the first pass sees progress 0 and the old value.
        const f32 p = t.GetProgress();
        EXPECT_EQ(t.GetValue(), p > 0.5f) << i;
        EXPECT_EQ(t.Blend(0.0f, 1.0f), p) << i;
        (t.GetValue() ? sawTrue : sawFalse) = true;
        t.Update(0.05f);
    }
    EXPECT_TRUE(sawFalse && sawTrue);
    EXPECT_FALSE(t.m_bActive);
    EXPECT_TRUE(t.GetValue());
    EXPECT_EQ(t.Blend(2.0f, 7.0f), 7.0f);
}

TEST(EaseTransition, SwitchBackRestartsFromTheShownValue)
{
    qCTEaseTransition<bool> t(false, qSEase::Linear, 1.0f);
    t.Set(true);
    t.Update(0.7f); // linear progress 0.7: shows true
    ASSERT_TRUE(t.GetValue());
    t.Set(false);
    EXPECT_TRUE(t.m_oFrom);
    EXPECT_FALSE(t.m_oTo);
    EXPECT_EQ(t.m_fRemaining, 1.0f);
    EXPECT_TRUE(t.GetValue()); // from the value shown at that moment
    t.Set(false);              // same goal: nothing changes
    EXPECT_EQ(t.m_fRemaining, 1.0f);
    t.Update(5.0f); // past the end: finishes on the goal
    EXPECT_FALSE(t.m_bActive);
    EXPECT_FALSE(t.GetValue());
    // Finishing moves the start value to the goal too, so both ends agree while idle.
    EXPECT_FALSE(t.m_oFrom);
}

TEST(EaseTransition, ZeroDurationEndsAtOnce)
{
    qCTEaseTransition<bool> t(false, qSEase::OutQuart, 0.0f);
    t.Set(true);
    EXPECT_EQ(t.GetProgress(), 1.0f);
    EXPECT_TRUE(t.GetValue());
    // With no duration the goal shows at once, but the transition stays active until an Update,
    // even one of 0 seconds.
    t.Update(0.0f);
    EXPECT_FALSE(t.m_bActive);
}

TEST(EaseTransition, OrbitGlidesAndFinishes)
{
    qCTEaseTransition<qSOrbitCameraState> t;
    EXPECT_EQ(t.m_oTo.m_fSize, 10.0f);
    EXPECT_EQ(t.m_oTo.m_fFov, 70.0f);
    EXPECT_EQ(t.m_oTo.m_oOrientation, qCSpherical(0.0f, 0.0f, 1.0f));

    t.m_eEasing = qSEase::Linear;
    t.SetTarget(qCVec3(10, 0, 0), 20.0f);
    t.Update(0.1f); // progress 0.25
    EXPECT_NEAR(t.GetProgress(), 0.25f, 1e-6f);
    const f32 p = t.GetProgress();
    // The expected values repeat the blend arithmetic with the same p, which is what allows an
    // exact comparison.
    EXPECT_EQ(t.GetTargetPosition(), qCVec3((1.0f - p) * 0.0f + p * 10.0f, 0, 0));
    EXPECT_EQ(t.GetSize(), (1.0f - p) * 10.0f + p * 20.0f);

    // A new goal first freezes the glide where it is.
    t.SetTargetPosition(qCVec3(0, 5, 0));
    EXPECT_EQ(t.m_oFrom.m_v3Target, qCVec3(p * 10.0f, 0, 0));
    // Both ends are frozen before the new position is set, so the earlier size goal of 20 is
    // dropped and the size stays at about 12.5.
    EXPECT_EQ(t.m_oTo.m_fSize, (1.0f - p) * 10.0f + p * 20.0f);
    EXPECT_EQ(t.m_fRemaining, 0.4f);
    t.Update(1.0f);
    EXPECT_FALSE(t.m_bActive);
    EXPECT_EQ(t.GetTargetPosition(), qCVec3(0, 5, 0));

    t.SetSizeNow(3.0f);
    // The immediate setters write both ends, so no glide is left to run.
    EXPECT_EQ(t.m_oFrom.m_fSize, 3.0f);
    EXPECT_EQ(t.GetSize(), 3.0f);
    t.SetTargetPositionNow(qCVec3(1, 1, 1));
    EXPECT_FALSE(t.m_bActive);
    EXPECT_EQ(t.GetTargetPosition(), qCVec3(1, 1, 1));
    EXPECT_EQ(t.m_oTo.m_fFov, 70.0f);
}

TEST(EaseTransition, OrbitWithAnExponentialEasingStopsShort)
{
    qCTEaseTransition<qSOrbitCameraState> t(qSOrbitCameraState(), qSEase::OutExpo, 0.4f);
    t.SetTargetPosition(qCVec3(256, 0, 0));
    t.Update(0.4f);
    EXPECT_FALSE(t.m_bActive);
    // The orbit state stops at the eased value of the last step instead of jumping to the goal. An
    // easing that does not reach 1 therefore leaves it short, here by one unit of 256.
    EXPECT_EQ(t.GetTargetPosition().m_fX, 255.0f); // 255/256 of the way
}

TEST(EaseTransition, OrbitOrientationTakesTheShortArc)
{
    qCTEaseTransition<qSOrbitCameraState> t(qSOrbitCameraState(), qSEase::Linear, 1.0f);
    t.SetOrientationNow(qCSpherical(3.0f, 0.0f, 1.0f));
    t.SetOrientation(qCSpherical(-3.0f, 1.0f, 3.0f));
    t.Update(0.5f);
    const qCSpherical o = t.GetOrientation();
    // From 3 to -3 the way through pi is about 0.28 long, the way through 0 is 6. Halfway lies pi,
    // which may come out with either sign, hence the fabs.
    EXPECT_NEAR(std::fabs(o.m_fLongitude), kPi, 1e-5f); // through pi, not through 0
    EXPECT_EQ(o.m_fLatitude, 0.5f);
    EXPECT_EQ(o.m_fRadius, 2.0f);
    t.Finish();
    EXPECT_FALSE(t.m_bActive);
    // Finish stops the glide where it is, not at its goal: both ends take the state shown, so the
    // radius stays 2 and does not become 3.
    EXPECT_NEAR(std::fabs(t.m_oFrom.m_oOrientation.m_fLongitude), kPi, 1e-5f);
    EXPECT_EQ(t.m_oTo.m_oOrientation, t.m_oFrom.m_oOrientation);
    EXPECT_EQ(t.m_oTo.m_oOrientation.m_fRadius, 2.0f);
}
