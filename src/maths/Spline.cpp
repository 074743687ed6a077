/*
 * Evaluates and samples cubic curves: Catmull-Rom pieces held as polynomial coefficients, and a
 * single Bezier curve held as four control points relative to an origin. The Bezier class keeps
 * one sample table that two methods fill: Sample at even parameter steps, Build by adaptive
 * splitting, which also fills directions and running lengths. Both set the same valid flag, and
 * Build returns early while it is set, so going from even to adaptive samples takes Invalidate or
 * a changed control point first. The closest-point queries evaluate the curve directly and do not
 * read the table.
 */
#include "maths/Spline.h"

#include "maths/ImRenderer.h"

#include "kernel/serialize/Serializer.h"

#include <cmath>
#include <vector>

// The coefficients make the piece start at p1 and end at p2 with slopes (p2 - p0) / 2 and (p3 -
// p1) / 2. The next segment, built from points shifted by one, starts with that same end slope,
// which keeps the joined curve smooth. For the values 0, 1, 2, 3 this gives c0 = 1, c1 = 1, c2 =
// 0, c3 = 0, a straight run from 1 to 2.
void qSCubicSegment::SetCatmullRom(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3)
{
    m_v3C0 = p1;
    m_v3C1 = p2 * 0.5f - p0 * 0.5f;
    m_v3C2 = p0 - p1 * 2.5f + p2 * 2.0f - p3 * 0.5f;
    m_v3C3 = p0 * -0.5f + p1 * 1.5f - p2 * 1.5f + p3 * 0.5f;
}

void qSCubicSegment::Evaluate(f32 t, qCVec3* out) const
{
    *out = m_v3C0 + (m_v3C1 + (m_v3C2 + m_v3C3 * t) * t) * t;
}

void qSCubicSegment::Sample(qCVec3* out, u32 count) const
{
    // Written before the count is looked at, so out needs room for one point even when count is 0.
    out[0] = m_v3C0;
    if (count < 2)
        return;
    // Dividing by count rather than count - 1 leaves out the end point: a count of 4 gives t = 0,
    // 0.25, 0.5 and 0.75, so chained segments do not repeat their joints.
    const f32 step = 1.0f / f32(count);
    f32 t = 0.0f;
    for (u32 k = 1; k < count; ++k)
    {
        t += step;
        Evaluate(t, &out[k]);
    }
}

// The points must exist before Sample runs, or the table would stay empty. A new spline therefore
// starts with valid even samples, and Build does nothing on it until they are marked out of date.
qCBezierSpline::qCBezierSpline()
{
    ResetControlPoints();
    Sample();
}

// Leaves the samples and their flag alone; the callers here resample right after it.
void qCBezierSpline::ResetControlPoints()
{
    m_v3ControlPoints.Clear();
    for (u32 i = 0; i < 4; ++i)
        m_v3ControlPoints.Append(qCVec3(f32(i), 0.0f, 0.0f));
}

void qCBezierSpline::Sample()
{
    // Always from empty: samples kept from before an edit describe the old curve, and appending
    // after them would double the count and add a jump to the length.
    m_v3Samples.Clear();
    // Without its four points there is no curve to sample.
    if (HasControlPoints())
    {
        const qCVec3* p = m_v3ControlPoints.GetData();
        // Starts at 1, so P0 itself is not stored: with 40 samples the first is at t = 0.025 and
        // the last at t = 1, which is P3. The directions and distances that Build fills are not
        // touched.
        for (u32 i = 1; i <= m_uSampleCount; ++i)
        {
            f32 t = f32(i) / f32(m_uSampleCount);
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const f32 s = 1.0f - t;
            const f32 b0 = s * s * s;
            const f32 b1 = 3.0f * s * s * t;
            const f32 b2 = 3.0f * s * t * t;
            const f32 b3 = t * t * t;
            m_v3Samples.Append(p[0] * b0 + p[1] * b1 + p[2] * b2 + p[3] * b3);
        }
    }
    // Set even when there were no control points, so an empty table then counts as up to date.
    m_bSamplesValid = true;
}

