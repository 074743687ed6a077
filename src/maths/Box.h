// Axis-aligned 3D box: the bounds of meshes, nodes, partition cells, shapes and selections.
// A valid box has min <= max on every axis; the operations assume it and only SortMinMax restores
// it. Bounding no points gives the inverted empty box (min +FLT_MAX, max -FLT_MAX), which contains
// nothing. The all-zero box (the default) stands for "no box yet" when boxes are accumulated with
// AddBox/Merge, so a box that legitimately spans only the origin is replaced rather than merged.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

#include <cmath>

class qCBox2;
class qCMatrix4;
class qISerializer;
template <class T>
class qCTString;

class qCBox3
{
public:
    static constexpr u32 kTypeId = 0x028498F2;

    qCVec3 m_v3Min;
    qCVec3 m_v3Max;

    // The result of bounding no points.
    static const qCBox3 Empty;

    constexpr qCBox3() = default;
    constexpr qCBox3(f32 minX, f32 minY, f32 minZ, f32 maxX, f32 maxY, f32 maxZ)
        : m_v3Min(minX, minY, minZ), m_v3Max(maxX, maxY, maxZ)
    {
    }
    constexpr qCBox3(const qCVec3& min, const qCVec3& max) : m_v3Min(min), m_v3Max(max) {}

    // --- Set-up ------------------------------------------------------------------------------------

    constexpr void Set(const qCVec3& min, const qCVec3& max)
    {
        m_v3Min = min;
        m_v3Max = max;
    }
    constexpr void Set(f32 minX, f32 minY, f32 minZ, f32 maxX, f32 maxY, f32 maxZ)
    {
        m_v3Min.Set(minX, minY, minZ);
        m_v3Max.Set(maxX, maxY, maxZ);
    }
    constexpr void SetPoint(const qCVec3& p) { m_v3Min = m_v3Max = p; }
    constexpr void SetMax(const qCVec3& v) { m_v3Max = v; }
    constexpr void SetCenterHalfExtents(const qCVec3& c, const qCVec3& h)
    {
        m_v3Min = c - h;
        m_v3Max = c + h;
    }
    constexpr void SetCenterHalfExtent(const qCVec3& c, const qCVec3& h) { SetCenterHalfExtents(c, h); }
    // Each axis keeps its centre and takes the half extent h.
    constexpr void SetHalfSizeKeepCentre(const qCVec3& h)
    {
        const qCVec3 d = h - (m_v3Max - m_v3Min) * 0.5f;
        m_v3Max = m_v3Max + d;
        m_v3Min = m_v3Min - d;
    }
    constexpr void SetCenterHalfSize(const qCVec3& c, f32 h)
    {
        m_v3Min = c - qCVec3(h, h, h);
        m_v3Max = c + qCVec3(h, h, h);
    }
    // Per axis: min takes the smaller, max the larger of the two corners.
    constexpr void SetFromCorners(const qCVec3& a, const qCVec3& b);
    // Swaps min and max on every axis where min > max.
    constexpr void SortMinMax();

    constexpr void Inflate(const qCVec3& d)
    {
        m_v3Min -= d;
        m_v3Max += d;
    }
    constexpr void InflateBy(f32 d) { Inflate(qCVec3(d, d, d)); }
    constexpr void Translate(const qCVec3& v)
    {
        m_v3Min += v;
        m_v3Max += v;
    }

    // An all-zero box becomes a copy of o; any other box grows to the union of both.
    constexpr void AddBox(const qCBox3& o);
    constexpr void Merge(const qCBox3& o) { AddBox(o); }

    // --- Centre and extent (the extent is the full size, not the half size) -------------------------

