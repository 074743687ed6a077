/*
 * Checks free functions on 2D and 3D vectors: segments, projections, spheres, axis frames, sign
 * and component selection, random directions, planar intersections and stepping towards a target.
 * Inputs are mostly small numbers whose results can be worked out by hand and compared exactly,
 * with tolerances kept for rounded results. Return values are tested next to the output arguments,
 * since many functions leave the output untouched when they return false. Triangle overlap is
 * compared with a separate integer implementation, and the random tests use fixed seeds so that a
 * failure repeats.
 */
#include "kernel/containers/Vector.h"
#include "maths/BitHelpers.h"
#include "maths/Coordinates.h"
#include "maths/Scalar.h"
#include "maths/VectorOps.h"

#include "maths/MathsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

TEST(VectorOpsTest, SegmentParameterAndClosestPoint)
{
    const qCVec3 a(0, 0, 0);
    const qCVec3 b(4, 0, 0);
    // A segment of no length would divide by zero, so the parameter is 0 whatever the point.
    EXPECT_EQ(GetSegmentParameter(a, a, qCVec3(1, 1, 1)), 0.0f); // degenerate
    EXPECT_EQ(GetSegmentParameter(a, b, qCVec3(-1, 3, 0)), 0.0f);
    // dot((1,3,0), (4,0,0)) / 4^2 = 4 / 16 = 0.25; results outside 0 to 1 are clamped to the ends.
    EXPECT_EQ(GetSegmentParameter(a, b, qCVec3(1, 3, 0)), 0.25f);
    EXPECT_EQ(GetSegmentParameter(a, b, qCVec3(9, 3, 0)), 1.0f);

    qCVec3 out;
    // The return value names the part that was hit: 0 for the start, 1 for the end and 2 for the
    // inside.
    EXPECT_EQ(GetClosestPointOnSegment(a, b, qCVec3(9, 3, 0), out), 1u);
    ExpectVec3Eq(b, out);
    EXPECT_EQ(GetClosestPointOnSegment(a, b, qCVec3(-9, 3, 0), out), 0u);
    ExpectVec3Eq(a, out);
    EXPECT_EQ(GetClosestPointOnSegment(a, b, qCVec3(3, -2, 5), out), 2u);
    ExpectVec3Eq(qCVec3(3, 0, 0), out);
}

TEST(VectorOpsTest, ProjectionsOnAxesAndPlanesThroughTheOrigin)
{
    const qCVec3 v(1, 2, 3);
    qCVec3 parallel, perpendicular;
    SplitAlongAxis(v, qCVec3::UnitY, parallel, perpendicular);
    ExpectVec3Eq(qCVec3(0, 2, 0), parallel);
    ExpectVec3Eq(qCVec3(1, 0, 3), perpendicular);
    qCVec3 out;
    // The output is the middle argument here and in ProjectOnAxis, whereas SplitAlongAxis takes
    // its outputs last.
    RemoveComponent(v, out, qCVec3::UnitZ);
    ExpectVec3Eq(qCVec3(1, 2, 0), out);
    ProjectOnAxis(v, out, qCVec3::UnitZ);
    ExpectVec3Eq(qCVec3(0, 0, 3), out);
    // Outputs may alias the input.
    qCVec3 w = v;
    RemoveComponent(w, w, qCVec3::UnitX);
    ExpectVec3Eq(qCVec3(0, 2, 3), w);
}

TEST(VectorOpsTest, MoveTowardsIsBoundedByTheDistance)
{
    qCVec3 out(9, 9, 9);
    // Start and target coincide, so there is no direction to normalise; it counts as arrived even
    // with a step of 0, and the output is still written.
    EXPECT_TRUE(MoveTowards(out, qCVec3(1, 2, 3), qCVec3(1, 2, 3), 0.0f));
    ExpectVec3Eq(qCVec3(1, 2, 3), out);
    EXPECT_FALSE(MoveTowards(out, qCVec3(0, 0, 0), qCVec3(0, 0, 10), 4.0f));
    ExpectVec3Eq(qCVec3(0, 0, 4), out);
    EXPECT_TRUE(MoveTowards(out, qCVec3(0, 0, 0), qCVec3(0, 0, 10), 10.0f)); // exactly reachable
    ExpectVec3Eq(qCVec3(0, 0, 10), out);
}

