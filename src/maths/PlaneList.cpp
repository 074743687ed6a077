/*
 * Tests boxes, spheres, cones and points against planes and builds the plane sets of pyramids and
 * portals. Each box test reduces the box to its lowest or highest corner along the normal, and
 * each cone test goes through ConeReachesInnerSide, with the plane negated to ask about the other
 * side. The list tests repeat this per plane: one plane wholly passed proves a shape outside,
 * while inside needs all of them. A shape near an edge of the volume can be outside it yet past no
 * single plane, so "not outside" means "perhaps visible". Radii and tolerances need unit normals.
 */
#include "maths/PlaneList.h"

#include "maths/Box.h"
#include "maths/Cone.h"
#include "maths/Matrix.h"
#include "maths/OBox.h"
#include "maths/Plane.h"
#include "maths/Sphere.h"

#include <cmath>

namespace
{
// Slack for the box tests only, so a box that just touches a plane or passes it by rounding is
// still kept; points, spheres and cones are compared without it.
constexpr f32 kOutsideTolerance = 0.001f;

// n . v for the corner that minimises it (per axis min unless n's sign bit is set; -0 counts as
// negative) and for the one that maximises it.
inline f32 NegativeCornerDot(const qCVec4& p, const qCBox3& b)
{
    return p.m_fX * (std::signbit(p.m_fX) ? b.m_v3Max.m_fX : b.m_v3Min.m_fX) +
           p.m_fY * (std::signbit(p.m_fY) ? b.m_v3Max.m_fY : b.m_v3Min.m_fY) +
           p.m_fZ * (std::signbit(p.m_fZ) ? b.m_v3Max.m_fZ : b.m_v3Min.m_fZ);
}

inline f32 PositiveCornerDot(const qCVec4& p, const qCBox3& b)
{
    return p.m_fX * (std::signbit(p.m_fX) ? b.m_v3Min.m_fX : b.m_v3Max.m_fX) +
           p.m_fY * (std::signbit(p.m_fY) ? b.m_v3Min.m_fY : b.m_v3Max.m_fY) +
           p.m_fZ * (std::signbit(p.m_fZ) ? b.m_v3Min.m_fZ : b.m_v3Max.m_fZ);
}

inline f32 Dot3(const qCVec4& p, const qCVec3& v)
{
    return p.m_fX * v.m_fX + p.m_fY * v.m_fY + p.m_fZ * v.m_fZ;
}

inline qCVec4 Negated(const qCVec4& p)
{
    return {-p.m_fX, -p.m_fY, -p.m_fZ, -p.m_fW};
}
} // namespace

// --- Single planes -----------------------------------------------------------------------------------

bool IntersectThreePlanes(const qCVec3& nA, f32 wA, const qCVec3& nB, f32 wB, const qCVec3& nC, f32 wC, qCVec3* out)
{
    // Cramer's rule: det is the triple product of the normals, and each w weighs the cross product
    // of the other two. For x = 1, y = 2, z = 3 the det is 1 and the point (1, 2, 3).
    const qCVec3 bc = nB.Cross(nC);
    const f32 det = nA.Dot(bc);
    if (std::fabs(det) <= 1e-7f)
        return false;
    *out = (bc * wA + nC.Cross(nA) * wB + nA.Cross(nB) * wC) / det;
    return true;
}

bool IntersectThreePlanes(const qCVec4& a, const qCVec4& b, const qCVec4& c, qCVec3* out)
{
    return IntersectThreePlanes(a.GetXYZ(), a.m_fW, b.GetXYZ(), b.m_fW, c.GetXYZ(), c.m_fW, out);
}

bool IsPointBehindPlane(const qCVec3& p, const qCVec3& n, f32 w)
{
    return w > n.Dot(p);
}

bool IsPointBehindOrOnPlane(const qCVec4& plane, const qCVec3& p)
{
    return Dot3(plane, p) <= plane.m_fW;
}

