// The ray-triangle test shared by the mesh's ray tests and ground-height query.
#pragma once

#include "maths/Vector.h"

// The ray from p0 along dir (t >= 0, no upper bound) against triangle (a, b, c): degenerate
// triangles and rays parallel to the plane miss; the hit may lie 0.01 outside the edges in the
// barycentric weights. With facingOnly, a triangle whose normal points along the ray misses.
bool IntersectSegmentTriangle(const qCVec3& p0, const qCVec3& dir, const qCVec3& a, const qCVec3& b,
                              const qCVec3& c, bool facingOnly, f32& t);