TEST(VectorOpsTest, ClampToSphere)
{
    const qCVec3 centre(1, 1, 1);
    qCVec3 p(1, 1, 3); // exactly on the surface: rewritten onto the surface again
    EXPECT_TRUE(ClampToSphere(p, centre, 2.0f));
    ExpectVec3Eq(qCVec3(1, 1, 3), p);
    p.Set(1, 7, 1);
    // The point is 6 from the centre, so its offset is scaled by 2 / 6 and y becomes 1 + 2 = 3.
    EXPECT_TRUE(ClampToSphere(p, centre, 2.0f));
    ExpectVec3Eq(qCVec3(1, 3, 1), p);
    p.Set(1.5f, 1, 1); // strictly inside
    // False means strictly inside and the point is left as it was; on the surface the result is
    // true.
    EXPECT_FALSE(ClampToSphere(p, centre, 2.0f));
    ExpectVec3Eq(qCVec3(1.5f, 1, 1), p);
    p = centre; // at the centre with radius 0
    // Distance and radius are both 0, so scaling by radius / distance would give NaN; the point
    // must stay at the centre.
    EXPECT_TRUE(ClampToSphere(p, centre, 0.0f));
    ExpectVec3Eq(centre, p);
}

TEST(VectorOpsTest, PushOutOfSphere)
{
    const qCVec3 centre(0, 0, 0);
    qCVec3 p(0.5f, 0, 0);
    // The mirror of ClampToSphere: true means the point was inside and has been moved out to the
    // surface.
    EXPECT_TRUE(PushOutOfSphere(p, centre, 2.0f));
    ExpectVec3Eq(qCVec3(2, 0, 0), p);
    p.Set(3, 0, 0); // one axis already beyond the radius
    EXPECT_FALSE(PushOutOfSphere(p, centre, 2.0f));
    ExpectVec3Eq(qCVec3(3, 0, 0), p);
    p.Set(1.9f, 1.9f, 0); // inside the box, outside the sphere
    // Each component is below 2, but 1.9^2 + 1.9^2 = 7.22 exceeds 4, so a per-axis test alone
    // can't decide this.
    EXPECT_FALSE(PushOutOfSphere(p, centre, 2.0f));
    // The exact centre has no direction: pushed up, never NaN.
    p = qCVec3(4, 5, 6);
    EXPECT_TRUE(PushOutOfSphere(p, qCVec3(4, 5, 6), 2.0f));
    ExpectVec3Eq(qCVec3(4, 7, 6), p);
}

TEST(VectorOpsTest, AverageOfPoints)
{
    // A count of 0 returns the zero vector instead of dividing by it, and the null pointer is not
    // read.
    ExpectVec3Eq(qCVec3::Zero, GetAverage(nullptr, 0));
    const qCVec3 points[] = {{0, 0, 0}, {3, 0, 6}, {0, 3, -3}};
    ExpectVec3Eq(qCVec3(1, 1, 1), GetAverage(points, 3));
    qCTVector<qCVec3> vector;
    ExpectVec3Eq(qCVec3::Zero, GetAverage(vector));
    for (const qCVec3& p : points)
        vector.Append(p);
    ExpectVec3Eq(qCVec3(1, 1, 1), GetAverage(vector));
}

TEST(VectorOpsTest, AlongAxisUsesTheExponentTolerance)
{
    EXPECT_TRUE(qCVec3::IsAlongY(qCVec3(0, 5, 0)));
    // The gap is the length minus |y|, about 0.01^2 / (2 * 5) = 0.00001. With x = 0.1 it is 0.001,
    // above 2^-12, which is about 0.00024.
    EXPECT_TRUE(qCVec3::IsAlongY(qCVec3(0.01f, 5, 0)));  // gap 1e-5 < 2^-12
    EXPECT_FALSE(qCVec3::IsAlongY(qCVec3(0.1f, 5, 0))); // gap 0.001
    // The sign of the component is ignored, so the opposite direction counts as along the axis
    // too.
    EXPECT_TRUE(qCVec3::IsAlongY(qCVec3(0, -5, 0)));
    EXPECT_TRUE(IsAlongX(qCVec3(-2, 0, 0)));
    EXPECT_FALSE(IsAlongX(qCVec3(0, 2, 0)));
    EXPECT_TRUE(IsAlongZ(qCVec3(0, 0.001f, 3)));
    EXPECT_TRUE(IsAxisAligned(qCVec3(0, 0, -7)));
    EXPECT_FALSE(IsAxisAligned(qCVec3(1, 0, 1)));
    // The length is 1.414 and the largest component 1, so the gap of 0.414 passes only because of
    // the wide explicit tolerance.
    EXPECT_TRUE(IsAxisAligned(qCVec3(1, 0, 1), 0.5f));
}

