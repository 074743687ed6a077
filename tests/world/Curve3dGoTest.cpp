/*
 * Checks a curve object that holds two polylines: a control line that is edited and a sampled
 * curve derived from it. The tests edit control points in place, refresh the length after writing
 * them by hand, and call RebuildSampledLine before they expect the sampled queries to follow.
 * Moving or turning the object transforms both lines' stored points. The binary form carries both
 * lines as they are, and reading refuses values out of range or not finite.
 */
#include "world/Curve3dGo.h"

#include "game_objects/DebugDrawTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class Curve3dGo : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // A control line (-1, 0, 0), (1, 0, 0) with its sampled curve.
    static void MakeStraight(qCCurve3dGo& curve)
    {
        // A new curve already holds two points, so without the clear the line would end up with
        // four.
        curve.m_oControlLine.Clear();
        curve.m_oControlLine.AddPoint(qCVec3(-1.0f, 0.0f, 0.0f));
        curve.m_oControlLine.AddPoint(qCVec3(1.0f, 0.0f, 0.0f));
        curve.m_oControlLine.UpdateLength();
        curve.RebuildSampledLine();
    }
};

// Compares component by component, so a failure names the axis that is off.
void ExpectNear(const qCVec3& v, const qCVec3& expected, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(v.m_fX, expected.m_fX, tolerance);
    EXPECT_NEAR(v.m_fY, expected.m_fY, tolerance);
    EXPECT_NEAR(v.m_fZ, expected.m_fZ, tolerance);
}

TEST_F(Curve3dGo, ANewCurveSamplesItsTwoControlPoints)
{
    EXPECT_EQ(qCCurve3dGo::kTypeId, 0x110CA3CEu);
    const qIMetaClass* meta = qCCurve3dGo::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetLabel().CStr(), "Curve 3D");
    qCCurve3dGo curve;
    // The default line runs from x = 1 to x = -1, against the direction MakeStraight uses. No
    // rebuild is called here, so construction itself must have sampled it.
    ASSERT_EQ(curve.m_oControlLine.GetPointCount(), 2u);
    EXPECT_EQ(curve.m_uPointsPerSegment, 10u);
    // Ten points for the one segment, its end left out, then the last control point.
    ASSERT_EQ(curve.m_oCurve.GetPointCount(), 11u);
    EXPECT_EQ(curve.m_oCurve.m_v3Points[0], qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(curve.m_oCurve.GetLastPoint(), qCVec3(-1.0f, 0.0f, 0.0f));
    // The samples lie in order on a straight segment from 1 to -1, so their distances add up to 2
    // whatever their spacing.
    EXPECT_NEAR(curve.m_oCurve.GetLength(), 2.0f, 1e-5f);
}