u32 ClassifyBoxAgainstPlane(const qCVec4& plane, const qCBox3& box)
{
    // If even the lowest corner is above the plane, the whole box is. Touching counts as Both from
    // either side: with the plane at y = 2, a box from y = 2 to 4 fails this test and passes the
    // next.
    if (NegativeCornerDot(plane, box) > plane.m_fW)
        return qEPlaneSide_Outside;
    if (PositiveCornerDot(plane, box) >= plane.m_fW)
        return qEPlaneSide_Both;
    return qEPlaneSide_Inside;
}

u32 ClassifySphereAgainstPlane(const qCVec4& plane, const qCVec3& centre, f32 radius)
{
    // Signed distance of the centre; a sphere that just touches the plane (s equal to radius or
    // -radius) falls through to Both.
    const f32 s = Dot3(plane, centre) - plane.m_fW;
    if (s > radius)
        return qEPlaneSide_Outside;
    if (s < -radius)
        return qEPlaneSide_Inside;
    return qEPlaneSide_Both;
}

// A cone is the hull of its apex and base disc, so its lowest point along n is the apex or a point
// of the base rim; testing those two is enough. axis and n must be unit vectors and halfAngle in
// radians. With n = (0, 1, 0), w = 0, an apex at y = 2, a level axis, height 3 and 45 degrees, the
// base centre is at 2, the rim reaches 2 - 3 = -1 and the result is true.
bool ConeReachesInnerSide(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle, const qCVec3& n, f32 w)
{
    if (w >= n.Dot(apex))
        return true;
    const f32 h = n.Dot(axis);
    const f32 l = n.Dot(apex) + h * height; // the base centre
    const f32 r = std::tan(halfAngle) * height;
    // Cheap rejection before the square root: the rim cannot drop more than r below the base
    // centre.
    if (l - r > w)
        return false;
    // The squared sine of the angle between axis and normal. Rounding can push h past 1, so a
    // negative s is taken as 0 to keep the root a number.
    const f32 s = 1.0f - h * h;
    return w > l - std::sqrt(s > 0.0f ? s : 0.0f) * r; // the lowest point of the base rim
}

u32 ClassifyConeAgainstPlane(const qCVec4& plane, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle)
{
    const bool inner = ConeReachesInnerSide(apex, axis, height, halfAngle, plane.GetXYZ(), plane.m_fW);
    const bool outer = ConeReachesInnerSide(apex, axis, height, halfAngle, -plane.GetXYZ(), -plane.m_fW);
    if (inner && outer)
        return qEPlaneSide_Both;
    // Neither is not a case to handle: if inner is false the apex lies above the plane, and the
    // negated test then accepts it at once.
    return inner ? qEPlaneSide_Inside : qEPlaneSide_Outside;
}

bool IsBoxBehindPlane(const qCVec4& plane, const qCBox3& box)
{
    return plane.m_fW > PositiveCornerDot(plane, box);
}

bool IsBoxBeyondPlane(const qCVec4& plane, const qCBox3& box)
{
    return NegativeCornerDot(plane, box) > plane.m_fW + kOutsideTolerance;
}

bool IsSphereBehindPlane(const qCVec4& plane, const qCSphere& sphere)
{
    // Rearranged from n . centre + radius < w, so a sphere touching the plane is not behind it.
    return -Dot3(plane, sphere.m_v3Center) > sphere.m_fRadius - plane.m_fW;
}

bool IsConeBehindPlane(const qCVec4& plane, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle)
{
    // Negating normal and w swaps the sides, so this asks that no part reaches the outer side. An
    // apex exactly on the plane counts as reaching it.
    return !ConeReachesInnerSide(apex, axis, height, halfAngle, -plane.GetXYZ(), -plane.m_fW);
}

bool IsConeBehindPlane(const qCVec4& plane, const qCCone& cone)
{
    return IsConeBehindPlane(plane, cone.m_v3Apex, cone.m_v3At, cone.m_fHeight, cone.m_fHalfAngle);
}

