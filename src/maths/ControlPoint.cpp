#include "maths/ControlPoint.h"

#include "kernel/serialize/Serializer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr f32 kPi2 = 6.2831855f;
constexpr f32 kPi4 = 12.566371f;
constexpr f32 kThird = 0.33333334f;

const char* const kControlTexts[] = {"Manual", "Linear", "Constant"};

f32 Clamp01(f32 u)
{
    return u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
}

// 0 when u <= 0, else min(u, 1) (a NaN gives 0).
f32 PositiveMin1(f32 u)
{
    return !(u > 0.0f) ? 0.0f : (u < 1.0f ? u : 1.0f);
}

// Slides the handle along the line through point and itself to x = bound.
qCVec2 SlideHandle(const qCVec2& handle, const qCVec2& point, f32 bound)
{
    const f32 s = (handle.m_fY - point.m_fY) / (handle.m_fX - point.m_fX);
    return {bound, handle.m_fY + (bound - handle.m_fX) * s};
}

// Working copies of a segment's two points with their handles kept inside the segment.
void ClampSegment(qCControlPoint& a, qCControlPoint& b)
{
    if (a.m_v2OutHandle.m_fX > b.m_v2Position.m_fX)
    {
        a.m_v2OutHandle = SlideHandle(a.m_v2OutHandle, a.m_v2Position, b.m_v2Position.m_fX);
        if (a.m_bLinked)
            a.MirrorInHandle();
    }
    if (b.m_v2InHandle.m_fX < a.m_v2Position.m_fX)
    {
        b.m_v2InHandle = SlideHandle(b.m_v2InHandle, b.m_v2Position, a.m_v2Position.m_fX);
        if (b.m_bLinked)
            b.MirrorOutHandle();
    }
}

bool SamePosition(const qCVec2& a, const qCVec2& b)
{
    return a.m_fX == b.m_fX && a.m_fY == b.m_fY;
}

// The flatness tests of the polyline.
bool IsStraight(const qCVec2& p0, const qCVec2& p1, const qCVec2& p2, const qCVec2& p3, f32 tolerance)
{
    qCVec2 d1 = p1 - p0, d2 = p2 - p1, d3 = p3 - p2;
    const f32 l1 = d1.GetLength(), l2 = d2.GetLength(), l3 = d3.GetLength();
    if (l1 <= 1e-4f || l3 <= 1e-4f)
        return true;
    d1 = d1 * (1.0f / l1);
    d3 = d3 * (1.0f / l3);
    if (l2 > 1e-4f)
        d2 = d2 * (1.0f / l2);
    const f32 value = l2 < 1e-4f ? 1.0f - d3.Dot(d1) : 2.0f - (d2.Dot(d1) + d3.Dot(d2));
    return tolerance > value;
}

bool IsFlat(const qCVec2& p0, const qCVec2& p1, const qCVec2& p2, const qCVec2& p3)
{
    if (std::fabs(p3.m_fX - p0.m_fX) > 0.1f)
        return false;
    if ((p0 - p3).GetSquaredLength() < 0.002f)
        return true;
    return IsStraight(p0, p1, p2, p3, 0.01f);
}

// Past this depth a piece counts as flat: non-finite handles never test flat.
constexpr u32 kMaxFlattenDepth = 16;

void Flatten(qCTVector<qCVec2>& out, const qCVec2& p0, const qCVec2& p1, const qCVec2& p2, const qCVec2& p3,
             u32 depth)
{
    if (depth >= kMaxFlattenDepth || IsFlat(p0, p1, p2, p3))
    {
        out.Append(p0);
        return;
    }
    const qCVec2 m01 = (p0 + p1) * 0.5f, m12 = (p1 + p2) * 0.5f, m23 = (p2 + p3) * 0.5f;
    const qCVec2 m012 = (m01 + m12) * 0.5f, m123 = (m12 + m23) * 0.5f;
    const qCVec2 m = (m012 + m123) * 0.5f;
    Flatten(out, p0, m01, m012, m, depth + 1);
    Flatten(out, m, m123, m23, p3, depth + 1);
}

// The table index k of x in a table of count entries starting at start, kept inside [1, count - 1].
u32 TableIndex(f32 x, f32 start, f32 step, u32 count)
{
    const f32 k = std::ceil((x - start) / step);
    if (!(k >= 1.0f))
        return 1;
    if (k >= f32(count - 1))
        return count - 1;
    return u32(k);
}

qCVec2 Lerp(const qCVec2& p, const qCVec2& q, f32 f)
{
    return p * (1.0f - f) + q * f;
}

// Between two table entries at x; entries at one x (a table padded past its last point) give the
// later one rather than 0 / 0.
qCVec2 ReadBetween(const qCVec2& p, const qCVec2& q, f32 x)
{
    return q.m_fX == p.m_fX ? q : Lerp(p, q, (x - p.m_fX) / (q.m_fX - p.m_fX));
}
} // namespace

const char* GetControlPointControlText(u32 value)
{
    return kControlTexts[value];
}

// ---------------------------------------------------------------------------------------------
// qCControlPoint

qCControlPoint::qCControlPoint(const qCVec2& position)
{
    MoveTo(position);
}

