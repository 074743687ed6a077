// Per-vertex normals, tangents and baked light, ray tests and ground heights of a triangle mesh.
#include "partitioning/TriangleMesh.h"

#include "partitioning/TriangleMeshGeometry.h"
#include "partitioning/VertexLayer.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr f32 kDegenerateSq = 3e-6f;

// The layer's elements as vectors, or null when it is not a three-float layer of one element per
// vertex (a foreign layer of that name is left alone).
qCVec3* Vec3Elements(qIVertexLayer* layer, u32 count)
{
    if (!layer || layer->GetElementSize() != sizeof(qCVec3) || layer->GetCount() != count)
        return nullptr;
    return static_cast<qCVec3*>(layer->GetData());
}
} // namespace

// The triangle's plane gives the ray parameter, then two barycentric weights decide whether that
// point lies within the edges. t counts in lengths of dir, not in world units, and is written only
// on a hit. The comparisons are negated so that a NaN ends as a miss.
bool IntersectSegmentTriangle(const qCVec3& p0, const qCVec3& dir, const qCVec3& a, const qCVec3& b,
                              const qCVec3& c, bool facingOnly, f32& t)
{
    const qCVec3 e1 = b - a;
    const qCVec3 e2 = c - a;
    const qCVec3 n = e1.Cross(e2);
    // The length of n is twice the triangle's area, so areas of about 1.5e-6 and less are turned
    // away.
    if (!(n.GetSquaredNorm() > 9e-12f) || (n.m_fX == 0.0f && n.m_fY == 0.0f && n.m_fZ == 0.0f))
        return false;
    const f32 d = dir.Dot(n);
    if (!(std::fabs(d) >= 1e-8f))
        return false;
    if (facingOnly && !(d < 0.0f))
        return false;
    // With p0 2 above the plane, a unit normal and dir 4 long straight down, this is -2 / -4 =
    // 0.5.
    const f32 param = -((p0 - a).Dot(n)) / d;
    if (!(param >= 0.0f))
        return false;
    const qCVec3 q = p0 + dir * param - a;
    const f32 g11 = e1.Dot(e1), g12 = e1.Dot(e2), g22 = e2.Dot(e2);
    const f32 h1 = q.Dot(e1), h2 = q.Dot(e2);
    // The Gram determinant with its sign turned. The numerators of u and w are turned the same
    // way, so the signs cancel; u is the weight of b and w that of c.
    const f32 det = g12 * g12 - g11 * g22;
    const double u = (h2 * g12 - h1 * g22) / det;
    const double w = (h1 * g12 - h2 * g11) / det;
    if (!(u >= -0.01 && w >= -0.01 && u <= 1.01 && u + w <= 1.01))
        return false;
    t = param;
    return true;
}

// A vertex ends with the normalised sum of its triangles' unit normals, so a small triangle counts
// as much as a large one. Without triangles the stored normals stay as they are.
void qSTriangleMesh::ComputeNormals()
{
    if (!GetNbTriangles())
        return;
    const u32 count = GetNbVertices();
    for (qSVertex& v : m_vVertices)
        v.m_v3Normal = qCVec3(0.0f, 0.0f, 0.0f);
    for (const qSTriangle& t : m_vTriangles)
    {
        const qCVec3& p0 = m_vVertices[t.m_auIndex[0]].m_v3Position;
        qCVec3 n = (m_vVertices[t.m_auIndex[1]].m_v3Position - p0).Cross(m_vVertices[t.m_auIndex[2]].m_v3Position - p0);
        if (!n.Normalize())
            continue;
        for (u32 k = 0; k < 3; ++k)
            m_vVertices[t.m_auIndex[k]].m_v3Normal += n;
    }
    for (u32 i = 0; i < count; ++i)
        m_vVertices[i].m_v3Normal.Normalize();
}

