// Bounds, convexity, areas, random surface points, attribute fills, hull replacement, skinning
// weights from bone positions and layer removal.
#include "partitioning/TriangleMeshMeasure.h"

#include "maths/Box.h"
#include "maths/Plane.h"
#include "maths/Random.h"
#include "partitioning/SkinnedMesh.h"
#include "partitioning/TriangleMesh.h"
#include "partitioning/VertexLayer.h"
#include "partitioning/hull/QuickHull.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

// Without vertices the inverted start values are handed on. A NaN coordinate fails both
// comparisons and leaves the bounds alone.
void qSTriangleMesh::ComputeBox(qCBox3& out) const
{
    qCVec3 lo(FLT_MAX, FLT_MAX, FLT_MAX);
    qCVec3 hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const qSVertex& v : m_vVertices)
    {
        const qCVec3& p = v.m_v3Position;
        lo = qCVec3(p.m_fX < lo.m_fX ? p.m_fX : lo.m_fX, p.m_fY < lo.m_fY ? p.m_fY : lo.m_fY, p.m_fZ < lo.m_fZ ? p.m_fZ : lo.m_fZ);
        hi = qCVec3(p.m_fX > hi.m_fX ? p.m_fX : hi.m_fX, p.m_fY > hi.m_fY ? p.m_fY : hi.m_fY, p.m_fZ > hi.m_fZ ? p.m_fZ : hi.m_fZ);
    }
    out.Set(lo, hi);
}

// Tests each vertex against the plane of each triangle and stops at the first one more than
// tolerance in front. The cost is triangles times vertices. The normals must point outwards: a
// closed convex mesh wound inwards fails. A mesh without triangles passes.
bool qSTriangleMesh::IsConvex(bool allowDegenerate, f32 tolerance) const
{
    const u32 count = GetNbVertices();
    for (const qSTriangle& t : m_vTriangles)
    {
        qCVec4 plane;
        if (!SetPlaneFromPoints(&plane, m_vVertices[t.m_auIndex[0]].m_v3Position, m_vVertices[t.m_auIndex[1]].m_v3Position,
                                m_vVertices[t.m_auIndex[2]].m_v3Position))
        {
            if (!allowDegenerate)
                return false;
            continue;
        }
        const qCVec3 n(plane.m_fX, plane.m_fY, plane.m_fZ);
        for (u32 j = 0; j < count; ++j)
        {
            // The triangle's own corners lie in its plane, and rounding could put them just in
            // front of it when the tolerance is tiny.
            if (j == t.m_auIndex[0] || j == t.m_auIndex[1] || j == t.m_auIndex[2])
                continue;
            if (n.Dot(m_vVertices[j].m_v3Position) - plane.m_fW > tolerance)
                return false;
        }
    }
    return true;
}

// Half the length of the edges' cross product. The triangle index is not checked here.
f32 qSTriangleMesh::GetTriangleArea(u32 triangle) const
{
    const qSTriangle& t = m_vTriangles[triangle];
    const qCVec3& a = m_vVertices[t.m_auIndex[0]].m_v3Position;
    return 0.5f * (m_vVertices[t.m_auIndex[1]].m_v3Position - a).Cross(m_vVertices[t.m_auIndex[2]].m_v3Position - a).GetNorm();
}

// Fills each gap with the last triangle still kept, so the order of the triangles changes. The
// vertices stay, even those no triangle names any more.
u32 qSTriangleMesh::RemoveSmallTriangles(f32 minimumArea)
{
    u32 end = GetNbTriangles();
    u32 removed = 0;
    for (u32 i = 0; i < end;)
    {
        // i does not move on after a removal, because the triangle moved in has not been measured.
        // Areas 5, 0.1, 3, 0.2 with minimum 1 become 5, 0.2, 3, then 5, 3. An area equal to the
        // minimum stays.
        if (GetTriangleArea(i) < minimumArea)
        {
            m_vTriangles[i] = m_vTriangles[end - 1];
            --end;
            ++removed;
        }
        else
            ++i;
    }
    SetTriangleCount(end);
    return removed;
}