    constexpr qCVec3 GetCenter() const { return (m_v3Min + m_v3Max) / 2.0f; }
    constexpr f32 GetCenterX() const { return (m_v3Min.m_fX + m_v3Max.m_fX) / 2.0f; }
    constexpr f32 GetCenterY() const { return (m_v3Min.m_fY + m_v3Max.m_fY) / 2.0f; }
    constexpr f32 GetCenterZ() const { return (m_v3Min.m_fZ + m_v3Max.m_fZ) / 2.0f; }
    // Moves the box so that its centre is c; the extent stays.
    constexpr void SetCenter(const qCVec3& c)
    {
        const qCVec3 d = c - GetCenter();
        m_v3Min += d;
        m_v3Max += d;
    }
    constexpr void SetCenterX(f32 c) { MoveAxis(m_v3Min.m_fX, m_v3Max.m_fX, c); }
    constexpr void SetCenterY(f32 c) { MoveAxis(m_v3Min.m_fY, m_v3Max.m_fY, c); }
    constexpr void SetCenterZ(f32 c) { MoveAxis(m_v3Min.m_fZ, m_v3Max.m_fZ, c); }

    constexpr qCVec3 GetExtent() const { return m_v3Max - m_v3Min; }
    constexpr f32 GetExtentX() const { return m_v3Max.m_fX - m_v3Min.m_fX; }
    constexpr f32 GetExtentY() const { return m_v3Max.m_fY - m_v3Min.m_fY; }
    constexpr f32 GetExtentZ() const { return m_v3Max.m_fZ - m_v3Min.m_fZ; }
    // Resizes about the centre; a negative extent is not rejected (min ends above max).
    constexpr void SetExtent(const qCVec3& e)
    {
        const qCVec3 d = (e - (m_v3Max - m_v3Min)) / 2.0f;
        m_v3Max += d;
        m_v3Min -= d;
    }
    constexpr void SetExtentX(f32 e) { ResizeAxis(m_v3Min.m_fX, m_v3Max.m_fX, e); }
    constexpr void SetExtentY(f32 e) { ResizeAxis(m_v3Min.m_fY, m_v3Max.m_fY, e); }
    constexpr void SetExtentZ(f32 e) { ResizeAxis(m_v3Min.m_fZ, m_v3Max.m_fZ, e); }

    constexpr qCVec3 GetHalfExtent() const { return (m_v3Max - m_v3Min) / 2.0f; }
    // Keeps the centre and makes the half size h on each axis.
    constexpr void SetHalfExtents(const qCVec3& h)
    {
        const qCVec3 d = h - (m_v3Max - m_v3Min) / 2.0f;
        m_v3Max += d;
        m_v3Min -= d;
    }
    constexpr void SetHalfExtents(f32 h) { SetHalfExtents(qCVec3(h, h, h)); }

    constexpr f32 GetVolume() const
    {
        return (m_v3Max.m_fX - m_v3Min.m_fX) * (m_v3Max.m_fY - m_v3Min.m_fY) * (m_v3Max.m_fZ - m_v3Min.m_fZ);
    }
    // Radius of the bounding sphere: |max - min| / 2.
    f32 GetHalfDiagonal() const { return (m_v3Max - m_v3Min).GetNorm() / 2.0f; }

    // --- Predicates -----------------------------------------------------------------------------------

    // Exact float comparison: a NaN component makes two boxes unequal.
    constexpr bool operator==(const qCBox3& o) const { return m_v3Min == o.m_v3Min && m_v3Max == o.m_v3Max; }

    constexpr bool IsValid() const { return m_v3Max >= m_v3Min; }
    constexpr bool IsInverted() const
    {
        return m_v3Min.m_fX > m_v3Max.m_fX || m_v3Min.m_fY > m_v3Max.m_fY || m_v3Min.m_fZ > m_v3Max.m_fZ;
    }
    // No volume: min >= max on at least one axis.
    constexpr bool IsFlat() const
    {
        return m_v3Min.m_fX >= m_v3Max.m_fX || m_v3Min.m_fY >= m_v3Max.m_fY || m_v3Min.m_fZ >= m_v3Max.m_fZ;
    }
    constexpr bool HasVolume() const
    {
        return m_v3Max.m_fX > m_v3Min.m_fX && m_v3Max.m_fY > m_v3Min.m_fY && m_v3Max.m_fZ > m_v3Min.m_fZ;
    }
    constexpr bool IsZero() const { return m_v3Min == qCVec3::Zero && m_v3Max == qCVec3::Zero; }