qCControlPoint::qCControlPoint(const qCControlPoint& o)
    : m_v2Position(o.m_v2Position), m_v2InHandle(o.m_v2InHandle), m_v2OutHandle(o.m_v2OutHandle),
      m_fSegmentStep(o.m_fSegmentStep), m_v2SegmentTable(o.m_v2SegmentTable), m_bLinked(o.m_bLinked),
      m_eType(o.m_eType)
{
}

qCControlPoint& qCControlPoint::operator=(const qCControlPoint& o)
{
    m_v2Position = o.m_v2Position;
    m_v2InHandle = o.m_v2InHandle;
    m_v2OutHandle = o.m_v2OutHandle;
    m_fSegmentStep = o.m_fSegmentStep;
    m_v2SegmentTable = o.m_v2SegmentTable;
    m_bLinked = o.m_bLinked;
    m_eType = o.m_eType;
    return *this;
}

void qCControlPoint::MoveTo(const qCVec2& p)
{
    f32 x = p.m_fX;
    if (m_pOwner)
    {
        const qCVec2& range = m_pOwner->m_v2Range;
        x = !(x > range.m_fX) ? range.m_fX : std::min(x, range.m_fY);
    }
    const qCVec2 target(x, p.m_fY);
    const qCVec2 d = target - m_v2Position;
    m_v2Position = target;
    m_v2InHandle += d;
    if (m_bLinked)
        MirrorOutHandle();
    else
        m_v2OutHandle += d;
}

void qCControlPoint::SetHandle(const qCVec2& p, bool inHandle)
{
    if (inHandle)
    {
        m_v2InHandle = p;
        if (m_bLinked)
            MirrorOutHandle();
    }
    else
    {
        m_v2OutHandle = p;
        if (m_bLinked)
            MirrorInHandle();
    }
}

f32 qCControlPoint::GetMinX() const
{
    if (m_eType != qSControlPointControl::Manual)
        return m_v2Position.m_fX;
    return std::min({m_v2Position.m_fX, m_v2InHandle.m_fX, m_v2OutHandle.m_fX});
}

f32 qCControlPoint::GetMaxX() const
{
    if (m_eType != qSControlPointControl::Manual)
        return m_v2Position.m_fX;
    return std::max({m_v2Position.m_fX, m_v2InHandle.m_fX, m_v2OutHandle.m_fX});
}

f32 qCControlPoint::GetMinY() const
{
    if (m_eType != qSControlPointControl::Manual)
        return m_v2Position.m_fY;
    return std::min({m_v2Position.m_fY, m_v2InHandle.m_fY, m_v2OutHandle.m_fY});
}

f32 qCControlPoint::GetMaxY() const
{
    if (m_eType != qSControlPointControl::Manual)
        return m_v2Position.m_fY;
    return std::max({m_v2Position.m_fY, m_v2InHandle.m_fY, m_v2OutHandle.m_fY});
}

bool qCControlPoint::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_v2Position.m_fX, nullptr) && s.SerializeFloat(m_v2Position.m_fY, nullptr) &&
           s.SerializeFloat(m_v2InHandle.m_fX, nullptr) && s.SerializeFloat(m_v2InHandle.m_fY, nullptr) &&
           s.SerializeFloat(m_v2OutHandle.m_fX, nullptr) && s.SerializeFloat(m_v2OutHandle.m_fY, nullptr) &&
           s.SerializeBool(m_bLinked, nullptr) && SerializeEnum(s, m_eType);
}

qCControlPoint qCControlPoint::Interpolate(const qCControlPoint& a, const qCControlPoint& b, f32 t)
{
    qCControlPoint p;
    p.m_eType = a.m_eType;
    p._SetInterpolated(a, b, t);
    return p;
}

void qCControlPoint::_SetInterpolated(const qCControlPoint& a, const qCControlPoint& b, f32 t)
{
    switch (a.m_eType)
    {
    case qSControlPointControl::Manual:
    {
        const f32 x = (1.0f - t) * a.m_v2Position.m_fX + t * b.m_v2Position.m_fX;
        const f32 u = Clamp01(SolveBezierX(a.m_v2Position.m_fX, a.m_v2OutHandle.m_fX, b.m_v2InHandle.m_fX,
                                           b.m_v2Position.m_fX, x));
        CubicBezierPoint(m_v2Position, a.m_v2Position, a.m_v2OutHandle, b.m_v2InHandle, b.m_v2Position, u);
        break;
    }
    case qSControlPointControl::Linear:
        m_v2Position = Lerp(a.m_v2Position, b.m_v2Position, t);
        break;
    default:
        m_v2Position.Set((1.0f - t) * a.m_v2Position.m_fX + t * b.m_v2Position.m_fX, a.m_v2Position.m_fY);
        break;
    }
}