void qSTriangleMesh::GetRandomPointOnTriangle(qCVec3& out, u32 triangle) const
{
    const qSTriangle& t = m_vTriangles[triangle];
    // The square root spreads the points evenly over the area; the plain fraction would crowd them
    // towards corner 0. Fractions 0.25 and 0.5 give s = 0.5 and weights 0.5, 0.25 and 0.25, which
    // sum to 1.
    const f32 s = std::sqrt(qRandFraction1000());
    const f32 r2 = qRandFraction1000();
    out = m_vVertices[t.m_auIndex[0]].m_v3Position * (1.0f - s) + m_vVertices[t.m_auIndex[1]].m_v3Position * (s * (1.0f - r2)) +
          m_vVertices[t.m_auIndex[2]].m_v3Position * (s * r2);
}

void qSTriangleMesh::SetAllTexCoords(const qCVec2& uv)
{
    for (qSVertex& v : m_vVertices)
        v.m_v2TexCoord = uv;
}

void qSTriangleMesh::SetAllColors(const qCColor& colour)
{
    for (qSVertex& v : m_vVertices)
        v.m_cColor = colour;
}

// With fewer than four source vertices this mesh is left unchanged, not emptied.
void qSTriangleMesh::SetConvexHullOf(const qSTriangleMesh& source)
{
    if (source.GetNbVertices() < 4)
        return;
    // The positions are copied, so source may be this mesh itself: its vertices are dropped only
    // after the hull is built.
    std::vector<HullVec3<f32>> points(source.GetNbVertices());
    for (u32 i = 0; i < source.GetNbVertices(); ++i)
    {
        const qCVec3& p = source.m_vVertices[i].m_v3Position;
        points[i] = {p.m_fX, p.m_fY, p.m_fZ};
    }
    QuickHull<f32> builder;
    const ConvexHull<f32> hull = builder.computeConvexHull(points, true, false, 0.0001f);
    const PointView<f32>& vertices = hull.getVertexBuffer();
    const std::vector<size_t>& indices = hull.getIndexBuffer();
    // The layers follow the vertex count, so that each keeps one element per vertex.
    SetVertexCount(0);
    SetVertexCount(u32(vertices.size()));
    // Only positions come from the hull; normals, colours and texture coordinates are not carried
    // over from source.
    for (u32 i = 0; i < vertices.size(); ++i)
        m_vVertices[i].m_v3Position = qCVec3(vertices[i].x, vertices[i].y, vertices[i].z);
    // The indices count within the hull's own vertex buffer, not within source's vertices.
    SetTriangleCount(u32(indices.size() / 3));
    for (u32 t = 0; t < indices.size() / 3; ++t)
        for (u32 k = 0; k < 3; ++k)
            m_vTriangles[t].m_auIndex[k] = u32(indices[3 * t + k]);
}

namespace
{
// A bone's index kept beside its distance, so that it survives the sort.
struct SBoneDistance
{
    u32 m_uBone;
    f32 m_fDistance;
};

// Weights fall with 1 / distance^exponent over the nearest bones and are scaled to sum to 1:
// distances 1 and 2 with exponent 2 give 1 and 0.25, then 0.8 and 0.2. out needs one element per
// vertex, and influences may exceed neither 4 nor the bone count; ComputeSkinningWeights sees to
// both.
template <class TIndex>
void WriteSkinningWeights(qSTSkinningWeights<TIndex>* out, const qSTriangleMesh& mesh, const qCTVector<qCVec3>& bones,
                          f32 exponent, u32 influences)
{
    std::vector<SBoneDistance> pairs(bones.GetCount());
    for (u32 i = 0; i < mesh.GetNbVertices(); ++i)
    {
        const qCVec3& p = mesh.m_vVertices[i].m_v3Position;
        // Refilled in bone order for each vertex, so the stable sort gives equal distances to the
        // lower bone index.
        for (u32 b = 0; b < bones.GetCount(); ++b)
            pairs[b] = {b, (bones[b] - p).GetNorm()};
        // Ascending distance; a NaN distance sorts last so the order stays a strict weak one.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const SBoneDistance& a, const SBoneDistance& b)
                         { return a.m_fDistance < b.m_fDistance || (std::isnan(b.m_fDistance) && !std::isnan(a.m_fDistance)); });
        qSTSkinningWeights<TIndex>& w = out[i];
        // Slots past the influences in use must read as bone 0 with no weight.
        for (u32 k = 0; k < 4; ++k)
        {
            w.m_auBones[k] = 0;
            w.m_afWeights[k] = 0.0f;
        }
        // Also the case without bones, where pairs is empty and pairs[0] must not be read.
        if (!influences)
            continue;
        if (pairs[0].m_fDistance == 0.0f)
        {
            // On the bone point itself: 1 / 0 would make every weight meaningless.
            w.m_auBones[0] = TIndex(pairs[0].m_uBone);
            w.m_afWeights[0] = 1.0f;
            continue;
        }
        f32 sum = 0.0f;
        for (u32 k = 0; k < influences; ++k)
        {
            w.m_auBones[k] = TIndex(pairs[k].m_uBone);
            w.m_afWeights[k] = 1.0f / std::pow(pairs[k].m_fDistance, exponent);
            sum += w.m_afWeights[k];
        }
        // The sum is 0 when the powers of far distances overflow to infinity; the weights then
        // stay 0 instead of becoming 0 / 0.
        for (u32 k = 0; k < influences; ++k)
            w.m_afWeights[k] = sum > 0.0f ? w.m_afWeights[k] / sum : 0.0f;
    }
}
} // namespace