    // Inclusive tests: a point on a face is inside, boxes sharing a face intersect.
    static constexpr bool Contains(const qCVec3& min, const qCVec3& p, const qCVec3& max)
    {
        return p >= min && max >= p;
    }
    constexpr bool Contains(const qCVec3& p) const { return Contains(m_v3Min, p, m_v3Max); }
    constexpr bool ContainsBox(const qCBox3& o) const { return o.m_v3Min >= m_v3Min && m_v3Max >= o.m_v3Max; }
    // Against the box shrunk by the margin on every side.
    constexpr bool ContainsWithMargin(const qCVec3& p, f32 margin) const
    {
        return p >= m_v3Min + qCVec3(margin, margin, margin) && m_v3Max - qCVec3(margin, margin, margin) >= p;
    }
    constexpr bool Intersects(const qCBox3& o) const { return o.m_v3Max >= m_v3Min && m_v3Max >= o.m_v3Min; }
    // Inside (bounds included) with at least one coordinate on a face plane.
    constexpr bool IsOnSurface(const qCVec3& p) const
    {
        return Contains(p) && (p.m_fX == m_v3Min.m_fX || p.m_fX == m_v3Max.m_fX || p.m_fY == m_v3Min.m_fY ||
                               p.m_fY == m_v3Max.m_fY || p.m_fZ == m_v3Min.m_fZ || p.m_fZ == m_v3Max.m_fZ);
    }
    // The closest box point lies within r of c (inclusive); rejects early on a single axis.
    bool IntersectsSphere(const qCVec3& c, f32 r) const;
    // The shape tests with this box as operand (ShapeTests.h): the box reaches below the plane
    // n . p = w, or below the plane of a triangle; the segment meets the box (entry fraction).
    bool IsBelowPlane(const qCVec3& normal, f32 w) const;
    bool IsBelowTrianglePlane(const qCVec3& a, const qCVec3& b, const qCVec3& c) const;
    bool IntersectsSegment(const qCVec3& from, const qCVec3& to, f32* tEnter) const;
    // The slab test: the ray's interval inside the box (tNear, tFar) meets (tMin, tMax), both ends
    // strict; a zero direction component makes its axis's slab infinite.
    bool IntersectsRay(const qCVec3& origin, const qCVec3& direction, f32 tMin, f32 tMax) const;
    // The eight cells of a cubic octree cell, of side (max.x - min.x) / 2 on every axis: cell
    // e x 4 + k x 2 + j starts at min + (e, k, j) x side.
    void SplitOctants(qCBox3 (&out)[8]) const;

    // --- Clamping and corners ---------------------------------------------------------------------

    // Per axis: min when p <= min, otherwise the smaller of max and p.
    static constexpr void ClampPoint(qCVec3& out, const qCVec3& p, const qCVec3& min, const qCVec3& max)
    {
        out.Set(ClampAxis(p.m_fX, min.m_fX, max.m_fX), ClampAxis(p.m_fY, min.m_fY, max.m_fY),
                ClampAxis(p.m_fZ, min.m_fZ, max.m_fZ));
    }
    static constexpr void ClampPoint(qCVec3& p, const qCVec3& min, const qCVec3& max) { ClampPoint(p, p, min, max); }
    constexpr void ClampPoint(qCVec3& p) const { ClampPoint(p, p, m_v3Min, m_v3Max); }

