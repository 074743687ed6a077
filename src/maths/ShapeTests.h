// Stateless intersection, containment and distance tests between segments, lines, boxes, spheres,
// cones and arcs, with the bounding volumes they need. Single precision throughout; outputs are
// written only on the paths that say so. Boxes are min then max and are never reordered.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

class qCMatrix4;
struct qSArc;

// --- Segments and lines against boxes and spheres ------------------------------------------------------

// Slab test; touching a face counts. On success the entry fraction (0 when from is inside) goes to
// tEnter when given. An axis the segment does not move along never divides.
bool SegmentIntersectsBox(const qCVec3& from, const qCVec3& to, const qCVec3& boxMin, const qCVec3& boxMax,
                          f32* tEnter);
// Segment ab against the sphere of the given radius around the origin; false for a segment shorter
// than sqrt(3e-6) or a line that misses. Without outputs: the segment leaves the sphere (a inside or
// on it, b outside or on it). With only exitPoint: true, and the point nearest the centre written
// when it lies on the segment. With both: the far crossing must lie on the segment; the near one
// (possibly behind a) is written too.
bool SegmentIntersectsOriginSphere(const qCVec3& a, const qCVec3& b, f32 radius, qCVec3* exitPoint,
                                   qCVec3* entryPoint);
// The segment leaves the sphere (a inside or on it, b outside or on it). No length check: a
// zero-length segment gives true.
bool SegmentIntersectsSphere(const qCVec3& a, const qCVec3& b, const qCVec3& centre, f32 radius);
bool LineSphereRoots(const qCVec3& origin, const qCVec3& direction, const qCVec3& centre, f32 radius, f32* t0,
                     f32* t1);
bool LineHitsSphere(const qCVec3& origin, const qCVec3& direction, const qCVec3& centre, f32 radius);
// The line through a and b against the arc's plane; t (any value) is written whenever the line
// crosses the plane.
bool LineIntersectsArc(const qCVec3& a, const qCVec3& b, const qSArc& arc, f32 tolerance, f32* t);

// --- Boxes ---------------------------------------------------------------------------------------------

bool BoxIntersectsSphere(const qCVec3& boxMin, const qCVec3& boxMax, const qCVec3& centre, f32 radius);
// The length (squared length) of the box point nearest p, measured from the origin.
f32 NearestBoxPointLength(const qCVec3& p, const qCVec3& boxMin, const qCVec3& boxMax);
f32 NearestBoxPointSquaredLength(const qCVec3& p, const qCVec3& boxMin, const qCVec3& boxMax);
// Distance to the nearest face: positive inside, 0 on a face, negative outside.
f32 BoxInnerDepth(const qCVec3& p, const qCVec3& boxMin, const qCVec3& boxMax);
// The box reaches below the plane n . p = w (its lowest corner along n). The triangle form is false
// for triangles whose doubled area is below 0.1.
bool BoxBelowPlane(const qCVec3& boxMin, const qCVec3& boxMax, const qCVec3& normal, f32 w);
bool BoxBelowTrianglePlane(const qCVec3& boxMin, const qCVec3& boxMax, const qCVec3& a, const qCVec3& b,
                           const qCVec3& c);

// --- Cones (local: apex at the origin, opening along +y) --------------------------------------------------

// Signed distance to the surface, positive inside, with the normal of the nearest part.
f32 LocalConeDistanceAndNormal(const qCVec3& p, f32 halfAngle, f32 height, qCVec3* normal);
f32 LocalConeDistance(const qCVec3& p, f32 halfAngle, f32 height);
bool LocalConeContainsWithMargin(const qCVec3& p, f32 halfAngle, f32 height, f32 margin);
bool LocalConeContains(const qCVec3& p, f32 halfAngle, f32 height);
inline bool IsPointInLocalCone(const qCVec3& localPoint, f32 halfAngle, f32 height)
{
    return LocalConeContains(localPoint, halfAngle, height);
}
bool SphereIntersectsCone(const qCVec3& centre, f32 radius, const qCVec3& apex, const qCVec3& axis, f32 height,
                          f32 halfAngle);
// The cone's bounding sphere rejects first; the box's own sphere then decides (conservative).
bool BoxIntersectsCone(const qCVec3& boxMin, const qCVec3& boxMax, const qCVec3& apex, const qCVec3& axis, f32 height,
                       f32 halfAngle);

// --- Bounding volumes -------------------------------------------------------------------------------------

f32 SphereFromSegment(const qCVec3& a, const qCVec3& b, qCVec3* centre, f32* radius);
// The sphere through the apex and the base rim.
void ConeBoundingSphere(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle, qCVec3* centre,
                        f32* radius);
void ConeBounds(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle, qCVec3* boxMin, qCVec3* boxMax);
// A cylinder along the frame's second row (taken as unit) from bottom to top around its translation.
void CylinderBounds(const qCMatrix4& frame, f32 bottom, f32 top, f32 radius, qCVec3* boxMin, qCVec3* boxMax);
// The first point of greatest squared distance (in xz for the XZ form); null for no point.
const qCVec3* FindFarthestPoint(const qCVec3& from, const qCVec3* points, u32 count, f32* squaredDistance);
const qCVec3* FindFarthestPointXZ(const qCVec3& from, const qCVec3* points, u32 count, f32* squaredDistance);
// Farthest-pair seed grown until every point is inside (within 1e-5 of the squared radius); no
// point gives the origin and radius 0.
void BoundingSphereOfPoints(const qCVec3* points, u32 count, qCVec3* centre, f32* radius);
void BoundingCircleXZ(const qCVec3* points, u32 count, f32 centreXZ[2], f32* radius);
void BoundingCylinderY(const qCVec3* points, u32 count, qCVec3* centre, f32* radius, f32* height);

// --- Sweeps and crossings -------------------------------------------------------------------------------

// A sphere of radius r1 moving from origin along dir against the sphere (centre, r2): the entry and
// exit parameters. False for |dir|^2 < 1e-4 or a miss.
bool SweepSphereSphere(const qCVec3& origin, f32 r1, const qCVec3& dir, const qCVec3& centre, f32 r2, f32* tIn,
                       f32* tOut);
// Segment ab crosses the horizontal plane through centre within the ring of the given radius and
// half width; t (not limited to [0, 1]) is written whenever the segment is not parallel.
bool SegmentCrossesRing(const qCVec3& a, const qCVec3& b, const qCVec3& centre, f32 ringRadius, f32 halfWidth,
                        f32* t);
// Where segment a + s da crosses segment b + u db, as s; 1 when they do not cross within tol. The
// parameter is solved on da's x component whenever |da.x| > 1e-7 (either sign), so rays along -x
// report their hits too; on its y component otherwise.
f32 SegmentCrossing2d(const qCVec2& a, const qCVec2& da, const qCVec2& b, const qCVec2& db, f32 tol);