bool IsConeBeyondPlane(const qCVec4& plane, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle)
{
    return !ConeReachesInnerSide(apex, axis, height, halfAngle, plane.GetXYZ(), plane.m_fW);
}

bool IsConeBeyondPlane(const qCVec4& plane, const qCCone& cone)
{
    return IsConeBeyondPlane(plane, cone.m_v3Apex, cone.m_v3At, cone.m_fHeight, cone.m_fHalfAngle);
}

bool IntersectSegmentWithPlane(const qCVec4& plane, const qCVec3& a, const qCVec3& b, qCVec3* out)
{
    const f32 den = Dot3(plane, b - a);
    if (std::fabs(den) < 1e-6f)
        return false;
    const f32 t = (plane.m_fW - Dot3(plane, a)) / den;
    // Written as a negated range test so that a t that is not a number is refused too. A segment
    // lying in the plane has already failed the den test.
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    *out = a * (1.0f - t) + b * t;
    return true;
}

// --- Plane lists ----------------------------------------------------------------------------------------

bool IsBoxOutsidePlanes(const qSPlaneList& list, const qCBox3& box)
{
    for (u32 i = 0; i < list.m_uCount; ++i)
    {
        const qCVec4& p = list.m_pPlanes[i];
        // One plane is enough to reject; the box need not be tested against the rest.
        if (NegativeCornerDot(p, box) > p.m_fW + kOutsideTolerance)
            return true;
    }
    return false;
}

bool IsTransformedBoxOutsidePlanes(const qSPlaneList& list, const qCVec3& min, const qCVec3& max, const qCMatrix4& m)
{
    qCBox3 world;
    // The axis-aligned box around the transformed one is larger than the shape itself, so the
    // outside test can miss a rejection but does not reject a box that reaches the volume.
    world.SetTransformed(m, min, max);
    return IsBoxOutsidePlanes(list, world);
}

bool IsOBoxOutsidePlanes(const qSPlaneList& list, const qCOBox3& box)
{
    return IsTransformedBoxOutsidePlanes(list, box.m_b3Box.m_v3Min, box.m_b3Box.m_v3Max, box.m_m4Transform);
}

bool IsSweptSegmentOutsidePlanes(const qSPlaneList& list, const qCVec3& a, const qCVec3& b, f32 radius)
{
    qCBox3 box;
    box.SetFromCorners(a, b);
    // Growing the segment's box by radius covers every sphere of that radius centred on the
    // segment, at the price of extra room at the corners.
    box.InflateBy(radius);
    return IsBoxOutsidePlanes(list, box);
}

bool IsSegmentBoundsOutsidePlanes(const qSPlaneList& list, const qCVec3& a, const qCVec3& b)
{
    qCBox3 box;
    box.SetFromCorners(a, b);
    return IsBoxOutsidePlanes(list, box);
}

bool IsPointOutsidePlanes(const qSPlaneList& list, const qCVec3& p)
{
    for (u32 i = 0; i < list.m_uCount; ++i)
    {
        if (Dot3(list.m_pPlanes[i], p) > list.m_pPlanes[i].m_fW)
            return true;
    }
    return false;
}

bool IsSphereOutsidePlanes(const qSPlaneList& list, const qCVec3& centre, f32 radius)
{
    for (u32 i = 0; i < list.m_uCount; ++i)
    {
        // Compares the centre with the plane pushed out by radius; a sphere touching from outside
        // is kept.
        if (Dot3(list.m_pPlanes[i], centre) > list.m_pPlanes[i].m_fW + radius)
            return true;
    }
    return false;
}

bool IsSphereOutsidePlanes(const qSPlaneList& list, const qCSphere& sphere)
{
    return IsSphereOutsidePlanes(list, sphere.m_v3Center, sphere.m_fRadius);
}

