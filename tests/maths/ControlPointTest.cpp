#include "maths/ControlPoint.h"

#include "kernel/serialize/Serializer.h"
#include "maths/Ramp.h"
#include "maths/Spline.h"
#include "maths/ValueTapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void ExpectVec2(const qCVec2& v, f32 x, f32 y, f32 tolerance = 0.0f)
{
    EXPECT_NEAR(v.m_fX, x, tolerance);
    EXPECT_NEAR(v.m_fY, y, tolerance);
}

qCControlPoint PointAt(f32 x, f32 y, qSControlPointControl::EType type = qSControlPointControl::Manual)
{
    qCControlPoint p(qCVec2(x, y));
    p.m_eType = type;
    return p;
}

// ---------------------------------------------------------------------------------------------
// Points

TEST(ControlPoint, DefaultsCopiesAndMoves)
{
    qCControlPoint p;
    ExpectVec2(p.m_v2Position, 0, 0);
    ExpectVec2(p.m_v2InHandle, -0.1f, 0);
    ExpectVec2(p.m_v2OutHandle, 0.1f, 0);
    EXPECT_TRUE(p.m_bLinked);
    EXPECT_EQ(p.m_eType, qSControlPointControl::Manual);
    EXPECT_STREQ(GetControlPointControlText(2), "Constant");

    // A copy keeps handles, type and table, but has no owner and no selection mark.
    qCControlPointCurve curve;
    p.m_pOwner = &curve;
    p.m_bSelected = true;
    p.m_eType = qSControlPointControl::Constant;
    p.m_v2SegmentTable.Append(qCVec2(1, 2));
    qCControlPoint copy(p);
    EXPECT_EQ(copy.m_pOwner, nullptr);
    EXPECT_FALSE(copy.m_bSelected);
    EXPECT_EQ(copy.m_eType, qSControlPointControl::Constant);
    EXPECT_EQ(copy.m_v2SegmentTable.GetCount(), 1u);
    // Assignment leaves the target's owner and mark.
    qCControlPoint target;
    target.m_bSelected = true;
    target = p;
    EXPECT_TRUE(target.m_bSelected);
    EXPECT_EQ(target.m_pOwner, nullptr);

    // Moves translate the handles; an owned point is clamped into the owner's range.
    qCControlPoint q;
    q.m_bLinked = false;
    q.m_v2OutHandle.Set(0.5f, 0.5f);
    q.MoveTo(qCVec2(2, 1));
    ExpectVec2(q.m_v2InHandle, 1.9f, 1);
    ExpectVec2(q.m_v2OutHandle, 2.5f, 1.5f);
    q.m_pOwner = &curve;
    q.MoveTo(qCVec2(5, 1));
    EXPECT_EQ(q.m_v2Position.m_fX, 1.0f);
    q.MoveTo(qCVec2(-5, 1));
    EXPECT_EQ(q.m_v2Position.m_fX, 0.0f);
    // A linked handle set on one side mirrors the other.
    qCControlPoint r;
    r.SetHandle(qCVec2(0.3f, 0.2f), false);
    ExpectVec2(r.m_v2InHandle, -0.3f, -0.2f);
    // Extents count the handles of Manual points only.
    EXPECT_EQ(r.GetMinY(), -0.2f);
    r.m_eType = qSControlPointControl::Linear;
    EXPECT_EQ(r.GetMinY(), 0.0f);
    EXPECT_EQ(r.GetMaxX(), 0.0f);
}

TEST(ControlPoint, StoredFormAndBadControlTypes)
{
    qCControlPoint p = PointAt(1, 2, qSControlPointControl::Linear);
    CValueTape tape;
    ASSERT_TRUE(p.Serialize(tape));
    EXPECT_EQ(tape.Kinds(), "ffffffbi");
    tape.Rewind();
    qCControlPoint back;
    ASSERT_TRUE(back.Serialize(tape));
    EXPECT_EQ(back.m_eType, qSControlPointControl::Linear);
    ExpectVec2(back.m_v2InHandle, 0.9f, 2);
    // A stored type of 3 fails the read and leaves the type as it was.
    tape.m_aItems.back().m_uBits = 3;
    tape.Rewind();
    qCControlPoint bad;
    EXPECT_FALSE(bad.Serialize(tape));
    EXPECT_EQ(bad.m_eType, qSControlPointControl::Manual);
}