void qCControlPoint::BuildSegmentTable(const qCControlPoint& next, f32 step, bool clamp)
{
    m_fSegmentStep = step;
    if (m_eType != qSControlPointControl::Manual)
    {
        m_v2SegmentTable.Clear();
        return;
    }
    const f32 span = std::ceil(std::fabs(next.m_v2Position.m_fX - m_v2Position.m_fX) / step);
    // A step that is not positive, or a span that no table could hold, builds nothing.
    if (!(span >= 1.0f) || span >= f32(qCControlPointCurve::kMaxSamples))
        return;
    const u32 n = u32(span) + 1;
    const qCVec2 savedOut = m_v2OutHandle;
    m_v2SegmentTable.Resize(n);
    qCControlPoint b(next);
    if (clamp)
        ClampSegment(*this, b);
    m_v2SegmentTable[0] = m_v2Position;
    const f32 ax = m_v2Position.m_fX, width = b.m_v2Position.m_fX - ax;
    u32 j = 1;
    for (f32 x = ax + step; x < b.m_v2Position.m_fX && j + 1 < n; x += step, ++j)
        m_v2SegmentTable[j] = Interpolate(*this, b, (x - ax) / width).m_v2Position;
    for (; j + 1 < n; ++j) // a short walk (rounding) leaves no entry unset
        m_v2SegmentTable[j] = b.m_v2Position;
    m_v2SegmentTable[n - 1] = b.m_v2Position;
    m_v2OutHandle = savedOut;
    if (m_bLinked)
        MirrorInHandle();
}

qCVec2 qCControlPoint::EvaluateSegmentAt(const qCControlPoint& next, f32 x) const
{
    const qCVec2& a = m_v2Position;
    const qCVec2& b = next.m_v2Position;
    const f32 d = (x - a.m_fX) / (b.m_fX - a.m_fX);
    switch (m_eType)
    {
    case qSControlPointControl::Constant:
        return {(1.0f - d) * a.m_fX + d * b.m_fX, a.m_fY};
    case qSControlPointControl::Linear:
        return Lerp(a, b, d);
    default:
        break;
    }
    const u32 n = m_v2SegmentTable.GetCount();
    if (n < 2)
    {
        const f32 u = Clamp01(SolveBezierX(a.m_fX, m_v2OutHandle.m_fX, next.m_v2InHandle.m_fX, b.m_fX, x));
        qCVec2 out;
        CubicBezierPoint(out, a, m_v2OutHandle, next.m_v2InHandle, b, u);
        return out;
    }
    // An x at or before the start reads the first entries: the index stays inside the table.
    const u32 k = TableIndex(x, a.m_fX, m_fSegmentStep, n);
    return ReadBetween(m_v2SegmentTable[k - 1], m_v2SegmentTable[k], x);
}

// ---------------------------------------------------------------------------------------------
// Bezier helpers

f32 CubeRoot(f32 v)
{
    return v >= 0.0f ? std::pow(v, kThird) : -std::pow(-v, kThird);
}

f32 SolveBezierX(f32 x0, f32 x1, f32 x2, f32 x3, f32 x)
{
    const f32 a = x3 - x0 + 3.0f * x1 - 3.0f * x2;
    const f32 b = 3.0f * x0 - 6.0f * x1 + 3.0f * x2;
    const f32 c = 3.0f * x1 - 3.0f * x0;
    const f32 d = x0 - x;
    if (std::fabs(a) < 1e-7f)
    {
        if (std::fabs(b) < 1e-7f)
            return std::fabs(c) < 1e-7f ? -1.0f : -d / c;
        const f32 u = (std::sqrt(c * c - 4.0f * b * d) - c) / (2.0f * b);
        return PositiveMin1(u);
    }
    const f32 bb = b / a, cc = c / a, dd = d / a;
    const f32 q = (3.0f * cc - bb * bb) / 9.0f;
    const f32 r = (2.0f * std::pow(bb, 3.0f) - 9.0f * bb * cc + 27.0f * dd) / 27.0f;
    const f32 h = r / 2.0f;
    const f32 delta = std::pow(q, 3.0f) + h * h;
    if (delta < 0.0f)
    {
        const f32 rr = std::sqrt(-std::pow(q, 3.0f));
        f32 cosine = -r / (2.0f * rr);
        cosine = cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine);
        const f32 phi = std::acos(cosine);
        const f32 m = 2.0f * CubeRoot(rr);
        const f32 offset = bb / 3.0f;
        const f32 c0 = m * std::cos(phi / 3.0f) - offset;
        if (c0 >= 0.0f && c0 <= 1.0f)
            return c0;
        const f32 c1 = m * std::cos((phi + kPi2) / 3.0f) - offset;
        if (c1 >= 0.0f && c1 <= 1.0f)
            return c1;
        return PositiveMin1(m * std::cos((phi + kPi4) / 3.0f) - offset);
    }
    if (delta == 0.0f)
    {
        const f32 s = CubeRoot(h);
        const f32 u = h < 0.0f ? -2.0f * s : s;
        return PositiveMin1(u - bb / 3.0f);
    }
    const f32 w = std::sqrt(delta);
    return PositiveMin1(CubeRoot(w - h) - CubeRoot(w + h) - bb / 3.0f);
}

void CubicBezierPoint(qCVec2& out, const qCVec2& p0, const qCVec2& p1, const qCVec2& p2, const qCVec2& p3, f32 t)
{
    const f32 s = 1.0f - t;
    const f32 b0 = s * s * s, b1 = 3.0f * s * s * t, b2 = 3.0f * s * t * t, b3 = t * t * t;
    out = p0 * b0 + p1 * b1 + p2 * b2 + p3 * b3;
}

void CubicBezierPoint(qCVec3& out, const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, f32 t)
{
    const f32 s = 1.0f - t;
    const f32 b0 = s * s * s, b1 = 3.0f * s * s * t, b2 = 3.0f * s * t * t, b3 = t * t * t;
    out = p0 * b0 + p1 * b1 + p2 * b2 + p3 * b3;
}

