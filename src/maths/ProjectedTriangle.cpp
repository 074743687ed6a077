/*
 * Drops a triangle onto two axes to weigh points against its vertices, and cuts a segment with a
 * plane. Set has to run before Barycentric, which reads the first vertex and the scaled edges that
 * ComputeInverse left in the object.
 */
#include "maths/ProjectedTriangle.h"

namespace
{
f32 ProjectedComponent(const qCVec3& v, u32 axis)
{
    return axis == 0 ? v.m_fX : axis == 1 ? v.m_fY : v.m_fZ;
}
} // namespace

void qSProjectedTriangle::Set(const qCVec3& a, const qCVec3& b, const qCVec3& c, u32 axis)
{
    // Taking the axes in cyclic order makes the determinant the dropped component of the edges'
    // cross product, so it is 0 for a triangle seen edge-on.
    const u32 u = (axis + 1) % 3, v = (axis + 2) % 3;
    const qCVec3* vertices[3] = {&a, &b, &c};
    for (u32 i = 0; i < 3; ++i)
    {
        m_afVertices[i * 2] = ProjectedComponent(*vertices[i], u);
        m_afVertices[i * 2 + 1] = ProjectedComponent(*vertices[i], v);
    }
    ComputeInverse();
}

void qSProjectedTriangle::ComputeInverse()
{
    const f32 e1x = m_afVertices[2] - m_afVertices[0], e1y = m_afVertices[3] - m_afVertices[1];
    const f32 e2x = m_afVertices[4] - m_afVertices[0], e2y = m_afVertices[5] - m_afVertices[1];
    const f32 det = e1x * e2y - e2x * e1y;
    if (det == 0.0f)
    {
        for (f32& entry : m_afInverse)
            entry = 0.0f;
        return;
    }
    m_afInverse[0] = e1x / det;
    m_afInverse[1] = e2x / det;
    m_afInverse[2] = e1y / det;
    m_afInverse[3] = e2y / det;
}

f32 qSProjectedTriangle::Barycentric(const qCVec2& p)
{
    const f32 dx = p.m_fX - m_afVertices[0], dy = p.m_fY - m_afVertices[1];
    // For vertices (0,0), (4,0), (0,2) the determinant is 8; p = (1,1) gives w2 = 0.5, w1 = 0.25
    // and w0 = 0.25.
    m_afWeights[2] = dy * m_afInverse[0] - dx * m_afInverse[2];
    m_afWeights[1] = dx * m_afInverse[3] - dy * m_afInverse[1];
    m_afWeights[0] = 1.0f - (m_afWeights[1] + m_afWeights[2]);
    return m_afWeights[0];
}

bool IntersectSegmentPlane(const qCVec3& normal, f32 distance, const qSPlaneSegmentQuery& query)
{
    const f32 g = normal.Dot(query.m_v3Start) - distance;
    const f32 h = normal.Dot(query.m_v3End) - distance;
    // Written as a negated test so that a NaN distance also counts as a miss.
    if (!((g > 1e-5f && h < -1e-5f) || (h > 1e-5f && g < -1e-5f)))
        return false;
    const f32 a = -normal.Dot(query.m_v3Direction);
    if (!(a >= 1e-5f))
        return false;
    // With g = 3, h = -1 and the direction end - start, a is 4 and the hit lies 0.75 along.
    if (query.m_pHit)
        *query.m_pHit = query.m_v3Start + query.m_v3Direction * (g / a);
    return true;
}