// Solves the texture directions from two edges and their texture coordinate steps, sums them per
// vertex and normalises. Either layer may be unusable (null); the other is still filled.
void qSTriangleMesh::ComputeTangents()
{
    if (!GetNbTriangles())
        return;
    const u32 count = GetNbVertices();
    qCVec3* tangents = Vec3Elements(GetOrAddVec3Layer(kVertexLayerTangent), count);
    qCVec3* binormals = Vec3Elements(GetOrAddVec3Layer(kVertexLayerBinormal), count);
    // The layers may already hold values from an earlier call, and the sums below must start from
    // zero.
    for (u32 i = 0; i < count; ++i)
    {
        if (tangents)
            tangents[i] = qCVec3(0.0f, 0.0f, 0.0f);
        if (binormals)
            binormals[i] = qCVec3(0.0f, 0.0f, 0.0f);
    }
    for (const qSTriangle& t : m_vTriangles)
    {
        const qSVertex& v0 = m_vVertices[t.m_auIndex[0]];
        const qSVertex& v1 = m_vVertices[t.m_auIndex[1]];
        const qSVertex& v2 = m_vVertices[t.m_auIndex[2]];
        const qCVec3 e1 = v1.m_v3Position - v0.m_v3Position;
        const qCVec3 e2 = v2.m_v3Position - v0.m_v3Position;
        const qCVec2 d1 = v1.m_v2TexCoord - v0.m_v2TexCoord;
        const qCVec2 d2 = v2.m_v2TexCoord - v0.m_v2TexCoord;
        // Edges (1,0,0) and (0,1,0) with steps (1,0) and (0,1) give tangent (-1,0,0) and binormal
        // (0,1,0). The division by the determinant is left out because both are normalised next.
        qCVec3 tangent = e2 * d1.m_fY - e1 * d2.m_fY;
        qCVec3 binormal = e2 * d1.m_fX - e1 * d2.m_fX;
        // Equal texture coordinates at the corners give zero vectors. Such a triangle adds to
        // neither layer, so both sums cover the same triangles.
        if (!tangent.Normalize() || !binormal.Normalize())
            continue;
        for (u32 k = 0; k < 3; ++k)
        {
            if (tangents)
                tangents[t.m_auIndex[k]] += tangent;
            if (binormals)
                binormals[t.m_auIndex[k]] += binormal;
        }
    }
    for (u32 i = 0; i < count; ++i)
    {
        if (tangents && !tangents[i].Normalize())
            tangents[i] = qCVec3(1.0f, 0.0f, 0.0f);
        if (binormals && !binormals[i].Normalize())
            binormals[i] = qCVec3(0.0f, 1.0f, 0.0f);
    }
}

// Multiplies the light into the stored colours, so a second call darkens or tints the result of
// the first. The normals must be up to date, and the length of direction scales the diffuse part.
void qSTriangleMesh::BakeDirectionalLight(const qCVec3& ambient, const qCVec3& diffuse, const qCVec3& direction)
{
    for (qSVertex& v : m_vVertices)
    {
        const f32 d = v.m_v3Normal.Dot(direction);
        f32* channels[3] = {&v.m_cColor.m_fR, &v.m_cColor.m_fG, &v.m_cColor.m_fB};
        const f32 a[3] = {ambient.m_fX, ambient.m_fY, ambient.m_fZ};
        const f32 l[3] = {diffuse.m_fX, diffuse.m_fY, diffuse.m_fZ};
        for (u32 k = 0; k < 3; ++k)
        {
            const f32 c = *channels[k];
            // direction is the way the light travels, so a negative dot product means a lit
            // vertex. Colour 0.5, diffuse 1, ambient 0.2 and d = -0.8 give 0.4 + 0.1 = 0.5.
            if (d < 0.0f)
                *channels[k] = std::fmin(1.0f, c * l[k] * -d + c * a[k]);
            else
                *channels[k] = c * a[k];
        }
    }
}

// Tests both sides of the triangles and keeps the smallest parameter; on a tie the earlier
// triangle stays. hit is untouched on a miss.
bool qSTriangleMesh::RaycastClosest(const qCVec3& p0, const qCVec3& p1, qCVec3& hit) const
{
    const qCVec3 dir = p1 - p0;
    f32 best = FLT_MAX;
    bool found = false;
    for (const qSTriangle& tri : m_vTriangles)
    {
        f32 t;
        if (IntersectSegmentTriangle(p0, dir, m_vVertices[tri.m_auIndex[0]].m_v3Position,
                                     m_vVertices[tri.m_auIndex[1]].m_v3Position,
                                     m_vVertices[tri.m_auIndex[2]].m_v3Position, false, t) &&
            t < best)
        {
            best = t;
            found = true;
        }
    }
    // best may exceed 1, since the ray does not end at p1. From height 10 through 6 to a floor at
    // 0, best is 2.5 and the height 10 * -1.5 + 6 * 2.5 = 0.
    if (found)
        hit = p0 * (1.0f - best) + p1 * best;
    return found;
}

