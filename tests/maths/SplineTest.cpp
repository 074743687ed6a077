/*
 * Checks cubic segments through their coefficients and samples, and the Bezier spline through the
 * samples it keeps. The spline's samples come with a valid flag that SetControlPoint clears;
 * GetSampledLength and the world-target setters bring them up to date. The two classes sample
 * differently: a segment includes its start and omits its end, while the spline omits t = 0 and
 * ends at t = 1.
 */
#include "maths/Spline.h"

#include <gtest/gtest.h>

namespace
{
// The default tolerance of 0 makes the comparison exact.
void ExpectVec(const qCVec3& v, f32 x, f32 y, f32 z, f32 tol = 0.0f)
{
    EXPECT_NEAR(v.m_fX, x, tol);
    EXPECT_NEAR(v.m_fY, y, tol);
    EXPECT_NEAR(v.m_fZ, z, tol);
}
} // namespace

TEST(CubicSegment, CatmullRomOfEvenlySpacedPointsIsStraight)
{
    qSCubicSegment s;
    s.SetCatmullRom({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0});
    // C0 is the second point and C1 half the chord from the first point to the third, (2 - 0) / 2
    // = 1. With even spacing the square and cubic terms vanish, so t = 0.5 gives 1 + 0.5 = 1.5.
    ExpectVec(s.m_v3C0, 1, 0, 0);
    ExpectVec(s.m_v3C1, 1, 0, 0);
    ExpectVec(s.m_v3C2, 0, 0, 0);
    ExpectVec(s.m_v3C3, 0, 0, 0);
    qCVec3 out;
    s.Evaluate(0.5f, &out);
    ExpectVec(out, 1.5f, 0, 0);
}

TEST(CubicSegment, PassesThroughInnerPointsWithCentralTangents)
{
    const qCVec3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 1, 1), p3(4, 5, -2);
    qSCubicSegment s;
    s.SetCatmullRom(p0, p1, p2, p3);
    qCVec3 a, b;
    s.Evaluate(0.0f, &a);
    s.Evaluate(1.0f, &b);
    ExpectVec(a, 1, 2, 0);
    ExpectVec(b, 3, 1, 1, 1e-5f);
    // Tangent at t = 1 is half the chord p3 - p1.
    const qCVec3 d = s.m_v3C1 + s.m_v3C2 * 2.0f + s.m_v3C3 * 3.0f;
    // The chord is (4, 5, -2) - (1, 2, 0) = (3, 3, -2), and half of it is the expected tangent.
    ExpectVec(d, 1.5f, 1.5f, -1.0f, 1e-5f);
}

TEST(CubicSegment, SampleWritesCountPointsWithoutEnd)
{
    qSCubicSegment s;
    s.SetCatmullRom({0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0});
    qCVec3 out[5] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    // Four samples fall at t = 0, 0.25, 0.5 and 0.75. The fifth slot is there to catch a write too
    // many.
    s.Sample(out, 4);
    for (u32 k = 0; k < 4; ++k)
    {
        qCVec3 e;
        s.Evaluate(0.25f * f32(k), &e);
        ExpectVec(out[k], e.m_fX, e.m_fY, e.m_fZ, 1e-6f);
    }
    ExpectVec(out[4], 9, 9, 9); // t = 1 belongs to the next segment

    qCVec3 one[2] = {{9, 9, 9}, {9, 9, 9}};
    s.Sample(one, 1);
    ExpectVec(one[0], 0, 0, 0);
    ExpectVec(one[1], 9, 9, 9);
}

TEST(BezierSpline, DefaultIsStraightAlongXWithFortySamples)
{
    qCBezierSpline s;
    ASSERT_TRUE(s.HasControlPoints());
    EXPECT_TRUE(s.m_bSamplesValid);
    EXPECT_EQ(s.m_uSampleCount, 40u);
    EXPECT_EQ(s.m_fMaxSquaredSegmentLength, 1.0f);
    ASSERT_EQ(s.m_v3Samples.GetCount(), 40u);
    // First sample is t = 1/40, last is t = 1.
    ExpectVec(s.m_v3Samples.GetData()[0], 3.0f / 40.0f, 0, 0, 1e-6f);
    ExpectVec(s.m_v3Samples.GetData()[39], 3, 0, 0, 1e-6f);
    // Samples start at t = 1/n, so the length misses the first step.
    EXPECT_NEAR(s.GetLength(), 3.0f * 39.0f / 40.0f, 1e-5f);
    EXPECT_TRUE(s.m_v3SampleDirections.IsEmpty());
    EXPECT_TRUE(s.m_vfSampleDistances.IsEmpty());
}

