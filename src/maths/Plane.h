// Planes kept in a qCVec4: xyz the normal n, w the distance along it; the plane holds the points p
// with dot(n, p) = w, and dot(n, p) > w is its outside ("above") side.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

// --- Builders --------------------------------------------------------------------------------------

// Unit normal (b - a) x (c - a) and w = dot(n, a). False, plane untouched, when the points are
// (nearly) collinear.
bool SetPlaneFromPoints(qCVec4* plane, const qCVec3& a, const qCVec3& b, const qCVec3& c);
// As SetPlaneFromPoints without the degenerate test; returns the cross product's length (twice the
// triangle's area).
f32 SetPlaneFromTriangle(qCVec4* plane, const qCVec3& a, const qCVec3& b, const qCVec3& c);
// (nx, ny, nz, d) divided by the normal's length, which is returned. The normal must not be zero.
f32 SetPlaneFromNormalDistance(qCVec4* plane, f32 nx, f32 ny, f32 nz, f32 d);
// Normal (0, 1, 0) at the given height.
void SetHorizontalPlane(qCVec4* plane, f32 height);
// The normal as given (not normalised), w = dot(point, normal).
void SetPlaneFromNormalPoint(qCVec4* plane, const qCVec3& point, const qCVec3& normal);
// Same points, sides exchanged.
void FlipPlane(qCVec4* plane);

// --- Queries ---------------------------------------------------------------------------------------

// dot(n, p) - w: signed, a true distance for a unit normal.
f32 GetPlaneDistance(const qCVec4& plane, const qCVec3& p);
// Above by more than 0.001, so points lying on the plane never count as above.
bool IsAbovePlane(const qCVec4& plane, f32 x, f32 y, f32 z);
// Strictly below, no tolerance.
bool IsBelowPlane(const qCVec4& plane, const qCVec3& p);
bool IsBelowPlane(const qCVec4& plane, f32 x, f32 y, f32 z);
// A sphere of radius margin around p lies wholly above / below.
bool IsAbovePlaneBy(const qCVec4& plane, const qCVec3& p, f32 margin);
bool IsBelowPlaneBy(const qCVec4& plane, const qCVec3& p, f32 margin);

// --- Segments and spheres against a plane -------------------------------------------------------------

// Where the line through a and b crosses the plane, as t (a at 0, b at 1, not limited to [0, 1]);
// false when |n . (b - a)| < 1e-6.
bool IntersectSegmentParam(const qCVec4& plane, const qCVec3& a, const qCVec3& b, f32* t);
bool IntersectSegmentPoint(const qCVec4& plane, const qCVec3& a, const qCVec3& b, qCVec3* out);
// sphere = (centre, radius): the whole sphere strictly on the outer side.
bool IsSphereOutside(const qCVec4& plane, const qCVec4& sphere);
