// Ray-triangle intersection of the mesh utilities.
#pragma once

#include "maths/Vector.h"

// The ray from origin through through (t >= 0, no upper bound) against triangle (a, b, c): -1 for a
// degenerate triangle, 2 when the ray runs in the triangle's plane, 0 for a miss, 1 for a hit with
// t written (barycentric weights may lie 0.01 outside the triangle).
int IntersectRayTriangle(const qCVec3& origin, const qCVec3& through, const qCVec3& a, const qCVec3& b, const qCVec3& c,
                         f32& t);