// An edit leaves the old samples in place; resampling replaces them rather than appending.
TEST(BezierSpline, ResampleAfterAnEditReplacesTheOldSamples)
{
    qCBezierSpline s;
    for (u32 i = 0; i < 4; ++i)
        s.SetControlPoint(i, qCVec3(f32(i), 3.0f, 0.0f));
    EXPECT_FALSE(s.m_bSamplesValid);
    EXPECT_EQ(s.m_v3Samples.GetCount(), 40u);
    // The line was only lifted to y = 3, so its length is the same as before. That the samples
    // were renewed shows in the y of the first one below.
    EXPECT_NEAR(s.GetSampledLength(), 3.0f * 39.0f / 40.0f, 1e-5f);
    ASSERT_EQ(s.m_v3Samples.GetCount(), 40u);
    ExpectVec(s.m_v3Samples.GetData()[0], 3.0f / 40.0f, 3, 0, 1e-6f);
    s.Invalidate();
    s.Resample();
    EXPECT_EQ(s.m_v3Samples.GetCount(), 40u);
}

TEST(BezierSpline, WorldTargetsFollowOrigin)
{
    qCBezierSpline s;
    s.m_v3Origin = {10, 0, 0};
    ExpectVec(s.Ui_GetWorldTargetPos0(), 10, 0, 0);
    ExpectVec(s.Ui_GetWorldTargetPos1(), 11, 0, 0);
    ExpectVec(s.Ui_GetWorldTargetPos2(), 12, 0, 0);
    ExpectVec(s.Ui_GetWorldTargetPos3(), 13, 0, 0);

    // The origin is subtracted before storing: (10, 0, 5) - (10, 0, 0) = (0, 0, 5).
    s.Ui_SetWorldTargetPos3({10, 0, 5});
    ExpectVec(s.m_v3ControlPoints.GetData()[3], 0, 0, 5);
    // Refresh resampled: the last sample is the new relative end point.
    ExpectVec(*s.m_v3Samples.Last(), 0, 0, 5, 1e-6f);

    s.m_v3ControlPoints.Clear();
    EXPECT_FALSE(s.HasControlPoints());
    // Without control points the result is zero and not the origin, which is still (10, 0, 0).
    ExpectVec(s.Ui_GetWorldTargetPos2(), 0, 0, 0);
    s.Ui_SetWorldTargetPos1({1, 1, 1}); // nowhere to store it: ignored
    EXPECT_EQ(s.GetLength(), 0.0f);

    s.ResetControlPoints();
    ASSERT_EQ(s.m_v3ControlPoints.GetCount(), 4u);
    ExpectVec(s.m_v3ControlPoints.GetData()[2], 2, 0, 0);
}

TEST(BezierSpline, CopyIsIndependent)
{
    qCBezierSpline a;
    // Two samples fall at t = 0.5 and t = 1, so the first is the midpoint of the curve.
    a.m_uSampleCount = 2;
    a.Ui_SetWorldTargetPos1({0, 3, 0});
    // Copied between the two edits: if the copy shared its sample buffer with a, its y would turn
    // to -1.125 as well.
    qCBezierSpline b(a);
    a.Ui_SetWorldTargetPos1({0, -3, 0});
    ASSERT_EQ(b.m_v3Samples.GetCount(), 2u);
    // Midpoint of (0,0,0),(0,3,0),(2,0,0),(3,0,0): 3/8 * 3 in y, (0.375*2 + 0.125*3) in x.
    ExpectVec(b.m_v3Samples.GetData()[0], 1.125f, 1.125f, 0, 1e-6f);
    ExpectVec(a.m_v3Samples.GetData()[0], 1.125f, -1.125f, 0, 1e-6f);
}
