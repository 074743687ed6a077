/*
 * Builds planes and tests points, spheres and lines against them, all from dot(n, p) and w. The
 * builders differ in whether they normalise and whether they detect degenerate input. Margins,
 * radii and distances are true lengths only for a unit normal, which SetPlaneFromNormalPoint
 * leaves to its caller.
 */
#include "maths/Plane.h"

#include <cmath>

namespace
{
constexpr f32 kAbovePlaneTolerance = 0.001f;

f32 PlaneDot(const qCVec4& plane, f32 x, f32 y, f32 z)
{
    return plane.m_fX * x + plane.m_fY * y + plane.m_fZ * z;
}
} // namespace

bool SetPlaneFromPoints(qCVec4* plane, const qCVec3& a, const qCVec3& b, const qCVec3& c)
{
    // Swapping b and c turns the normal round; (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1).
    qCVec3 n = (b - a).Cross(c - a);
    if (!n.Normalize())
        return false;
    *plane = qCVec4(n, n.Dot(a));
    return true;
}

f32 SetPlaneFromTriangle(qCVec4* plane, const qCVec3& a, const qCVec3& b, const qCVec3& c)
{
    const qCVec3 cross = (b - a).Cross(c - a);
    const f32 length = std::sqrt(cross.GetSquaredNorm());
    const qCVec3 n = cross / length;
    *plane = qCVec4(n, n.Dot(a));
    return length;
}

f32 SetPlaneFromNormalDistance(qCVec4* plane, f32 nx, f32 ny, f32 nz, f32 d)
{
    const f32 length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // d shrinks with the normal so that the same points stay on the plane: (0, 2, 0, 6) becomes
    // (0, 1, 0, 3).
    plane->Set(nx / length, ny / length, nz / length, d / length);
    return length;
}

void SetHorizontalPlane(qCVec4* plane, f32 height)
{
    plane->Set(0.0f, 1.0f, 0.0f, height);
}

void SetPlaneFromNormalPoint(qCVec4* plane, const qCVec3& point, const qCVec3& normal)
{
    *plane = qCVec4(normal, point.Dot(normal));
}

void FlipPlane(qCVec4* plane)
{
    plane->Set(-plane->m_fX, -plane->m_fY, -plane->m_fZ, -plane->m_fW);
}

f32 GetPlaneDistance(const qCVec4& plane, const qCVec3& p)
{
    return PlaneDot(plane, p.m_fX, p.m_fY, p.m_fZ) - plane.m_fW;
}

bool IsAbovePlane(const qCVec4& plane, f32 x, f32 y, f32 z)
{
    return PlaneDot(plane, x, y, z) > plane.m_fW + kAbovePlaneTolerance;
}

bool IsBelowPlane(const qCVec4& plane, const qCVec3& p)
{
    return IsBelowPlane(plane, p.m_fX, p.m_fY, p.m_fZ);
}

bool IsBelowPlane(const qCVec4& plane, f32 x, f32 y, f32 z)
{
    return plane.m_fW > PlaneDot(plane, x, y, z);
}

bool IsAbovePlaneBy(const qCVec4& plane, const qCVec3& p, f32 margin)
{
    return PlaneDot(plane, p.m_fX, p.m_fY, p.m_fZ) > plane.m_fW + margin;
}

bool IsBelowPlaneBy(const qCVec4& plane, const qCVec3& p, f32 margin)
{
    return PlaneDot(plane, p.m_fX, p.m_fY, p.m_fZ) < plane.m_fW - margin;
}

bool IntersectSegmentParam(const qCVec4& plane, const qCVec3& a, const qCVec3& b, f32* t)
{
    const qCVec3 n = plane.GetXYZ();
    const f32 na = n.Dot(a);
    // The change of n . p from a to b. For a plane at height 3, a at y = 1 and b at y = 5, t = (3
    // - 1) / 4 = 0.5.
    const f32 den = n.Dot(b) - na;
    if (std::fabs(den) < 1e-6f)
        return false;
    *t = (plane.m_fW - na) / den;
    return true;
}

bool IntersectSegmentPoint(const qCVec4& plane, const qCVec3& a, const qCVec3& b, qCVec3* out)
{
    f32 t = 0.0f;
    // t is not limited, so the point may lie beyond a or b.
    if (!IntersectSegmentParam(plane, a, b, &t))
        return false;
    *out = a * (1.0f - t) + b * t;
    return true;
}

bool IsSphereOutside(const qCVec4& plane, const qCVec4& sphere)
{
    return plane.GetXYZ().Dot(sphere.GetXYZ()) > plane.m_fW + sphere.m_fW;
}
