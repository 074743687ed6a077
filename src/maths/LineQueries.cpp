// maths/Line.h: polyline queries, cursor moves, outline operations, building and picking.
#include "maths/Line.h"

#include "maths/Matrix.h"
#include "maths/Scalar.h"
#include "maths/SegmentOps.h"
#include "maths/ShapeTests.h"
#include "maths/VectorOps.h"
#include "kernel/serialize/Serializer.h"

#include <cmath>

namespace
{
// Dropping Y lets the 3D segment helpers do planar work: with both inputs flattened, their
// parameters and distances are measured in the XZ plane.
inline qCVec3 Flat(const qCVec3& v)
{
    return {v.m_fX, 0.0f, v.m_fZ};
}

inline f32 SquaredDistanceXZ(const qCVec3& a, const qCVec3& b)
{
    const f32 dx = a.m_fX - b.m_fX, dz = a.m_fZ - b.m_fZ;
    return dx * dx + dz * dz;
}

// v normalised, or the zero vector when it is too short.
inline qCVec3 NormalizedOrZero(qCVec3 v)
{
    return v.Normalize() ? v : qCVec3(0.0f, 0.0f, 0.0f);
}
} // namespace

// --- Storage ---------------------------------------------------------------------------------------------

bool qCLine3d::Serialize(qISerializer& s)
{
    // A failed read returns before UpdateLength, so m_fLength keeps its earlier value. On success
    // the length is derived from the points again rather than serialized itself.
    if (!SerializeVector(s, m_v3Points))
        return false;
    UpdateLength();
    return true;
}

// The base data comes first and the thickness values second, and that order is the stream layout.
// If the base part fails, the thickness vector is not touched.
bool qCThickLine3d::Serialize(qISerializer& s)
{
    return qCLine3d::Serialize(s) && SerializeVector(s, m_vfThickness);
}

// --- Segments and positions ----------------------------------------------------------------------------

f32 qCLine3d::GetSegmentLengths(qCTVector<f32>* out) const
{
    // Appends one length per segment and returns their sum: points (0,0,0), (3,0,0), (3,0,4)
    // append 3 and 4 and return 7. The vector is not cleared, so pass an empty one if it will
    // serve as the lengths of GetPointAndDirectionAtDistance, which indexes it from 0. Fewer than
    // two points append nothing.
    const u32 n = m_v3Points.GetCount();
    if (n < 2)
        return 0.0f;
    out->Reserve(out->GetCount() + n - 1);
    f32 sum = 0.0f;
    for (u32 i = 0; i + 1 < n; ++i)
    {
        const f32 l = GetSegmentLength(i);
        out->Append(l);
        sum += l;
    }
    return sum;
}

// The index does not wrap, so i + 1 must be a valid point; the closing edge of an outline cannot
// be measured here.
f32 qCLine3d::GetSegmentLength(u32 i) const
{
    return (m_v3Points[i + 1] - m_v3Points[i]).GetNorm();
}

f32 qCLine3d::GetSegmentSquaredLength(u32 i) const
{
    return (m_v3Points[i] - m_v3Points[i + 1]).GetSquaredNorm();
}

// The modulo makes the last index yield the closing edge back to point 0. The line must not be
// empty.
void qCLine3d::GetSegmentVector(u32 i, qCVec3* out) const
{
    *out = m_v3Points[(i + 1) % m_v3Points.GetCount()] - m_v3Points[i];
}

void qCLine3d::ReversePoints()
{
    const u32 n = m_v3Points.GetCount();
    // Swapping stops at the middle, which stays in place when the count is odd. The total length
    // is unaffected, but a cursor taken earlier now denotes another place on the line.
    for (u32 i = 0; i < n / 2; ++i)
    {
        const qCVec3 t = m_v3Points[i];
        m_v3Points[i] = m_v3Points[n - 1 - i];
        m_v3Points[n - 1 - i] = t;
    }
}

// The cursor's segment must have an end point, so m_uSegment + 1 has to be a valid index. Between
// x = 0 and x = 8 a fraction of 0.25 gives x = 2.
qCVec3 qCLine3d::GetPoint(const qSLine3dCursor& c) const
{
    const f32 f = c.m_fFraction;
    return m_v3Points[c.m_uSegment] * (1.0f - f) + m_v3Points[c.m_uSegment + 1] * f;
}

