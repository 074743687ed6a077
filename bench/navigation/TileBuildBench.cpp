// One 32 m tile of 20,000 triangles (a 100 x 100 grid of gently rolling quads) through the engine's
// tile build against the same Recast and Detour calls made directly (target ratio 1.1). The
// ratio benchmark reports the engine's time over the direct calls'.
#include "navigation/navmesh/DetourNavMeshConfig.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/TriangleMesh.h"

#include <benchmark/benchmark.h>

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr i32 kQuads = 100;
constexpr f32 kTile = 32.0f;

struct STerrain
{
    std::vector<f32> verts;
    std::vector<i32> tris;
    qCDetourNavMeshConfig config;
    qCBox3 box;

    STerrain()
    {
        for (i32 z = 0; z <= kQuads; ++z)
            for (i32 x = 0; x <= kQuads; ++x)
            {
                const f32 px = f32(x) * kTile / kQuads, pz = f32(z) * kTile / kQuads;
                verts.insert(verts.end(), {px, 0.3f * std::sin(px * 0.4f) * std::cos(pz * 0.3f), pz});
            }
        for (i32 z = 0; z < kQuads; ++z)
            for (i32 x = 0; x < kQuads; ++x)
            {
                const i32 a = z * (kQuads + 1) + x, b = a + 1, c = a + kQuads + 1, d = c + 1;
                tris.insert(tris.end(), {a, c, d, a, d, b});
            }
        config.Ui_SetBounding(qCBox3(0.0f, -2.0f, 0.0f, kTile, 4.0f, kTile));
        config.m_oRecast.tileSize = i32(kTile / config.GetProbeCellWidth() + 0.5f);
        box = ComputeDetourTileBox(config, 0, 0);
    }

    qSTriangleMesh* Mesh() const
    {
        auto* mesh = new qSTriangleMesh();
        for (size_t i = 0; i < verts.size(); i += 3)
        {
            qSVertex v;
            v.m_v3Position = qCVec3(verts[i], verts[i + 1], verts[i + 2]);
            mesh->m_vVertices.Append(v);
        }
        for (size_t i = 0; i < tris.size(); i += 3)
            mesh->m_vTriangles.Append(qSTriangle{{u32(tris[i]), u32(tris[i + 1]), u32(tris[i + 2])}});
        return mesh;
    }
};

double EngineBuild(const STerrain& t, i32& size)
{
    qCDetourTileBuildInput input;
    input.AddMesh(t.Mesh(), 0x3F);
    qSDetourTileBuildParams params;
    params.m_iTileX = params.m_iTileZ = 0;
    params.m_pTileMin = &t.box.m_v3Min;
    params.m_pTileMax = &t.box.m_v3Max;
    const auto start = std::chrono::steady_clock::now();
    const qSDetourTileBuildResult result = BuildTileData(t.config, params, input);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    size = result.m_iDataSize;
    dtFree(result.m_pData);
    return seconds;
}

// The same steps with Recast's own calls, from arrays already flat.
double DirectBuild(const STerrain& t, i32& size)
{
    const auto start = std::chrono::steady_clock::now();
    const rcConfig& r = t.config.m_oRecast;
    rcContext context(false);
    const i32 triCount = i32(t.tris.size() / 3), vertCount = i32(t.verts.size() / 3);
    const f32 b = f32(r.borderSize) * r.cs;
    const f32 bmin[3] = {t.box.m_v3Min[0] - b, t.box.m_v3Min[1], t.box.m_v3Min[2] - b};
    const f32 bmax[3] = {t.box.m_v3Max[0] + b, t.box.m_v3Max[1], t.box.m_v3Max[2] + b};
    const i32 side = r.tileSize + 2 * r.borderSize;
    rcHeightfield* solid = rcAllocHeightfield();
    rcCreateHeightfield(&context, *solid, side, side, bmin, bmax, r.cs, r.ch);
    std::vector<u8> areas(size_t(triCount), 0);
    rcMarkWalkableTriangles(&context, r.walkableSlopeAngle, t.verts.data(), vertCount, t.tris.data(), triCount,
                            areas.data());
    rcRasterizeTriangles(&context, t.verts.data(), vertCount, t.tris.data(), areas.data(), triCount, *solid,
                         r.walkableClimb);
    rcFilterLowHangingWalkableObstacles(&context, r.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, r.walkableHeight, r.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, r.walkableHeight, *solid);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&context, r.walkableHeight, r.walkableClimb, *solid, *chf);
    rcFreeHeightField(solid);
    rcErodeWalkableArea(&context, r.walkableRadius, *chf);
    rcBuildRegionsMonotone(&context, *chf, r.borderSize, r.minRegionArea, r.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    rcBuildContours(&context, *chf, r.maxSimplificationError, r.maxEdgeLen, *cset);
    rcPolyMesh* pm = rcAllocPolyMesh();
    rcBuildPolyMesh(&context, *cset, r.maxVertsPerPoly, *pm);
    rcPolyMeshDetail* dm = rcAllocPolyMeshDetail();
    rcBuildPolyMeshDetail(&context, *pm, *chf, r.detailSampleDist, r.detailSampleMaxError, *dm);
    for (i32 i = 0; i < pm->npolys; ++i)
        pm->flags[i] = pm->areas[i];
    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof(p));
    p.verts = pm->verts;
    p.vertCount = pm->nverts;
    p.polys = pm->polys;
    p.polyAreas = pm->areas;
    p.polyFlags = pm->flags;
    p.polyCount = pm->npolys;
    p.nvp = pm->nvp;
    p.detailMeshes = dm->meshes;
    p.detailVerts = dm->verts;
    p.detailVertsCount = dm->nverts;
    p.detailTris = dm->tris;
    p.detailTriCount = dm->ntris;
    rcVcopy(p.bmin, pm->bmin);
    rcVcopy(p.bmax, pm->bmax);
    p.walkableHeight = f32(r.walkableHeight) * r.ch;
    p.walkableRadius = t.config.m_fWalkableRadius;
    p.walkableClimb = t.config.m_fWalkableClimb;
    p.cs = r.cs;
    p.ch = r.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    size = 0;
    dtCreateNavMeshData(&p, &data, &size);
    dtFree(data);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pm);
    rcFreePolyMeshDetail(dm);
    rcFreeCompactHeightfield(chf);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Alternating runs, the best of each side.
void BM_TileBuildRatio(benchmark::State& state)
{
    const STerrain terrain;
    double engine = 1e30, direct = 1e30;
    i32 engineSize = 0, directSize = 0;
    for (auto _ : state)
    {
        engine = std::min(engine, EngineBuild(terrain, engineSize));
        direct = std::min(direct, DirectBuild(terrain, directSize));
    }
    state.counters["ratio"] = engine / direct;
    state.counters["tile_bytes"] = double(engineSize);
    if (engineSize != directSize || engineSize == 0)
        state.SkipWithError("the two builds disagree");
}
BENCHMARK(BM_TileBuildRatio)->Iterations(10)->Unit(benchmark::kMillisecond);
} // namespace