void qSTriangleMesh::ComputeSkinningWeights(const qCTVector<qCVec3>& bones, f32 exponent, u32 influences)
{
    qIVertexLayer* layer = GetOrAddSkinningLayer();
    // A layer of another length would be written past its end, or be left partly filled.
    if (!layer || layer->GetCount() != GetNbVertices())
        return;
    // At most four slots, and never more influences than bones.
    influences = std::min({influences, 4u, bones.GetCount()});
    // The element type depends on how wide the layer stores its bone indices; a layer of any other
    // width is left as it is.
    switch (GetSkinningIndexBits(layer))
    {
    case 8:
        WriteSkinningWeights(static_cast<qSSkinningWeights8*>(layer->GetData()), *this, bones, exponent, influences);
        break;
    case 16:
        WriteSkinningWeights(static_cast<qSSkinningWeights16*>(layer->GetData()), *this, bones, exponent, influences);
        break;
    default:
        break;
    }
}

qIVertexLayer* qSTriangleMesh::FindSkinningLayer() const
{
    return FindVertexLayer(kVertexLayerSkinning);
}

void qSTriangleMesh::DeleteVertexLayerByName(const qCTStringRef<qChar>& name)
{
    if (qIVertexLayer* layer = FindVertexLayer(name))
        DeleteVertexLayer(layer);
}

// Deletes the layer only if this mesh lists it, and takes it off the list first. Pointers to it
// held elsewhere are dead afterwards.
void qSTriangleMesh::DeleteVertexLayer(qIVertexLayer* layer)
{
    for (u32 i = 0; i < m_vLayers.GetCount(); ++i)
        if (m_vLayers[i] == layer)
        {
            m_vLayers.RemoveAt(i);
            delete layer;
            return;
        }
}

// Works like IntersectSegmentTriangle but takes a second point instead of a direction and tells
// the kinds of miss apart. t is written only when the result is 1.
int IntersectRayTriangle(const qCVec3& origin, const qCVec3& through, const qCVec3& a, const qCVec3& b, const qCVec3& c,
                         f32& t)
{
    const qCVec3 e1 = b - a;
    const qCVec3 e2 = c - a;
    const qCVec3 n = e1.Cross(e2);
    // Only an exactly zero normal counts as degenerate here, so very thin triangles go on to the
    // tests below.
    if (n.m_fX == 0.0f && n.m_fY == 0.0f && n.m_fZ == 0.0f)
        return -1;
    const qCVec3 d = through - origin;
    const f32 denominator = d.Dot(n);
    const f32 numerator = -((origin - a).Dot(n));
    // For a ray parallel to the plane, a zero numerator means that the origin lies in it. Whether
    // the ray then touches the triangle itself is not worked out.
    if (std::fabs(denominator) < 0.00000001f)
        return numerator == 0.0f ? 2 : 0;
    const f32 param = numerator / denominator;
    if (!(param >= 0.0f))
        return 0;
    const qCVec3 q = origin + d * param - a;
    const f32 g11 = e1.Dot(e1), g12 = e1.Dot(e2), g22 = e2.Dot(e2);
    const f32 h1 = q.Dot(e1), h2 = q.Dot(e2);
    const f32 det = g11 * g22 - g12 * g12;
    // u is the weight of b and v that of c; a has the remaining 1 - u - v.
    const f32 u = (h1 * g22 - h2 * g12) / det;
    const f32 v = (h2 * g11 - h1 * g12) / det;
    if (!(u >= -0.01f && u <= 1.01f) || !(v >= -0.01f && u + v <= 1.01f))
        return 0;
    t = param;
    return 1;
}
