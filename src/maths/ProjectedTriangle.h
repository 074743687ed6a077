// Picking geometry: a triangle dropped onto two axes with its barycentric weights, a segment
// against a plane, and the address of an element of a 2D array.
#pragma once

#include "maths/Vector.h"
#include "platform/Types.h"

struct qSProjectedTriangle
{
    // The 2D vertices: the triangle's components (axis + 1) mod 3 and (axis + 2) mod 3, axis 0 to 2
    // being the one dropped; then ComputeInverse.
    void Set(const qCVec3& a, const qCVec3& b, const qCVec3& c, u32 axis);
    // The inverse of the edge matrix (edges 1 - 0 and 2 - 0) over its determinant; a degenerate
    // triangle (determinant 0) gets zeros, so that every point weighs on vertex 0 alone.
    void ComputeInverse();
    // The weights of p (stored) with p = w0 v0 + w1 v1 + w2 v2; answers w0.
    f32 Barycentric(const qCVec2& p);

    f32 m_afVertices[6] = {}; // x0, y0, x1, y1, x2, y2
    f32 m_afInverse[4] = {};  // e1x, e2x, e1y, e2y over the determinant
    f32 m_afWeights[3] = {};
};

// A segment for IntersectSegmentPlane: its ends, its direction (end - start) and where the hit
// point goes.
struct qSPlaneSegmentQuery
{
    qCVec3 m_v3Start;
    qCVec3 m_v3End;
    qCVec3 m_v3Direction;
    qCVec3* m_pHit = nullptr;
};

// The segment crosses the plane n . p = d from its front (more than 1e-5 on each side) and its
// direction goes against n by at least 1e-5: the hit point is written and true answered.
bool IntersectSegmentPlane(const qCVec3& normal, f32 distance, const qSPlaneSegmentQuery& query);

// A 2D array seen through its row width (elements), element stride (bytes) and base.
struct qSGrid2dView
{
    // base + x stride + y width stride, the offset in 32-bit unsigned arithmetic.
    u8* GetElement(u32 x, u32 y) const { return m_pBase + u32(x * m_uStride + y * m_uWidth * m_uStride); }

    u32 m_uWidth = 0;
    u32 m_uStride = 0;
    u8* m_pBase = nullptr;
};
