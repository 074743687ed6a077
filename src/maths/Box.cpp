/*
 * Implements the axis-aligned box: overlap tests against spheres, boxes and rays, corner and face
 * points, bounds of transformed boxes and point sets, text and serialization. Everything derives
 * from the two corners m_v3Min and m_v3Max. ExtendByTransformed builds on SetTransformed, and the
 * free functions forward to the methods. Touching counts as a hit for the sphere test but not for
 * Intersect.
 */
#include "maths/Box.h"

#include "kernel/text/String.h"
#include "maths/Matrix.h"
#include "maths/Random.h"
#include "maths/Rect.h"
#include "maths/VectorText.h"
#include "kernel/serialize/Serializer.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

bool qCBox3::IntersectsSphere(const qCVec3& c, f32 r) const
{
    qCVec3 q;
    // q is the point of the box nearest to the centre, or the centre itself when that lies inside.
    ClampPoint(q, c, m_v3Min, m_v3Max);
    const qCVec3 d = q - c;
    // A cheap rejection per axis before the squared test. It also makes a negative radius miss,
    // which r * r alone would hide.
    if (std::fabs(d.m_fX) > r || std::fabs(d.m_fY) > r || std::fabs(d.m_fZ) > r)
        return false;
    return r * r >= d.GetSquaredNorm();
}

void qCBox3::GetCorners(qCVec3 out[8]) const
{
    for (u32 k = 0; k < 8; ++k)
    {
        // Bit 2 of the index selects x, bit 1 y and bit 0 z, so corner 5 is (max x, min y, max z).
        out[k].Set((k & 4u) ? m_v3Max.m_fX : m_v3Min.m_fX, (k & 2u) ? m_v3Max.m_fY : m_v3Min.m_fY,
                   (k & 1u) ? m_v3Max.m_fZ : m_v3Min.m_fZ);
    }
}

void qCBox3::GetCornersYZ(qCVec3 out[8]) const
{
    for (u32 k = 0; k < 8; ++k)
    {
        // Here bit 0 selects y and bit 1 z, so corner 5 is (max x, max y, min z).
        out[k].Set((k & 4u) ? m_v3Max.m_fX : m_v3Min.m_fX, (k & 1u) ? m_v3Max.m_fY : m_v3Min.m_fY,
                   (k & 2u) ? m_v3Max.m_fZ : m_v3Min.m_fZ);
    }
}

void qCBox3::GetFaceCentres(qCVec3 out[6]) const
{
    const qCVec3 c = GetCenter();
    out[0].Set(m_v3Min.m_fX, c.m_fY, c.m_fZ);
    out[1].Set(m_v3Max.m_fX, c.m_fY, c.m_fZ);
    out[2].Set(c.m_fX, m_v3Min.m_fY, c.m_fZ);
    out[3].Set(c.m_fX, m_v3Max.m_fY, c.m_fZ);
    out[4].Set(c.m_fX, c.m_fY, m_v3Min.m_fZ);
    out[5].Set(c.m_fX, c.m_fY, m_v3Max.m_fZ);
}

qCVec3 qCBox3::GetRandomPoint(u32* seed) const
{
    // The draws go to z, y, then x; reordering them would give other points for the same seed. The
    // seed pointer must not be null.
    const f32 tz = RandomUnit(*seed);
    const f32 ty = RandomUnit(*seed);
    const f32 tx = RandomUnit(*seed);
    return {m_v3Min.m_fX + tx * (m_v3Max.m_fX - m_v3Min.m_fX), m_v3Min.m_fY + ty * (m_v3Max.m_fY - m_v3Min.m_fY),
            m_v3Min.m_fZ + tz * (m_v3Max.m_fZ - m_v3Min.m_fZ)};
}

u32 qCBox3::GetCornerRegionXZ(const qCVec2& p) const
{
    return GetXZ().GetCornerRegion(p);
}

qCBox2 qCBox3::GetXZ() const
{
    return {{m_v3Min.m_fX, m_v3Min.m_fZ}, {m_v3Max.m_fX, m_v3Max.m_fZ}};
}

void qCBox3::SetTransformed(const qCMatrix4& m, const qCVec3& min, const qCVec3& max)
{
    // The corners may be this box's own fields: read them before writing.
    const qCVec3 lo = min, hi = max;
    // Both bounds start at the translation, then gain the smaller and larger product of every
    // matrix element. This bounds all eight transformed corners without computing them.
    qCVec3 outMin = m.GetTranslation(), outMax = outMin;
    for (u32 i = 0; i < 3; ++i)
    {
        for (u32 j = 0; j < 3; ++j)
        {
            const f32 a = m.m_af[i][j] * lo[i];
            const f32 b = m.m_af[i][j] * hi[i];
            // A negative element swaps the roles: -2 with lo = 1 and hi = 3 gives -2 and -6, so
            // the minimum gains -6 and the maximum -2.
            outMin[j] += a < b ? a : b;
            outMax[j] += a < b ? b : a;
        }
    }
    m_v3Min = outMin;
    m_v3Max = outMax;
}

void qCBox3::ExtendByTransformed(const qCMatrix4& m, const qCVec3& min, const qCVec3& max)
{
    // Transforming into a temporary keeps the current bounds intact for the merge.
    qCBox3 t;
    t.SetTransformed(m, min, max);
    ExtendByBox(t);
}