TEST(VectorOpsTest, ParallelAndPerpendicularPredicates)
{
    // Two zero vectors count as both.
    EXPECT_TRUE(IsPerpendicular(qCVec3::Zero, qCVec3::Zero));
    EXPECT_TRUE(qCVec3::IsParallel(qCVec3::Zero, qCVec3::Zero));
    EXPECT_TRUE(qCVec3::IsParallel(qCVec3(1, 2, 3), qCVec3(-2, -4, -6)));
    EXPECT_TRUE(qCVec3::IsParallel(qCVec3(1, 2, 3), qCVec3(-2, -4, -6.01f))); // second order in the angle
    EXPECT_FALSE(qCVec3::IsParallel(qCVec3(1, 2, 3), qCVec3(-2, -4, -7)));
    // |dot| is 31 and the product of the lengths is sqrt(14 * 69), about 31.08. The gap of 0.08
    // lies between the two tolerances tried here.
    EXPECT_TRUE(IsParallelWithin(qCVec3(1, 2, 3), qCVec3(-2, -4, -7), 0.1f));
    EXPECT_FALSE(IsParallelWithin(qCVec3(1, 2, 3), qCVec3(-2, -4, -7), 0.05f));
    EXPECT_TRUE(IsPerpendicular(qCVec3(1, 0, 0), qCVec3(0, 3, 3)));
    // The dot product is 0.01: too large for the default tolerance, but within the explicit 0.02
    // below.
    EXPECT_FALSE(IsPerpendicular(qCVec3(1, 0, 0), qCVec3(0.01f, 3, 3)));
    EXPECT_TRUE(IsPerpendicularWithin(qCVec3(1, 0, 0), qCVec3(0.01f, 3, 3), 0.02f));

    // The ratio is second over first, taken from one usable component: -2 / 1.
    EXPECT_EQ(GetParallelRatio(qCVec3(1, 2, 3), qCVec3(-2, -4, -6)), -2.0f);
    EXPECT_EQ(GetParallelRatio(qCVec3(0, 2, 0), qCVec3(0, 6, 0)), 3.0f); // falls through to y
    // The vectors are not parallel, yet x alone gives 0 / 1 = 0. The function doesn't report that,
    // so callers must know the vectors are parallel.
    EXPECT_EQ(GetParallelRatio(qCVec3(1, 0, 0), qCVec3(0, 1, 0)), 0.0f);

    EXPECT_TRUE(AreOrthonormal(qCVec3::UnitX, qCVec3::UnitY, qCVec3::UnitZ));
    EXPECT_FALSE(AreOrthonormal(qCVec3(1.1f, 0, 0), qCVec3::UnitY, qCVec3::UnitZ));
    // This vector has nearly unit length but a dot product of 0.1 with X, so the angle test fails.
    // The next call accepts it with a tolerance of 0.2.
    EXPECT_FALSE(AreOrthonormal(qCVec3::UnitX, qCVec3(0.1f, 0.995f, 0), qCVec3::UnitZ));
    EXPECT_TRUE(ArePerpendicularWithin(qCVec3::UnitX, qCVec3(0.1f, 0.995f, 0), qCVec3::UnitZ, 0.2f));
}

TEST(VectorOpsTest, AxesAroundADirection)
{
    qCVec3 right, up;
    // Right is up x direction, Y x Z = X, and up is then rebuilt as direction x right, Z x X = Y.
    ComputeRightUpAxes(qCVec3::UnitZ, qCVec3::UnitY, right, up);
    ExpectVec3Eq(qCVec3::UnitX, right);
    ExpectVec3Eq(qCVec3::UnitY, up);
    qCVec3 up2, right2;
    // Same axes as above with the two outputs swapped; as both have the same type, the compiler
    // won't catch a mix-up.
    ComputeUpRightAxes(qCVec3::UnitZ, qCVec3::UnitY, up2, right2);
    ExpectVec3Eq(right, right2);
    ExpectVec3Eq(up, up2);

    // Z axis with the old X axis as hint gives Y and then X.
    qCVec3 first, second;
    ComputeAxesFromSideHint(qCVec3::UnitZ, qCVec3::UnitX, first, second);
    ExpectVec3Eq(qCVec3::UnitY, second);
    ExpectVec3Eq(qCVec3::UnitX, first);

    std::mt19937 rng(7);
    std::uniform_real_distribution<f32> dist(-1.0f, 1.0f);
    for (int i = 0; i < 50; ++i)
    {
        qCVec3 d(dist(rng), dist(rng), dist(rng));
        // A zero vector has no direction, and one along Y leaves no cross product with Y to build
        // a frame from, so both are skipped.
        if (!d.Normalize() || qCVec3::IsAlongY(d))
            continue;
        ComputeAxesAroundY(d, first, second);
        EXPECT_TRUE(AreOrthonormal(first, second, d));
        ComputeOrthonormalAxes(d, qCVec3::UnitY, first, second);
        EXPECT_TRUE(AreOrthonormal(first, second, d));
    }

    // A direction parallel to the hint falls back to the X axis.
    ComputeOrthonormalAxes(qCVec3::UnitY, qCVec3(0, 2, 0), first, second);
    ExpectVec3Eq(qCVec3::UnitX, first);
    ExpectVec3Eq(qCVec3(0, 0, 1), second); // X x Y
}

