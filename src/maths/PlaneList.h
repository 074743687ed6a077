// Culling volumes as lists of planes (qCVec4: normal xyz, distance w; n . p > w is the outer side),
// the shape-against-plane tests and the builders of pyramid and portal volumes. Nothing allocates.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

class qCBox3;
class qCCone;
class qCMatrix4;
class qCOBox3;
class qCSphere;

// A volume: the points on the inner side of (or on) every plane. The list does not own the array.
struct qSPlaneList
{
    qCVec4* m_pPlanes = nullptr;
    u32 m_uCount = 0;
};

// Apex, four corners in order, and the side planes through the apex and corners i, i + 1.
struct qSViewPyramid
{
    qCVec3 m_v3Apex;
    qCVec3 m_av3Corners[4];
    qCVec4 m_av4Planes[4];
};

// Classification results.
enum qEPlaneSide : u32
{
    qEPlaneSide_Outside = 0, // entirely on the outer side
    qEPlaneSide_Inside = 1,  // entirely on the inner side
    qEPlaneSide_Both = 2,
};

// --- Single planes -----------------------------------------------------------------------------------

// False when |nA . (nB x nC)| <= 1e-7 (two planes parallel); out untouched then.
bool IntersectThreePlanes(const qCVec3& nA, f32 wA, const qCVec3& nB, f32 wB, const qCVec3& nC, f32 wC,
                          qCVec3* out);
bool IntersectThreePlanes(const qCVec4& a, const qCVec4& b, const qCVec4& c, qCVec3* out);

// w > n . p.
bool IsPointBehindPlane(const qCVec3& p, const qCVec3& n, f32 w);
// n . p <= w.
bool IsPointBehindOrOnPlane(const qCVec4& plane, const qCVec3& p);

u32 ClassifyBoxAgainstPlane(const qCVec4& plane, const qCBox3& box);
u32 ClassifySphereAgainstPlane(const qCVec4& plane, const qCVec3& centre, f32 radius);
u32 ClassifyConeAgainstPlane(const qCVec4& plane, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle);

// The whole box strictly on the inner side / beyond the outer side by more than 0.001.
bool IsBoxBehindPlane(const qCVec4& plane, const qCBox3& box);
bool IsBoxBeyondPlane(const qCVec4& plane, const qCBox3& box);
bool IsSphereBehindPlane(const qCVec4& plane, const qCSphere& sphere);
bool IsConeBehindPlane(const qCVec4& plane, const qCCone& cone);
bool IsConeBehindPlane(const qCVec4& plane, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle);
bool IsConeBeyondPlane(const qCVec4& plane, const qCCone& cone);
bool IsConeBeyondPlane(const qCVec4& plane, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle);
// Some part of the cone lies on the inner side of (n, w).
bool ConeReachesInnerSide(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle, const qCVec3& n, f32 w);

// The crossing of segment ab with the plane, ends included; false for a parallel segment.
bool IntersectSegmentWithPlane(const qCVec4& plane, const qCVec3& a, const qCVec3& b, qCVec3* out);

// --- Plane lists (an empty list: the outside tests say false, the inside tests true) ------------------

bool IsBoxOutsidePlanes(const qSPlaneList& list, const qCBox3& box);
bool IsTransformedBoxOutsidePlanes(const qSPlaneList& list, const qCVec3& min, const qCVec3& max, const qCMatrix4& m);
bool IsOBoxOutsidePlanes(const qSPlaneList& list, const qCOBox3& box);
bool IsSweptSegmentOutsidePlanes(const qSPlaneList& list, const qCVec3& a, const qCVec3& b, f32 radius);
bool IsSegmentBoundsOutsidePlanes(const qSPlaneList& list, const qCVec3& a, const qCVec3& b);
bool IsPointOutsidePlanes(const qSPlaneList& list, const qCVec3& p);
bool IsSphereOutsidePlanes(const qSPlaneList& list, const qCVec3& centre, f32 radius);
bool IsSphereOutsidePlanes(const qSPlaneList& list, const qCSphere& sphere);
bool IsConeOutsidePlanes(const qSPlaneList& list, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle);
bool IsBoxInsidePlanes(const qSPlaneList& list, const qCBox3& box);
bool IsTransformedBoxInsidePlanes(const qSPlaneList& list, const qCVec3& min, const qCVec3& max, const qCMatrix4& m);
bool IsOBoxInsidePlanes(const qSPlaneList& list, const qCOBox3& box);
bool IsSphereInsidePlanes(const qSPlaneList& list, const qCVec3& centre, f32 radius);
bool IsConeInsidePlanes(const qSPlaneList& list, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle);

// out[i] = p moved onto plane i; out holds the list's count.
void ProjectPointOnPlanes(const qSPlaneList& list, const qCVec3& p, qCVec3* out);

// --- Volumes ------------------------------------------------------------------------------------------

// No guard against collinear points: the planes are then meaningless (NaN).
void BuildViewPyramid(qSViewPyramid* out, const qCVec3& apex, const qCVec3& c1, const qCVec3& c2, const qCVec3& c3,
                      const qCVec3& c4);
// The box reaches every side plane's outer side (the wedge of a pyramid whose corners run
// clockwise as seen from the apex).
bool IsBoxTouchingPyramid(const qSViewPyramid& pyramid, const qCBox3& box);
bool IsOBoxTouchingPyramid(const qSViewPyramid& pyramid, const qCOBox3& box);

// Five planes into the list's array: the four sides from eye through the rectangle's edges (the
// rectangle centred on frame's translation, spanned by its first two rows), then the rectangle's
// own plane facing away from the eye. False, count 0, when the eye lies in the rectangle's plane.
bool BuildPortalPlanes(qSPlaneList* list, const qCVec3& eye, const qCMatrix4& frame, f32 halfWidth, f32 halfHeight,
                       qCVec3 corners[4]);
bool BuildPortalPlanes(qSPlaneList* list, const qCVec3& eye, const qCMatrix4& frame, f32 halfWidth, f32 halfHeight);
// Six planes into the list's array (the caller sets the count): four sides, 4 a plane through the
// apex facing away from the base, 5 the base. True only when every plane could be built.
bool BuildPyramidPlanes(qSPlaneList* list, const qCVec3& apex, const qCVec3& c1, const qCVec3& c2, const qCVec3& c3,
                        const qCVec3& c4);
bool BuildPyramidPlanesFromPoints(qSPlaneList* list, const qCVec3 points[5]);
