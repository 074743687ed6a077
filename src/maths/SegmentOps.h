// Segment and polygon maths: closest points of two 3D segments, the crossing of two 2D segments,
// the signed angle between 2D directions and the triangulation of a 2D outline with a hole.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

struct qSTriangle;

// The closest points of segments ab and cd and their distance. False, nothing written, when either
// is shorter than sqrt(3e-6); false with both points (0, 0, 0) and the lines' distance when the
// segments are parallel and their projections overlap.
bool ClosestPointsOfSegments(const qCVec3& a, const qCVec3& b, const qCVec3& c, const qCVec3& d, f32* distance,
                             qCVec3* onAB, qCVec3* onCD);
// Segments ab and cd cross (the ends accepted within 1e-6): out = the crossing point; false for
// parallel segments (out untouched).
bool FindSegmentCrossing2d(const f32 a[2], const f32 b[2], const f32 c[2], const f32 d[2], f32 out[2]);
// The angle from direction a to direction b in [-pi, pi].
f32 AngleBetween2d(f32 ax, f32 ay, f32 bx, f32 by);
// Appends one triangle per triangulated ear, winding reversed from the triangulator's, indices
// numbering the outline's points then the hole's. out is not cleared first.
void TriangulatePolygon(const qCTVector<qCVec2>& outline, const qCTVector<qCVec2>& hole, qCTVector<qSTriangle>* out);
void TriangulatePolygon(const qCTVector<qCVec2>& outline, qCTVector<qSTriangle>* out);