// Adds the whole segments before the cursor and the covered share of its own: with lengths 3 and
// 4, cursor {1, 0.5} lies at 3 + 2 = 5. A single point has no segment to measure, hence the early
// 0.
f32 qCLine3d::GetDistance(const qSLine3dCursor& c) const
{
    if (m_v3Points.GetCount() == 1)
        return 0.0f;
    f32 sum = 0.0f;
    for (u32 i = 0; i < c.m_uSegment; ++i)
        sum += GetSegmentLength(i);
    return sum + c.m_fFraction * GetSegmentLength(c.m_uSegment);
}

f32 qCLine3d::GetRatioAtPoint(u32 index) const
{
    // Widening to 64 bits keeps the largest u32 index from wrapping to 0 and passing the test. The
    // last point, and any index beyond it, yields 1.
    if (u64(index) + 1 < m_v3Points.GetCount())
        return GetDistance({index, 0.0f}) / m_fLength;
    return 1.0f;
}

qCVec3* qCLine3d::GetPointAtRatio(qCVec3* out, f32 ratio) const
{
    GetPointAtDistance(out, ratio * m_fLength);
    return out;
}

// Distances outside the line are clamped to its ends. The optional lengths must hold one entry per
// segment, as GetSegmentLengths produces; they save the square roots of the walk. Unit X stands in
// wherever no direction can be derived.
void qCLine3d::GetPointAndDirectionAtDistance(f32 distance, qCVec3* point, qCVec3* direction,
                                              const qCTVector<f32>* lengths) const
{
    const u32 n = m_v3Points.GetCount();
    const qCVec3* p = m_v3Points.GetData();
    const qCVec3 unitX(1.0f, 0.0f, 0.0f);
    if (n == 0)
    {
        point->Set(0.0f, 0.0f, 0.0f);
        *direction = unitX;
        return;
    }
    if (n == 1)
    {
        *point = p[0];
        *direction = unitX;
        return;
    }
    // Two points need no walk. The cutoffs below keep the divisions by l away from near-zero
    // values: 1e-7 on a supplied length, 1e-24 on a squared one, which corresponds to a length of
    // 1e-12.
    if (n == 2)
    {
        f32 l;
        if (lengths)
        {
            l = (*lengths)[0];
            if (l <= 1e-7f)
            {
                *point = p[0];
                *direction = unitX;
                return;
            }
            *point = distance <= 0.0f ? p[0] : (distance >= l ? p[1] : qCVec3::GetLerp(p[0], p[1], distance / l));
        }
        else
        {
            const f32 c = (p[0] - p[1]).GetSquaredNorm();
            if (c <= 1e-24f)
            {
                *point = p[0];
                *direction = unitX;
                return;
            }
            l = std::sqrt(c);
            *point = distance <= 0.0f ? p[0]
                                      : (c <= distance * distance ? p[1] : qCVec3::GetLerp(p[0], p[1], distance / l));
        }
        *direction = (p[1] - p[0]) / l;
        return;
    }
    if (distance <= 0.0f)
    {
        *point = p[0];
        *direction = unitX;
        // Points that coincide with the start give no direction, so the search goes on to the
        // first one far enough away.
        for (u32 j = 1; j < n; ++j)
        {
            if ((p[j] - p[0]).GetSquaredNorm() > kVec3NormalizeLimit)
            {
                *direction = (p[j] - p[0]) / (p[j] - p[0]).GetNorm();
                break;
            }
        }
        return;
    }
    // start is the summed length of the segments before i. With lengths 3 and 4 and distance 5,
    // the first segment ends short at 3, and the second is entered at (5 - 3) / 4 = 0.5. A
    // distance that falls exactly on a vertex belongs to the segment ending there.
    f32 start = 0.0f;
    for (u32 i = 0; i + 1 < n; ++i)
    {
        const f32 l = lengths ? (*lengths)[i] : GetSegmentLength(i);
        if (start + l >= distance)
        {
            *point = l > 0.0f ? qCVec3::GetLerp(p[i], p[i + 1], (distance - start) / l) : p[i];
            *direction = l > 1e-7f ? (p[i + 1] - p[i]) / l : unitX;
            return;
        }
        start += l;
    }
    *point = p[n - 1];
    *direction = unitX;
    // Past the end, the direction runs from the nearest earlier point that is distinct enough to
    // the last one, so it still points forward. Testing before decrementing visits n - 2 down to 0
    // without wrapping the unsigned index.
    for (u32 j = n - 1; j-- > 0;)
    {
        if ((p[n - 1] - p[j]).GetSquaredNorm() > kVec3NormalizeLimit)
        {
            *direction = (p[n - 1] - p[j]) / (p[n - 1] - p[j]).GetNorm();
            break;
        }
    }
}