    // Per axis k (x bit 0, y bit 1, z bit 2): MIN when the bit is set, MAX when it is clear, so 0
    // is the max corner and 7 the min corner.
    constexpr void GetCorner(qCVec3* out, u32 bits) const
    {
        out->Set((bits & 1u) ? m_v3Min.m_fX : m_v3Max.m_fX, (bits & 2u) ? m_v3Min.m_fY : m_v3Max.m_fY,
                 (bits & 4u) ? m_v3Min.m_fZ : m_v3Max.m_fZ);
    }
    // The corners farthest along and against dir: per axis max (farthest) when dir's sign bit is
    // clear, min when it is set, so -0 counts as negative.
    void GetFarNearCorners(const qCVec3& dir, qCVec3* outFarthest, qCVec3* outNearest) const
    {
        const bool nx = std::signbit(dir.m_fX), ny = std::signbit(dir.m_fY), nz = std::signbit(dir.m_fZ);
        outFarthest->Set(nx ? m_v3Min.m_fX : m_v3Max.m_fX, ny ? m_v3Min.m_fY : m_v3Max.m_fY,
                         nz ? m_v3Min.m_fZ : m_v3Max.m_fZ);
        outNearest->Set(nx ? m_v3Max.m_fX : m_v3Min.m_fX, ny ? m_v3Max.m_fY : m_v3Min.m_fY,
                        nz ? m_v3Max.m_fZ : m_v3Min.m_fZ);
    }
    qCVec3 GetFarCorner(const qCVec3& dir) const
    {
        qCVec3 far, near;
        GetFarNearCorners(dir, &far, &near);
        return far;
    }
    qCVec3 GetNearCorner(const qCVec3& dir) const
    {
        qCVec3 far, near;
        GetFarNearCorners(dir, &far, &near);
        return near;
    }
    // Corner k: max.x when bit 2 is set, max.y for bit 1, max.z for bit 0 (0 is min, 7 is max).
    void GetCorners(qCVec3 out[8]) const;
    // As GetCorners with x from bit 2, y from bit 0 and z from bit 1.
    void GetCornersYZ(qCVec3 out[8]) const;
    // Face centres in the order -x, +x, -y, +y, -z, +z.
    void GetFaceCentres(qCVec3 out[6]) const;

    // Draws z, y, then x from the caller's generator (seed * 214013 + 2531011, 15-bit draws scaled
    // by 1/32767): min + t (max - min) per axis.
    qCVec3 GetRandomPoint(u32* seed) const;

    // Region of (x, z) around the box's x and z bounds: 0 to 3 the corner regions, 4 anything else
    // (the 2D box's GetCornerRegion).
    u32 GetCornerRegionXZ(const qCVec2& p) const;
    // (min.x, min.z) to (max.x, max.z).
    qCBox2 GetXZ() const;

    // --- Bounds of points and boxes ------------------------------------------------------------------

    // Bounds of the box (min, max) transformed by m (row vectors). The corners may be this box's own.
    void SetTransformed(const qCMatrix4& m, const qCVec3& min, const qCVec3& max);
    void SetTransformed(const qCMatrix4& m, const qCBox3& b) { SetTransformed(m, b.m_v3Min, b.m_v3Max); }
    // Union with the transformed box (no all-zero rule).
    void ExtendByTransformed(const qCMatrix4& m, const qCVec3& min, const qCVec3& max);
    void ExtendByTransformed(const qCMatrix4& m, const qCBox3& b) { ExtendByTransformed(m, b.m_v3Min, b.m_v3Max); }
    constexpr void ExtendByPoint(const qCVec3& p)
    {
        m_v3Min.Min(p);
        m_v3Max.Max(p);
    }
    // Union without the all-zero rule.
    constexpr void ExtendByBox(const qCBox3& b)
    {
        m_v3Min.Min(b.m_v3Min);
        m_v3Max.Max(b.m_v3Max);
    }
    constexpr void ExtendByCorners(const qCVec3& a, const qCVec3& b)
    {
        qCBox3 sorted;
        sorted.SetFromCorners(a, b);
        ExtendByPoint(sorted.m_v3Min);
        ExtendByPoint(sorted.m_v3Max);
    }
    // n = 0 gives the empty box.
    void SetFromPoints(const qCVec3* points, u32 n);

    // The overlap with positive volume: false, out untouched, when the boxes are apart or only
    // touch. out may be this box or b.
    bool Intersect(const qCBox3& b, qCBox3* out) const;
    bool GetIntersection(const qCBox3& b, qCBox3* out) const { return Intersect(b, out); }

