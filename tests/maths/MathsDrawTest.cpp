/*
 * Checks what the maths shapes, the spline and the pulsed colours hand to a renderer. Shapes are
 * drawn into a CImCallRecorder, which keeps one record per call (slot name, points, values, flag
 * and parameters), and the tests read those records back through Count, Last and m_vCalls. Most
 * placements combine two transforms, the one inside the draw parameters and the matrix passed to
 * the call, so the expected numbers depend on their order. Records pile up until m_vCalls is
 * cleared, so counts within a test build on the draws before them. The pulsed colours are shared
 * state and are reset around their checks.
 */
#include "maths/ExtentUnion.h"
#include "maths/ImRecorderTestSupport.h"
#include "maths/MathsTestSupport.h"
#include "maths/PhaseOscillator.h"
#include "maths/Sphere.h"
#include "maths/Spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr f32 kInf = std::numeric_limits<f32>::infinity();

// A quarter turn about z (x goes to y) placed at (5, 0, 0).
qCMatrix4 TurnedAt5()
{
    // The rows become (0, 1, 0), (-1, 0, 0) and (0, 0, 1), so x goes to y and y goes to -x.
    // Several expected values below rely on that second image.
    qCMatrix4 m;
    m.SetQuarterTurn(2);
    m.SetTranslation(qCVec3(5.0f, 0.0f, 0.0f));
    return m;
}

qCMatrix4 Translation(const qCVec3& t)
{
    qCMatrix4 m;
    m.SetTranslation(t);
    return m;
}

qSImDrawParams RedParams()
{
    qSImDrawParams p;
    p.m_oColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    return p;
}
} // namespace