TEST(VectorOpsTest, SignOperationsWorkOnBits)
{
    qCVec3 out;
    // The sign comes from the second argument and the size from the third. A -0 still supplies a
    // minus, which a test for "less than zero" would miss.
    CopySigns(out, qCVec3(-0.0f, 1.0f, -kNaN), qCVec3(2.0f, -3.0f, 4.0f));
    EXPECT_EQ(out.m_fX, -2.0f);
    EXPECT_EQ(out.m_fY, 3.0f);
    // The sign bit of a negated NaN is looked up instead of assumed.
    EXPECT_EQ(out.m_fZ, std::signbit(-kNaN) ? -4.0f : 4.0f);
    qCVec3 v(0.0f, -5.0f, 6.0f);
    // Works in place: v keeps its sizes and takes the signs of the other vector, so +0 clears the
    // minus of -5.
    TakeSigns(v, qCVec3(-1.0f, 0.0f, -0.0f));
    EXPECT_EQ(qFloatBits(v.m_fX), 0x80000000u);
    EXPECT_EQ(v.m_fY, 5.0f);
    EXPECT_EQ(v.m_fZ, -6.0f);
}

TEST(VectorOpsTest, ComponentSelection)
{
    struct Case
    {
        qCVec3 v;
        // A face is the index of the largest axis, plus 3 when that component is negative: (-1,
        // -9, 2) gives 1 + 3 = 4. The XZ form skips y and gives 2 for the same vector.
        u32 minIndex, maxIndex, maxAbsIndex, face, faceXZ;
    };
    // On equal components the min and max searches keep the first index, while the absolute search
    // ends on the last, as the final row shows.
    const Case cases[] = {
        {{1, 2, 3}, 0, 2, 2, 2, 2},
        {{3, 2, 1}, 2, 0, 0, 0, 0},
        {{-1, -9, 2}, 1, 2, 1, 4, 2},
        {{-5, 1, 4}, 0, 2, 0, 3, 3},
        {{0, 0, -1}, 2, 0, 2, 5, 5},
        {{2, 2, 2}, 0, 0, 2, 2, 2}, // ties
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetMinComponentIndex(c.v), c.minIndex);
        EXPECT_EQ(GetMaxComponentIndex(c.v), c.maxIndex);
        EXPECT_EQ(GetMaxAbsComponentIndex(c.v), c.maxAbsIndex);
        EXPECT_EQ(GetDominantFace(c.v), c.face);
        EXPECT_EQ(GetDominantFaceXZ(c.v), c.faceXZ);
    }
    EXPECT_EQ(GetDominantFace(qCVec3(0.0f, -0.0f, 0.0f)), 2u); // no dominant y: falls to z, sign clear
    EXPECT_EQ(GetMinAbsComponent(qCVec3(-4, 2, -3)), 2.0f);
    EXPECT_EQ(GetMaxAbsComponent(qCVec3(-4, 2, -3)), 4.0f);
    EXPECT_EQ(GetMaxSquaredComponent(qCVec3(-4, 2, -3)), 16.0f);
    // The two axes fill slots 0 and 2, as in the XZ form: the dot products are 1 and -3, so the
    // second axis wins with a minus, 2 + 3 = 5.
    EXPECT_EQ(GetDominantFaceOnAxes(qCVec3(1, -3, 0), qCVec3::UnitX, qCVec3::UnitY), 5u);
    EXPECT_EQ(GetDominantFaceOnAxes(qCVec3(-4, 3, 0), qCVec3::UnitX, qCVec3::UnitY), 3u);

    const f32 xs[] = {1, -5};
    const f32 ys[] = {-5, 5};
    const f32 zs[] = {5, 2};
    EXPECT_EQ(GetDominantAxisInArrays(0, xs, ys, zs), 1u); // |y| = |z|: the earlier array wins
    // |x| and |y| are both 5 here, and x wins because its array comes first.
    EXPECT_EQ(GetDominantAxisInArrays(1, xs, ys, zs), 0u);
}

TEST(VectorOpsTest, BestFaceAndOtherAxes)
{
    const qCVec3 a = qCVec3::UnitX, b = qCVec3::UnitY, c = qCVec3::UnitZ;
    // Faces 0 to 2 are a, b and c, and 3 to 5 are their opposites; the vector points along -a,
    // hence 3.
    EXPECT_EQ(GetBestFace(qCVec3(-1, 0, 0), a, b, c), 3u);
    EXPECT_EQ(GetBestFace(qCVec3(1, 1, 0), a, b, c), 0u); // ties: the first wins
    EXPECT_EQ(GetBestFace(qCVec3(0, 0, -2), a, b, c), 5u);
    // Every comparison with NaN is false, so no face is chosen. The 6 lies outside the valid 0 to
    // 5, and callers must check before using it as an index.
    EXPECT_EQ(GetBestFace(qCVec3(kNaN, kNaN, kNaN), a, b, c), 6u);

    // Rows are axes 0 to 3. Axis 0 gives 2 before 1, so the pair is not sorted, and the
    // out-of-range axis 3 gets the same pair as axis 2.
    const u32 expected[][2] = {{2, 1}, {0, 2}, {0, 1}, {0, 1}};
    for (u32 axis = 0; axis < 4; ++axis)
    {
        u32 first = 99, second = 99;
        GetOtherAxes(axis, first, second);
        EXPECT_EQ(first, expected[axis][0]);
        EXPECT_EQ(second, expected[axis][1]);
    }
}

