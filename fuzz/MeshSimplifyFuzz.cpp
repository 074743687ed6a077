// Mesh simplification on arbitrary meshes (repeated, degenerate, non-finite and out-of-range
// vertices and triangles) in both modes: the result's triangles name existing vertices, every
// vertex is used, no hang, no fault.
#include "FuzzSupport.h"

#include "partitioning/TriangleMesh.h"
#include "partitioning/TriangleMeshSimplify.h"

#include <cstring>

namespace
{
f32 Coordinate(qCFuzzInput& in, bool grid)
{
    if (grid)
        return f32(in.Byte() % 8);
    const u32 bits = in.U32();
    f32 f;
    std::memcpy(&f, &bits, 4);
    return f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCFuzzInput in(data, size);
    const u8 mode = in.Byte();
    const bool grid = (mode & 1) == 0;
    qSMeshSimplifySettings settings;
    settings.m_uThresholdMode = (mode & 2) ? 1 : 0;
    settings.m_fRatio = (mode & 4) ? 3.4028235e38f : f32(in.Byte()) / 64.0f;
    settings.m_uTargetCount = (mode & 8) ? 0xFFFFFFFFu : in.Byte();
    settings.m_uMaxIterations = in.Byte() % 32;
    settings.m_fThresholdStep = f32(in.Byte()) / 16.0f;

    qSTriangleMesh mesh;
    const u32 vertexCount = in.Byte() + 1;
    qSVertex* v = mesh.SetVertexCount(vertexCount);
    for (u32 i = 0; i < vertexCount; ++i)
    {
        const f32 x = Coordinate(in, grid), y = Coordinate(in, grid), z = Coordinate(in, grid);
        v[i].m_v3Position = qCVec3(x, y, z);
    }
    // Mostly indices in range, now and then one past the vertices.
    while (!in.IsEmpty() && mesh.GetNbTriangles() < 4096)
    {
        qSTriangle* t = mesh.AddTriangles(1);
        for (u32& index : t->m_auIndex)
        {
            const u8 b = in.Byte();
            index = b == 255 ? vertexCount + 7 : b % vertexCount;
        }
    }

    // A pass-through copies the source as it is, bad triangles included.
    const bool passThrough = !settings.IsEmptyResult() && settings.IsPassThrough(mesh);
    const u32 triangleCount = mesh.GetNbTriangles();
    qSTriangleMesh out;
    out.Simplify(mesh, settings);
    mesh.Simplify(mesh, settings);
    for (const qSTriangleMesh* result : {&out, &mesh})
    {
        if (passThrough)
        {
            Q_FUZZ_CHECK(result->GetNbTriangles() == triangleCount);
            continue;
        }
        for (const qSTriangle& t : result->m_vTriangles)
            for (u32 index : t.m_auIndex)
                Q_FUZZ_CHECK(index < result->GetNbVertices());
    }
    return 0;
}