void qCBox3::SetFromPoints(const qCVec3* points, u32 n)
{
    if (n == 0)
    {
        *this = Empty;
        return;
    }
    // Starting from the first point keeps the box's previous bounds out of the result.
    SetPoint(points[0]);
    for (u32 i = 1; i < n; ++i)
        ExtendByPoint(points[i]);
}

bool qCBox3::Intersect(const qCBox3& b, qCBox3* out) const
{
    qCBox3 r;
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 lo = m_v3Min[i] > b.m_v3Min[i] ? m_v3Min[i] : b.m_v3Min[i];
        const f32 hi = m_v3Max[i] < b.m_v3Max[i] ? m_v3Max[i] : b.m_v3Max[i];
        // Ranges that merely touch do not overlap: [0, 2] and [2, 4] give lo = hi = 2. On failure
        // out is left untouched, and since r collects the result, out may be either input box.
        if (lo >= hi)
            return false;
        r.m_v3Min[i] = lo;
        r.m_v3Max[i] = hi;
    }
    *out = r;
    return true;
}

void qCBox3::ToText(qCTString<qChar>& out) const { ToText(out, m_v3Min, m_v3Max); }
void qCBox3::ToText(qCTString<qCharW>& out) const { ToText(out, m_v3Min, m_v3Max); }

void qCBox3::ToText(qCTString<qChar>& out, const qCVec3& min, const qCVec3& max)
{
    FormatText(out, "Min{0}  Max{1}", min, max);
}

void qCBox3::ToText(qCTString<qCharW>& out, const qCVec3& min, const qCVec3& max)
{
    FormatTextW(out, u"Min{0}  Max{1}", min, max);
}

bool qCBox3::Serialize(qISerializer& s)
{
    // The order, minimum then maximum, is the stored layout. The chain stops at the first failure,
    // so a failed read can leave the box partly updated.
    return s.SerializeFloat(m_v3Min.m_fX, nullptr) && s.SerializeFloat(m_v3Min.m_fY, nullptr) &&
           s.SerializeFloat(m_v3Min.m_fZ, nullptr) && s.SerializeFloat(m_v3Max.m_fX, nullptr) &&
           s.SerializeFloat(m_v3Max.m_fY, nullptr) && s.SerializeFloat(m_v3Max.m_fZ, nullptr);
}

bool Serialize(qISerializer& s, qCBox3& box)
{
    return box.Serialize(s);
}

void SetTransformed(qCBox3& out, const qCMatrix4& m, const qCVec3& min, const qCVec3& max)
{
    out.SetTransformed(m, min, max);
}

namespace
{
// The entry and exit distances of one axis's slab, in order.
void BoxRaySlab(f32 min, f32 max, f32 origin, f32 direction, f32& enter, f32& exit)
{
    // A zero direction becomes a signed infinity. With a slab from 0 to 2, origin 1 gives minus to
    // plus infinity, which restricts nothing, while origin 3 gives minus infinity twice, an exit
    // before any finite entry.
    const f32 inverse = direction == 0.0f ? std::copysign(std::numeric_limits<f32>::infinity(), direction)
                                          : 1.0f / direction;
    enter = (min - origin) * inverse;
    exit = (max - origin) * inverse;
    // A negative direction meets the max plane first, so the distances are swapped to keep enter
    // before exit.
    if (inverse < 0.0f)
        std::swap(enter, exit);
}
} // namespace

bool qCBox3::IntersectsRay(const qCVec3& origin, const qCVec3& direction, f32 tMin, f32 tMax) const
{
    f32 x0, x1, y0, y1, z0, z1;
    BoxRaySlab(m_v3Min.m_fX, m_v3Max.m_fX, origin.m_fX, direction.m_fX, x0, x1);
    BoxRaySlab(m_v3Min.m_fY, m_v3Max.m_fY, origin.m_fY, direction.m_fY, y0, y1);
    // If one axis is entered only after the other is left, the ray misses and the z slab need not
    // be computed.
    if (x0 > y1 || y0 > x1)
        return false;
    f32 tNear = std::max(x0, y0), tFar = std::min(x1, y1);
    BoxRaySlab(m_v3Min.m_fZ, m_v3Max.m_fZ, origin.m_fZ, direction.m_fZ, z0, z1);
    if (tNear > z1 || z0 > tFar)
        return false;
    tNear = std::max(tNear, z0);
    tFar = std::min(tFar, z1);
    // Distances count in multiples of direction, which need not be unit length. The comparisons
    // are strict, so a box entered exactly at tMax is a miss.
    return tNear < tMax && tFar > tMin;
}

void qCBox3::SplitOctants(qCBox3 (&out)[8]) const
{
    const f32 side = (m_v3Max.m_fX - m_v3Min.m_fX) * 0.5f;
    for (u32 i = 0; i < 8; ++i)
    {
        // The index bits select the steps along x, y and z as in GetCorners: i = 5 gives e = 1, k
        // = 0, j = 1.
        const f32 e = f32(i >> 2), k = f32((i >> 1) & 1), j = f32(i & 1);
        out[i].m_v3Min = m_v3Min + qCVec3(e * side, k * side, j * side);
        out[i].m_v3Max = m_v3Min + qCVec3((e + 1.0f) * side, (k + 1.0f) * side, (j + 1.0f) * side);
    }
}
