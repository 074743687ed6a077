/*
 * Checks helpers that move a value, angle or point towards a target by a limited step per update.
 * The plain ones depend only on their arguments, while the approach classes carry state such as
 * speed from one call to the next, so the order of updates in those tests matters. Results are
 * mostly compared exactly, because arrival must land on the target itself.
 */
#include "maths/Follower.h"
#include "maths/Scalar.h"
#include "maths/Vector.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Follower, ViewDistance)
{
    // The angle is the full field of view in degrees: 10 / tan(35°) = 14.28. The orthographic case
    // ignores it and doubles the size.
    EXPECT_NEAR(GetViewDistance(10.0f, 70.0f, false), 14.281480f, 1e-4f);
    EXPECT_EQ(GetViewDistance(10.0f, 70.0f, true), 20.0f);
    EXPECT_EQ(GetOrthoViewDistance(10.0f), 20.0f);
    EXPECT_NEAR(TanHalfFov(90.0f), 1.0f, 1e-6f);
}

TEST(Follower, StepTowardsNeverOvershoots)
{
    struct Case
    {
        f32 current, target, expected;
    };
    // dt 0.5, rising 2, falling 4.
    for (const Case& c : {Case{0, 10, 1}, Case{0, 0.5f, 0.5f}, Case{10, 0, 8}, Case{1, -0.5f, -0.5f}, Case{3, 3, 3}})
        EXPECT_EQ(StepTowards(c.current, c.target, 0.5f, 2.0f, 4.0f), c.expected) << c.current << "->" << c.target;
}

TEST(Follower, ApproachFloatSnaps)
{
    qCApproachFloat f(1.0f, 0.0f, 2.0f);
    EXPECT_EQ(f.Update(0.25f), 0.5f);
    EXPECT_EQ(f.Update(0.25f), 1.0f); // reaches exactly: snaps
    EXPECT_EQ(f.Update(0.25f), 1.0f);
    f.SetTarget(-1.0f);
    EXPECT_EQ(f.Update(0.5f), 0.0f);
    EXPECT_EQ(f.Update(10.0f), -1.0f);
}

TEST(Follower, AccelApproachFloat)
{
    qCAccelApproachFloat f(2.0f, -4.0f, 3.0f);
    EXPECT_EQ(f.m_fSpeed, 0.0f);
    EXPECT_EQ(f.Update(10.0f, 0.0f, 1.0f), 2.0f); // v = 2
    EXPECT_EQ(f.Update(10.0f, 2.0f, 1.0f), 5.0f); // v = 4 clamped to 3
    EXPECT_EQ(f.m_fSpeed, 3.0f);
    EXPECT_EQ(f.Update(5.5f, 5.0f, 1.0f), 5.5f);   // snaps...
    EXPECT_EQ(f.m_fSpeed, 3.0f);                   // ...and keeps its speed
    EXPECT_EQ(f.Update(5.5f, 5.5f, 1.0f), 5.5f);   // at the target: untouched
    // The speed carries over, so the value still rises for a while although the target is now
    // below it.
    EXPECT_EQ(f.Update(0.0f, 5.5f, 0.5f), 5.5f + 0.5f * 1.0f); // falling: v = 3 - 2
    f.SetMaxSpeed(0.5f);
    EXPECT_EQ(f.m_fSpeed, 0.5f);
    f.m_fSpeed = -2.0f;
    f.SetMaxSpeed(0.25f);
    EXPECT_EQ(f.m_fSpeed, -2.0f); // a negative speed is not clamped
}

TEST(Follower, AccelApproachAngleStopsOnArrival)
{
    qCAccelApproachAngle a(1.0f, 10.0f);
    // From 3 to -3 the short way is up through pi.
    f32 angle = 3.0f;
    angle = a.Update(-3.0f, angle, 0.1f);
    EXPECT_GT(a.m_fSpeed, 0.0f);
    EXPECT_GT(angle, 3.0f);
    // The way through pi is only about 0.28 long; the limit of 100 steps keeps a failed arrival
    // from looping forever.
    for (int i = 0; i < 100 && angle != -3.0f; ++i)
    {
        angle = a.Update(-3.0f, angle, 0.1f);
        ASSERT_TRUE(angle >= -kPi && angle < kPi);
    }
    EXPECT_EQ(angle, -3.0f);
    EXPECT_EQ(a.m_fSpeed, 0.0f);
}

TEST(Follower, RotateTowardsTakesTheShortWay)
{
    f32 angle = 3.0f;
    angle = RotateTowards(1.0f, -3.0f, angle, 0.1f);
    EXPECT_EQ(angle, 3.1f);
    angle = RotateTowards(1.0f, -3.0f, angle, 0.1f);
    EXPECT_EQ(angle, (3.1f + 0.1f) - kTwoPi); // wrapped to the negative side
    EXPECT_EQ(RotateTowards(1.0f, -3.0f, angle, 1.0f), -3.0f);
    EXPECT_EQ(RotateTowards(1.0f, -1.0f, 0.0f, 0.5f), -0.5f);
    EXPECT_EQ(RotateTowards(100.0f, 1.0f, 0.0f, 1.0f), 1.0f); // step clamped to pi, still arrives
}

TEST(Follower, MoveTowardsAtSpeed)
{
    const qCVec3 from(0, 0, 0), to(3, 4, 0);
    // The distance is 5, so a step of 2.5 covers half of it.
    EXPECT_EQ(MoveTowardsAtSpeed(1.0f, to, from, 2.5f), qCVec3(1.5f, 2.0f, 0.0f));
    EXPECT_EQ(MoveTowardsAtSpeed(1.0f, to, from, 5.0f), to);
    // With no distance left there is no direction to divide out, and the target is returned.
    EXPECT_EQ(MoveTowardsAtSpeed(1.0f, to, to, 1.0f), to);
}