namespace
{
// Stops at the first triangle hit in list order, which need not be the nearest one; RaycastClosest
// walks the whole list for that.
bool RaycastFirstOf(const qSTriangleMesh& mesh, const qCVec3& p0, const qCVec3& p1, bool facing, qCVec3* hit)
{
    const qCVec3 dir = p1 - p0;
    for (const qSTriangle& tri : mesh.m_vTriangles)
    {
        f32 t;
        if (IntersectSegmentTriangle(p0, dir, mesh.m_vVertices[tri.m_auIndex[0]].m_v3Position,
                                     mesh.m_vVertices[tri.m_auIndex[1]].m_v3Position,
                                     mesh.m_vVertices[tri.m_auIndex[2]].m_v3Position, facing, t))
        {
            if (hit)
                *hit = p0 * (1.0f - t) + p1 * t;
            return true;
        }
    }
    return false;
}
} // namespace

bool qSTriangleMesh::RaycastFirst(const qCVec3& p0, const qCVec3& p1, qCVec3& hit) const
{
    return RaycastFirstOf(*this, p0, p1, false, &hit);
}

bool qSTriangleMesh::RaycastFirstFacing(const qCVec3& p0, const qCVec3& p1, qCVec3* hit) const
{
    return RaycastFirstOf(*this, p0, p1, true, hit);
}

// Takes the highest surface under or over (x, z), with the mesh moved by m. When nothing is found,
// out keeps its x and z but its height is -FLT_MAX.
bool qSTriangleMesh::GetGroundHeight(f32 x, f32 z, const qCMatrix4& m, qCVec3& out) const
{
    out.m_fY = -FLT_MAX;
    bool found = false;
    for (const qSTriangle& tri : m_vTriangles)
    {
        qCVec3 w[3];
        for (u32 k = 0; k < 3; ++k)
            w[k] = m.TransformPoint(m_vVertices[tri.m_auIndex[k]].m_v3Position);
        const qCVec3 n = (w[1] - w[0]).Cross(w[2] - w[0]);
        const f32 len = n.GetNorm();
        // Skips triangles of less than 0.05 in area after the transform, and those tilted more
        // than about 84 degrees from the horizontal, as walls.
        if (!(len >= 0.1f) || !(std::fabs(n.m_fY) / len >= 0.1f))
            continue;
        auto edge = [x, z](const qCVec3& a, const qCVec3& b)
        { return (a.m_fZ - b.m_fZ) * (x - b.m_fX) - (a.m_fX - b.m_fX) * (z - b.m_fZ); };
        const f32 e[3] = {edge(w[0], w[1]), edge(w[1], w[2]), edge(w[2], w[0])};
        // Seen from above, the point is inside when it lies on the same side of the three edges.
        // Both signs are accepted because the winding may run either way.
        const bool allBelow = e[0] < 0.01f && e[1] < 0.01f && e[2] < 0.01f;
        const bool allAbove = e[0] >= 0.01f && e[1] >= 0.01f && e[2] >= 0.01f;
        if (!allBelow && !allAbove)
            continue;
        // The margin of 1 keeps the segment from shrinking to nothing on a level triangle. At
        // height 5 it runs from 6 to 4, t is 0.5 and h comes back as 5.
        const f32 top = std::fmax(w[0].m_fY, std::fmax(w[1].m_fY, w[2].m_fY)) + 1.0f;
        const f32 bottom = std::fmin(w[0].m_fY, std::fmin(w[1].m_fY, w[2].m_fY)) - 1.0f;
        const qCVec3 start(x, top, z);
        f32 t;
        // Only a height taken counts as found: a triangle that passes the containment test but
        // misses the vertical segment says nothing about the ground.
        if (!IntersectSegmentTriangle(start, qCVec3(0.0f, bottom - top, 0.0f), w[0], w[1], w[2], false, t))
            continue;
        found = true;
        const f32 h = (1.0f - t) * top + t * bottom;
        if (h > out.m_fY)
            out = qCVec3(x, h, z);
    }
    return found;
}
