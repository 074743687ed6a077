// Out-of-line vector operations: closest points and projections, bounded moves, tolerance
// predicates, axes around a direction, component and axis selection, damped approach, random
// directions, 2D segment/line/triangle predicates and angle following. Planes here are planes
// through the origin given by their unit normal alone.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

class qCSpherical;
template <class T>
class qCTBuffer;

// --- Closest points, projections and bounded moves -----------------------------------------------

// Fraction of the projection of p on the segment a-b, clamped to [0, 1]; 0 for a degenerate segment.
f32 GetSegmentParameter(const qCVec3& a, const qCVec3& b, const qCVec3& p);
// Returns 0 when out is a, 1 when out is b, 2 for a point inside the segment.
u32 GetClosestPointOnSegment(const qCVec3& a, const qCVec3& b, const qCVec3& p, qCVec3& out);
void SplitAlongAxis(const qCVec3& v, const qCVec3& unitAxis, qCVec3& parallel, qCVec3& perpendicular);
// v projected onto the plane through the origin with unit normal n.
void RemoveComponent(const qCVec3& v, qCVec3& out, const qCVec3& unitNormal);
void ProjectOnAxis(const qCVec3& v, qCVec3& out, const qCVec3& unitAxis);
// Moves from toward to by at most maxDistance; true when to was reached.
bool MoveTowards(qCVec3& out, const qCVec3& from, const qCVec3& to, f32 maxDistance);
// Moves current at most maxStep towards target; true once it is there.
inline bool MoveTowards(qCVec3& current, const qCVec3& target, f32 maxStep)
{
    return MoveTowards(current, current, target, maxStep);
}
// MoveTowards from the point itself.
inline bool MoveTowardsInPlace(qCVec3* point, const qCVec3& target, f32 distance)
{
    return MoveTowards(*point, *point, target, distance);
}
// Moves a point on or outside the sphere onto its surface (true); a point strictly inside stays.
bool ClampToSphere(qCVec3& point, const qCVec3& centre, f32 radius);
// Moves a point strictly inside the sphere onto its surface (true); others stay (false).
bool PushOutOfSphere(qCVec3& point, const qCVec3& centre, f32 radius);
// Average of n points; (0, 0, 0) for none.
qCVec3 GetAverage(const qCVec3* points, u32 count);
qCVec3 GetAverage(const qCTBuffer<qCVec3>& points); // also takes a qCTVector<qCVec3>

// --- Tolerance predicates (comparisons strict where written with <) ------------------------------

bool AreUnitLength(const qCVec3& x, const qCVec3& y, const qCVec3& z);
bool ArePerpendicular(const qCVec3& x, const qCVec3& y, const qCVec3& z);
bool AreOrthonormal(const qCVec3& x, const qCVec3& y, const qCVec3& z);
bool ArePerpendicularWithin(const qCVec3& x, const qCVec3& y, const qCVec3& z, f32 tolerance);
bool IsAxisAligned(const qCVec3& v, f32 tolerance);
bool IsAxisAligned(const qCVec3& v);
bool IsAlongX(const qCVec3& v);
bool IsAlongZ(const qCVec3& v);
// qCVec3::IsAlongY and qCVec3::IsParallel are static members of qCVec3.
bool IsParallelWithin(const qCVec3& a, const qCVec3& b, f32 tolerance);
bool IsPerpendicularWithin(const qCVec3& a, const qCVec3& b, f32 tolerance);
bool IsPerpendicular(const qCVec3& a, const qCVec3& b);
// b = ratio * a for parallel vectors, else 0.
f32 GetParallelRatio(const qCVec3& a, const qCVec3& b);

// --- Two axes around a direction ------------------------------------------------------------------

// right = normalize(hint x d), up = d x right; d must not be parallel to hint.
void ComputeRightUpAxes(const qCVec3& d, const qCVec3& hint, qCVec3& right, qCVec3& up);
void ComputeUpRightAxes(const qCVec3& d, const qCVec3& hint, qCVec3& up, qCVec3& right);
// second = normalize(d x hint), first = second x d.
void ComputeAxesFromSideHint(const qCVec3& d, const qCVec3& hint, qCVec3& first, qCVec3& second);
void ComputeAxesAroundY(const qCVec3& d, qCVec3& first, qCVec3& second);
// first = normalize(d x hint), or the X axis when d and hint are (nearly) parallel;
// second = normalize(first x d).
void ComputeOrthonormalAxes(const qCVec3& d, const qCVec3& hint, qCVec3& first, qCVec3& second);

// --- Component and axis operations ----------------------------------------------------------------