// Replaces whatever Build had stored with even samples, and Refresh relies on that side effect.
// The sum runs from the first sample, so the default points with 40 samples give 3 - 0.075 =
// 2.925.
f32 qCBezierSpline::GetLength()
{
    Sample();
    const u32 n = m_v3Samples.GetCount();
    if (n < 2)
        return 0.0f;
    const qCVec3* s = m_v3Samples.GetData();
    f32 length = 0.0f;
    for (u32 i = 0; i + 1 < n; ++i)
        length += s[i].GetDistance(s[i + 1]);
    return length;
}

// k is used as an index unchecked and must be 0 to 3, as the Ui_ accessors pass it. Without
// control points the result is the plain zero vector, not the origin.
qCVec3 qCBezierSpline::GetWorldTargetPos(u32 k) const
{
    if (!HasControlPoints())
        return qCVec3(0.0f, 0.0f, 0.0f);
    return m_v3Origin + m_v3ControlPoints.GetData()[k];
}

void qCBezierSpline::SetWorldTargetPos(u32 k, const qCVec3& p)
{
    // A spline that lost its points has nowhere to store one.
    if (!HasControlPoints())
        return;
    // Points are stored relative to the origin, so this undoes the addition in GetWorldTargetPos.
    // The resampling follows at once, whereas SetControlPoint just marks the samples out of date.
    m_v3ControlPoints.GetData()[k] = p - m_v3Origin;
    Refresh();
}

// ---------------------------------------------------------------------------------------------
// Bezier formulas and queries