// Blends the tangents at the two ends of the cursor's segment. At an inner vertex the tangent is
// the chord between its neighbours; at the line's ends it is the end segment itself. At least two
// points are needed.
qCVec3 qCLine3d::GetTangent(const qSLine3dCursor& c) const
{
    const u32 n = m_v3Points.GetCount();
    const qCVec3* p = m_v3Points.GetData();
    const u32 s = c.m_uSegment;
    qCVec3 a, b;
    if (n == 2)
        a = b = p[1] - p[0];
    else if (s == 0)
    {
        a = p[1] - p[0];
        b = p[2] - p[0];
    }
    else if (s + 2 == n)
    {
        a = p[s + 1] - p[s - 1];
        b = p[s + 1] - p[s];
    }
    else
    {
        a = p[s + 1] - p[s - 1];
        b = p[s + 2] - p[s];
    }
    const f32 f = c.m_fFraction;
    // Normalising before the blend keeps a long chord from outweighing a short one. The result is
    // not renormalised: two perpendicular tangents blended at 0.5 give a vector of length about
    // 0.71.
    return NormalizedOrZero(a) * (1.0f - f) + NormalizedOrZero(b) * f;
}

qCVec3 qCLine3d::GetTangentAtRatio(f32 ratio) const
{
    const f32 d = ratio * m_fLength;
    f32 sum = 0.0f;
    for (u32 i = 0; i + 1 < m_v3Points.GetCount(); ++i)
    {
        const f32 l = GetSegmentLength(i);
        sum += l;
        // sum already includes this segment, so the fraction is counted back from its end: with
        // lengths 3 and 4 and d = 5, it is 1 - (7 - 5) / 4 = 0.5. If no segment reaches d, as with
        // a ratio above 1, the zero vector is returned.
        if (d <= sum)
            return GetTangent({i, l > 0.0f ? 1.0f - (sum - d) / l : 1.0f});
    }
    return {0.0f, 0.0f, 0.0f};
}

qCVec3 qCLine3d::GetDirectionAtRatio(f32 ratio) const
{
    const f32 d = ratio * m_fLength;
    f32 sum = 0.0f;
    qCVec3 v(0.0f, 0.0f, 0.0f);
    // The loop continues while sum equals d, so a ratio exactly on a vertex takes the direction of
    // the following segment. Past the end, v keeps the last segment. A segment too short to
    // normalise falls back to +Z.
    for (u32 i = 0; sum <= d && i + 1 < m_v3Points.GetCount(); ++i)
    {
        v = m_v3Points[i + 1] - m_v3Points[i];
        sum += v.GetNorm();
    }
    return v.Normalize() ? v : qCVec3(0.0f, 0.0f, 1.0f);
}

// --- Cursor moves ------------------------------------------------------------------------------------------

bool qCLine3d::MoveCursorForward(qSLine3dCursor* c, f32 d) const
{
    const u32 n = m_v3Points.GetCount();
    // With lengths 3 and 4, moving 5 from {0, 0} uses up 3, enters segment 1 with 2 left and stops
    // at fraction 0.5. The strict test against rest also means that l is above zero when d is
    // divided by it.
    while (d > 0.0f)
    {
        const f32 l = GetSegmentLength(c->m_uSegment);
        const f32 rest = (1.0f - c->m_fFraction) * l;
        if (d < rest)
        {
            c->m_fFraction += d / l;
            return false;
        }
        // On the last segment the cursor is pinned to its end and the surplus distance is dropped;
        // true tells the caller that the end was reached.
        if (c->m_uSegment + 2 >= n)
        {
            c->m_fFraction = 1.0f;
            return true;
        }
        ++c->m_uSegment;
        c->m_fFraction = 0.0f;
        d -= rest;
    }
    // Reached when there was nothing to move, or when d ran out exactly on a vertex. In the second
    // case the cursor has just entered a segment at fraction 0, so the result is false.
    return c->m_fFraction == 1.0f && c->m_uSegment + 2 >= n;
}