TEST(VectorOpsTest, PlanarConversionsDeadZoneAndRemap)
{
    qCVec3 v(1, 2, 3);
    SetXZ(v, qCVec2(7, 8));
    ExpectVec3Eq(qCVec3(7, 2, 8), v);
    qCVec2 xz;
    GetXZ(xz, v);
    EXPECT_EQ(xz, qCVec2(7, 8));
    EXPECT_TRUE(EqualsXZ(qCVec2(7, 8), v));
    // The second component stands for z, so a match with y (2) must not count.
    EXPECT_FALSE(EqualsXZ(qCVec2(7, 2), v));
    Splat(v, 4.0f);
    ExpectVec3Eq(qCVec3(4, 4, 4), v);

    qCVec2 out;
    // Each component has its own threshold: 0.1 equals its limit and becomes 0, while -0.3 passes
    // unchanged.
    ApplyDeadZone(out, qCVec2(0.1f, -0.3f), qCVec2(0.1f, 0.2f));
    EXPECT_EQ(out, qCVec2(0.0f, -0.3f));
    ApplyDeadZone(out, qCVec2(0.1f, -0.3f), 0.5f);
    EXPECT_EQ(out, qCVec2(0.0f, 0.0f));

    qCVec2 r(5, 0);
    // Arguments after the value are input min and max, then output min and max: 5 is halfway
    // through 0 to 10, giving 150.
    Remap(r, qCVec2(0, 0), qCVec2(10, 4), qCVec2(100, 1), qCVec2(200, 3));
    EXPECT_EQ(r, qCVec2(150, 1));
    // The output range may run downwards: 2 is half of 4, which maps to -0.5 between 0 and -1.
    Remap(out, qCVec2(10, 2), qCVec2(0, 0), qCVec2(10, 4), qCVec2(0, 0), qCVec2(1, -1));
    EXPECT_EQ(out, qCVec2(1.0f, -0.5f));
}

TEST(VectorOpsTest, ApproachPerComponent)
{
    qCVec3 out;
    // The fraction moved is speed times step: 1 * 0.25 of 10 gives 2.5, and 2 * 0.25 gives 5.
    ApproachVec3(out, qCVec3(0, 0, 0), qCVec3(10, 10, 10), qCVec3(0, 1, 2), 0.25f, 0.01f);
    ExpectVec3Eq(qCVec3(10.0f, 2.5f, 5.0f), out); // speed 0 jumps to the target
    // x is only 0.005 from its target, less than the epsilon of 0.01, so it snaps instead of
    // moving half the gap.
    ApproachVec3(out, qCVec3(9.995f, 0, 0), qCVec3(10, 10, 10), 1.0f, 0.5f, 0.01f);
    EXPECT_EQ(out.m_fX, 10.0f); // within epsilon
    EXPECT_EQ(out.m_fY, 5.0f);
    qCVec2 out2;
    ApproachVec2(out2, qCVec2(0, 4), qCVec2(4, 0), 0.5f, 1.0f, 0.0f);
    EXPECT_EQ(out2, qCVec2(2, 2));
    // Per-component speeds: 1 reaches the target 4, while 0.25 moves y a quarter of the way from 4
    // to 0.
    ApproachVec2(out2, qCVec2(0, 4), qCVec2(4, 0), qCVec2(1, 0.25f), 1.0f, 0.0f);
    EXPECT_EQ(out2, qCVec2(4, 3));
}