void BezierPoint2(qCVec2& out, const qCVec2& p0, const qCVec2& p1, const qCVec2& p2, const qCVec2& p3, f32 t)
{
    CubicBezierPoint(out, p0, p1, p2, p3, t);
}

void BezierTangent2(qCVec2& out, const qCVec2& p0, const qCVec2& p1, const qCVec2& p2, const qCVec2& p3, f32 t)
{
    const f32 s = 1.0f - t;
    out = (p1 - p0) * (3.0f * s * s) + (p2 - p1) * (6.0f * s * t) + (p3 - p2) * (3.0f * t * t);
}

void BezierPoint3(qCVec3& out, const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, f32 t)
{
    CubicBezierPoint(out, p0, p1, p2, p3, t);
}

void BezierTangent3(qCVec3& out, const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, f32 t)
{
    const f32 s = 1.0f - t;
    out = (p1 - p0) * (3.0f * s * s) + (p2 - p1) * (6.0f * s * t) + (p3 - p2) * (3.0f * t * t);
}

qCTVector<qCVec2> SampleBezier(u32 count, const qCTVector<qCVec2>& cp)
{
    qCTVector<qCVec2> out;
    if (cp.GetCount() < 4 || count == 0)
        return out;
    out.Reserve(count);
    for (u32 i = 0; i < count; ++i)
    {
        qCVec2 p;
        CubicBezierPoint(p, cp[0], cp[1], cp[2], cp[3], f32(i) / f32(count));
        out.Append(p);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Lists of control points

i32 CompareControlPoints(const qCControlPoint& a, const qCControlPoint& b)
{
    const qCVec2& p = a.m_v2Position;
    const qCVec2& q = b.m_v2Position;
    if (p.m_fX < q.m_fX)
        return -1;
    if (p.m_fX != q.m_fX)
        return 1;
    if (p.m_fY < q.m_fY)
        return -1;
    if (p.m_fY != q.m_fY)
        return 1;
    return 0;
}

bool LessX(const qCControlPoint& a, const qCControlPoint& b)
{
    return a.m_v2Position.m_fX < b.m_v2Position.m_fX;
}

u32 GetInsertionIndex(const qCControlPointVector& points, const qCControlPoint& point)
{
    const u32 count = points.GetCount();
    const f32 x = point.m_v2Position.m_fX;
    if (count == 0 || points[0].m_v2Position.m_fX > x)
        return 0;
    // The last index whose x is not above x, by bisection.
    u32 hi = count - 1;
    u32 mid = 0;
    if (hi >= 2)
    {
        u32 lo = 0;
        for (;;)
        {
            mid = (hi + lo) / 2;
            if (x < points[mid].m_v2Position.m_fX)
            {
                hi = mid;
                mid = lo;
            }
            if (hi - mid < 2)
                break;
            lo = mid;
        }
    }
    const u32 last = points[hi].m_v2Position.m_fX > x ? mid : hi;
    return last + 1;
}

void SortControlPoints(qCControlPointVector& points)
{
    // NaN coordinates compare as greater, so the order stays strict and weak.
    auto key = [](f32 v) { return std::isnan(v) ? 1 : 0; };
    std::sort(points.begin(), points.end(), [&](const qCControlPoint& a, const qCControlPoint& b) {
        const qCVec2& p = a.m_v2Position;
        const qCVec2& q = b.m_v2Position;
        if (key(p.m_fX) != key(q.m_fX))
            return key(p.m_fX) < key(q.m_fX);
        if (p.m_fX != q.m_fX && !std::isnan(p.m_fX))
            return p.m_fX < q.m_fX;
        if (key(p.m_fY) != key(q.m_fY))
            return key(p.m_fY) < key(q.m_fY);
        return !std::isnan(p.m_fY) && p.m_fY < q.m_fY;
    });
}

void AssignControlPoints(qCControlPointVector& points, const qCControlPoint* source, u32 count)
{
    const u32 common = std::min(points.GetCount(), count);
    for (u32 i = 0; i < common; ++i)
        points[i] = source[i];
    if (count < points.GetCount())
        points.Resize(count);
    else
        for (u32 i = common; i < count; ++i)
            points.Append(source[i]);
}

qCControlPoint MakeSegmentPoint(const qCControlPoint& first, const qCControlPoint& next, f32 t)
{
    return qCControlPoint::Interpolate(first, next, t);
}

bool SerializeControlPoints(qISerializer& s, qCControlPointVector& points)
{
    return SerializeVectorWith(s, points, [](qISerializer& ser, qCControlPoint& point, const char*) {
        return point.Serialize(ser);
    });
}

// ---------------------------------------------------------------------------------------------
// qCControlPointCurve

qCControlPointCurve::qCControlPointCurve(const qCControlPointCurve& o)
{
    *this = o;
}

qCControlPointCurve& qCControlPointCurve::operator=(const qCControlPointCurve& o)
{
    if (this == &o)
        return *this;
    AssignControlPoints(m_aPoints, o.m_aPoints.GetData(), o.m_aPoints.GetCount());
    m_v2Samples = o.m_v2Samples;
    m_v2Polyline = o.m_v2Polyline;
    m_v2Range = o.m_v2Range;
    m_bClampHandles = o.m_bClampHandles;
    m_bLoop = o.m_bLoop;
    m_fSampleStep = o.m_fSampleStep;
    AdoptPoints();
    return *this;
}

void qCControlPointCurve::AdoptPoints()
{
    for (qCControlPoint& p : m_aPoints)
        p.m_pOwner = this;
}

u32 qCControlPointCurve::GetSampleCount() const
{
    const f32 span = std::ceil((m_v2Range.m_fY - m_v2Range.m_fX) / m_fSampleStep);
    // An empty or inverted range keeps one sample; a step no table could follow, the most allowed.
    if (!(span >= 1.0f))
        return span == 0.0f || span < 0.0f ? 1u : kMaxSamples;
    if (span >= f32(kMaxSamples - 1))
        return kMaxSamples;
    return u32(span) + 1;
}

qCVec2 qCControlPointCurve::GetPointAt(f32 x) const
{
    const u32 count = m_aPoints.GetCount();
    if (count == 0)
        return {0.0f, 0.0f};
    if (count == 1 || x <= m_v2Range.m_fX)
        return m_aPoints[0].m_v2Position;
    if (x >= m_v2Range.m_fY)
        return m_aPoints[count - 1].m_v2Position;
    const u32 n = m_v2Samples.GetCount();
    if (n < 2)
        return m_aPoints[0].m_v2Position;
    const u32 k = TableIndex(x, m_v2Range.m_fX, m_fSampleStep, n);
    return ReadBetween(m_v2Samples[k - 1], m_v2Samples[k], x);
}

void qCControlPointCurve::RebuildSamples()
{
    if (!m_aPoints.IsEmpty())
        _RebuildSamples();
}

void qCControlPointCurve::_RebuildSamples()
{
    const u32 n = GetSampleCount();
    m_v2Samples.Resize(n);
    const u32 count = m_aPoints.GetCount();
    if (count == 0)
        return;
    const qCVec2 first = m_aPoints[0].m_v2Position;
    const qCVec2 last = m_aPoints[count - 1].m_v2Position;
    m_v2Samples[0] = first;
    // Samples from the range start; the walk stops at the last point.
    u32 i = 1, j = 1;
    for (f32 x = m_v2Range.m_fX + m_fSampleStep; m_v2Range.m_fY > x && j < n && count > 1; x += m_fSampleStep)
    {
        while (i < count && x > m_aPoints[i].m_v2Position.m_fX)
            ++i;
        if (i >= count)
            break;
        qCControlPoint a(m_aPoints[i - 1]);
        qCControlPoint b(m_aPoints[i]);
        if (m_bClampHandles)
            ClampSegment(a, b);
        const f32 t = (x - a.m_v2Position.m_fX) / (b.m_v2Position.m_fX - a.m_v2Position.m_fX);
        m_v2Samples[j++] = qCControlPoint::Interpolate(a, b, t).m_v2Position;
    }
    for (; j < n; ++j)
        m_v2Samples[j] = last;
    m_v2Samples[n - 1] = last;
}

void qCControlPointCurve::SetRange(const qCVec2& range)
{
    if (m_aPoints.IsEmpty())
    {
        m_v2Range = range;
        return;
    }
    const f32 oldStart = m_v2Range.m_fX, oldWidth = m_v2Range.m_fY - m_v2Range.m_fX;
    // A range of zero width has no scale to keep: points keep their offsets from the start.
    const f32 scale = oldWidth != 0.0f ? (range.m_fY - range.m_fX) / oldWidth : 1.0f;
    m_v2Range = range;
    for (qCControlPoint& p : m_aPoints)
        p.MoveTo(qCVec2((p.m_v2Position.m_fX - oldStart) * scale + range.m_fX, p.m_v2Position.m_fY));
    _RebuildSamples();
}

void qCControlPointCurve::ResetToPreset(const qCVec2& first, const qCVec2& firstIn, const qCVec2& firstOut,
                                        const qCVec2& second, const qCVec2& secondIn, const qCVec2& secondOut,
                                        qSControlPointControl::EType type)
{
    m_aPoints.Clear();
    m_bLoop = false;
    qCControlPoint work;
    work.MoveTo(first);
    work.m_v2InHandle = firstIn;
    work.m_v2OutHandle = firstOut;
    work.m_eType = type;
    InsertPoint(GetInsertionIndex(m_aPoints, work), work)->m_eType = type;
    work.MoveTo(second);
    work.m_v2InHandle = secondIn;
    work.m_v2OutHandle = secondOut;
    InsertPoint(GetInsertionIndex(m_aPoints, work), work)->m_eType = type;
    _RebuildSamples();
}

void qCControlPointCurve::ResetToOne()
{
    const f32 s = m_v2Range.m_fX, e = m_v2Range.m_fY;
    ResetToPreset({s, 1}, {s - 0.1f, 1}, {s + 0.1f, 1}, {e, 1}, {e - 0.1f, 1}, {e + 0.1f, 1},
                  qSControlPointControl::Linear);
}

void qCControlPointCurve::ResetToZero()
{
    const f32 s = m_v2Range.m_fX, e = m_v2Range.m_fY;
    ResetToPreset({s, 0}, {s - 0.1f, 0}, {s + 0.1f, 0}, {e, 0}, {e - 0.1f, 0}, {e + 0.1f, 0},
                  qSControlPointControl::Linear);
}

void qCControlPointCurve::ResetToLinear()
{
    const f32 s = m_v2Range.m_fX, e = m_v2Range.m_fY;
    ResetToPreset({s, 0}, {s - 0.1f, 0}, {s + 0.1f, 0}, {e, 1}, {e - 0.1f, 1}, {e + 0.1f, 1},
                  qSControlPointControl::Linear);
}

void qCControlPointCurve::ResetToLinearDown()
{
    const f32 s = m_v2Range.m_fX, e = m_v2Range.m_fY;
    ResetToPreset({s, 1}, {s - 0.1f, 1}, {s + 0.1f, 1}, {e, 0}, {e - 0.1f, 0}, {e + 0.1f, 0},
                  qSControlPointControl::Linear);
}

void qCControlPointCurve::ResetToEaseInOut()
{
    const f32 s = m_v2Range.m_fX, e = m_v2Range.m_fY, m = (s + e) * 0.5f;
    ResetToPreset({s, 0}, {2 * s - m, 0}, {m, 0}, {e, 1}, {m, 1}, {2 * e - m, 1}, qSControlPointControl::Manual);
}

void qCControlPointCurve::ResetToEaseInOutDown()
{
    const f32 s = m_v2Range.m_fX, e = m_v2Range.m_fY, m = (s + e) * 0.5f;
    ResetToPreset({s, 1}, {2 * s - m, 1}, {m, 1}, {e, 0}, {m, 0}, {2 * e - m, 0}, qSControlPointControl::Manual);
}

void qCControlPointCurve::ResetToEaseIn()
{
    const f32 s = m_v2Range.m_fX, e = m_v2Range.m_fY, m = (s + e) * 0.5f;
    ResetToPreset({s, 0}, {2 * s - m, 0}, {m, 0}, {e, 1}, {e, 0.5f}, {e, 1.5f}, qSControlPointControl::Manual);
}

void qCControlPointCurve::ResetToEaseOutDown()
{
    const f32 s = m_v2Range.m_fX, e = m_v2Range.m_fY, m = (s + e) * 0.5f;
    ResetToPreset({s, 1}, {s, 1.5f}, {s, 0.5f}, {e, 0}, {m, 0}, {2 * e - m, 0}, qSControlPointControl::Manual);
}

bool qCControlPointCurve::Serialize(qISerializer& s)
{
    u32 version = kVersion;
    const qSClassVersion format = s.GetVersion();
    // Like the other classes, only the format's minor number says whether the word is there.
    const bool hasVersion = s.IsSaving() || format.m_u16Minor >= 15;
    if (hasVersion)
    {
        if (!s.SerializeUInt(version, nullptr))
            return false;
    }
    else
        version = 0;
    if (!SerializeControlPoints(s, m_aPoints) || !s.SerializeBool(m_bClampHandles, nullptr) ||
        !s.SerializeBool(m_bLoop, nullptr))
        return false;
    // A failed read keeps what was read before it; only a table-less range or step is undone.
    const qCVec2 previousRange = m_v2Range;
    const f32 previousStep = m_fSampleStep;
    if (version >= 1 && (!s.SerializeFloat(m_v2Range.m_fX, nullptr) || !s.SerializeFloat(m_v2Range.m_fY, nullptr)))
        return false;
    if (version >= 2 && !s.SerializeFloat(m_fSampleStep, nullptr))
        return false;
    if (s.IsSaving())
        return true;
    AdoptPoints();
    // The table size follows from range and step: refuse values that make no finite table.
    const qCVec2 range = m_v2Range;
    const f32 step = m_fSampleStep;
    const f32 span = (range.m_fY - range.m_fX) / step;
    if (!std::isfinite(range.m_fX) || !std::isfinite(range.m_fY) || !(step > 0.0f) || !std::isfinite(step) ||
        !(span < f32(kMaxSamples - 1)))
    {
        s.ReportError("a control-point curve with the range (%g, %g) and the sample step %g", double(range.m_fX),
                      double(range.m_fY), double(step));
        m_v2Range = previousRange;
        m_fSampleStep = previousStep;
        return false;
    }
    RebuildSamples();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Editing

qCControlPoint* qCControlPointCurve::InsertPoint(u32 index, const qCControlPoint& point)
{
    if (index > m_aPoints.GetCount())
        index = m_aPoints.GetCount();
    qCControlPoint* p = m_aPoints.InsertRangeCopyAt(index, &point, 1);
    p->m_pOwner = this;
    // A point inserted first has no point before it to take its type from.
    if (m_aPoints.GetCount() > 2 && index > 0)
        p->m_eType = m_aPoints[index - 1].m_eType;
    return p;
}

qCControlPoint* qCControlPointCurve::AddPoint(const qCControlPoint& point)
{
    return InsertPoint(GetInsertionIndex(m_aPoints, point), point);
}

void qCControlPointCurve::RemovePoint(u32 index)
{
    m_aPoints.RemoveAt(index);
    if (m_aPoints.IsEmpty())
        m_aPoints.Clear();
}

u32 qCControlPointCurve::IndexOfPoint(const qCVec2& position) const
{
    for (u32 i = 0; i < m_aPoints.GetCount(); ++i)
        if (SamePosition(m_aPoints[i].m_v2Position, position))
            return i;
    return 0xFFFFFFFFu;
}

qCControlPoint* qCControlPointCurve::FindPointAt(const qCVec2& position)
{
    const u32 i = IndexOfPoint(position);
    return i < m_aPoints.GetCount() ? &m_aPoints[i] : nullptr;
}

void qCControlPointCurve::RemovePointAt(const qCVec2& position)
{
    const u32 i = IndexOfPoint(position);
    if (i < m_aPoints.GetCount())
        RemovePoint(i);
}

bool qCControlPointCurve::HasPointAt(const qCVec2& position) const
{
    return IndexOfPoint(position) != 0xFFFFFFFFu;
}

void qCControlPointCurve::SetPointPosition(u32 index, const qCVec2& position)
{
    const u32 count = m_aPoints.GetCount();
    if (index >= count)
        return;
    m_aPoints[index].MoveTo(position);
    if (!m_bLoop || count < 2)
        return;
    const f32 y = m_aPoints[index].m_v2Position.m_fY;
    if (index == 0)
        m_aPoints[count - 1].MoveTo(qCVec2(m_aPoints[count - 1].m_v2Position.m_fX, y));
    else if (index == count - 1)
        m_aPoints[0].MoveTo(qCVec2(m_aPoints[0].m_v2Position.m_fX, y));
}

bool qCControlPointCurve::FitEndsToRange()
{
    if (m_aPoints.IsEmpty())
        return false;
    bool changed = false;
    if (m_aPoints.GetCount() == 1)
    {
        const qCControlPoint copy(m_aPoints[0]);
        m_aPoints.Append(copy)->m_pOwner = this;
        changed = true;
    }
    qCControlPoint& last = m_aPoints[m_aPoints.GetCount() - 1];
    if (last.m_v2Position.m_fX != m_v2Range.m_fY)
    {
        last.MoveTo(qCVec2(m_v2Range.m_fY, last.m_v2Position.m_fY));
        changed = true;
    }
    qCControlPoint& first = m_aPoints[0];
    if (first.m_v2Position.m_fX != m_v2Range.m_fX)
    {
        first.MoveTo(qCVec2(m_v2Range.m_fX, first.m_v2Position.m_fY));
        changed = true;
    }
    return changed;
}

bool qCControlPointCurve::HitTest(const qCVec2& position, f32 toleranceX, f32 toleranceY, u32* index, bool* onPoint,
                                  bool* inHandle) const
{
    *index = 0xFFFFFFFFu;
    *onPoint = false;
    auto near = [&](const qCVec2& p) {
        return std::fabs(position.m_fX - p.m_fX) < toleranceX && std::fabs(position.m_fY - p.m_fY) < toleranceY;
    };
    for (u32 i = 0; i < m_aPoints.GetCount(); ++i)
    {
        const qCControlPoint& p = m_aPoints[i];
        if (near(p.m_v2Position))
            *onPoint = true;
        else if (near(p.m_v2InHandle))
            *inHandle = true;
        else if (near(p.m_v2OutHandle))
            *inHandle = false;
        else
            continue;
        *index = i;
        return true;
    }
    return false;
}

qCTVector<qCControlPoint*> qCControlPointCurve::SelectPointsInRect(const qCVec2& a, const qCVec2& b)
{
    qCTVector<qCControlPoint*> selected;
    const qCVec2 lo = qCVec2::GetMin(a, b), hi = qCVec2::GetMax(a, b);
    for (qCControlPoint& p : m_aPoints)
    {
        const qCVec2& q = p.m_v2Position;
        if (lo.m_fX <= q.m_fX && q.m_fX <= hi.m_fX && lo.m_fY <= q.m_fY && q.m_fY <= hi.m_fY)
        {
            p.m_bSelected = true;
            selected.Append(&p);
        }
    }
    return selected;
}

void qCControlPointCurve::GetBounds(qCVec2* min, qCVec2* max, const qCTVector<u32>& listed) const
{
    min->Set(3.4028235e38f, 3.4028235e38f);
    max->Set(-3.4028235e38f, -3.4028235e38f);
    const u32 count = m_aPoints.GetCount();
    auto merge = [&](const qCVec2& p) {
        min->Min(p);
        max->Max(p);
    };
    auto contribute = [&](u32 i) {
        if (i >= count)
            return;
        const qCControlPoint& p = m_aPoints[i];
        merge(p.m_v2Position);
        if (i == 0)
            merge(p.m_v2OutHandle);
        if (i == count - 1)
            merge(p.m_v2InHandle);
        if (i != 0 && i != count - 1 && p.m_eType == qSControlPointControl::Manual)
        {
            merge(p.m_v2InHandle);
            merge(p.m_v2OutHandle);
        }
    };
    if (listed.IsEmpty())
        for (u32 i = 0; i < count; ++i)
            contribute(i);
    else
        for (u32 i : listed)
            contribute(i);
}

void qCControlPointCurve::GetValueRange(f32* minY, f32* maxY) const
{
    qCVec2 lo, hi;
    GetBounds(&lo, &hi, qCTVector<u32>());
    *minY = lo.m_fY;
    *maxY = hi.m_fY;
}

qCVec2 qCControlPointCurve::ClampHandle(const qCVec2& handle, const qCVec2& point, f32 boundX, bool lower) const
{
    return ClampHandle(handle, point, boundX, lower, m_bClampHandles);
}

qCVec2 qCControlPointCurve::ClampHandle(const qCVec2& handle, const qCVec2& point, f32 boundX, bool lower, bool clamp)
{
    const bool beyond = lower ? boundX > handle.m_fX : boundX < handle.m_fX;
    return clamp && beyond ? SlideHandle(handle, point, boundX) : handle;
}

void qCControlPointCurve::AutoSmooth(u32 index)
{
    const u32 count = m_aPoints.GetCount();
    if (index >= count || count < 2)
        return;
    qCControlPoint& p = m_aPoints[index];
    if (p.m_eType != qSControlPointControl::Manual)
        return;
    if (index == 0)
    {
        p.m_v2OutHandle = (p.m_v2Position + m_aPoints[1].m_v2Position) * 0.5f;
        return;
    }
    const qCVec2 prev = m_aPoints[index - 1].m_v2Position;
    if (index == count - 1)
    {
        p.m_v2InHandle = (prev + p.m_v2Position) * 0.5f;
        return;
    }
    const qCVec2 pos = p.m_v2Position;
    const qCVec2 next = m_aPoints[index + 1].m_v2Position;
    const f32 r = (next.m_fX - pos.m_fX) / (next.m_fX - prev.m_fX);
    qCVec2 d((pos.m_fX - prev.m_fX) * (1.0f - r) + (next.m_fX - pos.m_fX) * r,
             (pos.m_fY - prev.m_fY) * (1.0f - r) + (next.m_fY - pos.m_fY) * r);
    const f32 l = d.GetLength();
    if (l > 1e-4f)
        d = d * (1.0f / l);
    const f32 toNext = (next - pos).GetSquaredLength(), toPrev = (pos - prev).GetSquaredLength();
    if (toNext > toPrev)
    {
        p.m_v2InHandle = pos - d * (std::sqrt(toPrev) * 0.5f);
        if (p.m_bLinked)
            p.MirrorOutHandle();
    }
    else
    {
        p.m_v2OutHandle = pos + d * (std::sqrt(toNext) * 0.5f);
        if (p.m_bLinked)
            p.MirrorInHandle();
    }
}

void qCControlPointCurve::AutoSmoothPointAt(const qCVec2& position)
{
    const u32 i = IndexOfPoint(position);
    AutoSmooth(i < m_aPoints.GetCount() ? i : 0);
}

void qCControlPointCurve::AutoSmoothAll()
{
    for (u32 i = 0; i < m_aPoints.GetCount(); ++i)
        AutoSmooth(i);
}

void qCControlPointCurve::BuildPolyline()
{
    m_v2Polyline.Clear();
    const u32 count = m_aPoints.GetCount();
    if (count == 0)
        return;
    for (u32 i = 0; i + 1 < count; ++i)
    {
        const qCControlPoint& a = m_aPoints[i];
        const qCControlPoint& b = m_aPoints[i + 1];
        switch (a.m_eType)
        {
        case qSControlPointControl::Linear:
            m_v2Polyline.Append(a.m_v2Position);
            break;
        case qSControlPointControl::Constant:
            m_v2Polyline.Append(a.m_v2Position);
            m_v2Polyline.Append(qCVec2(b.m_v2Position.m_fX, a.m_v2Position.m_fY));
            break;
        default:
        {
            qCVec2 out = a.m_v2OutHandle, in = b.m_v2InHandle;
            if (m_bClampHandles)
            {
                out = ClampHandle(out, a.m_v2Position, b.m_v2Position.m_fX, false, true);
                in = ClampHandle(in, b.m_v2Position, a.m_v2Position.m_fX, true, true);
            }
            Flatten(m_v2Polyline, a.m_v2Position, out, in, b.m_v2Position, 0);
            break;
        }
        }
    }
    m_v2Polyline.Append(m_aPoints[count - 1].m_v2Position);
}

void qCControlPointCurve::BuildSegmentTables()
{
    for (u32 i = 0; i + 1 < m_aPoints.GetCount(); ++i)
        m_aPoints[i].BuildSegmentTable(m_aPoints[i + 1], m_fSampleStep, m_bClampHandles);
}

qCVec2 qCControlPointCurvePointIterator::Next()
{
    const qCControlPointVector& points = *m_pPoints;
    const u32 count = points.GetCount();
    if (m_uIndex >= count)
        return {0.0f, 0.0f};
    const qCControlPoint& p = points[m_uIndex];
    if (m_uIndex == count - 1)
    {
        ++m_uIndex;
        return p.m_v2Position;
    }
    const u32 n = p.m_v2SegmentTable.GetCount();
    if (p.m_eType == qSControlPointControl::Manual && n >= 2)
    {
        const qCVec2 sample = p.m_v2SegmentTable[m_uSubIndex];
        if (m_uSubIndex < n - 2)
            ++m_uSubIndex;
        else
        {
            m_uSubIndex = 0;
            ++m_uIndex;
        }
        return sample;
    }
    if (p.m_eType == qSControlPointControl::Constant)
    {
        if (m_uSubIndex == 0)
        {
            m_uSubIndex = 1;
            return p.m_v2Position;
        }
        m_uSubIndex = 0;
        ++m_uIndex;
        return {points[m_uIndex].m_v2Position.m_fX, p.m_v2Position.m_fY};
    }
    ++m_uIndex;
    return p.m_v2Position;
}