bool qCLine3d::MoveCursorBackward(qSLine3dCursor* c, f32 d) const
{
    // With lengths 3 and 4, moving back 3 from {1, 0.5} first uses 2 to reach {0, 1}, then takes 1
    // of 3 and ends at a fraction of about 0.667. From the start of an inner segment even d = 0
    // changes the cursor, to fraction 1 of the segment before, which is the same point.
    for (;;)
    {
        const f32 l = GetSegmentLength(c->m_uSegment);
        if (d < l * c->m_fFraction)
        {
            c->m_fFraction -= d / l;
            return false;
        }
        if (c->m_uSegment == 0)
        {
            c->m_fFraction = 0.0f;
            return true;
        }
        d -= l * c->m_fFraction;
        --c->m_uSegment;
        c->m_fFraction = 1.0f;
    }
}

bool qCLine3d::MoveCursor(qSLine3dCursor* c, f32 distance) const
{
    // A zero distance goes to the backward move, so it returns true for a cursor at the very start
    // but not for one at the end.
    return distance > 0.0f ? MoveCursorForward(c, distance) : MoveCursorBackward(c, -distance);
}

// --- Closest points ------------------------------------------------------------------------------------------

f32 FindClosestPoint(const qCLine3d& line, const qCVec3& p, qCVec3* point, u32* segment, f32* fraction)
{
    // Returns the squared distance, and the three outputs may be null. With fewer than two points
    // nothing is written and kFloatHighest comes back, so test for that before using the outputs.
    // Of equally close segments the first wins.
    const qCTVector<qCVec3>& pts = line.m_v3Points;
    f32 best = kFloatHighest;
    for (u32 i = 0; i + 1 < pts.GetCount(); ++i)
    {
        const f32 t = GetSegmentParameter(pts[i], pts[i + 1], p);
        // At the ends the vertex is copied, so the result equals it exactly instead of carrying
        // rounding from the interpolation.
        const qCVec3 q = t == 0.0f ? pts[i] : (t == 1.0f ? pts[i + 1] : qCVec3::GetLerp(pts[i], pts[i + 1], t));
        const f32 d = (q - p).GetSquaredNorm();
        if (d < best)
        {
            best = d;
            if (point)
                *point = q;
            if (segment)
                *segment = i;
            if (fraction)
                *fraction = t;
        }
    }
    return best;
}

f32 qCLine3d::GetClosestPoint(const qCVec3& p, qCVec3* out) const
{
    return FindClosestPoint(*this, p, out, nullptr, nullptr);
}

f32 qCLine3d::GetClosestPointXZ(const qCVec3& p, qCVec3* out, u32* segment, f32* fraction) const
{
    f32 best = kFloatHighest;
    // Flat end points make t a purely planar parameter, and the point returned has Y = 0. For the
    // height on the line, pass the segment and fraction to GetPoint.
    const qCVec3 flatP = Flat(p);
    for (u32 i = 0; i + 1 < m_v3Points.GetCount(); ++i)
    {
        const qCVec3 a = Flat(m_v3Points[i]), b = Flat(m_v3Points[i + 1]);
        const f32 t = GetSegmentParameter(a, b, flatP);
        const qCVec3 q = qCVec3::GetLerp(a, b, t);
        const f32 d = (q - p).GetSquaredNorm();
        if (d < best)
        {
            best = d;
            *out = q;
            if (segment)
                *segment = i;
            if (fraction)
                *fraction = t;
        }
    }
    return best;
}

f32 qCLine3d::GetClosestCursor(const qCVec3& p, qSLine3dCursor* out) const
{
    qCVec3 point;
    return FindClosestPoint(*this, p, &point, &out->m_uSegment, &out->m_fFraction);
}

f32 qCLine3d::FindNearestVertex(const qCVec3& p, u32* index) const
{
    f32 best = kFloatHighest;
    bool found = false;
    for (u32 i = 0; i < m_v3Points.GetCount(); ++i)
    {
        const f32 d = (m_v3Points[i] - p).GetSquaredNorm();
        // The found flag accepts the first vertex even if its squared distance is not below
        // kFloatHighest, for instance after overflowing to infinity, so any non-empty line yields
        // an index. An empty line leaves index as it was.
        if (!found || d < best)
        {
            best = d;
            *index = i;
            found = true;
        }
    }
    return best;
}