TEST_F(Curve3dGo, PointsAndDirectionsAtFractions)
{
    qCCurve3dGo curve;
    MakeStraight(curve);
    // On a length of 2, fraction 0.25 lies 0.5 past the start: -1 + 0.5 = -0.5. Fractions outside
    // 0 to 1 clamp to the end points, but the directions differ: below 0 the answer is the
    // fallback +Z, above 1 it is the last segment's direction.
    const struct
    {
        f32 m_fFraction;
        qCVec3 m_v3Point;
        qCVec3 m_v3Direction;
    } cases[] = {
        {0.25f, {-0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {-0.1f, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {1.5f, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fFraction);
        ExpectNear(curve.GetControlPoint(c.m_fFraction), c.m_v3Point);
        ExpectNear(curve.GetControlDirection(c.m_fFraction), c.m_v3Direction);
        ExpectNear(curve.GetPoint(c.m_fFraction), c.m_v3Point);
        ExpectNear(curve.GetDirection(c.m_fFraction), c.m_v3Direction);
    }

    // The sampled queries answer the old curve until it is rebuilt.
    curve.m_oControlLine.m_v3Points[1] = qCVec3(-1.0f, 0.0f, 4.0f);
    // The line now runs 4 units along +Z. The control queries follow at once, while the sampled
    // ones need the rebuild below.
    curve.m_oControlLine.UpdateLength();
    ExpectNear(curve.GetControlDirection(0.5f), qCVec3(0.0f, 0.0f, 1.0f));
    ExpectNear(curve.GetPoint(1.0f), qCVec3(1.0f, 0.0f, 0.0f));
    curve.RebuildSampledLine();
    ExpectNear(curve.GetPoint(1.0f), qCVec3(-1.0f, 0.0f, 4.0f));

    // Degenerate lines: two equal points, and lines emptied by hand.
    curve.m_oControlLine.m_v3Points[1] = curve.m_oControlLine.m_v3Points[0];
    // Equal points give a length of 0 and no direction to normalise, so +Z answers at the start,
    // middle and end.
    curve.m_oControlLine.UpdateLength();
    for (const f32 fraction : {0.0f, 0.5f, 1.0f})
        ExpectNear(curve.GetControlDirection(fraction), qCVec3(0.0f, 0.0f, 1.0f));
    curve.m_oControlLine.Clear();
    curve.m_oCurve.Clear();
    ExpectNear(curve.GetControlPoint(0.5f), qCVec3(0.0f, 0.0f, 0.0f));
    ExpectNear(curve.GetDirection(0.5f), qCVec3(0.0f, 0.0f, 1.0f));
    // Sampling finishes by adding the last control point; an empty line has none, and the result
    // must stay empty.
    curve.RebuildSampledLine();
    EXPECT_EQ(curve.m_oCurve.GetPointCount(), 0u);
}

TEST_F(Curve3dGo, BothLinesMoveAndTurnWithTheObject)
{
    qCCurve3dGo curve;
    curve.m_oControlLine.AddPoint(qCVec3(0.0f, 0.0f, 3.0f));
    curve.RebuildSampledLine();
    // Copies taken before the move, because the object rewrites its stored points in place.
    const qCLine3d control(curve.m_oControlLine), sampled(curve.m_oCurve);
    curve.SetPosition(qCVec3(0.0f, 2.0f, 0.0f));
    for (u32 i = 0; i < sampled.GetPointCount(); ++i)
        EXPECT_EQ(curve.m_oCurve.m_v3Points[i], sampled.m_v3Points[i] + qCVec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(curve.m_oControlLine.m_v3Points[2], qCVec3(0.0f, 2.0f, 3.0f));

    const qCQuaternion previous = curve.GetRotation();
    const qCQuaternion quarter(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    curve.SetRotation(quarter);
    // A quarter turn about y around the object's position.
    ExpectNear(curve.m_oControlLine.m_v3Points[0] - qCVec3(0.0f, 2.0f, 0.0f), quarter.Rotate(qCVec3(1.0f, 0.0f, 0.0f)));
    // The absolute value leaves the turn's sign open: x = 1 lands on the z axis at distance 1
    // either way.
    EXPECT_NEAR(std::fabs(curve.m_oControlLine.m_v3Points[0].m_fZ), 1.0f, 1e-5f);
    // Turning back must cancel the first turn. Two rotations leave rounding behind, hence
    // ExpectNear instead of equality.
    curve.SetRotation(previous);
    for (u32 i = 0; i < control.GetPointCount(); ++i)
        ExpectNear(curve.m_oControlLine.m_v3Points[i], control.m_v3Points[i] + qCVec3(0.0f, 2.0f, 0.0f));
    for (u32 i = 0; i < sampled.GetPointCount(); ++i)
        ExpectNear(curve.m_oCurve.m_v3Points[i], sampled.m_v3Points[i] + qCVec3(0.0f, 2.0f, 0.0f));
}

TEST_F(Curve3dGo, TheSampledCurveIsDrawnOnRequestOrUnderThe3dLinesFlag)
{
    qCCurve3dGo curve;
    CImRecorder renderer;
    qSGoDebugDrawParams params;
    {
        CDebugDrawFlagScope off(qDebugDrawFlagId::Lines3d, false);
        curve.DebugDraw(&renderer, params);
        EXPECT_EQ(renderer.GetCount(), 0u);
        params.m_abRequests[1] = true;
        curve.DebugDraw(&renderer, params);
        EXPECT_EQ(renderer.m_vLines.size(), 1u) << "a request draws without the flag";
    }
    // The recorder accumulates, so the line drawn on request would otherwise be counted again
    // below.
    renderer.Clear();
    params.m_abRequests[1] = false;
    CDebugDrawFlagScope on(qDebugDrawFlagId::Lines3d, true);
    curve.DebugDraw(&renderer, params);
    ASSERT_EQ(renderer.m_vLines.size(), 1u);
    EXPECT_EQ(renderer.m_vLines[0].m_vPoints.size(), 11u);
    EXPECT_EQ(renderer.m_vLines[0].m_vPoints.back(), qCVec3(-1.0f, 0.0f, 0.0f)) << "open: not closed back";
    const qCColor& colour = renderer.m_vLines[0].m_oParams.m_oColor;
    EXPECT_EQ(colour.m_fR, 0.0f);
    EXPECT_EQ(colour.m_fG, 1.0f);
    EXPECT_EQ(colour.m_fB, 0.0f);
}

TEST_F(Curve3dGo, StoredCurvesReadBackByteForByte)
{
    ExpectByteIdenticalRoundTrips<qCCurve3dGo>([](qCCurve3dGo& curve) {
        curve.SetName("Rail"_qs);
        curve.m_uPointsPerSegment = 4;
        curve.m_oControlLine.AddPoint(qCVec3(0.5f, 1.25f, -3.0f));
        curve.RebuildSampledLine();
        curve.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    });
    // Both lines come from the file: the sampled curve is not rebuilt on reading.
    qCCurve3dGo source;
    // One point that the control line could not produce: a rebuild on reading would replace it
    // with eleven samples.
    source.m_oCurve.Clear();
    source.m_oCurve.AddPoint(qCVec3(7.0f, 7.0f, 7.0f));
    qCCurve3dGo back;
    ASSERT_TRUE(LoadFromBinary(back, SaveAsBinary(source)));
    ASSERT_EQ(back.m_oCurve.GetPointCount(), 1u);
    EXPECT_EQ(back.m_oCurve.m_v3Points[0], qCVec3(7.0f, 7.0f, 7.0f));
}

TEST_F(Curve3dGo, BadStoredCurvesFailNamingTheObject)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    // One bad value per row. The zeros leave a new curve unchanged, since its points have y and z
    // of 0.
    const struct
    {
        const char* m_pName;
        u32 m_uPointsPerSegment;
        f32 m_fControl;
        f32 m_fSampled;
    } cases[] = {
        {"too many samples", qCCurve3dGo::kMaxPointsPerSegment + 1, 0.0f, 0.0f},
        {"a control point that is not a number", 10, nan, 0.0f},
        {"an infinite sampled point", 10, 0.0f, inf},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qCCurve3dGo source;
        source.SetName("Broken"_qs);
        source.m_uPointsPerSegment = c.m_uPointsPerSegment;
        source.m_oControlLine.m_v3Points[0].m_fY = c.m_fControl;
        source.m_oCurve.m_v3Points[3].m_fZ = c.m_fSampled;
        // Saving accepts the bad values; the check happens on reading. The bytes must exist, or
        // the failed load would prove nothing.
        const std::string bytes = SaveAsBinary(source);
        ASSERT_FALSE(bytes.empty());
        CLogCapture log;
        qCCurve3dGo back;
        EXPECT_FALSE(LoadFromBinary(back, bytes));
        // The target was never named, so "Broken" can only come from the stored bytes.
        EXPECT_TRUE(log.Contains({"Curve 3D", "Broken"}, qSLogLevel::Error)) << log.Text();
    }
    // The limit itself is accepted.
    qCCurve3dGo source;
    // The bound is inclusive: the limit loads, one more fails above. The curve still holds eleven
    // samples, so their number is not checked against this setting.
    source.m_uPointsPerSegment = qCCurve3dGo::kMaxPointsPerSegment;
    qCCurve3dGo back;
    EXPECT_TRUE(LoadFromBinary(back, SaveAsBinary(source)));
    EXPECT_EQ(back.m_uPointsPerSegment, qCCurve3dGo::kMaxPointsPerSegment);
}
} // namespace