bool IsConeOutsidePlanes(const qSPlaneList& list, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle)
{
    for (u32 i = 0; i < list.m_uCount; ++i)
    {
        const qCVec4& p = list.m_pPlanes[i];
        if (!ConeReachesInnerSide(apex, axis, height, halfAngle, p.GetXYZ(), p.m_fW))
            return true;
    }
    return false;
}

bool IsBoxInsidePlanes(const qSPlaneList& list, const qCBox3& box)
{
    for (u32 i = 0; i < list.m_uCount; ++i)
    {
        const qCVec4& p = list.m_pPlanes[i];
        // The highest corner must be strictly below each plane, so a box touching one is neither
        // inside nor outside. The negated form also returns false for values that are not numbers.
        if (!(p.m_fW > PositiveCornerDot(p, box)))
            return false;
    }
    return true;
}

bool IsTransformedBoxInsidePlanes(const qSPlaneList& list, const qCVec3& min, const qCVec3& max, const qCMatrix4& m)
{
    qCBox3 world;
    // Here the larger box errs the other way: a rotated box that just fits may be reported as not
    // inside.
    world.SetTransformed(m, min, max);
    return IsBoxInsidePlanes(list, world);
}

bool IsOBoxInsidePlanes(const qSPlaneList& list, const qCOBox3& box)
{
    return IsTransformedBoxInsidePlanes(list, box.m_b3Box.m_v3Min, box.m_b3Box.m_v3Max, box.m_m4Transform);
}

bool IsSphereInsidePlanes(const qSPlaneList& list, const qCVec3& centre, f32 radius)
{
    for (u32 i = 0; i < list.m_uCount; ++i)
    {
        if (!(Dot3(list.m_pPlanes[i], centre) < list.m_pPlanes[i].m_fW - radius))
            return false;
    }
    return true;
}

bool IsConeInsidePlanes(const qSPlaneList& list, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle)
{
    for (u32 i = 0; i < list.m_uCount; ++i)
    {
        const qCVec4& p = list.m_pPlanes[i];
        // Any part on the outer side of one plane disproves inside.
        if (ConeReachesInnerSide(apex, axis, height, halfAngle, -p.GetXYZ(), -p.m_fW))
            return false;
    }
    return true;
}

void ProjectPointOnPlanes(const qSPlaneList& list, const qCVec3& p, qCVec3* out)
{
    for (u32 i = 0; i < list.m_uCount; ++i)
    {
        const qCVec4& plane = list.m_pPlanes[i];
        // Steps back along the normal by the signed distance, each time from the original p: (1,
        // 5, 2) on the plane y = 3 gives (1, 3, 2).
        out[i] = p - plane.GetXYZ() * (Dot3(plane, p) - plane.m_fW);
    }
}

// --- Volumes ------------------------------------------------------------------------------------------

void BuildViewPyramid(qSViewPyramid* out, const qCVec3& apex, const qCVec3& c1, const qCVec3& c2, const qCVec3& c3,
                      const qCVec3& c4)
{
    out->m_v3Apex = apex;
    out->m_av3Corners[0] = c1;
    out->m_av3Corners[1] = c2;
    out->m_av3Corners[2] = c3;
    out->m_av3Corners[3] = c4;
    for (u32 i = 0; i < 4; ++i)
    {
        // & 3 wraps corner 3 back to corner 0, closing the ring. The order of the corners decides
        // which way all four normals point.
        qCVec3 n = (out->m_av3Corners[i] - apex).Cross(out->m_av3Corners[(i + 1) & 3] - apex);
        n = n / n.GetNorm();
        out->m_av4Planes[i] = qCVec4(n, n.Dot(apex));
    }
}

bool IsBoxTouchingPyramid(const qSViewPyramid& pyramid, const qCBox3& box)
{
    // There is no base plane, so a box far beyond the corners can still pass. The comparison is
    // the reverse of the plane lists', where the volume is on the inner sides.
    for (const qCVec4& p : pyramid.m_av4Planes)
    {
        if (!(PositiveCornerDot(p, box) >= p.m_fW))
            return false;
    }
    return true;
}