bool FindClosestPointToSegment(const qCLine3d& line, const qCVec3& from, const qCVec3& to, qCVec3* pointOnLine,
                               bool flattenY, qSLine3dCursor* cursor, qCVec3* pointOnSegment, f32* distance)
{
    const qCTVector<qCVec3>& pts = line.m_v3Points;
    const qCVec3 a = flattenY ? Flat(from) : from, b = flattenY ? Flat(to) : to;
    f32 best = kFloatHighest;
    bool found = false;
    for (u32 i = 0; i + 1 < pts.GetCount(); ++i)
    {
        const qCVec3 c = flattenY ? Flat(pts[i]) : pts[i], d = flattenY ? Flat(pts[i + 1]) : pts[i + 1];
        f32 dist = 0.0f;
        qCVec3 onSegment, onLine;
        if (!ClosestPointsOfSegments(a, b, c, d, &dist, &onSegment, &onLine))
            continue;
        // A strictly smaller distance wins. On a tie, the point on the line moves to the candidate
        // nearer to from: if the query crosses the line twice, both at distance 0, the crossing
        // met first from from is kept.
        if (dist < best)
        {
            *pointOnLine = onLine;
            if (pointOnSegment)
                *pointOnSegment = onSegment;
            if (distance)
                *distance = dist;
            found = true;
        }
        else if (found && dist == best && (*pointOnLine - from).GetSquaredNorm() > (onLine - from).GetSquaredNorm())
        {
            *pointOnLine = onLine;
        }
        else
        {
            // Skipping the rest for a losing candidate keeps the cursor in step with pointOnLine.
            continue;
        }
        if (cursor)
        {
            // The fraction is recovered from how far the point lies from the segment's start: 2
            // along a segment of 8 gives sqrt(4 / 64) = 0.25. A segment without length gives 0,
            // and the clamp catches rounding just above 1.
            const f32 l2 = (d - c).GetSquaredNorm();
            f32 f = l2 > 0.0f ? std::sqrt((*pointOnLine - c).GetSquaredNorm() / l2) : 0.0f;
            f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
            cursor->m_uSegment = i;
            cursor->m_fFraction = f;
        }
        best = dist;
    }
    return found;
}

bool FindClosestPointToSegmentAlong(const qCLine3d& line, const qCVec3& from, const qCVec3& to, qCVec3* pointOnLine,
                                    f32* distanceAlong, qCVec3* pointOnSegment, f32* distance)
{
    qSLine3dCursor cursor;
    // The search runs without flattening, so the cursor's fraction and GetDistance both measure
    // along the line in 3D.
    if (!FindClosestPointToSegment(line, from, to, pointOnLine, false, &cursor, pointOnSegment, distance))
        return false;
    if (distanceAlong)
        *distanceAlong = line.GetDistance(cursor);
    return true;
}

bool qCLine3d::ProjectSegment(const qCVec3& from, const qCVec3& to, qCVec3* out, f32* distance) const
{
    // The result point is computed from the cursor again, so point and distance describe the same
    // place on the line. Without a closest point, neither output is written.
    qSLine3dCursor cursor;
    qCVec3 onLine;
    if (!FindClosestPointToSegment(*this, from, to, &onLine, false, &cursor, nullptr, nullptr))
        return false;
    *out = GetPoint(cursor);
    if (distance)
        *distance = GetDistance(cursor);
    return true;
}

// --- The closed outline in the XZ plane ------------------------------------------------------------------------

bool qCLine3d::IsInsideXZ(const qCVec3& p) const
{
    const u32 n = m_v3Points.GetCount();
    if (n == 0)
        return false;
    // Adds up the signed angles under which p sees the edges, closing edge included. A square
    // around p gives four quarter turns, 2 pi in total; from outside they cancel to 0, and pi
    // separates the two cases. The absolute value accepts either winding.
    f32 sum = 0.0f;
    for (u32 i = 0; i < n; ++i)
    {
        const qCVec3& a = m_v3Points[i];
        const qCVec3& b = m_v3Points[(i + 1) % n];
        f32 d = std::atan2(b.m_fZ - p.m_fZ, b.m_fX - p.m_fX) - std::atan2(a.m_fZ - p.m_fZ, a.m_fX - p.m_fX);
        // Single wraps: atan2 differences lie in [-2 pi, 2 pi], and NaN ends the loops at once.
        if (d > kPi)
            d -= kTwoPi;
        else if (d < -kPi)
            d += kTwoPi;
        sum += d;
    }
    return std::fabs(sum) >= kPi;
}