    // max += (max - min) (s - 1) per axis; min stays.
    constexpr void ScaleFromMin(const qCVec3& s)
    {
        m_v3Max += qCVec3::GetComponentProduct(m_v3Max - m_v3Min, s - qCVec3::One);
    }
    // Each side moves outward by (max - min) (f - 1) / 2.
    constexpr void ScaleAboutCentre(const qCVec3& s)
    {
        const qCVec3 d = qCVec3::GetComponentProduct(m_v3Max - m_v3Min, s - qCVec3::One) / 2.0f;
        m_v3Min -= d;
        m_v3Max += d;
    }
    constexpr void ScaleAboutCentre(f32 f)
    {
        const qCVec3 d = (m_v3Max - m_v3Min) * (f - 1.0f) / 2.0f;
        m_v3Min -= d;
        m_v3Max += d;
    }
    constexpr void Scale(f32 f) { ScaleAboutCentre(f); }
    constexpr void Scale(const qCVec3& s) { ScaleAboutCentre(s); }

    // --- Text and storage ----------------------------------------------------------------------------

    // Appends "Min[x|y|z]  Max[x|y|z]" (two blanks, "%g" components).
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;
    static void ToText(qCTString<qChar>& out, const qCVec3& min, const qCVec3& max);
    static void ToText(qCTString<qCharW>& out, const qCVec3& min, const qCVec3& max);

    // min x, y, z then max x, y, z as unlabelled floats; false at the first failure.
    bool Serialize(qISerializer& s);

private:
    static constexpr f32 ClampAxis(f32 v, f32 min, f32 max) { return v <= min ? min : (v < max ? v : max); }
    static constexpr void MoveAxis(f32& min, f32& max, f32 c)
    {
        const f32 d = c - (min + max) / 2.0f;
        min += d;
        max += d;
    }
    static constexpr void ResizeAxis(f32& min, f32& max, f32 e)
    {
        const f32 d = (e - (max - min)) / 2.0f;
        max += d;
        min -= d;
    }
};

inline constexpr qCBox3 qCBox3::Empty{kFloatHighest, kFloatHighest, kFloatHighest,
                                      kFloatLowest,  kFloatLowest,  kFloatLowest};

// Per axis the smaller component into outMin, the larger into outMax (equal: both get it).
constexpr void SplitMinMax(const qCVec3& a, const qCVec3& b, qCVec3& outMin, qCVec3& outMax)
{
    const qCVec3 lo(a.m_fX < b.m_fX ? a.m_fX : b.m_fX, a.m_fY < b.m_fY ? a.m_fY : b.m_fY,
                    a.m_fZ < b.m_fZ ? a.m_fZ : b.m_fZ);
    const qCVec3 hi(a.m_fX < b.m_fX ? b.m_fX : a.m_fX, a.m_fY < b.m_fY ? b.m_fY : a.m_fY,
                    a.m_fZ < b.m_fZ ? b.m_fZ : a.m_fZ);
    outMin = lo;
    outMax = hi;
}

constexpr void qCBox3::SetFromCorners(const qCVec3& a, const qCVec3& b) { SplitMinMax(a, b, m_v3Min, m_v3Max); }

constexpr void qCBox3::SortMinMax()
{
    for (u32 i = 0; i < 3; ++i)
    {
        if (m_v3Min[i] > m_v3Max[i])
        {
            const f32 t = m_v3Min[i];
            m_v3Min[i] = m_v3Max[i];
            m_v3Max[i] = t;
        }
    }
}

constexpr void qCBox3::AddBox(const qCBox3& o)
{
    if (IsZero())
    {
        *this = o;
        return;
    }
    ExtendByBox(o);
}

// For boxes given by half sizes about the origin, per component: -h when v <= -h, h when v > h,
// else v.
constexpr void ClampToHalfExtents(qCVec3* out, const qCVec3& v, const qCVec3& h)
{
    for (u32 i = 0; i < 3; ++i)
        (*out)[i] = v[i] <= -h[i] ? -h[i] : (v[i] > h[i] ? h[i] : v[i]);
}

// The free forms of the box's own routines.
bool Serialize(qISerializer& s, qCBox3& box);
void SetTransformed(qCBox3& out, const qCMatrix4& m, const qCVec3& min, const qCVec3& max);

static_assert(sizeof(qCBox3) == 24, "six floats");