bool IsOBoxTouchingPyramid(const qSViewPyramid& pyramid, const qCOBox3& box)
{
    qCBox3 world;
    box.GetWorldBounds(&world);
    return IsBoxTouchingPyramid(pyramid, world);
}

bool BuildPortalPlanes(qSPlaneList* list, const qCVec3& eye, const qCMatrix4& frame, f32 halfWidth, f32 halfHeight,
                       qCVec3 corners[4])
{
    const qCVec3 t = frame.GetTranslation();
    const qCVec3 z = frame.GetRow(2);
    const qCVec3 m = frame.GetRow(0) * halfWidth;
    const qCVec3 l = frame.GetRow(1) * halfHeight;
    corners[0] = t + l - m;
    corners[1] = t + l + m;
    corners[2] = t - l + m;
    corners[3] = t - l - m;

    qCVec4* planes = list->m_pPlanes;
    // Fails when the eye is in line with an edge or an edge has no length. The corners are filled
    // by then and some planes may be overwritten, so the count of 0 is what disables the list.
    if (!SetPlaneFromPoints(&planes[0], corners[0], corners[3], eye) ||
        !SetPlaneFromPoints(&planes[1], corners[2], corners[1], eye) ||
        !SetPlaneFromPoints(&planes[2], corners[1], corners[0], eye) ||
        !SetPlaneFromPoints(&planes[3], corners[3], corners[2], eye))
    {
        list->m_uCount = 0;
        return false;
    }
    const f32 w = z.Dot(t);
    const bool eyeBehind = w > z.Dot(eye);
    // Either choice puts the eye on the outer side, so the volume begins at the rectangle and
    // holds what is seen through it. Row 2 is used as it is and must have unit length for the
    // tolerances to hold.
    planes[4] = eyeBehind ? qCVec4(-z, -w) : qCVec4(z, w);
    // The winding above leaves the volume on the outer sides when the eye is behind the rectangle;
    // one negative half size mirrors the corners and reverses that, two cancel out. This relies on
    // row 2 pointing along row 0 x row 1.
    if (eyeBehind != ((halfWidth < 0.0f) != (halfHeight < 0.0f)))
    {
        for (u32 i = 0; i < 4; ++i)
            planes[i] = Negated(planes[i]);
    }
    list->m_uCount = 5;
    return true;
}

bool BuildPortalPlanes(qSPlaneList* list, const qCVec3& eye, const qCMatrix4& frame, f32 halfWidth, f32 halfHeight)
{
    qCVec3 scratch[4] = {};
    return BuildPortalPlanes(list, eye, frame, halfWidth, halfHeight, scratch);
}

bool BuildPyramidPlanes(qSPlaneList* list, const qCVec3& apex, const qCVec3& c1, const qCVec3& c2, const qCVec3& c3,
                        const qCVec3& c4)
{
    qCVec4* planes = list->m_pPlanes;
    bool ok = SetPlaneFromPoints(&planes[0], apex, c2, c1);
    // The call comes before "&& ok" so that every plane is attempted even after one has failed.
    ok = SetPlaneFromPoints(&planes[1], apex, c3, c2) && ok;
    ok = SetPlaneFromPoints(&planes[2], apex, c4, c3) && ok;
    ok = SetPlaneFromPoints(&planes[3], apex, c1, c4) && ok;
    ok = SetPlaneFromPoints(&planes[5], c1, c2, c3) && ok;
    const qCVec3 n = -planes[5].GetXYZ();
    // Derived from the base plane, which must therefore be built first: the opposite normal, moved
    // to pass through the apex.
    planes[4] = qCVec4(n, -(planes[5].GetXYZ().Dot(apex)));
    return ok;
}

bool BuildPyramidPlanesFromPoints(qSPlaneList* list, const qCVec3 points[5])
{
    // points[0] is the apex; the base corners follow in ring order.
    return BuildPyramidPlanes(list, points[0], points[1], points[2], points[3], points[4]);
}