bool qCLine3d::GetEdgeNormalXZ(u32 i, qCVec3* out) const
{
    const qCVec3 d = m_v3Points[(i + 1) % m_v3Points.GetCount()] - m_v3Points[i];
    // Turns the edge by a right angle in the plane: an edge along +X gives (0, 0, -1). The side it
    // faces therefore depends on the winding. An edge with no extent in XZ, such as a vertical
    // one, returns false.
    out->Set(d.m_fZ, 0.0f, -d.m_fX);
    return out->Normalize();
}

bool qCLine3d::GetVertexNormalXZ(u32 i, qCVec3* out) const
{
    const u32 n = m_v3Points.GetCount();
    const qCVec3* p = m_v3Points.GetData();
    // The ends of an open line have one neighbour, so they take the normal of their single edge.
    // This needs at least two points.
    if (!m_bClosed && (i == 0 || i + 1 == n))
    {
        const qCVec3 d = i == 0 ? p[1] - p[0] : p[n - 1] - p[n - 2];
        out->Set(d.m_fZ, 0.0f, -d.m_fX);
        return out->Normalize();
    }
    // Adding n - 1 instead of subtracting 1 avoids unsigned wrap at i = 0. The edges are
    // normalised so that both weigh the same: edges along +X and then +Z give (1, 0, -1) /
    // sqrt(2). Edges that fold straight back cancel out, and the result is false.
    qCVec3 e1 = Flat(p[i] - p[(i + n - 1) % n]);
    qCVec3 e2 = Flat(p[(i + 1) % n] - p[i]);
    e1.Normalize();
    e2.Normalize();
    out->Set(e1.m_fZ + e2.m_fZ, 0.0f, -(e1.m_fX + e2.m_fX));
    return out->Normalize();
}

f32 GetSquaredDistanceToOutlineXZ(const qCLine3d& line, const qCVec3& p)
{
    const qCTVector<qCVec3>& pts = line.m_v3Points;
    const u32 n = pts.GetCount();
    // Reads point 0 without a test, so callers must rule out an empty line first. Starting from
    // that vertex also gives a result when no edge has any length.
    f32 best = SquaredDistanceXZ(p, pts[0]);
    for (u32 i = 0; i < n; ++i)
    {
        const qCVec3& a = pts[i];
        const qCVec3& b = pts[(i + 1) % n];
        const f32 ex = b.m_fX - a.m_fX, ez = b.m_fZ - a.m_fZ;
        const f32 l2 = ex * ex + ez * ez;
        if (!(l2 > 0.0f))
            continue;
        // t at or below 0 means the edge's start is its nearest point. That vertex needs no test,
        // because the edges before it or the starting value have already given a distance at least
        // as small.
        const f32 t = ((p.m_fX - a.m_fX) * ex + (p.m_fZ - a.m_fZ) * ez) / l2;
        f32 candidate;
        if (t > 1.0f)
            candidate = SquaredDistanceXZ(p, b);
        else if (t > 0.0f)
            candidate = SquaredDistanceXZ(p, qCVec3(a.m_fX + t * ex, 0.0f, a.m_fZ + t * ez));
        else
            continue;
        best = candidate < best ? candidate : best;
    }
    return best;
}

f32 qCLine3d::GetSquaredDistanceXZ(const qCVec3& p) const
{
    return m_v3Points.IsEmpty() ? kFloatHighest : GetSquaredDistanceToOutlineXZ(*this, p);
}

f32 qCLine3d::GetDistanceToOutlineXZ(const qCVec3& p) const
{
    return m_v3Points.IsEmpty() ? kFloatHighest : std::sqrt(GetSquaredDistanceToOutlineXZ(*this, p));
}

f32 qCLine3d::GetSignedAreaXZ() const
{
    const u32 n = m_v3Points.GetCount();
    // Sums trapezoids over the closed outline, and the sign tells the winding. The unit square
    // (0,0), (1,0), (1,1), (0,1) in X and Z sums to -2 and returns -1; in reverse order it returns
    // 1. Fewer than three points give 0.
    f32 sum = 0.0f;
    for (u32 i = 0; i < n; ++i)
    {
        const qCVec3& prev = m_v3Points[i == 0 ? n - 1 : i - 1];
        const qCVec3& cur = m_v3Points[i];
        sum += (prev.m_fX + cur.m_fX) * (prev.m_fZ - cur.m_fZ);
    }
    return 0.5f * sum;
}