TEST(MathsDraw, TransformShapePlacesByTheParametersFirstThenByTheMatrix)
{
    qSImDrawParams p = RedParams();
    p.m_fSize = 2.5f;
    p.m_bWireframe = false;
    p.m_m4Transform = Translation(qCVec3(1.0f, 0.0f, 0.0f));
    qSImDrawParams out;
    // The output starts from default parameters, so the colour, size and wireframe checks below
    // also prove that those fields are carried over along with the new transform.
    TransformShape(out, p, TurnedAt5());
    // (1, 0, 0) moves to (2, 0, 0), then turns to (0, 2, 0) and goes to (5, 2, 0).
    ExpectNear(qCVec3(5.0f, 2.0f, 0.0f), out.m_m4Transform.TransformPoint(qCVec3(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(out.m_oColor, p.m_oColor);
    EXPECT_EQ(out.m_fSize, 2.5f);
    EXPECT_FALSE(out.m_bWireframe);
    // In place gives the same.
    TransformShape(p, p, TurnedAt5());
    // This is an exact comparison, so TransformShape must finish reading the input transform
    // before it overwrites it when both are the same object.
    EXPECT_EQ(p.m_m4Transform, out.m_m4Transform);
}

TEST(MathsDraw, EachExtentKindGoesToItsOwnSlotWithItsRecord)
{
    const qCMatrix4 m = TurnedAt5();
    const qSImDrawParams p = RedParams();
    CImCallRecorder r;

    // The single vector is a half size: the recorded box runs from its negation to itself, centred
    // on the origin.
    qCExtentUnion box(qCVec3(1.0f, 2.0f, 3.0f));
    box.Draw(r, m, p);
    ASSERT_EQ(r.Count("OBox"), 1u);
    EXPECT_EQ(r.Last()->m_m4Transform, m);
    ExpectVec3Eq(qCVec3(-1.0f, -2.0f, -3.0f), r.Last()->m_vPoints[0]);
    ExpectVec3Eq(qCVec3(1.0f, 2.0f, 3.0f), r.Last()->m_vPoints[1]);
    // The oriented box already holds m, so the parameters must go out with an identity transform.
    // Otherwise m would be applied twice.
    EXPECT_EQ(r.Last()->m_oParams.m_m4Transform, qCMatrix4()) << "the box carries the matrix";

    qCExtentUnion e = qCExtentUnion::MakeSphere(2.0f);
    e.Draw(r, m, p);
    ASSERT_EQ(r.Count("Sphere"), 1u);
    // The first two values are the radius and its square, 2 and 2 * 2 = 4. The matrix is not mixed
    // into them, since it travels in the parameters.
    EXPECT_EQ(r.Last()->m_vValues, (std::vector<f32>{2.0f, 4.0f, 16.0f, 8.0f, 0.0f}));
    ExpectVec3Eq(qCVec3(), r.Last()->m_vPoints[0]);
    EXPECT_EQ(r.Last()->m_oParams.m_m4Transform, m);
    EXPECT_EQ(r.Last()->m_oParams.m_oColor, p.m_oColor);

    e.SetCylinder(1.5f, 2.0f);
    e.Draw(r, m, p);
    ASSERT_EQ(r.Count("Cylinder"), 1u);
    // The second argument of SetCylinder is recorded with both signs, 2 and -2, so the shape
    // reaches equally far to either side of its centre.
    EXPECT_EQ(r.Last()->m_vValues, (std::vector<f32>{1.5f, 2.0f, -2.0f, 16.0f, 4.0f}));
    EXPECT_TRUE(r.Last()->m_bFlag) << "capped";
    EXPECT_EQ(r.Last()->m_oParams.m_m4Transform, m);

    // The cone: apex half a height below m's origin along m's y axis (here -x).
    e.SetCone(0.5f, 1.0f);
    // Unlike the sphere and the cylinder, the cone is recorded in placed coordinates. m's y axis
    // is (-1, 0, 0) and its origin (5, 0, 0), so the apex is (5, 0, 0) - 1 * (-1, 0, 0) = (6, 0,
    // 0), and the cone opens along (-1, 0, 0).
    e.Draw(r, m, p);
    ASSERT_EQ(r.Count("Cone"), 1u);
    ExpectNear(qCVec3(6.0f, 0.0f, 0.0f), r.Last()->m_vPoints[0]);
    ExpectNear(qCVec3(-1.0f, 0.0f, 0.0f), r.Last()->m_vPoints[1]);
    // The height argument is a half height: 1 is recorded as the full height 2, followed by the
    // angle unchanged.
    EXPECT_EQ(r.Last()->m_vValues, (std::vector<f32>{2.0f, 0.5f}));
    EXPECT_EQ(r.Last()->m_oParams.m_m4Transform, qCMatrix4()) << "the cone record is placed already";

    // The capsule, and any kind outside the enumeration, follows m like the other kinds.
    e.SetCapsule(0.5f, 2.0f);
    for (u32 kind : {u32(qEExtentKind_Capsule), 7u})
    {
        // Only the kind is overwritten, so the sizes from SetCapsule stay in place and an unknown
        // kind such as 7 must read them just as a capsule does.
        e.m_uKind = kind;
        e.Draw(r, m, p);
        ASSERT_NE(r.Last(), nullptr);
        EXPECT_EQ(r.Last()->m_sSlot, "Capsule") << kind;
        EXPECT_EQ(r.Last()->m_vValues, (std::vector<f32>{0.5f, 2.0f}));
        EXPECT_EQ(r.Last()->m_oParams.m_m4Transform, m);
    }
    // One box, one sphere, one cylinder, one cone and two capsule draws make six, so no Draw above
    // recorded a second call.
    EXPECT_EQ(r.m_vCalls.size(), 6u);

    // The parameters' own transform applies before m.
    qSImDrawParams lifted = p;
    // The lift moves the origin to (0, 1, 0), m turns that to (-1, 0, 0) and then adds (5, 0, 0),
    // which gives (4, 0, 0). In the other order the result would be (5, 1, 0).
    lifted.m_m4Transform = Translation(qCVec3(0.0f, 1.0f, 0.0f));
    qCExtentUnion::MakeSphere(1.0f).Draw(r, m, lifted);
    ExpectNear(qCVec3(4.0f, 0.0f, 0.0f), r.Last()->m_oParams.m_m4Transform.GetTranslation());
}

TEST(MathsDraw, OutlinesShapesAndTheirChoice)
{
    const qCMatrix4 m = Translation(qCVec3(5.0f, 0.0f, 0.0f));
    const qSImDrawParams p = RedParams();
    CImCallRecorder r;
    // The half height 9 must not show in the outline, which lies in the plane y = 0 and uses x and
    // z alone.
    const qCExtentUnion box(qCVec3(1.0f, 9.0f, 2.0f));
    box.DrawOutline(r, m, p);
    ASSERT_EQ(r.Count("Polyline"), 1u);
    // The ring refers into the recorder's stored call, so it is valid only until the calls are
    // cleared or another draw is recorded.
    const std::vector<qCVec3>& ring = r.Last()->m_vPoints;
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_FALSE(r.Last()->m_bFlag) << "one open strip back to its start";
    // The corners are x = 5 - 1 or 5 + 1 and z = 2 or -2. They are already placed by m, and the
    // fifth point repeats the first to close the strip.
    ExpectVec3Eq(qCVec3(4.0f, 0.0f, 2.0f), ring[0]);
    ExpectVec3Eq(qCVec3(4.0f, 0.0f, -2.0f), ring[1]);
    ExpectVec3Eq(qCVec3(6.0f, 0.0f, -2.0f), ring[2]);
    ExpectVec3Eq(qCVec3(6.0f, 0.0f, 2.0f), ring[3]);
    ExpectVec3Eq(ring[0], ring[4]);

    // Every other kind: a circle of its radius around m's origin, in the plane normal to m's y.
    struct
    {
        qCExtentUnion m_oExtent;
        f32 m_fRadius;
    } const kCircles[] = {{qCExtentUnion::MakeSphere(2.0f), 2.0f},
                          {qCExtentUnion::MakeCylinder(1.5f, 9.0f), 1.5f},
                          {qCExtentUnion::MakeCapsule(0.5f, 9.0f), 0.5f},
                          {[] {
                               qCExtentUnion cone;
                               // The outline of a cone uses its base radius: the tangent of the
                               // angle (pi/4, so 1) times the full height 2 * 1 gives 2.
                               cone.SetCone(0.7853982f, 1.0f);
                               return cone;
                           }(),
                           2.0f}};
    for (const auto& c : kCircles)
    {
        // Without clearing, the count of exactly one circle would fail from the second shape on.
        r.m_vCalls.clear();
        c.m_oExtent.DrawOutline(r, m, p);
        ASSERT_EQ(r.Count("Circle"), 1u) << c.m_oExtent.m_uKind;
        // The cone's radius comes out of a tangent, so a small tolerance is used instead of an
        // exact match.
        EXPECT_NEAR(r.Last()->m_vValues[0], c.m_fRadius, 1e-5f) << c.m_oExtent.m_uKind;
        ExpectVec3Eq(qCVec3(5.0f, 0.0f, 0.0f), r.Last()->m_vPoints[0]);
        // Axes built from x around the y normal.
        ExpectVec3Eq(qCVec3(0.0f, 0.0f, -1.0f), r.Last()->m_vPoints[1]);
        // The first axis is the normal crossed with x, (0, 1, 0) x (1, 0, 0) = (0, 0, -1). The
        // second is that axis crossed with the normal, which gives back (1, 0, 0).
        ExpectVec3Eq(qCVec3(1.0f, 0.0f, 0.0f), r.Last()->m_vPoints[2]);
    }

    r.m_vCalls.clear();
    // The flag picks between the two forms: true records what Draw does and false what DrawOutline
    // does.
    box.DrawShape(r, m, p, true);
    box.DrawShape(r, m, p, false);
    ASSERT_EQ(r.m_vCalls.size(), 2u);
    EXPECT_EQ(r.m_vCalls[0].m_sSlot, "OBox");
    EXPECT_EQ(r.m_vCalls[1].m_sSlot, "Polyline");
}

TEST(MathsDraw, NonFiniteSizesAndTransformsDrawNothing)
{
    qCMatrix4 nanMatrix;
    nanMatrix.SetTranslation(qCVec3(kNaN, 0.0f, 0.0f));
    qCMatrix4 hugeMatrix;
    // This row is finite by itself. It becomes infinite only when multiplied by another one as
    // large, which is the case tried at the end of the group.
    hugeMatrix.SetRow(0, qCVec3(3e38f, 0.0f, 0.0f));
    qSImDrawParams infParams;
    infParams.m_m4Transform.SetRow(1, qCVec3(0.0f, kInf, 0.0f));

    qCExtentUnion cone;
    cone.SetCone(0.5f, kInf);
    // One extent of each kind, each with a NaN or an infinity in one of its sizes, so that no kind
    // can skip the check.
    const qCExtentUnion bad[] = {qCExtentUnion(qCVec3(1.0f, kNaN, 1.0f)), qCExtentUnion::MakeSphere(kInf),
                                 qCExtentUnion::MakeCylinder(1.0f, kNaN), cone, qCExtentUnion::MakeCapsule(kNaN, 1.0f)};
    CImCallRecorder r;
    // The radius is finite, but 2e19 squared is 4e38, above the largest f32 of about 3.4e38. The
    // check therefore has to cover the derived values as well as the stored size.
    qCExtentUnion::MakeSphere(2e19f).Draw(r, qCMatrix4(), qSImDrawParams()); // its square overflows
    for (const qCExtentUnion& e : bad)
    {
        e.Draw(r, qCMatrix4(), qSImDrawParams());
        e.DrawOutline(r, qCMatrix4(), qSImDrawParams());
    }
    // Here the sizes are good and the transform is bad, once through the matrix and once through
    // the parameters' own transform.
    const qCExtentUnion good[] = {qCExtentUnion(qCVec3(1.0f, 1.0f, 1.0f)), qCExtentUnion::MakeSphere(1.0f)};
    for (const qCExtentUnion& e : good)
    {
        e.Draw(r, nanMatrix, qSImDrawParams());
        e.DrawOutline(r, nanMatrix, qSImDrawParams());
        e.Draw(r, qCMatrix4(), infParams);
    }
    // A product that overflows.
    qSImDrawParams big;
    big.m_m4Transform.SetRow(0, qCVec3(3e38f, 0.0f, 0.0f));
    // Both transforms are finite, yet 3e38 * 3e38 overflows in their product, so the composed
    // matrix is what must be tested.
    qCExtentUnion::MakeSphere(1.0f).Draw(r, hugeMatrix, big);
    // The streamed message is evaluated only when the check fails, that is when there is at least
    // one call, so front() is not reached on an empty list.
    EXPECT_TRUE(r.m_vCalls.empty()) << r.m_vCalls.front().m_sSlot;

    // A sphere draws its record whatever its values: the renderer takes any number.
    qCSphere(qCVec3(kNaN, 0.0f, 0.0f), 1.0f).Draw(qCMatrix4(), r, qSImDrawParams());
    qCSphere(qCVec3(), 1.0f).Draw(nanMatrix, r, qSImDrawParams());
    // No call was recorded before these two, so both spheres went through, one with a NaN centre
    // and one with a NaN matrix.
    EXPECT_EQ(r.Count("Sphere"), 2u);
}

TEST(MathsDraw, SphereDrawsItsRecordUnderTheComposedTransform)
{
    CImCallRecorder r;
    qSImDrawParams p = RedParams();
    p.m_m4Transform = Translation(qCVec3(0.0f, 1.0f, 0.0f));
    // The centre stays in the sphere's own coordinates in the record. The placement is in the
    // parameters alone: (0, 1, 0) turns to (-1, 0, 0) and moves to (4, 0, 0).
    qCSphere(qCVec3(1.0f, 2.0f, 3.0f), 2.0f).Draw(TurnedAt5(), r, p);
    ASSERT_EQ(r.Count("Sphere"), 1u);
    ExpectVec3Eq(qCVec3(1.0f, 2.0f, 3.0f), r.Last()->m_vPoints[0]);
    EXPECT_EQ(r.Last()->m_vValues, (std::vector<f32>{2.0f, 4.0f, 16.0f, 8.0f, 0.0f}));
    ExpectNear(qCVec3(4.0f, 0.0f, 0.0f), r.Last()->m_oParams.m_m4Transform.GetTranslation());
}

TEST(MathsDraw, BaseRendererPlacesOrientedBoxesAndBuildsCircleAxes)
{
    // Only DrawBox and DrawCircleAxes are recorded: the rest is the base's.
    class CBase : public CImCallRecorder
    {
    public:
        // The call goes past the recorder's own override to the base renderer, whose
        // implementation then calls back into the recorded DrawBox.
        void DrawOBox(const qCOBox3& b, const qSImDrawParams& p) override { qCImRenderer::DrawOBox(b, p); }
    } r;
    const qCMatrix4 m = TurnedAt5();
    r.DrawOBox(qCOBox3(m, qCBox3(qCVec3(-1.0f, -1.0f, -1.0f), qCVec3(1.0f, 2.0f, 3.0f))), RedParams());
    ASSERT_EQ(r.Count("Box"), 1u);
    EXPECT_EQ(r.Last()->m_oParams.m_m4Transform, m);
    EXPECT_EQ(r.Last()->m_vValues[0], 0.25f);
    // The minimum y of 2 lies above the maximum y of 1. The count staying at 1 shows that such a
    // box is dropped.
    r.DrawOBox(qCOBox3(m, qCBox3(qCVec3(0.0f, 2.0f, 0.0f), qCVec3(1.0f, 1.0f, 1.0f))), RedParams());
    EXPECT_EQ(r.Count("Box"), 1u) << "an inverted box draws nothing";
    // Nor does a box whose placement overflows, or a box that is not finite.
    qCMatrix4 huge;
    huge.SetRow(0, qCVec3(3e38f, 0.0f, 0.0f));
    qSImDrawParams big = RedParams();
    big.m_m4Transform = huge;
    // The same huge row sits in the box's matrix and in the parameters, so each is finite and only
    // their product overflows.
    r.DrawOBox(qCOBox3(huge, qCBox3(qCVec3(), qCVec3(1.0f, 1.0f, 1.0f))), big);
    r.DrawOBox(qCOBox3(m, qCBox3(qCVec3(), qCVec3(kInf, 1.0f, 1.0f))), RedParams());
    EXPECT_EQ(r.Count("Box"), 1u);

    // A normal along y takes its axes from x, any other from y.
    r.DrawCircle(qCVec3(), 1.0f, qCVec3(1.0f, 0.0f, 0.0f), RedParams());
    // The first axis is the normal crossed with y, x cross y = (0, 0, 1), and the second is that
    // crossed with the normal, (0, 1, 0).
    ExpectVec3Eq(qCVec3(0.0f, 0.0f, 1.0f), r.Last()->m_vPoints[1]);
    ExpectVec3Eq(qCVec3(0.0f, 1.0f, 0.0f), r.Last()->m_vPoints[2]);
    r.DrawCircle(qCVec3(), 1.0f, qCVec3(0.0f, -2.0f, 0.0f), RedParams());
    // The sign of the normal does not matter for choosing x as the reference, and the normal is
    // not scaled to unit length: its length 2 shows up in the axis.
    ExpectVec3Eq(qCVec3(0.0f, 0.0f, 2.0f), r.Last()->m_vPoints[1]);
}

TEST(MathsDraw, SplineCurveAndHandles)
{
    qCBezierSpline spline; // straight from (0, 0, 0) to (3, 0, 0), 40 samples
    const qCVec3 offset(0.0f, 1.0f, 0.0f);
    CImCallRecorder r;
    spline.DrawCurve(r, offset, RedParams());
    ASSERT_EQ(r.Count("Line"), 78u) << "39 joins and 39 direction lines";
    // Samples are 3 / 40 = 0.075 apart and the first one lies one step in from the start of the
    // curve, not at 0. The offset raises everything by 1 in y.
    ExpectNear(qCVec3(0.075f, 1.0f, 0.0f), r.m_vCalls[0].m_vPoints[0]);
    ExpectNear(qCVec3(0.15f, 1.0f, 0.0f), r.m_vCalls[0].m_vPoints[1]);
    // The 39 joins come first, so call 39 is the first direction line. It starts at the second
    // sample and is one unit long along the curve.
    const CImCallRecorder::SCall& direction = r.m_vCalls[39];
    ExpectNear(qCVec3(0.15f, 1.0f, 0.0f), direction.m_vPoints[0]);
    ExpectNear(qCVec3(1.15f, 1.0f, 0.0f), direction.m_vPoints[1]);

    r.m_vCalls.clear();
    spline.DrawHandles(r, offset, RedParams());
    ASSERT_EQ(r.Count("Sphere"), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        ExpectVec3Eq(qCVec3(f32(i), 1.0f, 0.0f), r.m_vCalls[i].m_vPoints[0]);
        // The handle radius is 0.75 and its square 0.5625.
        EXPECT_EQ(r.m_vCalls[i].m_vValues, (std::vector<f32>{0.75f, 0.5625f, 16.0f, 8.0f, 0.0f}));
    }
    // The four control points have indices 0 to 3, so index 4 must draw nothing. The two offsets
    // that are not finite must draw nothing either, which the final count of 4 confirms.
    spline.DrawHandle(r, 4, offset, RedParams());
    spline.DrawHandles(r, qCVec3(kNaN, 0.0f, 0.0f), RedParams());
    spline.DrawCurve(r, qCVec3(kInf, 0.0f, 0.0f), RedParams());
    // Samples out of date draw no curve.
    spline.SetControlPoint(3, qCVec3(3.0f, 3.0f, 0.0f));
    spline.DrawCurve(r, offset, RedParams());
    EXPECT_EQ(r.m_vCalls.size(), 4u);
}

TEST(MathsDraw, PhaseOscillatorAndPulsedColours)
{
    qCPhaseOscillator o;
    EXPECT_EQ(o.m_fRate, 0.5f);
    // The phase grows by elapsed time times rate, 1 * 0.5 = 0.5. The sine is taken over half a
    // turn per unit of phase, so 0.5 gives sin(pi / 2) = 1.
    EXPECT_EQ(o.Step(1.0f), 0.5f);
    EXPECT_NEAR(o.GetSine(), 1.0f, 1e-6f);
    // 0.5 + 1.5 * 0.5 = 1.25 wraps to 0.25, since the phase keeps only its fraction.
    EXPECT_EQ(o.Step(1.5f), 0.25f);
    o.Reset(0.25f);
    // Reset takes a period and stores its reciprocal, 1 / 0.25 = 4.
    EXPECT_EQ(o.m_fRate, 4.0f);
    EXPECT_EQ(o.m_fPhase, 0.0f);
    // A period of 0 or less keeps the rate; the phase restarts.
    for (f32 period : {0.0f, -1.0f, kNaN})
    {
        // Moves the phase off 0 first, so that the restart can be seen.
        o.Step(0.1f);
        o.Reset(period);
        EXPECT_EQ(o.m_fRate, 4.0f) << period;
        EXPECT_EQ(o.m_fPhase, 0.0f) << period;
    }
    o.Step(0.1f);
    EXPECT_NEAR(o.Step(kNaN), 0.4f, 1e-6f) << "a step that gives no number keeps the phase";

    // The colours live outside the test, so their phase has to be put back to the start before
    // exact values can be expected.
    ResetPulsedColors();
    // At phase 0 the blend is 0.6: red is 0.5 + 0.5 * 0.6 = 0.8, and the highlight is 0.6 + 0.4 *
    // 0.6 = 0.84.
    EXPECT_EQ(GetSelectionColor(), qCColor(0.8f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(GetHighlightColor(), qCColor(0.84f, 0.84f, 0.0f, 1.0f));
    struct
    {
        // The steps add up, because the phase is not reset between them. At rate 0.5 it runs 0.5,
        // then 0.75, then 1.25, which wraps to 0.25.
        f32 m_fElapsed;
        f32 m_fV; // the blend after the step
    } const kSteps[] = {{1.0f, 1.0f}, {0.5f, 0.6f + 0.4f * std::sin(0.75f * 3.1415927f)}, {1.0f, 0.6f + 0.4f * std::sin(0.25f * 3.1415927f)}};
    for (const auto& s : kSteps)
    {
        UpdatePulsedColors(s.m_fElapsed);
        EXPECT_NEAR(GetSelectionColor().m_fR, 0.5f + 0.5f * s.m_fV, 1e-5f);
        EXPECT_EQ(GetSelectionColor().m_fG, 0.0f);
        EXPECT_NEAR(GetHighlightColor().m_fG, 0.6f + 0.4f * s.m_fV, 1e-5f);
        EXPECT_EQ(GetHighlightColor().m_fA, 1.0f);
    }
    // Leaves the shared colours at their start for whatever runs next.
    ResetPulsedColors();
}