TEST(VectorOpsTest, RandomDirectionsFromTheSeed)
{
    // From seed 0 the draws are 38, 7719 and 21238 (of 32767).
    const f32 u1 = 38.0f * 3.0518509e-05f;
    const f32 u2 = 7719.0f * 3.0518509e-05f;
    const f32 u3 = 21238.0f * 3.0518509e-05f;
    const f32 c = 2.0f * u2 - 1.0f; // negative: latitude below the horizon
    u32 seed = 0;
    qCSpherical s;
    RandomDirectionSpherical(s, seed);
    EXPECT_EQ(seed, 505908858u); // two steps
    // The first draw sets the longitude, spread from -pi upwards over a full turn.
    EXPECT_EQ(s.m_fLongitude, 6.2831855f * u1 - 3.1415927f);
    // The second draw sets the latitude: c is about -0.53, c * c * pi about 0.88, and the sign of
    // c is put back afterwards.
    EXPECT_EQ(s.m_fLatitude, -(c * c * 3.1415927f));
    EXPECT_EQ(s.m_fRadius, 1.0f);

    // Resetting the seed replays the same draws, so the hemisphere form can differ only in
    // dropping the minus sign.
    seed = 0;
    RandomHemisphereSpherical(s, seed);
    EXPECT_EQ(s.m_fLatitude, c * c * 3.1415927f);

    seed = 0;
    RandomSpherical(s, seed, 4.0f);
    EXPECT_EQ(seed, 3539360597u); // three steps
    // The third draw scales the radius evenly: about 0.648 * 4 = 2.59.
    EXPECT_EQ(s.m_fRadius, u3 * 4.0f);

    seed = 0;
    qCVec3 p;
    RandomPointInBall(p, seed, 4.0f);
    qCVec3 expected;
    // s still holds the result of RandomSpherical for the same seed and radius, so its Cartesian
    // form must equal the point in the ball.
    s.ToCartesian(expected);
    ExpectVec3Eq(expected, p);

    bool below = false, above = false;
    for (int i = 0; i < 500; ++i)
    {
        RandomPointInBall(p, seed, 2.0f);
        EXPECT_LE(p.GetNorm(), 2.0f + 1e-5f);
        RandomHemisphereSpherical(s, seed);
        // The latitude can go past a quarter turn, up to pi, so its sine is what shows that the
        // direction is not below the horizon.
        EXPECT_GE(std::sin(s.m_fLatitude), -1e-6f);
        RandomDirectionSpherical(s, seed);
        EXPECT_GE(s.m_fLatitude, -3.1415927f);
        EXPECT_LE(s.m_fLatitude, 3.1415927f);
        qCVec3 d;
        s.ToCartesian(d);
        // Comparing d with itself divided by its length checks that the direction has unit length.
        ExpectNear(qCVec3(d.m_fX, d.m_fY, d.m_fZ) * (1.0f / d.GetNorm()), d, 1e-5f);
        (d.m_fY < 0.0f ? below : above) = true;
    }
    // Guards the loop: both halves of the sphere must have been reached.
    EXPECT_TRUE(below && above);
}

TEST(VectorOps2dTest, ClosestPointOnSegment)
{
    qCVec2 out;
    // A value no call would produce, to show whether t gets written.
    f32 t = 42.0f;
    GetClosestPointOnSegment2d(qCVec2(1, 1), qCVec2(1, 1), qCVec2(5, 5), out, t);
    EXPECT_EQ(out, qCVec2(1, 1));
    EXPECT_EQ(t, 42.0f); // degenerate: t not written
    GetClosestPointOnSegment2d(qCVec2(0, 0), qCVec2(4, 0), qCVec2(-3, 2), out, t);
    EXPECT_EQ(out, qCVec2(0, 0));
    EXPECT_EQ(t, 0.0f);
    GetClosestPointOnSegment2d(qCVec2(0, 0), qCVec2(4, 0), qCVec2(3, 2), out, t);
    EXPECT_EQ(out, qCVec2(3, 0));
    EXPECT_EQ(t, 0.75f);
    // The nearest point is the end (4, 0), so the offset is (3, 4) and the distance 5; the
    // infinite line would give 4.
    EXPECT_EQ(GetDistanceToSegment2d(qCVec2(0, 0), qCVec2(4, 0), qCVec2(7, 4)), 5.0f);
    EXPECT_EQ(GetSquaredDistanceToSegment2d(qCVec2(0, 0), qCVec2(4, 0), qCVec2(2, -3)), 9.0f);
}

TEST(VectorOps2dTest, SegmentsAndLines)
{
    EXPECT_TRUE(DoSegmentsCross2d(qCVec2(0, 0), qCVec2(2, 2), qCVec2(0, 2), qCVec2(2, 0), 0.0f));
    EXPECT_FALSE(DoSegmentsCross2d(qCVec2(0, 0), qCVec2(1, 1), qCVec2(3, 0), qCVec2(3, 5), 0.0f));
    // The carrying lines meet at (3, 0), but the first segment ends at x = 2.
    EXPECT_FALSE(DoSegmentsCross2d(qCVec2(0, 0), qCVec2(2, 0), qCVec2(3, -1), qCVec2(3, 1), 0.0f));

    qCVec2 out(9, 9);
    // Two vertical lines: false even when they coincide.
    EXPECT_FALSE(IntersectLines2d(qCVec2(1, 0), qCVec2(1, 5), qCVec2(1, 2), qCVec2(1, 7), out));
    // A vertical line has no slope, so x is taken from it and y from the other: y = 2x at x = 1
    // gives 2. The next call has the vertical line second.
    EXPECT_TRUE(IntersectLines2d(qCVec2(1, 0), qCVec2(1, 5), qCVec2(0, 0), qCVec2(2, 4), out));
    EXPECT_EQ(out, qCVec2(1, 2));
    EXPECT_TRUE(IntersectLines2d(qCVec2(0, 1), qCVec2(2, 3), qCVec2(3, 0), qCVec2(3, 9), out));
    EXPECT_EQ(out, qCVec2(3, 4));
    EXPECT_TRUE(IntersectLines2d(qCVec2(0, 0), qCVec2(2, 2), qCVec2(0, 2), qCVec2(2, 0), out));
    EXPECT_EQ(out, qCVec2(1, 1));
    // Parallel lines that are not vertical have no intersection point either.
    out.Set(9, 9);
    // Both slopes are 0.5, and the 9s set just before must survive the failure.
    EXPECT_FALSE(IntersectLines2d(qCVec2(0, 0), qCVec2(2, 1), qCVec2(0, 3), qCVec2(4, 5), out));
    EXPECT_EQ(out, qCVec2(9, 9));

    EXPECT_TRUE(IntersectSegments2d(qCVec2(0, 0), qCVec2(2, 2), qCVec2(0, 2), qCVec2(2, 0), out, 0.0f));
    EXPECT_EQ(out, qCVec2(1, 1));
    out.Set(9, 9);
    // The lines meet near x = 1.62, past the end of the first segment at 1, and the output must
    // not be written.
    EXPECT_FALSE(IntersectSegments2d(qCVec2(0, 0), qCVec2(1, 1), qCVec2(3, 0), qCVec2(0, 3.5f), out, 0.0f));
    EXPECT_EQ(out, qCVec2(9, 9));
}