// out_i: magnitude of b_i with the sign bit of a_i.
void CopySigns(qCVec3& out, const qCVec3& a, const qCVec3& b);
// v_i keeps its magnitude and takes the sign bit of s_i.
void TakeSigns(qCVec3& v, const qCVec3& s);
f32 GetMinAbsComponent(const qCVec3& v);
f32 GetMaxAbsComponent(const qCVec3& v);
f32 GetMaxSquaredComponent(const qCVec3& v);
u32 GetMinComponentIndex(const qCVec3& v);
u32 GetMaxComponentIndex(const qCVec3& v);
u32 GetMaxAbsComponentIndex(const qCVec3& v);
// Faces: 0 +X, 1 +Y, 2 +Z, 3 -X, 4 -Y, 5 -Z.
u32 GetDominantFace(const qCVec3& v);
u32 GetDominantFaceXZ(const qCVec3& v);
u32 GetDominantFaceOnAxes(const qCVec3& v, const qCVec3& a, const qCVec3& b);
// 0-5 for +a, +b, +c, -a, -b, -c; first of equal maxima wins; 6 when no value exceeds -FLT_MAX.
u32 GetBestFace(const qCVec3& v, const qCVec3& a, const qCVec3& b, const qCVec3& c);
u32 GetDominantAxisInArrays(u32 i, const f32* xs, const f32* ys, const f32* zs);
void GetOtherAxes(u32 axis, u32& first, u32& second);
void Splat(qCVec3& out, f32 s);
// target.x = source.x, target.z = source.y; target.y unchanged.
void SetXZ(qCVec3& target, const qCVec2& source);
// target = (source.x, source.z).
void GetXZ(qCVec2& target, const qCVec3& source);
bool EqualsXZ(const qCVec2& a, const qCVec3& b);
void ApplyDeadZone(qCVec2& out, const qCVec2& v, const qCVec2& tolerances);
void ApplyDeadZone(qCVec2& out, const qCVec2& v, f32 tolerance);
// Per component t = (v - a) / (b - a), result (1 - t) c + t d.
void Remap(qCVec2& v, const qCVec2& a, const qCVec2& b, const qCVec2& c, const qCVec2& d);
void Remap(qCVec2& out, const qCVec2& v, const qCVec2& a, const qCVec2& b, const qCVec2& c, const qCVec2& d);

// --- Damped approach (ApproachValue per component) ------------------------------------------------

void ApproachVec3(qCVec3& out, const qCVec3& current, const qCVec3& target, const qCVec3& speeds, f32 dt, f32 epsilon);
void ApproachVec3(qCVec3& out, const qCVec3& current, const qCVec3& target, f32 speed, f32 dt, f32 epsilon);
void ApproachVec2(qCVec2& out, const qCVec2& current, const qCVec2& target, const qCVec2& speeds, f32 dt, f32 epsilon);
void ApproachVec2(qCVec2& out, const qCVec2& current, const qCVec2& target, f32 speed, f32 dt, f32 epsilon);

// --- Random directions from a caller-held seed (one step per draw, in the order listed) ----------

// Longitude 2 pi u1 - pi; c = 2 u2 - 1, latitude sign(c) c^2 pi (so in [-pi, pi]); radius 1.
void RandomDirectionSpherical(qCSpherical& out, u32& seed);
// As above with latitude |c^2 pi|, so that sin(latitude) >= 0.
void RandomHemisphereSpherical(qCSpherical& out, u32& seed);
// Longitude and latitude as RandomDirectionSpherical, radius u3 * maxRadius.
void RandomSpherical(qCSpherical& out, u32& seed, f32 maxRadius);
// RandomSpherical converted to a point.
void RandomPointInBall(qCVec3& out, u32& seed, f32 maxRadius);

// --- Two-dimensional predicates -------------------------------------------------------------------

void GetClosestPointOnSegment2d(const qCVec2& a, const qCVec2& b, const qCVec2& p, qCVec2& out);
// Also writes the segment fraction; not written for a degenerate segment.
void GetClosestPointOnSegment2d(const qCVec2& a, const qCVec2& b, const qCVec2& p, qCVec2& out, f32& t);
f32 GetDistanceToSegment2d(const qCVec2& a, const qCVec2& b, const qCVec2& p);
f32 GetSquaredDistanceToSegment2d(const qCVec2& a, const qCVec2& b, const qCVec2& p);
bool DoSegmentsCross2d(const qCVec2& p1, const qCVec2& p2, const qCVec2& q1, const qCVec2& q2, f32 tolerance);
// Intersection of the lines through p1-p2 and q1-q2; false when they are parallel (both vertical,
// or equal slopes) or the point is not finite, out then untouched.
bool IntersectLines2d(const qCVec2& p1, const qCVec2& p2, const qCVec2& q1, const qCVec2& q2, qCVec2& out);
bool IntersectSegments2d(const qCVec2& p1, const qCVec2& p2, const qCVec2& q1, const qCVec2& q2, qCVec2& out,
                         f32 tolerance);
// Orientation values (twice the signed area) against 0.01, not distances.
bool IsPointInTriangle2d(const qCVec2& q, const qCVec2& a, const qCVec2& b, const qCVec2& c);
// Exact triangle-triangle overlap; touching counts as overlap.
bool DoTrianglesOverlap2d(const qCVec2& p1, const qCVec2& q1, const qCVec2& r1, const qCVec2& p2, const qCVec2& q2,
                          const qCVec2& r2);

// --- Angles ---------------------------------------------------------------------------------------

struct qSFollowAngle
{
    f32 m_fTarget = 0.0f;
    f32 m_fCurrent = 0.0f;
    f32 m_fSpeed = 0.0f;
};
// Moves current toward target the short way round by the fraction dt speed / (dt speed + 1).
f32 FollowAngle(qSFollowAngle& state, f32 dt);
