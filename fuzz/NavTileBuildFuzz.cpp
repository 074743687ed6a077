// Triangles, area marks and a build configuration through the tile build: whatever comes out must
// pass the tile check that guards every Detour mesh.
#include "FuzzSupport.h"

#include "maths/Matrix.h"
#include "navigation/navmesh/DetourNavMeshConfig.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "navigation/navmesh/DetourTileCheck.h"
#include "partitioning/TriangleMesh.h"

#include <DetourAlloc.h>

namespace
{
// A coordinate on a coarse grid around the tile, so that inputs hit the tile often.
f32 Coordinate(qCFuzzInput& in)
{
    return f32(i32(in.Byte()) - 64) * 0.125f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCFuzzInput in(data, size);
    qCDetourNavMeshConfig config;
    // Sizes that keep one build small: the pipeline's cost grows with the cell counts.
    config.SetProbeCellWidth(0.1f + f32(in.Byte() % 8) * 0.1f);
    config.SetProbeCellHeight(0.05f + f32(in.Byte() % 8) * 0.05f);
    config.SetWalkableSlopeAngle(f32(in.Byte() % 91));
    config.SetWalkableRadius(f32(in.Byte() % 8) * 0.2f);
    config.SetWalkableClimb(f32(in.Byte() % 8) * 0.2f);
    config.SetDesiredWalkableHeight(0.2f + f32(in.Byte() % 8) * 0.3f);
    config.m_oRecast.tileSize = 4 + in.Byte() % 60;
    config.m_oRecast.minRegionArea = in.Byte() % 64;
    config.m_oRecast.mergeRegionArea = in.Byte() % 400;
    config.m_oRecast.maxVertsPerPoly = 3 + in.Byte() % 4;
    config.m_oRecast.maxEdgeLen = in.Byte() % 24;
    config.Ui_SetBounding(qCBox3(-8.0f, -4.0f, -8.0f, 8.0f, 4.0f, 8.0f));

    qCDetourTileBuildInput input;
    const u32 meshes = 1 + in.Byte() % 3;
    for (u32 m = 0; m < meshes && !in.IsEmpty(); ++m)
    {
        auto* mesh = new qSTriangleMesh();
        const u32 vertices = 3 + in.Byte() % 12;
        for (u32 v = 0; v < vertices; ++v)
        {
            qSVertex vertex;
            vertex.m_v3Position = qCVec3(Coordinate(in), Coordinate(in) * 0.25f, Coordinate(in));
            mesh->m_vVertices.Append(vertex);
        }
        const u32 triangles = in.Byte() % 16;
        for (u32 t = 0; t < triangles; ++t)
            mesh->m_vTriangles.Append(qSTriangle{{in.Byte() % 16u, in.Byte() % 16u, in.Byte() % 16u}});
        input.AddMesh(mesh, u8(in.Byte() & 0x3F));
    }
    const u32 marks = in.Byte() % 4;
    for (u32 k = 0; k < marks; ++k)
    {
        const f32 x = Coordinate(in), z = Coordinate(in);
        input.AddAreaMark(qCBox3(x, -2.0f, z, x + f32(in.Byte() % 16) * 0.25f, 2.0f, z + f32(in.Byte() % 16) * 0.25f),
                          in.Byte(), in.Byte());
    }
    const qCBox3 box = ComputeDetourTileBox(config, i32(in.Byte() % 3), i32(in.Byte() % 3));
    qSDetourTileBuildParams params;
    params.m_iTileX = 0;
    params.m_iTileZ = 0;
    params.m_pTileMin = &box.m_v3Min;
    params.m_pTileMax = &box.m_v3Max;
    const qSDetourTileBuildResult result = BuildTileData(config, params, input);
    if (result.m_pData)
        Q_FUZZ_CHECK(CheckDetourTileData(result.m_pData, result.m_iDataSize) == nullptr);
    dtFree(result.m_pData);
    return 0;
}
