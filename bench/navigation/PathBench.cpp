// 1,000 path computations through qCDetourRequest::ComputePath on a 2 x 2-tile floor crossed by a
// wall, against the same three Detour queries made directly on the mesh's query object (target
// ratio 1.1). The ratio benchmark reports the request's time over the direct queries'.
#include "game_framework/navigation/DetourRequest.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/TriangleMesh.h"

#include <benchmark/benchmark.h>

#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
// Builds a small walled floor once per benchmark, then times a request object and raw Detour calls
// over the same fixed list of start and end points. SFloor owns the mesh, its tiles and the point
// pairs, and both runs take pair i from ends[2i] and ends[2i + 1]. Each run also totals its path
// points, so the benchmark can check the work done as well as compare the times.
constexpr i32 kPaths = 1000;

class CWalledFloor : public qIDetourMeshTileTriangleBuilder
{
public:
    // The request is ignored, so whichever tile is being built receives both whole boxes. The
    // floor reaches 1 m past the 16 m bounds on each side. The wall straddles the tile border at x
    // = 8 and stops at z = 12, leaving a gap up to z = 16 for paths to go round.
    void BuildTriangles(const qSDetourTileBuildRequest&, qCDetourTileBuildInput& input) override
    {
        auto* floor = new qSTriangleMesh();
        floor->SetBox(qCVec3(-1.0f, -0.5f, -1.0f), qCVec3(17.0f, 0.0f, 17.0f));
        input.AddMesh(floor, 0x3F);
        auto* wall = new qSTriangleMesh();
        wall->SetBox(qCVec3(7.5f, 0.0f, 0.0f), qCVec3(8.5f, 3.0f, 12.0f));
        input.AddMesh(wall, 0x3F);
    }
};

struct SFloor
{
    CWalledFloor builder;
    qCDetourNavMeshByTiles mesh;
    qCDetourMeshTile tiles[4];
    std::vector<qCVec3> ends;

    SFloor()
    {
        mesh.m_oLocalBounds = qCBox3(0.0f, -2.0f, 0.0f, 16.0f, 4.0f, 16.0f);
        mesh.m_oConfig.SetProbeCellWidth(0.25f);
        // 32 cells of 0.25 m make an 8 m tile, so the 2 x 2 tiles cover the 16 m bounds exactly;
        // change the cell width, tile size, bounds and tile count together.
        mesh.m_oConfig.m_oRecast.tileSize = 32;
        mesh.m_bBuildEnabled = true;
        mesh.m_pTriangleBuilder = &builder;
        mesh.InitGrid();
        for (i32 i = 0; i < 4; ++i)
        {
            tiles[i].SetCoordinates(i % 2, i / 2);
            mesh.AttachTile(tiles[i]);
        }
        mesh.BuildAllTiles();
        mesh.m_pTriangleBuilder = nullptr;
        // Pairs from the wall's two sides, spread over the floor.
        for (i32 i = 0; i < kPaths; ++i)
        {
            // 37 and 23 share no factor, so the pairs repeat only after 851. For i = 40, t = 3/37
            // and u = 17/23 give a start near (1.41, 11.35) and an end near (13.70, 2.14) in x and
            // z.
            const f32 t = f32(i % 37) / 37.0f, u = f32(i % 23) / 23.0f;
            ends.push_back(qCVec3(1.0f + 5.0f * t, 0.0f, 1.0f + 14.0f * u));
            ends.push_back(qCVec3(10.0f + 5.0f * u, 0.0f, 1.0f + 14.0f * t));
        }
    }
};

double EngineRun(SFloor& f, u32& points)
{
    qCDetourRequest request;
    // Attaching and detaching stay outside the timed span; one request serves all the paths.
    request.Attach(&f.mesh);
    const qCDetourRequestProfile profile;
    points = 0;
    const auto start = std::chrono::steady_clock::now();
    for (i32 i = 0; i < kPaths; ++i)
    {
        request.ComputePath(f.ends[size_t(i) * 2], f.ends[size_t(i) * 2 + 1], profile, false);
        points += request.GetPointCount();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    request.Detach();
    return seconds;
}

double DirectRun(SFloor& f, u32& points)
{
    dtNavMeshQuery& query = f.mesh.m_oQuery;
    const dtQueryFilter filter;
    const float extents[3] = {1.0f, 1.0f, 1.0f};
    points = 0;
    const auto start = std::chrono::steady_clock::now();
    for (i32 i = 0; i < kPaths; ++i)
    {
        const qCVec3& a = f.ends[size_t(i) * 2];
        const qCVec3& b = f.ends[size_t(i) * 2 + 1];
        const float s[3] = {a[0], a[1], a[2]}, e[3] = {b[0], b[1], b[2]};
        dtPolyRef startRef = 0, endRef = 0;
        // findNearestPoly can succeed and still give a zero reference when no polygon lies within
        // the extents, so both are tested. A skipped pair adds no points.
        if (!dtStatusSucceed(query.findNearestPoly(s, extents, &filter, &startRef, nullptr)) || !startRef ||
            !dtStatusSucceed(query.findNearestPoly(e, extents, &filter, &endRef, nullptr)) || !endRef)
            continue;
        dtPolyRef corridor[250];
        i32 n = 0;
        query.findPath(startRef, endRef, s, e, &filter, corridor, &n, 250);
        float straight[250 * 3];
        u8 flags[250];
        i32 m = 0;
        query.findStraightPath(s, e, corridor, n, straight, flags, nullptr, &m, 250, 3);
        points += u32(m);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Alternating runs, the best of each side.
void BM_PathRatio(benchmark::State& state)
{
    SFloor f;
    // Starting values far above any real run, so the first pair replaces them.
    double engine = 1e30, direct = 1e30;
    u32 enginePoints = 0, directPoints = 0;
    for (auto _ : state)
    {
        // Each run resets its point count, so the totals compared below are those of the last
        // iteration, while the times are the minimum over all ten.
        engine = std::min(engine, EngineRun(f, enginePoints));
        direct = std::min(direct, DirectRun(f, directPoints));
    }
    state.counters["ratio"] = engine / direct;
    state.counters["points"] = double(enginePoints);
    // The request merges nearly equal straight points: never more than Detour gives.
    if (enginePoints == 0 || enginePoints > directPoints)
        state.SkipWithError("the two runs disagree");
}
BENCHMARK(BM_PathRatio)->Iterations(10)->Unit(benchmark::kMillisecond);
} // namespace
