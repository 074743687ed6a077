/*
 * Answers geometric queries on volumes placed by a matrix, mostly by taking the world point into
 * the local frame, running the plain local test there and carrying any resulting point back. The
 * overlap tests against other boxes compare world-aligned bounds instead. The distance functions
 * and IntersectsSphereWorld share one helper that measures per axis in world units, so they also
 * hold for unevenly scaled axes. The frame's axes must have non-zero length, because the
 * conversions divide by it.
 */
#include "maths/OBox.h"

#include "maths/MatrixViewProjection.h"
#include "maths/Rect.h"
#include "maths/ShapeTests.h"
#include "kernel/serialize/Serializer.h"

#include <cmath>

bool qCOBox3::Contains(const qCVec3& p) const
{
    return m_b3Box.Contains(m_m4Transform.WorldToLocalScaled(p));
}

bool qCOBox3::IntersectsSphere(const qCVec3& c, f32 r) const
{
    // With axes of length 2, a world radius of 4 becomes 2 in local units, matching the scaled
    // centre.
    return m_b3Box.IntersectsSphere(m_m4Transform.WorldToLocalScaled(c), r / m_m4Transform.GetRow(2).GetNorm());
}

bool qCOBox3::IsOnScreen(const qCFloatRect& rect, const qSViewProjection& projection, bool all) const
{
    return IsOrientedBoxInScreenRect(projection, *this, rect, all);
}

bool qCOBox3::Serialize(qISerializer& s)
{
    // The transform precedes the box in the stream, and a failed float returns before the box is
    // reached.
    f32* values = m_m4Transform.GetData();
    for (u32 i = 0; i < 16; ++i)
    {
        if (!s.SerializeFloat(values[i], "value[]"))
            return false;
    }
    return m_b3Box.Serialize(s);
}

void qCOBox3::GetCorners(qCVec3 out[8]) const
{
    m_b3Box.GetCorners(out);
    // The local corners are overwritten in place by their world positions.
    m_m4Transform.TransformPoints(out, out, 8);
}

void qCOBox3::GetFaceCentres(qCVec3 out[6]) const
{
    m_b3Box.GetFaceCentres(out);
    m_m4Transform.TransformPoints(out, out, 6);
}

qCVec3* qCOBox3::GetCentre(qCVec3* out) const
{
    *out = m_m4Transform.TransformPoint(m_b3Box.GetCenter());
    return out;
}

void qCOBox3::Inflate(f32 d)
{
    qCVec3 w;
    m_m4Transform.WorldVectorToLocalScaled(w, qCVec3(d, d, d));
    // An axis pointing against the world vector gives a negative component, which would pull the
    // faces inwards without this.
    w.Abs();
    m_b3Box.m_v3Min -= w;
    m_b3Box.m_v3Max += w;
}

qCVec3* qCOBox3::GetWorldDiagonal(qCVec3* out) const
{
    *out = m_m4Transform.TransformDirection(m_b3Box.m_v3Max - m_b3Box.m_v3Min);
    out->Abs();
    return out;
}

void qCOBox3::GetBoundsXZ(qCBox2* out) const
{
    qCBox3 world;
    GetWorldBounds(&world);
    *out = world.GetXZ();
}

bool qCOBox3::IntersectsBox(const qCBox3& box) const
{
    qCBox3 world;
    GetWorldBounds(&world);
    // The bounds of a rotated box enclose more than the box itself, so true can mean that only the
    // bounds touch.
    return world.Intersects(box);
}

bool qCOBox3::IntersectsOBox(const qCOBox3& other) const
{
    qCBox3 world;
    other.GetWorldBounds(&world);
    // The other box is reduced to its bounds here and this one in IntersectsBox, so the answer
    // does not depend on which box is asked.
    return IntersectsBox(world);
}

namespace
{
// Per axis, how far p lies outside the box in world units (0 inside): the frame's rows normalised,
// the local bounds scaled by the rows' lengths.
void GetWorldOffsets(const qCOBox3& box, const qCVec3& p, f32 out[3])
{
    qCMatrix4 frame = box.m_m4Transform;
    // The lengths must be read before NormalizeRows makes them all 1; frame is a copy, so the box
    // keeps its scale.
    const qCVec3 scale = frame.GetAxisLengths();
    frame.NormalizeRows();
    qCVec3 local;
    frame.WorldToLocal(local, p);
    for (u32 i = 0; i < 3; ++i)
    {
        // A local maximum of 1 on an axis of length 3 puts the face at 3, so a point at 5 along
        // that axis is 2 world units outside.
        const f32 lo = box.m_b3Box.m_v3Min[i] * scale[i], hi = box.m_b3Box.m_v3Max[i] * scale[i];
        const f32 v = local[i];
        const f32 clamped = v <= lo ? lo : (v < hi ? v : hi);
        out[i] = v - clamped;
    }
}
} // namespace

