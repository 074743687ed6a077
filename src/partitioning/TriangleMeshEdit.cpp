// Building and editing operations of qSTriangleMesh (TriangleMesh.h).
#include "partitioning/TriangleMesh.h"

#include "maths/Line.h"
#include "partitioning/VertexLayer.h"

#include <cmath>
#include <cstring>

namespace
{
qSTriangle Tri(u32 a, u32 b, u32 c)
{
    return qSTriangle{{a, b, c}};
}

// A layer of the same kind and name as source, empty.
qIVertexLayer* MakeLayerLike(const qIVertexLayer& source)
{
    // The layer is made through the source's meta class, so it has the same concrete kind. The
    // result is null when there is no meta class or no instance comes back, and callers test for
    // that. The caller owns the new layer and has to size it.
    const qIMetaClass* meta = source.GetMetaClass();
    auto* layer = meta ? static_cast<qIVertexLayer*>(static_cast<qIBase*>(meta->CreateInstance())) : nullptr;
    if (layer)
        layer->SetName(source.GetName());
    return layer;
}

// Tests the six off-diagonal terms of the upper 3 x 3 part for exact zero. The translation in row
// 3 is not looked at, so a scale with a translation passes, while a rotation that leaves even a
// tiny sine term does not.
bool IsAxisScaleOnly(const qCMatrix4& m)
{
    const f32(&a)[4][4] = m.m_af;
    return a[0][1] == 0.0f && a[0][2] == 0.0f && a[1][0] == 0.0f && a[1][2] == 0.0f && a[2][0] == 0.0f &&
           a[2][1] == 0.0f;
}

// The path's horizontal side normal at point h; where it has none (a vertical or doubled point, a
// single point) world X stands in, so that the ring still has a width.
qCVec3 SideDirection(const qCLine3d& path, u32 h)
{
    qCVec3 side;
    if (path.GetPointCount() >= 2 && path.GetVertexNormalXZ(h, &side))
        return side;
    return qCVec3(1.0f, 0.0f, 0.0f);
}

// Where p lies on the segment from x to y, as a fraction of its length, or -1 when it is not on
// it. With x = (0,0,0), y = (4,0,0) and p = (1,0,0), d1 is 1 and d2 is 3, so the result is 0.25.
f32 SegmentParameter(const qCVec3& p, const qCVec3& x, const qCVec3& y)
{
    const f32 length = (y - x).GetNorm();
    const f32 d1 = (p - x).GetNorm();
    const f32 d2 = (p - y).GetNorm();
    // A point exactly on an end would divide by zero below. It reports -1, so an edge is not split
    // at a corner it already has.
    if (!(d1 > 0.0f) || !(d2 > 0.0f))
        return -1.0f;
    const f32 dot = ((p - x) / d1).Dot((p - y) / d2);
    // Between the ends the two directions oppose each other and the dot product is near -1; 0.99
    // allows about 8 degrees of bend. Beyond an end it is near +1, but then one distance exceeds
    // the length: p = (5,0,0) on the edge above has d1 = 5 against 4.
    if (std::fabs(dot) > 0.99f && d1 < length && d2 < length)
        return d1 / length;
    return -1.0f;
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Primitives

qSVertex* qSTriangleMesh::AddTriangle()
{
    // The count is read before anything is appended, because it is the index the first new vertex
    // will get. The triangle briefly points past the vertex count until AddVertices returns.
    const u32 v = GetNbVertices();
    *AddTriangles(1) = Tri(v, v + 1, v + 2);
    return AddVertices(3);
}

qSVertex* qSTriangleMesh::AddTriangle(const qCVec3& a, const qCVec3& b, const qCVec3& c)
{
    // Only the positions are filled in; the other fields stay zeroed for the caller.
    qSVertex* first = AddTriangle();
    first[0].m_v3Position = a;
    first[1].m_v3Position = b;
    first[2].m_v3Position = c;
    return first;
}

qSVertex* qSTriangleMesh::AddQuad()
{
    // The four vertices run around the outline, and both triangles share the diagonal from the
    // first to the third.
    const u32 v = GetNbVertices();
    qSTriangle* t = AddTriangles(2);
    t[0] = Tri(v, v + 1, v + 2);
    t[1] = Tri(v + 2, v + 3, v);
    return AddVertices(4);
}

// The winding is the reverse of AddQuad's: for the first quad (0,2,1) and (2,0,3) against (0,1,2)
// and (2,3,0). Callers that switch between the two must reverse their corner order. For n = 0
// nothing is appended and the result is null.
qSVertex* qSTriangleMesh::AddQuads(u32 n)
{
    const u32 v = GetNbVertices();
    qSTriangle* t = AddTriangles(2 * n);
    for (u32 k = 0; k < n; ++k)
    {
        const u32 q = v + 4 * k;
        t[2 * k] = Tri(q, q + 2, q + 1);
        t[2 * k + 1] = Tri(q + 2, q, q + 3);
    }
    return AddVertices(4 * n);
}

qSVertex* qSTriangleMesh::AddFan(u32 n)
{
    const u32 v = GetNbVertices();
    if (n > 2)
    {
        // All triangles share the first vertex: n = 5 gives (v,v+1,v+2), (v,v+2,v+3) and
        // (v,v+3,v+4). With n of 1 or 2 only vertices are added.
        qSTriangle* t = AddTriangles(n - 2);
        for (u32 k = 0; k + 2 < n; ++k)
            t[k] = Tri(v, v + k + 1, v + k + 2);
    }
    return AddVertices(n);
}

// Vertices come in pairs, one pair per rung, and neighbouring quads share a rung. The caller
// provides room for 2 triangles per quad, or 4 when double-sided. For first = 0 the first quad is
// (0,1,2) and (2,1,3), which wind the same way.
void qSTriangleMesh::WriteStripTriangles(qSTriangle* out, u32 first, u32 quadCount, bool doubleSided)
{
    for (u32 k = 0; k < quadCount; ++k)
    {
        const u32 b = first + 2 * k;
        *out++ = Tri(b, b + 1, b + 2);
        // The back face uses the same three vertices in reverse order, so both sides share normals
        // and texture coordinates.
        if (doubleSided)
            *out++ = Tri(b + 2, b + 1, b);
        *out++ = Tri(b + 2, b + 1, b + 3);
        if (doubleSided)
            *out++ = Tri(b + 3, b + 1, b + 2);
    }
}

qSVertex* qSTriangleMesh::MakeStrip(u32 quadCount)
{
    // 2 * quadCount + 2 vertices must stay within 32 bits.
    if (quadCount > 0x7FFFFFFEu)
        quadCount = 0x7FFFFFFEu;
    // The strip replaces the mesh's counts instead of appending, which is why its triangles start
    // at vertex 0. At the clamp limit the count is 2 * 0x7FFFFFFE + 2 = 0xFFFFFFFE. Zero quads
    // still leave one rung of 2 vertices.
    SetVertexCount(2 * quadCount + 2);
    WriteStripTriangles(SetTriangleCount(2 * quadCount), 0, quadCount, false);
    return m_vVertices.GetData();
}

qSVertex* qSTriangleMesh::AddQuadStrip(u32 n, bool doubleSided)
{
    // The sums are done in 64 bits, so they cannot wrap before the test, and the test comes before
    // the first append, so a refusal leaves the mesh unchanged. Three quads need 6 triangles, or
    // 12 when double-sided, and 8 vertices.
    const u64 triangles = u64(n) * (doubleSided ? 4 : 2);
    const u64 vertices = 2 * u64(n) + 2;
    if (GetNbTriangles() + triangles > 0xFFFFFFFFull || GetNbVertices() + vertices > 0xFFFFFFFFull)
        return nullptr;
    const u32 first = GetNbVertices();
    if (n)
        WriteStripTriangles(AddTriangles(u32(triangles)), first, n, doubleSided);
    return AddVertices(u32(vertices));
}

qSVertex* qSTriangleMesh::AddQuadXY(const qCVec3& centre, const qCVec2& halfSize, f32 angle)
{
    qSVertex* v = AddQuad();
    const f32 hx = halfSize.m_fX;
    const f32 hy = halfSize.m_fY;
    const f32 corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    // The angle is in radians and turns X towards Y: a quarter turn takes the corner offset (2,1)
    // to (-1,2). Zero is handled apart, so unrotated corners are plain sums without a rotation
    // step. The quad lies in the plane z = 0.
    const f32 c = angle == 0.0f ? 1.0f : std::cos(angle);
    const f32 s = angle == 0.0f ? 0.0f : std::sin(angle);
    for (u32 i = 0; i < 4; ++i)
    {
        const f32 dx = corners[i][0];
        const f32 dy = corners[i][1];
        if (angle == 0.0f)
            v[i].m_v3Position = qCVec3(centre.m_fX + dx, centre.m_fY + dy, 0.0f);
        else
            v[i].m_v3Position = qCVec3(centre.m_fX + dx * c - dy * s, centre.m_fY + dx * s + dy * c, 0.0f);
    }
    return v;
}

qSVertex* qSTriangleMesh::AddQuadXYWithUV(const qCVec3& centre, const qCVec2& halfSize, const qCVec4& uv, f32 angle)
{
    qSVertex* v = AddQuadXY(centre, halfSize, angle);
    // uv holds two opposite corners: x and y belong to the corner at minus halfSize, z and w to
    // the one at plus halfSize. The order follows the corner table in AddQuadXY.
    v[0].m_v2TexCoord = qCVec2(uv.m_fX, uv.m_fY);
    v[1].m_v2TexCoord = qCVec2(uv.m_fZ, uv.m_fY);
    v[2].m_v2TexCoord = qCVec2(uv.m_fZ, uv.m_fW);
    v[3].m_v2TexCoord = qCVec2(uv.m_fX, uv.m_fW);
    return v;
}

qSVertex* qSTriangleMesh::AppendTriangleList(const qCTVector<qSVertex>& vertices)
{
    const u32 n = vertices.GetCount();
    if (n == 0)
        return nullptr;
    const u32 v = GetNbVertices();
    // The count was taken before this growth and the source pointer is fetched after it, so the
    // mesh's own vertex vector can be passed too.
    qSVertex* first = AppendZeroedVertices(n);
    std::memcpy(static_cast<void*>(first), vertices.GetData(), sizeof(qSVertex) * n);
    // Three vertices in a row make one triangle. With 7 vertices there are 2 triangles and the
    // last vertex stays unreferenced; below 3 AddTriangles returns null and no triangle is
    // written.
    if (qSTriangle* t = AddTriangles(n / 3))
        for (u32 i = 0; i < n / 3; ++i)
            t[i] = Tri(v + 3 * i, v + 3 * i + 1, v + 3 * i + 2);
    return m_vVertices.GetData() + v;
}

// -------------------------------------------------------------------------------------------------
// Vertex copies

void qSTriangleMesh::CopyVertex(u32 dst, u32 src)
{
    m_vVertices[dst] = m_vVertices[src];
    for (qIVertexLayer* layer : m_vLayers)
        if (layer)
            layer->CopyElements(dst, *layer, src, 1);
}

void qSTriangleMesh::CopyVertexFrom(u32 dst, const qSTriangleMesh& other, u32 src)
{
    m_vVertices[dst] = other.m_vVertices[src];
    // Layers are paired by position in the list, not by name. Both meshes therefore need the same
    // layer kinds in the same order, as CopyFrom leaves them; surplus layers on either side are
    // not touched.
    const u32 pairs = m_vLayers.GetCount() < other.m_vLayers.GetCount() ? m_vLayers.GetCount() : other.m_vLayers.GetCount();
    for (u32 i = 0; i < pairs; ++i)
        if (m_vLayers[i] && other.m_vLayers[i])
            m_vLayers[i]->CopyElements(dst, *other.m_vLayers[i], src, 1);
}

// -------------------------------------------------------------------------------------------------
// Combining meshes

void qSTriangleMesh::AppendTransformed(const qSTriangleMesh& other, const qCMatrix4& m)
{
    // Appending a mesh to itself reads from a copy: the vectors move as they grow.
    if (&other == this)
    {
        const qSTriangleMesh copy(other);
        AppendTransformed(copy, m);
        return;
    }
    const u32 v = GetNbVertices();
    const u32 t = GetNbTriangles();
    const u32 ov = other.GetNbVertices();
    const u32 ot = other.GetNbTriangles();
    // This mesh's own layers grow along with the vertices, but the layer data of other is not
    // carried over here; AppendCopies does that.
    SetVertexCount(v + ov);
    SetTriangleCount(t + ot);
    if (ov)
        std::memcpy(static_cast<void*>(m_vVertices.GetData() + v), other.m_vVertices.GetData(), sizeof(qSVertex) * ov);
    // Indices shift by the old vertex count: with 10 vertices present, (0,1,2) becomes (10,11,12).
    for (u32 i = 0; i < ot; ++i)
        for (u32 c = 0; c < 3; ++c)
            m_vTriangles[t + i].m_auIndex[c] = other.m_vTriangles[i].m_auIndex[c] + v;

    const f32(&a)[4][4] = m.m_af;
    // A scale with a translation, the common placement case, needs no full matrix product and
    // leaves the normals as copied.
    const bool scaleOnly = IsAxisScaleOnly(m);
    const bool unit = a[0][0] == 1.0f && a[1][1] == 1.0f && a[2][2] == 1.0f;
    for (u32 i = v; i < v + ov; ++i)
    {
        qSVertex& vertex = m_vVertices[i];
        qCVec3& p = vertex.m_v3Position;
        if (scaleOnly)
        {
            if (!unit)
                p = qCVec3(p.m_fX * a[0][0], p.m_fY * a[1][1], p.m_fZ * a[2][2]);
            p += qCVec3(a[3][0], a[3][1], a[3][2]);
        }
        else
        {
            p = m.TransformPoint(p);
            // The normal goes through m itself, not through a normal matrix as in AppendInstances;
            // normalising takes a uniform scale out again.
            vertex.m_v3Normal = m.TransformDirection(vertex.m_v3Normal);
            vertex.m_v3Normal.Normalize();
        }
    }
}

void qSTriangleMesh::AppendCopies(const qSTriangleMesh& other, u32 copies, bool skipLayers)
{
    if (&other == this)
    {
        const qSTriangleMesh copy(other);
        AppendCopies(copy, copies, skipLayers);
        return;
    }
    // Gives this mesh the layers that only other has, found by name. The search runs only when the
    // layer counts differ, and a layer whose kind cannot be created is left out.
    if (!skipLayers && m_vLayers.GetCount() != other.m_vLayers.GetCount())
        for (const qIVertexLayer* source : other.m_vLayers)
            if (source && !FindVertexLayer(source->GetName()))
                if (qIVertexLayer* layer = MakeLayerLike(*source))
                {
                    // The new layer starts at the current vertex count, so that the SetVertexCount
                    // below grows it in step with the others.
                    layer->SetCount(GetNbVertices());
                    m_vLayers.Append(layer);
                }

    const u32 v = GetNbVertices();
    const u32 t = GetNbTriangles();
    const u32 ov = other.GetNbVertices();
    const u32 ot = other.GetNbTriangles();
    SetVertexCount(v + copies * ov);
    SetTriangleCount(t + copies * ot);
    for (u32 k = 0; k < copies; ++k)
    {
        // Copy k starts after the old vertices and k earlier copies: with v = 100 and ov = 20,
        // copy 2 starts at 140. The same base offsets its triangle indices.
        const u32 base = v + k * ov;
        if (ov)
            std::memcpy(static_cast<void*>(m_vVertices.GetData() + base), other.m_vVertices.GetData(),
                        sizeof(qSVertex) * ov);
        for (u32 i = 0; i < ot; ++i)
            for (u32 c = 0; c < 3; ++c)
                m_vTriangles[t + k * ot + i].m_auIndex[c] = other.m_vTriangles[i].m_auIndex[c] + base;
    }
    // Done after SetVertexCount, since the target elements must exist. Layers are matched by name,
    // and a source layer without a counterpart is passed over.
    if (!skipLayers)
        for (const qIVertexLayer* source : other.m_vLayers)
            if (source)
                if (qIVertexLayer* layer = FindVertexLayer(source->GetName()))
                    for (u32 k = 0; k < copies; ++k)
                        layer->CopyElements(v + k * ov, *source, 0, ov);
    // The names are replaced, not merged, even when the layers are skipped.
    m_vNames = other.m_vNames;
}

void qSTriangleMesh::AppendInstances(const qSTriangleMesh& other, const qCMatrix4* matrices, u32 count, bool skipLayers)
{
    if (&other == this)
    {
        const qSTriangleMesh copy(other);
        AppendInstances(copy, matrices, count, skipLayers);
        return;
    }
    const u32 v = GetNbVertices();
    const u32 ov = other.GetNbVertices();
    // The copies are appended untransformed first, then each instance's vertex range is
    // transformed in place with its own matrix.
    AppendCopies(other, count, skipLayers);
    qIVertexLayer* frames[2] = {nullptr, nullptr};
    if (!skipLayers)
    {
        // Looked up after AppendCopies, which may just have added these layers.
        frames[0] = FindVertexLayer(kVertexLayerTangent);
        frames[1] = FindVertexLayer(kVertexLayerBinormal);
    }
    for (u32 k = 0; k < count; ++k)
    {
        const qCMatrix4& m = matrices[k];
        qCMatrix4 normalMatrix;
        // The normal matrix keeps normals perpendicular under uneven scale. With scale (2,1,1) the
        // normal (1,1,0) becomes (0.5,1,0) and the surface direction (1,-1,0) becomes (2,-1,0);
        // their dot product is still 0.
        MakeNormalMatrix(normalMatrix, m);
        for (u32 i = v + k * ov; i < v + (k + 1) * ov; ++i)
        {
            qSVertex& vertex = m_vVertices[i];
            vertex.m_v3Position = m.TransformPoint(vertex.m_v3Position);
            vertex.m_v3Normal = normalMatrix.TransformDirection(vertex.m_v3Normal);
            vertex.m_v3Normal.Normalize();
        }
        // The data is read as qCVec3 below, so a layer of another element size, or one too short
        // for this instance, is left alone.
        for (qIVertexLayer* layer : frames)
            if (layer && layer->GetElementSize() == sizeof(qCVec3) && layer->GetCount() >= v + (k + 1) * ov)
            {
                auto* data = static_cast<qCVec3*>(layer->GetData());
                for (u32 i = v + k * ov; i < v + (k + 1) * ov; ++i)
                {
                    data[i] = normalMatrix.TransformDirection(data[i]);
                    data[i].Normalize();
                }
            }
    }
}

// -------------------------------------------------------------------------------------------------
// Editing

void qSTriangleMesh::SplitEdge(u32 a, u32 b, u32 m)
{
    // The count is fixed before the loop, so the halves appended below are not visited again.
    const u32 count = GetNbTriangles();
    for (u32 i = 0; i < count; ++i)
    {
        // A copy, because AddTriangles may move the vector while the old indices are still needed.
        const qSTriangle t = m_vTriangles[i];
        for (u32 e = 0; e < 3; ++e)
        {
            const u32 p = t.m_auIndex[e];
            const u32 q = t.m_auIndex[(e + 1) % 3];
            // The edge matches in either direction, so both neighbours that share it are split at
            // the same vertex and no gap opens.
            if (!((p == a && q == b) || (p == b && q == a)))
                continue;
            if (p != q)
            {
                // Both halves keep the winding. Splitting edge 0-1 of (0,1,2) at vertex 3 appends
                // (2,3,1) and turns the old triangle into (2,0,3).
                const u32 r = t.m_auIndex[(e + 2) % 3];
                *AddTriangles(1) = Tri(r, m, q);
                m_vTriangles[i] = Tri(r, p, m);
            }
            break;
        }
    }
}

void qSTriangleMesh::SplitEdgeAt(u32 a, u32 b, const qCVec3& position)
{
    AddVertices(1)->m_v3Position = position;
    // The vertex has to exist before the split, which refers to it as the last index. It carries
    // only a position; its other fields and layer elements are new.
    SplitEdge(a, b, GetNbVertices() - 1);
}

void qSTriangleMesh::InsertPointOnEdges(const qCVec3& p)
{
    const u32 count = GetNbTriangles();
    for (u32 i = 0; i < count; ++i)
    {
        // Read afresh on each turn, since a split made for an earlier triangle may already have
        // changed this one. It then has p as a corner, SegmentParameter gives -1 for the edges
        // there, and no second vertex is added for a shared edge.
        const qSTriangle t = m_vTriangles[i];
        const qCVec3 A = m_vVertices[t.m_auIndex[0]].m_v3Position;
        const qCVec3 B = m_vVertices[t.m_auIndex[1]].m_v3Position;
        const qCVec3 C = m_vVertices[t.m_auIndex[2]].m_v3Position;
        const qCVec3* ends[3][2] = {{&A, &B}, {&B, &C}, {&C, &A}};
        for (u32 e = 0; e < 3; ++e)
        {
            const f32 s = SegmentParameter(p, *ends[e][0], *ends[e][1]);
            // Moves on until an edge contains p; the last edge falls through to the range test,
            // which rejects -1.
            if (e < 2 && !(s > 0.0f))
                continue;
            // Points within one percent of an end are not inserted, which avoids sliver triangles.
            // The search still stops at that edge.
            if (s > 0.01f && s < 0.99f)
                SplitEdgeAt(t.m_auIndex[e], t.m_auIndex[(e + 1) % 3], p);
            break;
        }
    }
}

void qSTriangleMesh::Unweld()
{
    const u32 t = GetNbTriangles();
    if (t == 0)
        return;
    qSTriangleMesh old;
    // The old contents move out whole, leaving this mesh empty to be rebuilt; old deletes the
    // former layers when it goes out of scope.
    old.MoveFrom(*this);
    for (const qIVertexLayer* source : old.m_vLayers)
        if (source)
            if (qIVertexLayer* layer = MakeLayerLike(*source))
                m_vLayers.Append(layer);
    // Runs after the layers are recreated, so that they are sized too. Two triangles sharing an
    // edge go from 4 vertices to 6, and vertices that no triangle uses disappear.
    SetVertexCount(3 * t);
    SetTriangleCount(t);
    for (u32 j = 0; j < t; ++j)
    {
        const qSTriangle tri = old.m_vTriangles[j];
        m_vTriangles[j] = Tri(3 * j, 3 * j + 1, 3 * j + 2);
        for (u32 c = 0; c < 3; ++c)
        {
            const u32 src = tri.m_auIndex[c];
            // A corner whose index is out of range keeps its zeroed vertex.
            if (src >= old.GetNbVertices())
                continue;
            m_vVertices[3 * j + c] = old.m_vVertices[src];
            // k advances only for layers that are present, because null entries were given no
            // counterpart above.
            for (u32 i = 0, k = 0; i < old.m_vLayers.GetCount(); ++i)
                if (old.m_vLayers[i])
                    m_vLayers[k++]->CopyElements(3 * j + c, *old.m_vLayers[i], src, 1);
        }
    }
    // The bone names stay with the old contents.
}

bool qSTriangleMesh::HasUnsharedVertices() const
{
    qCTVector<u8> used;
    used.Resize(GetNbVertices());
    for (const qSTriangle& t : m_vTriangles)
    {
        // All three corners are tested before any is marked, so a triangle that repeats its own
        // index does not count as sharing. (0,1,2) followed by (2,1,3) returns false at the second
        // triangle.
        for (u32 c = 0; c < 3; ++c)
            if (t.m_auIndex[c] < used.GetCount() && used[t.m_auIndex[c]])
                return false;
        for (u32 c = 0; c < 3; ++c)
            if (t.m_auIndex[c] < used.GetCount())
                used[t.m_auIndex[c]] = 1;
    }
    return true;
}

u32 qSTriangleMesh::RemoveUnusedVertices()
{
    const u32 n = GetNbVertices();
    // The map serves twice: first it flags used vertices with 1, then it holds each vertex's new
    // index. If 0, 2 and 4 of five vertices are used, they map to 0, 1 and 2, and the result is 2.
    qCTVector<u32> map;
    map.Resize(n);
    for (const qSTriangle& t : m_vTriangles)
        for (u32 c = 0; c < 3; ++c)
            if (t.m_auIndex[c] < n)
                map[t.m_auIndex[c]] = 1;
    u32 used = 0;
    for (u32 i = 0; i < n; ++i)
    {
        if (!map[i])
        {
            map[i] = 0xFFFFFFFFu;
            continue;
        }
        // Compacting in place works because the target is never above i, so only elements already
        // moved or dropped are overwritten.
        if (used != i)
        {
            m_vVertices[used] = m_vVertices[i];
            // Every layer moves its elements with the same map.
            for (qIVertexLayer* layer : m_vLayers)
                if (layer)
                    layer->CopyElements(used, *layer, i, 1);
        }
        map[i] = used++;
    }
    // The surplus is cut off only after the elements have moved down; this shortens the layers as
    // well.
    SetVertexCount(used);
    for (qSTriangle& t : m_vTriangles)
        for (u32 c = 0; c < 3; ++c)
            if (t.m_auIndex[c] < n)
                t.m_auIndex[c] = map[t.m_auIndex[c]];
    return n - used;
}

// -------------------------------------------------------------------------------------------------
// Swept and bent geometry

void qSTriangleMesh::BuildSweep(const qCLine3d& profile, const qCLine3d& path, const qCTVector<f32>& scales)
{
    const u32 P = profile.GetPointCount();
    const u32 L = path.GetPointCount();
    if (P == 0 || L == 0)
    {
        m_vVertices.Clear();
        m_vTriangles.Clear();
        return;
    }
    // Segments along the path and across the profile; closing adds the one back to the start. A
    // closed path of 4 points with an open profile of 3 gives c = 4 and d = 2, hence 5 rings, 15
    // vertices and 16 triangles.
    const u32 c = path.m_bClosed ? L : L - 1;
    const u32 d = profile.m_bClosed ? P : P - 1;
    // Counts that would wrap 32 bits build nothing.
    if (u64(P) * (c + 1) > 0xFFFFFFFFull || u64(d) * c * 2 > 0xFFFFFFFFull)
        return;
    SetVertexCount(P * (c + 1));
    SetTriangleCount(d * c * 2);

    const qCVec3* H = path.m_v3Points.GetData();
    const qCVec3* prof = profile.m_v3Points.GetData();
    f32 length = path.GetLength();
    if (path.m_bClosed)
        length += (H[0] - H[L - 1]).GetNorm();
    // u is stretched to end on a whole number, so a repeating texture meets itself at the seam of
    // a closed path. A length of 7.6 runs from 0 to 8.
    const f32 R = std::round(length);
    f32 u = 0.0f;
    for (u32 i = 0; i <= c; ++i)
    {
        // On a closed path the last ring falls on point 0 again, but has its own vertices, because
        // its u differs from the first ring's.
        const u32 h = i % L;
        if (i > 0 && length > 0.0f)
            u += (H[i - 1] - H[h]).GetNorm() / length * R;
        const qCVec3 side = SideDirection(path, h);
        // Scales belong to path points; points beyond the end of the list use 1.
        const f32 s = h < scales.GetCount() ? scales[h] : 1.0f;
        f32 w = 0.0f;
        for (u32 j = 0; j < P; ++j)
        {
            if (j > 0)
                w += s * (prof[j] - prof[j - 1]).GetNorm();
            const f32 px = prof[j].m_fX;
            const f32 py = prof[j].m_fY;
            qSVertex& v = m_vVertices[i * P + j];
            // The profile's x goes along the horizontal side and its y straight up, so rings stay
            // upright even where the path climbs.
            v.m_v3Position = qCVec3(px * side.m_fX * s + H[h].m_fX, py * s + H[h].m_fY, px * side.m_fZ * s + H[h].m_fZ);
            v.m_v2TexCoord = qCVec2(u, w);
            v.m_cColor.m_fR = u;
            v.m_cColor.m_fG = 0.0f;
            v.m_cColor.m_fB = w;
        }
    }
    u32 at = 0;
    for (u32 j = 0; j < c; ++j)
    {
        const u32 p0 = j * P;
        const u32 p1 = (j + 1) * P;
        for (u32 q = 0; q < d; ++q)
        {
            // The wrap matters only for a closed profile; an open one stops before its last point.
            // With P = 3 the first quad is (0,3,1) and (1,3,4).
            const u32 qn = (q + 1) % P;
            m_vTriangles[at++] = Tri(p0 + q, p1 + q, p0 + qn);
            m_vTriangles[at++] = Tri(p0 + qn, p1 + q, p1 + qn);
        }
    }
}

void qSTriangleMesh::BendAlongLine(const qSTriangleMesh& source, const qCLine3d& path, f32 offset, qSLinePathCache* cache)
{
    // Remembered before the append, so that only the new vertices are bent and existing ones stay
    // put.
    const u32 first = GetNbVertices();
    AppendCopies(source, 1, false);
    const qCTVector<f32>* lengths = nullptr;
    if (cache)
    {
        // The cache is recognised by the path's address alone. A caller that edits the points of
        // the same path object has to reset m_pLine, or the old lengths are used.
        if (cache->m_pLine != &path)
        {
            cache->m_pLine = &path;
            cache->m_vSegmentLengths.Clear();
            path.GetSegmentLengths(&cache->m_vSegmentLengths);
        }
        lengths = &cache->m_vSegmentLengths;
    }
    for (u32 i = first; i < GetNbVertices(); ++i)
    {
        qSVertex& v = m_vVertices[i];
        const qCVec3 p = v.m_v3Position;
        const qCVec3 n = v.m_v3Normal;
        qCVec3 point;
        qCVec3 forward(1.0f, 0.0f, 0.0f);
        // The source's x is a distance along the path, its y the height and its z the sideways
        // offset. On a path from the origin along X with offset 3, the vertex (2,1,0.5) lands at
        // (5,1,0.5).
        if (path.GetPointCount())
            path.GetPointAndDirectionAtDistance(offset + p.m_fX, &point, &forward, lengths);
        qCVec3 right = forward.Cross(qCVec3(0.0f, 1.0f, 0.0f));
        // A vertical direction has no horizontal side: world X stands in.
        if (!right.Normalize())
            right = qCVec3(1.0f, 0.0f, 0.0f);
        // The order of the cross product matters: with forward along X, right is Z and up comes
        // out as Y, so a straight path keeps the shape unmirrored.
        const qCVec3 up = right.Cross(forward);
        v.m_v3Position = point + up * p.m_fY + right * p.m_fZ;
        v.m_v3Normal = forward * n.m_fX + up * n.m_fY + right * n.m_fZ;
    }
}