TEST(VectorOps2dTest, PointInTriangleComparesOrientationValues)
{
    const qCVec2 a(0, 0), b(10, 0), c(0, 10); // counter-clockwise
    EXPECT_TRUE(IsPointInTriangle2d(qCVec2(2, 2), a, b, c));
    EXPECT_FALSE(IsPointInTriangle2d(qCVec2(20, 2), a, b, c));
    // Orientation against edge a-b: 2 * area = 10 * y; y = 0.0005 gives 0.005, inside [0, 0.01): outside.
    EXPECT_FALSE(IsPointInTriangle2d(qCVec2(2, 0.0005f), a, b, c));
    // Clockwise order: a point just outside edge a-b with orientation in (0, 0.01) counts as inside.
    EXPECT_TRUE(IsPointInTriangle2d(qCVec2(2, -0.0005f), a, c, b));
    EXPECT_TRUE(IsPointInTriangle2d(qCVec2(2, 2), a, c, b)); // either winding
    EXPECT_FALSE(IsPointInTriangle2d(qCVec2(-1, 2), a, c, b));
}

namespace
{
// Exact separating-axis test on integer coordinates; touching counts as overlap.
bool OverlapBySeparatingAxes(const qCVec2 (&t1)[3], const qCVec2 (&t2)[3])
{
    // Only the three edge normals of each triangle need testing: two convex polygons that don't
    // overlap are separated along one of them.
    const qCVec2* tris[2] = {t1, t2};
    for (const qCVec2* tri : tris)
    {
        for (int e = 0; e < 3; ++e)
        {
            const qCVec2& p = tri[e];
            const qCVec2& q = tri[(e + 1) % 3];
            // (nx, ny) is the edge turned by a quarter. Its length doesn't matter, as both
            // triangles are projected on the same axis, so no rounding square root is needed.
            const long long nx = static_cast<long long>(q.m_fY - p.m_fY);
            const long long ny = static_cast<long long>(p.m_fX - q.m_fX);
            // Starting at the opposite extremes lets the first projection replace both bounds.
            long long min1 = LLONG_MAX, max1 = LLONG_MIN, min2 = LLONG_MAX, max2 = LLONG_MIN;
            for (int i = 0; i < 3; ++i)
            {
                const long long d1 = nx * static_cast<long long>(t1[i].m_fX) + ny * static_cast<long long>(t1[i].m_fY);
                const long long d2 = nx * static_cast<long long>(t2[i].m_fX) + ny * static_cast<long long>(t2[i].m_fY);
                min1 = std::min(min1, d1);
                max1 = std::max(max1, d1);
                min2 = std::min(min2, d2);
                max2 = std::max(max2, d2);
            }
            // Strict comparisons: intervals that share an end point are not separated, which makes
            // touching count as overlap.
            if (max1 < min2 || max2 < min1)
                return false;
        }
    }
    return true;
}
} // namespace