f32 qCOBox3::GetSquaredDistance(const qCVec3& p) const
{
    f32 d[3];
    GetWorldOffsets(*this, p, d);
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

f32 qCOBox3::GetDistance(const qCVec3& p) const
{
    return std::sqrt(GetSquaredDistance(p));
}

bool qCOBox3::IntersectsSphereWorld(const qCVec3& centre, f32 radius) const
{
    f32 d[3];
    GetWorldOffsets(*this, centre, d);
    for (f32 v : d)
    {
        // A single axis beyond the radius already rules out contact; the sum of squares below
        // settles the cases near edges and corners, touching included.
        if (std::fabs(v) > radius)
            return false;
    }
    return radius * radius >= d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

bool qCOBox3::ContainsSphere(const qCVec3& centre, f32 radius) const
{
    const qCVec3 p = m_m4Transform.WorldToLocalScaled(centre);
    const f32 r = radius / m_m4Transform.GetRow(2).GetNorm();
    for (u32 i = 0; i < 3; ++i)
    {
        // The box shrunk by the radius must hold the centre: bounds -1 to 1 with r 0.25 leave
        // -0.75 to 0.75. A sphere too large for the box leaves no such interval and fails, and so
        // does a NaN, thanks to the negated form.
        if (!(m_b3Box.m_v3Min[i] + r <= p[i] && p[i] <= m_b3Box.m_v3Max[i] - r))
            return false;
    }
    return true;
}

void qCOBox3::GetClosestPoint(const qCVec3& p, qCVec3* out) const
{
    qCVec3 local = m_m4Transform.WorldToLocalScaled(p);
    // Clamping each local coordinate separately finds the nearest point as long as the axes are at
    // right angles. A point already inside comes back unchanged but for rounding.
    m_b3Box.ClampPoint(local);
    *out = m_m4Transform.TransformPoint(local);
}

bool qCOBox3::IntersectsSegment(const qCVec3& from, const qCVec3& to, f32* tEnter) const
{
    // An affine map keeps fractions along a segment, so a fraction found in the local frame holds
    // for the world segment too.
    return SegmentIntersectsBox(m_m4Transform.WorldToLocalScaled(from), m_m4Transform.WorldToLocalScaled(to),
                                m_b3Box.m_v3Min, m_b3Box.m_v3Max, tEnter);
}

// --- Oriented extents --------------------------------------------------------------------------------------

void qCOExtentUnion::GetRandomPoint(qCVec3* out, u32* seed) const
{
    // Kinds without random points leave the seed and out as they were.
    if (m_oExtent.m_uKind > qEExtentKind_Cylinder)
        return;
    qCVec3 local;
    m_oExtent.GetRandomPoint(&local, seed);
    *out = m_m4Transform.TransformPoint(local);
}

void qCOExtentUnion::GetOBox(qCOBox3* out) const
{
    m_oExtent.AddLocalBounds(&out->m_b3Box);
    out->m_m4Transform = m_m4Transform;
}

namespace
{
qCVec3 AxesTimes(const qCMatrix4& m, const qCVec3& n)
{
    // Row 3 is left out because a direction must not be translated. Axes of length 2 turn a unit
    // normal into one of length 2.
    return m.GetRow(0) * n.m_fX + m.GetRow(1) * n.m_fY + m.GetRow(2) * n.m_fZ;
}
} // namespace

f32 qCOExtentUnion::GetSignedDistance(const qCVec3& p, qCVec3* normal) const
{
    qCVec3 n;
    // With axes of length 2, a returned distance of 1 stands for 2 world units.
    const f32 d = m_oExtent.GetSignedDistance(m_m4Transform.WorldToLocalScaled(p), &n);
    *normal = AxesTimes(m_m4Transform, n);
    return d;
}

f32 qCOExtentUnion::GetSignedDistanceUnscaled(const qCVec3& p, qCVec3* normal) const
{
    qCVec3 local, n;
    m_m4Transform.WorldToLocal(local, p);
    const f32 d = m_oExtent.GetSignedDistance(local, &n);
    qCVec3 world = AxesTimes(m_m4Transform, n);
    // Takes the axes' length out of the normal again; the distance d is returned as the extent
    // gave it.
    world.Normalize();
    *normal = world;
    return d;
}

bool qCOExtentUnion::Serialize(qISerializer& s)
{
    // The extent precedes the transform here, the reverse of qCOBox3's order, so the two streams
    // are not interchangeable.
    if (!m_oExtent.Serialize(s))
        return false;
    f32* values = m_m4Transform.GetData();
    for (u32 i = 0; i < 16; ++i)
    {
        if (!s.SerializeFloat(values[i], "value[]"))
            return false;
    }
    return true;
}