bool IsAnyBoxCornerInsideXZ(const qCLine3d& line, const qCBox3& box)
{
    const qCVec3& lo = box.m_v3Min;
    const qCVec3& hi = box.m_v3Max;
    // The corner heights play no part, since the test reads X and Z. A box that encloses the
    // outline has no corner inside it and yields false.
    return line.IsInsideXZ({hi.m_fX, lo.m_fY, hi.m_fZ}) || line.IsInsideXZ({lo.m_fX, lo.m_fY, hi.m_fZ}) ||
           line.IsInsideXZ({hi.m_fX, lo.m_fY, lo.m_fZ}) || line.IsInsideXZ({lo.m_fX, lo.m_fY, lo.m_fZ});
}

bool qCLine3d::IntersectSegmentXZ(const qCVec3& from, const qCVec3& to, qCVec3* hit, f32* distance,
                                  u32* segment) const
{
    const u32 n = m_v3Points.GetCount();
    if (n < 2)
        return false;
    qCBox3 bounds;
    GetBounds(&bounds);
    // The bounds become a thin slab around Y = 0, where the flattened query lies. Missing the slab
    // rules out a crossing before any segment is visited.
    bounds.m_v3Min.m_fY = -0.01f;
    bounds.m_v3Max.m_fY = 0.01f;
    if (!SegmentIntersectsBox(Flat(from), Flat(to), bounds.m_v3Min, bounds.m_v3Max, nullptr))
        return false;
    const f32 a[2] = {from.m_fX, from.m_fZ}, b[2] = {to.m_fX, to.m_fZ};
    f32 best = kFloatHighest;
    bool found = false;
    u32 bestSegment = 0;
    qCVec3 bestPoint;
    // Covers the open line without the closing edge and keeps the crossing nearest to from. The
    // hit point lies at Y = 0.
    for (u32 i = 0; i + 1 < n; ++i)
    {
        const f32 c[2] = {m_v3Points[i].m_fX, m_v3Points[i].m_fZ};
        const f32 d[2] = {m_v3Points[i + 1].m_fX, m_v3Points[i + 1].m_fZ};
        f32 q[2];
        if (!FindSegmentCrossing2d(a, b, c, d, q))
            continue;
        const qCVec3 point(q[0], 0.0f, q[1]);
        const f32 d2 = SquaredDistanceXZ(point, from);
        if (!found || d2 < best)
        {
            best = d2;
            bestPoint = point;
            bestSegment = i;
            found = true;
        }
    }
    if (!found)
        return false;
    *hit = bestPoint;
    if (distance)
        *distance = std::sqrt(best);
    if (segment)
        *segment = bestSegment;
    return true;
}

// --- Building --------------------------------------------------------------------------------------------

void qCLine3d::SetStraight(const qCVec3& from, const qCVec3& to, u32 segments)
{
    m_v3Points.Clear();
    m_v3Points.Reserve(segments + 1);
    qCVec3 p = from;
    m_v3Points.Append(p);
    // Produces segments + 1 points: 0 to 10 in 4 segments gives 0, 2.5, 5, 7.5, 10. The steps are
    // added up, so the last point can differ from to by rounding. With no segments just from
    // remains, and the division is avoided.
    if (segments > 0)
    {
        const qCVec3 step = (to - from) / f32(segments);
        for (u32 i = 0; i < segments; ++i)
        {
            p += step;
            m_v3Points.Append(p);
        }
    }
    UpdateLength();
}

void SetTransformedPoints(qCLine3d* line, const qCTVector<qCVec3>& source, const qCMatrix4& m)
{
    // Resizing first gives the transform room to write. The cached m_fLength is left alone: a
    // rotation or move keeps it valid, a scaling matrix does not.
    line->m_v3Points.Resize(source.GetCount());
    m.TransformPoints(source.GetData(), line->m_v3Points.GetData(), source.GetCount());
}