namespace
{
// A NaN fails both comparisons and comes back unchanged.
f32 ClampUnit(f32 t)
{
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// Past this depth a piece is accepted, so that no piece splits for ever.
constexpr u32 kMaxSubdivisionDepth = 24;

// The limit is on the squared length, so vectors shorter than about 0.0017 are treated as having
// no direction. NaN components also give false.
bool CanNormalize(const qCVec3& v)
{
    return v.GetSquaredNorm() > 3e-6f;
}

// Decides whether a piece may stand as one straight line. The length limit comes first, so that
// even a perfectly straight piece is split while its chord is too long.
bool IsFlatPiece(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, f32 maxChordSq)
{
    const f32 chord = p0.GetSquaredDistance(p3);
    if (maxChordSq != 0.0f && chord > maxChordSq)
        return false;
    // Squared as well: a chord under 0.1 units is accepted whatever its shape.
    if (chord < 0.01f)
        return true;
    qCVec3 d1 = p1 - p0, d2 = p2 - p1, d3 = p3 - p2;
    // An end leg without a direction leaves no angle to test, so the piece is accepted.
    if (!CanNormalize(d1) || !CanNormalize(d3))
        return true;
    d1.Normalize();
    d3.Normalize();
    // With no usable middle leg the two end legs are compared directly; a cosine above 0.99 allows
    // a bend of about 8 degrees.
    if (!CanNormalize(d2))
        return 0.01f > 1.0f - d3.Dot(d1);
    d2.Normalize();
    // Two aligned bends give cosines adding up to 2, and the sum must exceed 1.99. Two equal bends
    // pass up to about 5.7 degrees each.
    return 0.01f > 2.0f - (d3.Dot(d2) + d2.Dot(d1));
}
} // namespace

qCVec3 BezierPoint(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, f32 t)
{
    t = ClampUnit(t);
    const f32 s = 1.0f - t;
    // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    return p0 * (s * s * s) + p1 * (3.0f * s * s * t) + p2 * (3.0f * s * t * t) + p3 * (t * t * t);
}

// At the ends this is three times the first or last leg, so it vanishes at t = 0 when P1 lies on
// P0. The default points give (3, 0, 0) for any t.
qCVec3 BezierDerivative(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, f32 t)
{
    t = ClampUnit(t);
    const f32 s = 1.0f - t;
    return (p1 - p0) * (3.0f * s * s) + (p2 - p1) * (6.0f * s * t) + (p3 - p2) * (3.0f * t * t);
}

// At t = 0.5 both factors are 1 and the result is p2 - p0. Values of t outside [0, 1] carry on
// along the same straight line.
qCVec3 QuadraticBezierDerivative(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, f32 t)
{
    return (p1 - p0) * (2.0f * (1.0f - t)) + (p2 - p1) * (2.0f * t);
}

qCVec3 qCBezierSpline::Evaluate(f32 t) const
{
    if (!HasControlPoints())
        return qCVec3(0.0f, 0.0f, 0.0f);
    t = ClampUnit(t);
    const qCVec3* p = m_v3ControlPoints.GetData();
    // The Bezier formula regrouped by powers of t and nested to save multiplications. It is the
    // same curve as GetPointAt, apart from rounding.
    return (((p[0] + p[2]) * 3.0f - p[1] * 6.0f + ((p[1] - p[2]) * 3.0f - p[0] + p[3]) * t) * t +
            (p[1] - p[0]) * 3.0f) *
               t +
           p[0];
}

qCVec3 qCBezierSpline::GetPointAt(f32 t) const
{
    if (!HasControlPoints())
        return qCVec3(0.0f, 0.0f, 0.0f);
    const qCVec3* p = m_v3ControlPoints.GetData();
    return BezierPoint(p[0], p[1], p[2], p[3], t);
}

qCVec3 qCBezierSpline::GetDerivative(f32 t) const
{
    if (!HasControlPoints())
        return qCVec3(0.0f, 0.0f, 0.0f);
    const qCVec3* p = m_v3ControlPoints.GetData();
    return BezierDerivative(p[0], p[1], p[2], p[3], t);
}

qCVec3 qCBezierSpline::GetDirection(f32 t) const
{
    qCVec3 d = GetDerivative(t);
    if (!CanNormalize(d))
        return qCVec3(0.0f, 0.0f, 0.0f);
    d.Normalize();
    return d;
}

// p must be in the same space as offset plus the control points. With the default points and no
// offset, p = (1.5, 2, 0) gives 4.5 / 9 = 0.5.
f32 qCBezierSpline::GetChordParameter(const qCVec3& p, const qCVec3& offset) const
{
    if (!HasControlPoints())
        return 0.0f;
    const qCVec3 a = offset + m_v3ControlPoints[0];
    const qCVec3 chord = offset + m_v3ControlPoints[3] - a;
    const f32 lengthSq = chord.GetSquaredNorm();
    // Written as a negated test so that a NaN length is caught along with a zero chord, before the
    // division.
    if (!(lengthSq > 0.0f))
        return 0.0f;
    return ClampUnit((p - a).Dot(chord) / lengthSq);
}

f32 qCBezierSpline::FindClosestParameter(const qCVec3& p, f32 a, f32 b) const
{
    a = ClampUnit(a);
    b = ClampUnit(b);
    if (m_uSampleCount < 2)
        return 0.0f;
    const f32 step = (b - a) / f32(m_uSampleCount);
    f32 best = a + step, bestDistance = 0.0f;
    // Both ends of the range are left out: 40 intervals over [0, 1] test t = 0.025 to 0.975.
    for (u32 i = 1; i < m_uSampleCount; ++i)
    {
        const f32 t = a + f32(i) * step;
        const f32 distance = Evaluate(t).GetSquaredDistance(p);
        // The first sample is taken unconditionally because bestDistance holds no real distance
        // yet. On a tie the earlier parameter stays.
        if (i == 1 || distance < bestDistance)
        {
            best = t;
            bestDistance = distance;
        }
    }
    return best;
}

// The half-width of the window goes 0.1, 0.011, 0.0012, 0.00014. With 40 samples the spacing
// within a pass is a twentieth of the half-width, well inside the next window of a ninth. The
// first coarse search picks the part of the curve, and later passes stay near it.
f32 qCBezierSpline::RefineClosestParameter(const qCVec3& p) const
{
    f32 t = FindClosestParameter(p, 0.0f, 1.0f);
    f32 window = 0.1f;
    for (u32 pass = 0; pass < 4; ++pass)
    {
        t = FindClosestParameter(p, ClampUnit(t - window), ClampUnit(t + window));
        window /= 9.0f;
    }
    return t;
}

void qCBezierSpline::SetControlPoint(u32 i, const qCVec3& p)
{
    if (i >= m_v3ControlPoints.GetCount())
        return;
    qCVec3& stored = m_v3ControlPoints[i];
    // An unchanged point keeps the samples valid and so avoids a rebuild. The comparison is exact,
    // and a NaN coordinate never compares equal.
    if (stored.m_fX == p.m_fX && stored.m_fY == p.m_fY && stored.m_fZ == p.m_fZ)
        return;
    stored = p;
    m_bSamplesValid = false;
}

// Unlike SetControlPoint, which keeps the old tables until the next rebuild, this empties all
// three.
void qCBezierSpline::Invalidate()
{
    m_v3Samples.Shrink(0);
    m_v3SampleDirections.Shrink(0);
    m_vfSampleDistances.Shrink(0);
    m_bSamplesValid = false;
}

// Stores just the start point of an accepted piece, since its end is the start of the next one;
// Build adds the final point. The default points have a squared chord of 9, then 2.25, then
// 0.5625, so two rounds of splitting give four pieces starting at x = 0, 0.75, 1.5 and 2.25.
void qCBezierSpline::Subdivide(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, u32 depth)
{
    // A piece with a non-finite point never tests flat and its halves stay non-finite: splitting it
    // down to the depth limit would only make millions of useless points.
    const bool finite = p0.IsFinite() && p1.IsFinite() && p2.IsFinite() && p3.IsFinite();
    if (depth >= kMaxSubdivisionDepth || !finite || IsFlatPiece(p0, p1, p2, p3, m_fMaxSquaredSegmentLength))
    {
        m_v3Samples.Append(p0);
        qCVec3 tangent = p1 - p0;
        // A leg too short to normalise is stored as it is, close to zero.
        if (CanNormalize(tangent))
            tangent.Normalize();
        m_v3SampleDirections.Append(tangent);
        return;
    }
    // Repeated halving of the legs yields the control points of both halves. mid is the curve
    // point at t = 0.5 and is shared by them, so no gap opens.
    const qCVec3 m01 = (p0 + p1) * 0.5f, m12 = (p1 + p2) * 0.5f, m23 = (p2 + p3) * 0.5f;
    const qCVec3 m012 = (m01 + m12) * 0.5f, m123 = (m12 + m23) * 0.5f;
    const qCVec3 mid = (m012 + m123) * 0.5f;
    // The first half must go first, because the samples are appended in curve order and the
    // running lengths depend on it.
    Subdivide(p0, m01, m012, mid, depth + 1);
    Subdivide(mid, m123, m23, p3, depth + 1);
}

void qCBezierSpline::Build()
{
    if (m_bSamplesValid)
        return;
    m_v3Samples.Shrink(0);
    m_v3SampleDirections.Shrink(0);
    m_vfSampleDistances.Shrink(0);
    // The flag stays false here, so a later call tries again once the points are back.
    if (!HasControlPoints())
        return;
    const qCVec3* p = m_v3ControlPoints.GetData();
    const qCVec3 p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
    Subdivide(p0, p1, p2, p3, 0);
    qCVec3 last = p3 - p2;
    if (CanNormalize(last))
        last.Normalize();
    else
        last.Set(1.0f, 0.0f, 0.0f);
    // Closes the table with P3, so that samples and directions have equal counts and matching
    // indices.
    m_v3SampleDirections.Append(last);
    m_v3Samples.Append(p3);
    // The first distance is 0 and the last is the total length; the default points give 0, 0.75,
    // 1.5, 2.25, 3.
    f32 running = 0.0f;
    for (u32 i = 0; i < m_v3Samples.GetCount(); ++i)
    {
        if (i > 0)
            running += m_v3Samples[i - 1].GetDistance(m_v3Samples[i]);
        m_vfSampleDistances.Append(running);
    }
    m_bSamplesValid = true;
}

bool qCBezierSpline::SerializeControlPoints(qISerializer& s)
{
    return SerializeVector(s, m_v3ControlPoints);
}

// The order of the calls is the stored layout. The samples are not stored; reading rebuilds them.
bool qCBezierSpline::Serialize(qISerializer& s)
{
    if (!m_v3Origin.Serialize(s) || !SerializeControlPoints(s) || !s.SerializeUInt(m_uSampleCount, nullptr) ||
        !s.SerializeFloat(m_fMaxSquaredSegmentLength, nullptr))
        return false;
    if (s.IsSaving())
        return true;
    // The queries index four control points; the sample count sizes the tables.
    if (!HasControlPoints() || m_uSampleCount == 0 || m_uSampleCount > kMaxSampleCount)
    {
        // Reported before the reset, so that the message shows the refused counts.
        s.ReportError("a Bezier spline with %u control points and %u samples", m_v3ControlPoints.GetCount(),
                      m_uSampleCount);
        ResetControlPoints();
        m_uSampleCount = 40;
        Sample();
        return false;
    }
    m_bSamplesValid = false;
    Sample();
    return true;
}

void qCBezierSpline::DrawCurve(qCImRenderer& renderer, const qCVec3& offset, const qSImDrawParams& params) const
{
    // This method is const and cannot rebuild, so after a point has changed nothing is drawn until
    // Sample or Build has run.
    if (!m_bSamplesValid || !offset.IsFinite() || !params.m_m4Transform.IsFinite())
        return;
    const u32 n = m_v3Samples.GetCount();
    // Direction line ends first: a curve too large for its directions draws nothing.
    std::vector<qCVec3> ends(n);
    for (u32 j = 0; j < n; ++j)
    {
        const f32 t = m_uSampleCount ? f32(j) / f32(m_uSampleCount) : 1.0f;
        ends[j] = m_v3Samples[j] + offset + GetDirection(t);
        if (!(m_v3Samples[j] + offset).IsFinite() || !ends[j].IsFinite())
            return;
    }
    for (u32 j = 1; j < n; ++j)
        renderer.DrawLine(m_v3Samples[j - 1] + offset, m_v3Samples[j] + offset, params);
    for (u32 j = 1; j < n; ++j)
        renderer.DrawLine(m_v3Samples[j] + offset, ends[j], params);
}

void qCBezierSpline::DrawHandle(qCImRenderer& renderer, u32 i, const qCVec3& offset, const qSImDrawParams& params) const
{
    if (i >= m_v3ControlPoints.GetCount())
        return;
    const qCVec3 centre = offset + m_v3ControlPoints[i];
    if (centre.IsFinite() && params.m_m4Transform.IsFinite())
        renderer.DrawSphere(qSImSphere(centre, 0.75f, 0.5625f, 16, 8, 0), params);
}

// Handles are checked one by one, so a non-finite point hides its own sphere and not the others,
// whereas a single bad sample stops the whole curve.
void qCBezierSpline::DrawHandles(qCImRenderer& renderer, const qCVec3& offset, const qSImDrawParams& params) const
{
    for (u32 i = 0; i < m_v3ControlPoints.GetCount(); ++i)
        DrawHandle(renderer, i, offset, params);
}
