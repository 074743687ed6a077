// Welding: exactly identical vertices (the twelve floats and the "skinning", "uv1" and "uv2"
// entries) merge into the first of them; the vertex array is compacted and the triangles remapped.
#include "partitioning/VertexWeld.h"

#include "maths/Box.h"
#include "partitioning/TriangleMesh.h"
#include "partitioning/VertexLayer.h"

#include <vector>

const qSVertex* gpCompareVertices = nullptr;

namespace
{
// Meshes up to this many vertices use the pairwise search.
constexpr u32 kDirectWeldLimit = 50000;
constexpr u32 kCellMax = 2047;

struct SWeldLayers
{
    qIVertexLayer* m_apLayers[3] = {};

    explicit SWeldLayers(const qSTriangleMesh& mesh)
        : m_apLayers{mesh.FindVertexLayer(kVertexLayerSkinning), mesh.FindVertexLayer(kVertexLayerUv1),
                     mesh.FindVertexLayer(kVertexLayerUv2)}
    {
    }

    bool Equal(const qSTriangleMesh& mesh, u32 a, u32 b) const
    {
        if (!(mesh.m_vVertices[a] == mesh.m_vVertices[b]))
            return false;
        for (const qIVertexLayer* layer : m_apLayers)
            if (layer && !layer->AreElementsEqual(a, b))
                return false;
        return true;
    }
};

u32 FinishWeld(qSTriangleMesh& mesh, const std::vector<u32>& remap, u32 kept)
{
    const u32 count = u32(remap.size());
    for (qSTriangle& t : mesh.m_vTriangles)
        for (u32& index : t.m_auIndex)
            if (index < count)
                index = remap[index];
    mesh.m_vVertices.Resize(kept);
    if (kept < mesh.m_vVertices.GetCapacity())
        mesh.m_vVertices.SetCapacity(kept);
    for (qIVertexLayer* layer : mesh.m_vLayers)
        if (layer)
            layer->SetCount(kept);
    return count - kept;
}

u32 Quantise(f32 c, f32 lo, f32 hi, f32 scale)
{
    if (!(c > lo)) // at or below the minimum, or NaN
        return 0;
    if (!(c < hi))
        return kCellMax;
    const f32 q = (c - lo) * scale + 0.5f;
    return q < f32(kCellMax) ? u32(q) : kCellMax;
}

// One step of the Park-Miller minimal standard generator.
u32 HashKey(u32 key)
{
    const i32 t = i32((key ^ 0xDEADBEEFu) & 0x7FFFFFFFu);
    i32 h = 16807 * (t % 127773) - 2836 * (t / 127773);
    if (h < 0)
        h += 2147483647;
    return u32(h);
}
} // namespace

int CompareVertexIndices(u32 a, u32 b)
{
    const qSVertex& x = gpCompareVertices[a];
    const qSVertex& y = gpCompareVertices[b];
    const f32 fx[12] = {x.m_v3Position.m_fX, x.m_v3Position.m_fZ, x.m_v3Position.m_fY, x.m_v3Normal.m_fX,
                        x.m_v3Normal.m_fZ,   x.m_v3Normal.m_fY,   x.m_v2TexCoord.m_fX, x.m_v2TexCoord.m_fY,
                        x.m_cColor.m_fR,     x.m_cColor.m_fG,     x.m_cColor.m_fB,     x.m_cColor.m_fA};
    const f32 fy[12] = {y.m_v3Position.m_fX, y.m_v3Position.m_fZ, y.m_v3Position.m_fY, y.m_v3Normal.m_fX,
                        y.m_v3Normal.m_fZ,   y.m_v3Normal.m_fY,   y.m_v2TexCoord.m_fX, y.m_v2TexCoord.m_fY,
                        y.m_cColor.m_fR,     y.m_cColor.m_fG,     y.m_cColor.m_fB,     y.m_cColor.m_fA};
    for (u32 k = 0; k < 12; ++k)
    {
        if (fx[k] < fy[k])
            return -1;
        if (fy[k] < fx[k])
            return 1;
    }
    return 0;
}

u32 qSTriangleMesh::WeldVertices()
{
    return GetNbVertices() > kDirectWeldLimit ? WeldVerticesHashed() : WeldVerticesDirect();
}

u32 qSTriangleMesh::WeldVerticesDirect()
{
    // The pairwise search compares "uv1" and "uv2" too, as the hashed one does: comparing only
    // "skinning" here would merge vertices whose second texture coordinates differ and lose them.
    const SWeldLayers layers(*this);
    const u32 count = GetNbVertices();
    std::vector<u32> remap(count);
    u32 kept = 0;
    for (u32 j = 0; j < count; ++j)
    {
        u32 k = 0;
        while (k < kept && !layers.Equal(*this, j, k))
            ++k;
        remap[j] = k;
        if (k == kept)
        {
            if (j != kept)
                CopyVertex(kept, j);
            ++kept;
        }
    }
    return FinishWeld(*this, remap, kept);
}

u32 qSTriangleMesh::WeldVerticesHashed()
{
    const u32 count = GetNbVertices();
    qCBox3 box;
    ComputeBox(box);
    f32 scale[3];
    const f32 lo[3] = {box.m_v3Min.m_fX, box.m_v3Min.m_fY, box.m_v3Min.m_fZ};
    const f32 hi[3] = {box.m_v3Max.m_fX, box.m_v3Max.m_fY, box.m_v3Max.m_fZ};
    for (u32 a = 0; a < 3; ++a)
        scale[a] = hi[a] - lo[a] > 0.0000001f ? f32(kCellMax) / (hi[a] - lo[a]) : 0.0f;
    const SWeldLayers layers(*this);

    // Chained buckets sized once for the whole mesh: within one key at most one kept vertex can be
    // identical to a new one, so the order of a chain never changes the result.
    u32 buckets = 8;
    while (buckets < count * 2u && buckets < 0x80000000u)
        buckets <<= 1;
    std::vector<u32> heads(buckets, ~0u);
    std::vector<u32> next(count);
    std::vector<u32> keys(count);
    std::vector<u32> remap(count);
    u32 kept = 0;
    for (u32 j = 0; j < count; ++j)
    {
        const qCVec3& p = m_vVertices[j].m_v3Position;
        const u32 key = Quantise(p.m_fX, lo[0], hi[0], scale[0]) | (Quantise(p.m_fY, lo[1], hi[1], scale[1]) << 10) |
                        (Quantise(p.m_fZ, lo[2], hi[2], scale[2]) << 20);
        u32& head = heads[HashKey(key) & (buckets - 1)];
        u32 match = ~0u;
        for (u32 e = head; e != ~0u; e = next[e])
            if (keys[e] == key && layers.Equal(*this, j, e))
            {
                match = e;
                break;
            }
        if (match != ~0u)
        {
            remap[j] = match;
            continue;
        }
        if (j != kept)
            CopyVertex(kept, j);
        keys[kept] = key;
        next[kept] = head;
        head = kept;
        remap[j] = kept++;
    }
    return FinishWeld(*this, remap, kept);
}
