// Shapes built from level data: polygon rings through the ear-clipping triangulator (whole
// triangles naming existing vertices, for any points, NaN and infinities included), and 2D edge
// meshes placed and ray cast, their edges naming any vertex.
#include "FuzzSupport.h"

#include "maths/EdgeMesh2d.h"
#include "maths/Earcut.h"

#include <cstring>

namespace
{
// Small coordinates on a grid from one byte, or any float, so that both degenerate layouts and
// extreme values come up.
qCVec2 Point(qCFuzzInput& in, bool grid)
{
    if (grid)
    {
        const u8 b = in.Byte();
        return {f32(b & 15) - 4.0f, f32(b >> 4) - 4.0f};
    }
    return {in.F32(), in.F32()};
}

// Every element of a fixed list visited: enough to run the ray callbacks.
class CAllTraverser : public qIPartitioningTraverser
{
public:
    qC2dEdgeMeshInstance* m_pInstance = nullptr;
    void TraverseBox(qIPartitioning*, qSPartitioningVisitor* visitor, const qCBox3&) override { Visit(visitor); }
    void TraverseSphere(qIPartitioning*, qSPartitioningVisitor* visitor, const qCVec3&, f32) override { Visit(visitor); }
    void TraverseAgent(qIPartitioning*, qSPartitioningVisitor* visitor, const qIPartitioningAgent&) override
    {
        Visit(visitor);
    }
    void TraversePlanes(qIPartitioning*, qSPartitioningVisitor* visitor, const qSPlaneList&) override { Visit(visitor); }
    void TraverseSegment(qIPartitioning*, qSPartitioningVisitor* visitor, const qCVec3&, const qCVec3&) override
    {
        Visit(visitor);
    }

private:
    class CAgent : public qIPartitioningAgent
    {
    public:
        void SetBox(const qCBox3&) override {}
        void SetTransformedBox(const qCBox3&, const qCMatrix4&) override {}
        void SetSphere(const qCVec3&, f32) override {}
        void SetRect(const qCVec4&) override {}
        void DebugDraw(qCImRenderer&, const qSPartitioningDrawStyle&) override {}
    };
    void Visit(qSPartitioningVisitor* visitor)
    {
        CAgent agent;
        agent.m_pUser = m_pInstance;
        visitor->m_pfnCallback(visitor->m_pContext, this, &agent);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCFuzzInput in(data, size);
    const u8 mode = in.Byte();
    const bool grid = (mode & 1) == 0;

    qCTVector<qCTVector<qCVec2>> rings;
    const u32 ringCount = 1 + (mode >> 1) % 4;
    u32 total = 0;
    for (u32 r = 0; r < ringCount && !in.IsEmpty(); ++r)
    {
        qCTVector<qCVec2>* ring = rings.AppendDefault();
        const u32 n = in.Byte();
        for (u32 i = 0; i < n && !in.IsEmpty(); ++i)
            ring->Append(Point(in, grid));
        total += ring->GetCount();
    }
    const qCTVector<u32> indices = TriangulateRings(rings);
    Q_FUZZ_CHECK(indices.GetCount() % 3 == 0);
    for (u32 i : indices)
        Q_FUZZ_CHECK(i < total);

    // The same points as an edge mesh whose edges come from the rest of the input.
    qC2dEdgeMesh mesh;
    for (const qCTVector<qCVec2>& ring : rings)
        for (const qCVec2& p : ring)
            mesh.m_v2Vertices.Append(p);
    while (!in.IsEmpty())
        mesh.m_vEdges.AppendDefault()->Set(in.Byte(), in.Byte());
    qC2dEdgeMeshInstance instance;
    instance.m_pMesh = &mesh;
    instance.m_oTransform = qC2dTransform(0.0f, 1.0f, -1.0f, 0.0f, 3.0f, -2.0f);
    instance.Update();
    Q_FUZZ_CHECK(instance.m_vSegments.GetCount() == mesh.m_vEdges.GetCount());
    CAllTraverser traverser;
    traverser.m_pInstance = &instance;
    qC2dEdgeMeshRayQuery query;
    query.m_pTraverser = &traverser;
    qCVec2 out;
    for (const f32 angle : {0.0f, 0.2f})
    {
        query.Cast(&out, {-10.0f, 0.5f}, {20.0f, 0.25f}, angle);
        Q_FUZZ_CHECK(!(query.m_fFraction > 1.0f));
    }
    return 0;
}