TEST(ControlPoint, InsertionIndexGoesAfterEqualX)
{
    qCControlPointVector points;
    const f32 xs[] = {0.0f, 0.25f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (f32 x : xs)
        points.Append(PointAt(x, 0));
    struct SCase
    {
        f32 x;
        u32 index;
    };
    for (const SCase& c : {SCase{-1.0f, 0}, SCase{0.0f, 1}, SCase{0.25f, 3}, SCase{0.6f, 4}, SCase{1.0f, 6},
                           SCase{2.0f, 6}})
        EXPECT_EQ(GetInsertionIndex(points, PointAt(c.x, 0)), c.index) << c.x;
    EXPECT_EQ(GetInsertionIndex(qCControlPointVector(), PointAt(1, 0)), 0u);

    qCControlPointVector unsorted;
    unsorted.Append(PointAt(1, 0));
    unsorted.Append(PointAt(0, 2));
    unsorted.Append(PointAt(0, 1));
    SortControlPoints(unsorted);
    ExpectVec2(unsorted[0].m_v2Position, 0, 1);
    ExpectVec2(unsorted[2].m_v2Position, 1, 0);
}

TEST(ControlPoint, SolverFindsTheParameterOfX)
{
    // Handles at a third and two thirds make x linear in u.
    EXPECT_NEAR(SolveBezierX(0, 1.0f / 3, 2.0f / 3, 1, 0.25f), 0.25f, 1e-5f);
    // An ease-in-out segment: u = 0.5 at the middle.
    EXPECT_NEAR(SolveBezierX(0, 0.5f, 0.5f, 1, 0.5f), 0.5f, 1e-5f);
    // No solution when x does not move.
    EXPECT_EQ(SolveBezierX(1, 1, 1, 1, 0.5f), -1.0f);
    EXPECT_EQ(CubeRoot(-8.0f), -2.0f);
    qCTVector<qCVec2> cp;
    cp.Append(qCVec2(0, 0));
    cp.Append(qCVec2(1, 0));
    cp.Append(qCVec2(2, 0));
    cp.Append(qCVec2(3, 0));
    const qCTVector<qCVec2> samples = SampleBezier(4, cp);
    ASSERT_EQ(samples.GetCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_NEAR(samples[i].m_fX, 0.75f * f32(i), 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Curves

TEST(ControlPointCurve, ReadsAndPresets)
{
    qCControlPointCurve curve;
    ExpectVec2(curve.GetPointAt(0.5f), 0, 0);
    curve.AddPoint(PointAt(0.5f, 3));
    ExpectVec2(curve.GetPointAt(0.9f), 0.5f, 3);

    curve.m_bLoop = true;
    curve.ResetToLinear();
    EXPECT_FALSE(curve.m_bLoop);
    EXPECT_EQ(curve.m_v2Samples.GetCount(), 61u);
    ASSERT_EQ(curve.GetPointCount(), 2u);
    EXPECT_EQ(curve.GetControlPoint(0).m_pOwner, &curve);
    ExpectVec2(curve.GetPointAt(0.0f), 0, 0);
    ExpectVec2(curve.GetPointAt(-1.0f), 0, 0);
    ExpectVec2(curve.GetPointAt(1.0f), 1, 1);
    EXPECT_NEAR(curve.GetPointAt(0.3f).m_fY, 0.3f, 1e-5f);

    curve.ResetToOne();
    EXPECT_EQ(curve.GetPointAt(0.4f).m_fY, 1.0f);
    curve.ResetToEaseInOut();
    EXPECT_NEAR(curve.GetPointAt(0.5f).m_fY, 0.5f, 1e-3f);
    EXPECT_LT(curve.GetPointAt(0.1f).m_fY, 0.1f);
    curve.ResetToEaseOutDown();
    ExpectVec2(curve.GetControlPoint(0).m_v2OutHandle, 0, 0.5f);

    // A Constant segment holds its value until one step before the next point.
    curve.ResetToZero();
    curve.GetControlPoint(0).m_eType = qSControlPointControl::Constant;
    curve.GetControlPoint(1).MoveTo(qCVec2(1, 2));
    curve.RebuildSamples();
    EXPECT_EQ(curve.GetPointAt(0.5f).m_fY, 0.0f);
}

TEST(ControlPointCurve, RangesStepsAndStoredForm)
{
    qCControlPointCurve curve;
    curve.ResetToLinear();
    curve.GetControlPoint(1).m_v2InHandle.Set(0.8f, 0.5f);
    curve.SetRange(qCVec2(0, 2));
    ExpectVec2(curve.GetControlPoint(1).m_v2Position, 2, 1);
    // Handles keep their offsets.
    ExpectVec2(curve.GetControlPoint(1).m_v2InHandle, 1.8f, 0.5f);
    EXPECT_EQ(curve.m_v2Samples.GetCount(), 121u);
    EXPECT_NEAR(curve.GetPointAt(1.0f).m_fY, 0.5f, 1e-5f);

    CValueTape tape;
    ASSERT_TRUE(curve.Serialize(tape));
    EXPECT_EQ(tape.Kinds(), "uu" + std::string("ffffffbi") + "ffffffbi" + "bbfff");
    tape.Rewind();
    qCControlPointCurve back;
    ASSERT_TRUE(back.Serialize(tape));
    EXPECT_EQ(back.m_v2Range.m_fY, 2.0f);
    EXPECT_EQ(back.GetControlPoint(0).m_pOwner, &back);
    EXPECT_EQ(back.GetPointAt(1.0f).m_fY, curve.GetPointAt(1.0f).m_fY);

    // Data before 1.15 has no version word, range or step: the curve keeps its own.
    CValueTape old;
    old.m_Version = {1, 14};
    old.m_aItems = {{CValueTape::UInt, 0, ""}, {CValueTape::Bool, 1, ""}, {CValueTape::Bool, 0, ""}};
    old.Rewind();
    qCControlPointCurve kept;
    ASSERT_TRUE(kept.Serialize(old));
    EXPECT_EQ(kept.m_v2Range.m_fY, 1.0f);
    EXPECT_EQ(kept.m_fSampleStep, qCControlPointCurve::kDefaultSampleStep);

    // Steps and ranges that make no table fail the read; the curve keeps its step.
    struct SBad
    {
        f32 start, end, step;
    };
    for (const SBad& bad : {SBad{0, 1, 0.0f}, SBad{0, 1, -0.5f}, SBad{0, 1, NAN}, SBad{0, INFINITY, 0.1f},
                            SBad{0, 1e9f, 1e-3f}})
    {
        CValueTape t;
        t.m_aItems = {{CValueTape::UInt, 2, ""}, {CValueTape::UInt, 0, ""}, {CValueTape::Bool, 1, ""}, {CValueTape::Bool, 0, ""}};
        for (f32 v : {bad.start, bad.end, bad.step})
            t.PushFloat(v);
        t.Rewind();
        qCControlPointCurve c;
        EXPECT_FALSE(c.Serialize(t)) << bad.step;
        EXPECT_EQ(c.m_fSampleStep, qCControlPointCurve::kDefaultSampleStep);
    }
    // A read that fails part way keeps what it read before the failure.
    {
        CValueTape t;
        t.m_aItems = {{CValueTape::UInt, 2, ""}, {CValueTape::UInt, 0, ""}, {CValueTape::Bool, 1, ""}, {CValueTape::Bool, 0, ""}};
        t.PushFloat(0.0f);
        t.PushFloat(2.0f);
        t.Rewind();
        qCControlPointCurve c;
        EXPECT_FALSE(c.Serialize(t));
        EXPECT_EQ(c.m_v2Range.m_fX, 0.0f);
        EXPECT_EQ(c.m_v2Range.m_fY, 2.0f);
        EXPECT_EQ(c.m_fSampleStep, qCControlPointCurve::kDefaultSampleStep);
    }
    // Only the minor number gates the version word: 2.3 has none, 0.20 has one.
    {
        CValueTape t;
        t.m_Version = {2, 3};
        t.m_aItems = {{CValueTape::UInt, 0, ""}, {CValueTape::Bool, 1, ""}, {CValueTape::Bool, 0, ""}};
        t.Rewind();
        qCControlPointCurve c;
        EXPECT_TRUE(c.Serialize(t));
        EXPECT_EQ(c.m_v2Range.m_fY, 1.0f);
        CValueTape v;
        v.m_Version = {0, 20};
        v.m_aItems = {{CValueTape::UInt, 1, ""}, {CValueTape::UInt, 0, ""}, {CValueTape::Bool, 1, ""}, {CValueTape::Bool, 0, ""}};
        v.PushFloat(0.0f);
        v.PushFloat(3.0f);
        v.Rewind();
        qCControlPointCurve d;
        EXPECT_TRUE(d.Serialize(v));
        EXPECT_EQ(d.m_v2Range.m_fY, 3.0f);
    }
    // A range that does not start at 0 is sampled from its start.
    qCControlPointCurve shifted;
    shifted.m_v2Range.Set(2, 3);
    shifted.ResetToLinear();
    EXPECT_NEAR(shifted.GetPointAt(2.5f).m_fY, 0.5f, 1e-4f);
    // The last point before the range end: reads stay inside the table.
    shifted.GetControlPoint(1).m_v2Position.m_fX = 2.5f;
    shifted.RebuildSamples();
    EXPECT_EQ(shifted.GetPointAt(2.9f).m_fY, 1.0f);
}

TEST(ControlPointCurve, EditingHitTestsAndBounds)
{
    qCControlPointCurve curve;
    curve.ResetToLinear();
    curve.AddPoint(PointAt(1.0f, 5));
    EXPECT_EQ(curve.GetControlPoint(2).m_v2Position.m_fY, 5.0f); // equal x goes after
    // More than two points: the inserted point takes the type of the point before it.
    qCControlPoint manual = PointAt(0.5f, 0.5f);
    EXPECT_EQ(curve.InsertPoint(1, manual)->m_eType, qSControlPointControl::Linear);
    qCControlPointCurve two;
    two.AddPoint(PointAt(0, 0, qSControlPointControl::Linear));
    EXPECT_EQ(two.InsertPoint(1, manual)->m_eType, qSControlPointControl::Manual);
    // At index 0 there is no point before: the point keeps its type.
    EXPECT_EQ(curve.InsertPoint(0, manual)->m_eType, qSControlPointControl::Manual);
    curve.RemovePoint(0);

    EXPECT_TRUE(curve.HasPointAt(qCVec2(0.5f, 0.5f)));
    EXPECT_EQ(curve.IndexOfPoint(qCVec2(0.5f, 0.5f)), 1u);
    EXPECT_EQ(curve.FindPointAt(qCVec2(9, 9)), nullptr);
    curve.RemovePointAt(qCVec2(0.5f, 0.5f));
    EXPECT_EQ(curve.GetPointCount(), 3u);

    // The point wins over its in handle, the in handle over the out handle, earlier over later.
    qCControlPointCurve hits;
    hits.AddPoint(PointAt(0, 0));
    hits.AddPoint(PointAt(0.15f, 0));
    u32 index = 0;
    bool onPoint = false, inHandle = false;
    ASSERT_TRUE(hits.HitTest(qCVec2(0.05f, 0), 0.06f, 0.1f, &index, &onPoint, &inHandle));
    EXPECT_TRUE(index == 0 && onPoint);
    ASSERT_TRUE(hits.HitTest(qCVec2(0.09f, 0), 0.02f, 0.1f, &index, &onPoint, &inHandle));
    EXPECT_TRUE(index == 0 && !onPoint && !inHandle); // point 0's out handle before point 1's in
    inHandle = true;
    EXPECT_FALSE(hits.HitTest(qCVec2(5, 5), 0.01f, 0.01f, &index, &onPoint, &inHandle));
    EXPECT_EQ(index, 0xFFFFFFFFu);
    EXPECT_TRUE(inHandle); // untouched on a miss

    EXPECT_EQ(hits.SelectPointsInRect(qCVec2(0.2f, 1), qCVec2(0.1f, -1)).GetCount(), 1u);
    EXPECT_TRUE(hits.GetControlPoint(1).m_bSelected);
    qCVec2 lo, hi;
    hits.GetBounds(&lo, &hi, qCTVector<u32>());
    ExpectVec2(lo, 0, 0);
    ExpectVec2(hi, 0.15f, 0);
    f32 minY = 0, maxY = 0;
    qCControlPointCurve().GetValueRange(&minY, &maxY);
    EXPECT_EQ(minY, 3.4028235e38f);

    // One point becomes two at the range ends with its y.
    qCControlPointCurve single;
    single.AddPoint(PointAt(0.4f, 7));
    EXPECT_TRUE(single.FitEndsToRange());
    ASSERT_EQ(single.GetPointCount(), 2u);
    ExpectVec2(single.GetControlPoint(0).m_v2Position, 0, 7);
    ExpectVec2(single.GetControlPoint(1).m_v2Position, 1, 7);
    EXPECT_FALSE(single.FitEndsToRange());
    EXPECT_FALSE(qCControlPointCurve().FitEndsToRange());
    // A looped curve moves both ends together.
    single.m_bLoop = true;
    single.SetPointPosition(1, qCVec2(1, 3));
    EXPECT_EQ(single.GetControlPoint(0).m_v2Position.m_fY, 3.0f);
}

TEST(ControlPointCurve, PolylinesTablesAndConversions)
{
    qCControlPointCurve curve;
    curve.ResetToZero();
    curve.GetControlPoint(0).m_eType = qSControlPointControl::Constant;
    curve.GetControlPoint(1).MoveTo(qCVec2(1, 2));
    curve.BuildPolyline();
    ASSERT_EQ(curve.m_v2Polyline.GetCount(), 3u);
    ExpectVec2(curve.m_v2Polyline[1], 1, 0);
    ExpectVec2(curve.m_v2Polyline[2], 1, 2);
    qCControlPointCurvePointIterator it(curve.m_aPoints);
    std::vector<qCVec2> walked;
    while (it.HasNext())
        walked.push_back(it.Next());
    ASSERT_EQ(walked.size(), 3u);
    ExpectVec2(walked[1], 1, 0);

    // Manual segments flatten into several vertices, even with non-finite handles.
    curve.ResetToEaseInOut();
    curve.BuildPolyline();
    EXPECT_GT(curve.m_v2Polyline.GetCount(), 4u);
    curve.GetControlPoint(0).m_v2OutHandle.Set(NAN, NAN);
    curve.m_bClampHandles = false;
    curve.BuildPolyline();
    EXPECT_GT(curve.m_v2Polyline.GetCount(), 1u);

    // Segment tables agree with the solved segment.
    curve.ResetToEaseInOut();
    const f32 solved = curve.GetControlPoint(0).EvaluateSegmentAt(curve.GetControlPoint(1), 0.3f).m_fY;
    curve.BuildSegmentTables();
    EXPECT_EQ(curve.GetControlPoint(0).m_v2SegmentTable.GetCount(), 61u);
    EXPECT_NEAR(curve.GetControlPoint(0).EvaluateSegmentAt(curve.GetControlPoint(1), 0.3f).m_fY, solved, 1e-3f);
    // x before the start reads the first entries.
    ExpectVec2(curve.GetControlPoint(0).EvaluateSegmentAt(curve.GetControlPoint(1), -1.0f),
               curve.GetControlPoint(0).EvaluateSegmentAt(curve.GetControlPoint(1), -1.0f).m_fX,
               curve.GetControlPoint(0).EvaluateSegmentAt(curve.GetControlPoint(1), -1.0f).m_fY);

    // Ramps: equal x give one key with the later y; back to Linear points.
    qCControlPointCurve twins;
    twins.AddPoint(PointAt(0.5f, 1));
    twins.AddPoint(PointAt(0.5f, 2));
    const qCFloatRamp ramp = twins.ToFloatRamp();
    ASSERT_EQ(ramp.GetKeyCount(), 1u);
    EXPECT_EQ(ramp.GetKeys()[0].m_Value, 2.0f);
    qCControlPointCurve fromRamp;
    fromRamp.SetFromFloatRamp(ramp);
    ASSERT_EQ(fromRamp.GetPointCount(), 1u);
    EXPECT_EQ(fromRamp.GetControlPoint(0).m_eType, qSControlPointControl::Linear);
    ExpectVec2(fromRamp.GetControlPoint(0).m_v2OutHandle, 0.6f, 2);

    qCTVector<qCBezierSpline> splines;
    curve.ToBezierSplines(splines);
    ASSERT_EQ(splines.GetCount(), 1u);
    EXPECT_FALSE(splines[0].m_bSamplesValid);
    EXPECT_EQ(splines[0].m_v3ControlPoints[1].m_fX, curve.GetControlPoint(0).m_v2OutHandle.m_fX);
    EXPECT_EQ(splines[0].m_v3ControlPoints[3].m_fY, 1.0f);
}

TEST(ControlPointCurve, AutoSmoothAndCopies)
{
    qCControlPointCurve curve;
    curve.AddPoint(PointAt(0, 0));
    curve.AddPoint(PointAt(1, 1));
    curve.AddPoint(PointAt(3, 0));
    curve.AutoSmoothAll();
    ExpectVec2(curve.GetControlPoint(0).m_v2OutHandle, 0.5f, 0.5f);
    ExpectVec2(curve.GetControlPoint(2).m_v2InHandle, 2, 0.5f);
    // The middle point's nearer neighbour is the previous one: its in handle at half that distance.
    const qCControlPoint& mid = curve.GetControlPoint(1);
    EXPECT_NEAR((mid.m_v2Position - mid.m_v2InHandle).GetLength(), std::sqrt(2.0f) * 0.5f, 1e-5f);
    ExpectVec2(mid.m_v2OutHandle, 2 * 1 - mid.m_v2InHandle.m_fX, 2 * 1 - mid.m_v2InHandle.m_fY, 1e-6f);

    qCControlPointCurve copy(curve);
    ASSERT_EQ(copy.GetPointCount(), 3u);
    EXPECT_EQ(copy.GetControlPoint(2).m_pOwner, &copy);
    qCControlPointCurve assigned;
    assigned.ResetToLinear();
    assigned = copy;
    EXPECT_EQ(assigned.GetPointCount(), 3u);
    EXPECT_EQ(assigned.GetControlPoint(0).m_pOwner, &assigned);
}

// ---------------------------------------------------------------------------------------------
// Bezier spline

TEST(BezierSplineQueries, PointsDirectionsAndClosestParameters)
{
    qCBezierSpline spline;
    EXPECT_EQ(spline.Evaluate(0.5f).m_fX, 1.5f);
    EXPECT_EQ(spline.GetPointAt(2.0f).m_fX, 3.0f);
    EXPECT_NEAR(spline.GetDerivative(0.5f).m_fX, 3.0f, 1e-6f);
    EXPECT_NEAR(spline.GetChordParameter(qCVec3(1.5f, 4, 0), qCVec3()), 0.5f, 1e-6f);
    EXPECT_EQ(spline.GetChordParameter(qCVec3(-1, 0, 0), qCVec3()), 0.0f);
    EXPECT_NEAR(spline.RefineClosestParameter(qCVec3(2.1f, 1, 0)), 0.7f, 1e-3f);

    spline.SetControlPoint(1, qCVec3(0, 0, 0));
    EXPECT_FALSE(spline.m_bSamplesValid);
    const qCVec3 d = spline.GetDirection(0.0f);
    EXPECT_TRUE(d.m_fX == 0 && d.m_fY == 0 && d.m_fZ == 0);
    qCBezierSpline same;
    same.SetControlPoint(0, qCVec3(0, 0, 0));
    EXPECT_TRUE(same.m_bSamplesValid);
    same.m_uSampleCount = 1;
    EXPECT_EQ(same.FindClosestParameter(qCVec3(3, 0, 0), 0, 1), 0.0f);
    EXPECT_EQ(QuadraticBezierDerivative(qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(2, 0, 0), 2.0f).m_fX, 2.0f);
}

TEST(BezierSplineQueries, AdaptiveBuildSplitsLongChords)
{
    qCBezierSpline spline;
    spline.Invalidate();
    spline.Build();
    ASSERT_EQ(spline.m_v3Samples.GetCount(), 5u);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_NEAR(spline.m_v3Samples[i].m_fX, 0.75f * f32(i), 1e-6f);
    EXPECT_NEAR(spline.m_vfSampleDistances[4], 3.0f, 1e-5f);
    EXPECT_EQ(spline.m_v3SampleDirections.GetCount(), 5u);
    // Non-finite control points end the subdivision at once, wherever they are.
    const qCVec3 bad[] = {qCVec3(NAN, 0, 0), qCVec3(INFINITY, 0, 0), qCVec3(0, -INFINITY, 0)};
    for (u32 index = 0; index < 4; ++index)
        for (const qCVec3& point : bad)
        {
            SCOPED_TRACE(index);
            qCBezierSpline broken;
            broken.SetControlPoint(index, point);
            broken.Build();
            EXPECT_TRUE(broken.m_bSamplesValid);
            EXPECT_EQ(broken.m_v3Samples.GetCount(), 2u);
            EXPECT_EQ(broken.m_vfSampleDistances.GetCount(), 2u);
        }
}
} // namespace