void qCLine3d::AddCircle(f32 radius, u32 count, const qCVec3& centre, const qCVec3& axisB, const qCVec3& axisA,
                         bool close)
{
    // No count still closes: the loop is empty and the closing point is the only one.
    const f32 step = count > 0 ? kTwoPi / f32(count) : 0.0f;
    // Starts on axisA and turns towards axisB: radius 2 and count 4 give 2A, 2B, -2A and -2B
    // around the centre. The closing point is computed without the angle, so it repeats the first
    // one free of summed rounding.
    f32 angle = 0.0f;
    for (u32 k = 0; k < count; ++k)
    {
        AddPoint(centre + axisA * (radius * std::cos(angle)) + axisB * (radius * std::sin(angle)));
        angle += step;
    }
    if (close)
        AddPoint(centre + axisA * radius);
}

void qCLine3d::AddCircleAroundNormal(f32 radius, u32 count, const qCVec3& centre, const qCVec3& normal, bool close)
{
    // The cross product with a fixed vector supplies a direction in the circle's plane, so normal
    // must not be parallel to qCVec3::One. Both axes are normalised to keep the radius true.
    qCVec3 axisA = normal.Cross(qCVec3::One);
    axisA.Normalize();
    qCVec3 axisB = axisA.Cross(normal);
    axisB.Normalize();
    AddCircle(radius, count, centre, axisB, axisA, close);
}

void qCLine3d::AddCircleXZ(f32 radius)
{
    // Ten points around the origin, starting on +Z and turning towards +X, without a repeated
    // closing point.
    AddCircle(radius, 10, qCVec3(0.0f, 0.0f, 0.0f), qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), false);
}

// --- Picking boxes ----------------------------------------------------------------------------------------

void qCLine3d::GetPointBox(u32 i, qCBox3* out) const
{
    // A half size of 0.5 makes a cube with sides of 1 around the point.
    out->SetCenterHalfSize(m_v3Points[i], 0.5f);
}

bool qCLine3d::PickPoint(u32 i, const qCVec3& from, const qCVec3& to, f32* t) const
{
    qCBox3 box;
    GetPointBox(i, &box);
    return SegmentIntersectsBox(from, to, box.m_v3Min, box.m_v3Max, t);
}

void qCLine3d::GetSegmentBox(u32 i, qCBox3* out) const
{
    // Without the inflation, a segment along a coordinate axis would have a box with no thickness.
    // The index wraps, so the closing edge has a box too.
    out->SetFromCorners(m_v3Points[i], m_v3Points[(i + 1) % m_v3Points.GetCount()]);
    out->InflateBy(0.5f);
}

bool qCLine3d::PickSegment(u32 i, const qCVec3& from, const qCVec3& to, f32* t) const
{
    const u32 next = (i + 1) % m_v3Points.GetCount();
    qCBox3 box;
    GetSegmentBox(i, &box);
    // The loose box rejects most misses cheaply. A query that hits the cube of either end point is
    // refused here, so near a vertex the point is picked and not its segments.
    if (!SegmentIntersectsBox(from, to, box.m_v3Min, box.m_v3Max, nullptr) || PickPoint(i, from, to, nullptr) ||
        PickPoint(next, from, to, nullptr))
        return false;
    qCVec3 d = m_v3Points[next] - m_v3Points[i];
    const f32 l = d.NormalizeGetLength();
    if (l == 0.0f)
        return false;
    qCVec3 first, second;
    // An up hint parallel to the segment cannot define a side axis, so segments along Y use X as
    // the hint.
    if (qCVec3::IsAlongY(d))
        ComputeAxesFromSideHint(d, qCVec3(1.0f, 0.0f, 0.0f), first, second);
    else
        ComputeRightUpAxes(d, qCVec3(0.0f, 1.0f, 0.0f), first, second);
    qCMatrix4 frame;
    frame.SetAxesAndTranslation(first, second, d, m_v3Points[i]);
    // The loose box of a diagonal segment covers much empty space, so the final test is made in a
    // frame that starts at point i and has its third axis along the segment. A segment of length 8
    // is tested as a bar from (-0.5, -0.5, 0) to (0.5, 0.5, 8).
    const qCVec3 lo(-0.5f, -0.5f, l < 0.0f ? l : 0.0f), hi(0.5f, 0.5f, l > 0.0f ? l : 0.0f);
    return SegmentIntersectsBox(frame.WorldToLocalScaled(from), frame.WorldToLocalScaled(to), lo, hi, t);
}