TEST(VectorOps2dTest, TriangleOverlapMatchesSeparatingAxes)
{
    // Small integer coordinates keep every orientation exact in single precision, so touching
    // configurations (shared vertices, collinear edges) are compared exactly too.
    std::mt19937 rng(12345);
    // So few positions make shared vertices and collinear edges common.
    std::uniform_int_distribution<int> coord(0, 6);
    int checked = 0, overlaps = 0;
    for (int i = 0; i < 20000; ++i)
    {
        qCVec2 t1[3], t2[3];
        for (qCVec2& p : t1)
            p.Set(static_cast<f32>(coord(rng)), static_cast<f32>(coord(rng)));
        for (qCVec2& p : t2)
            p.Set(static_cast<f32>(coord(rng)), static_cast<f32>(coord(rng)));
        // Triangles without area have no winding and are left out of the comparison.
        if (Orient2d(t1[0], t1[1], t1[2]) == 0.0f || Orient2d(t2[0], t2[1], t2[2]) == 0.0f)
            continue;
        const bool expected = OverlapBySeparatingAxes(t1, t2);
        ASSERT_EQ(DoTrianglesOverlap2d(t1[0], t1[1], t1[2], t2[0], t2[1], t2[2]), expected)
            << "(" << t1[0].m_fX << "," << t1[0].m_fY << ") (" << t1[1].m_fX << "," << t1[1].m_fY << ") ("
            << t1[2].m_fX << "," << t1[2].m_fY << ") vs (" << t2[0].m_fX << "," << t2[0].m_fY << ") ("
            << t2[1].m_fX << "," << t2[1].m_fY << ") (" << t2[2].m_fX << "," << t2[2].m_fY << ")";
        ++checked;
        overlaps += expected ? 1 : 0;
    }
    // These limits keep the test meaningful: enough pairs must survive the filter, and each
    // outcome must make up more than a tenth of them.
    EXPECT_GT(checked, 10000);
    EXPECT_GT(overlaps, checked / 10);
    EXPECT_LT(overlaps, checked - checked / 10);

    // Touching at one vertex counts as overlap, in either winding.
    EXPECT_TRUE(DoTrianglesOverlap2d(qCVec2(0, 0), qCVec2(2, 0), qCVec2(0, 2), qCVec2(2, 0), qCVec2(4, 0),
                                     qCVec2(4, 2)));
    EXPECT_TRUE(DoTrianglesOverlap2d(qCVec2(0, 0), qCVec2(0, 2), qCVec2(2, 0), qCVec2(2, 0), qCVec2(4, 2),
                                     qCVec2(4, 0)));
    // The same shapes moved 0.01 apart no longer touch.
    EXPECT_FALSE(DoTrianglesOverlap2d(qCVec2(0, 0), qCVec2(2, 0), qCVec2(0, 2), qCVec2(2.01f, 0), qCVec2(4, 0),
                                      qCVec2(4, 2)));
}

TEST(VectorOpsTest, FollowAngleTakesTheShortWay)
{
    // The two angles are 0.2 apart across pi but nearly 2 * pi apart through 0, so half the way
    // ends near pi or near 0.
    qSFollowAngle state{kPi - 0.1f, -kPi + 0.1f, 1.0f};
    const f32 result = FollowAngle(state, 1.0f); // half the way: through pi, not through 0
    EXPECT_EQ(result, state.m_fCurrent);
    // The result may come out as pi or -pi, which are the same angle, so its size is compared.
    EXPECT_NEAR(std::fabs(result), kPi, 1e-5f);

    qSFollowAngle same{1.0f, 1.0f, 5.0f};
    EXPECT_EQ(FollowAngle(same, 1.0f), 1.0f);

    // The fields are target, current and speed: from 0 towards 1 by 3 / (1 + 3) gives 0.75.
    qSFollowAngle plain{1.0f, 0.0f, 3.0f};
    EXPECT_EQ(FollowAngle(plain, 1.0f), 0.75f); // fraction 3 / 4
}

TEST(VectorOpsTest, TemporaryIsSharedWithinAThreadOnly)
{
    // The reference points to one slot per thread, so the next call on that thread overwrites it;
    // copy the value before calling again.
    qCVec3& first = qCVec3::GetTemporary(1, 2, 3);
    qCVec3& second = qCVec3::GetTemporary(4, 5, 6);
    EXPECT_EQ(&first, &second);
    ExpectVec3Eq(qCVec3(4, 5, 6), first);
    const qCVec3* other = nullptr;
    std::thread worker([&] { other = &qCVec3::GetTemporary(7, 8, 9); });
    // The join must come before other is read. Only the address is compared, as the worker's slot
    // may be gone by then.
    worker.join();
    EXPECT_NE(other, &first);
    ExpectVec3Eq(qCVec3(4, 5, 6), first);
}

TEST(VectorOps, MoveTowardsInPlaceArrivesOnTheLastStep)
{
    struct SCase
    {
        // Each case starts at the origin. A step longer than the distance, 5 against 3, must land
        // on the target and not beyond it.
        f32 step;
        qCVec3 target, result;
        bool arrived;
    } const kCases[] = {
        {5.0f, {3.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, true},
        {1.0f, {3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false},
        {3.0f, {3.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, true},
        {0.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true},
    };
    for (const SCase& c : kCases)
    {
        qCVec3 current(0.0f, 0.0f, 0.0f);
        // This overload moves its first argument in place and returns true on arrival, so each
        // case needs a fresh start point.
        EXPECT_EQ(MoveTowards(current, c.target, c.step), c.arrived) << c.step;
        EXPECT_EQ(current, c.result) << c.step;
    }
}
