// The height map against plain code doing the same work: every tile of a 513 x 513 map against one
// loop writing the same grid vertices and indices (target ratio 1.5); one million GetHeightAt
// against a plain bilinear loop (target 1.2); 10,000 closest-hit rays on the generated collision
// against a btHeightfieldTerrainShape built directly from the heights (target 1.15). Each *Ratio
// benchmark reports the engine's time over the plain code's: the tile meshes' from the medians of
// alternating pairs, the others from the best of the runs.
#include "meta/MetaTestSupport.h"
#include "partitioning/VertexLayer.h"
#include "physics/BulletWorld.h"
#include "physics/HeightFieldTerrain.h"
#include "world/BasicHeightMapGo.h"
#include "world/HmGeneratorPhysicTerrain.h"
#include "world/HmGeneratorTileMesh.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <malloc.h>

namespace
{
constexpr u32 kPoints = 513;
constexpr f32 kSize = 1024.0f;

f32 Rolling(u32 x, u32 z)
{
    return 4.0f + 2.0f * std::sin(f32(x) * 0.05f) + 2.0f * std::cos(f32(z) * 0.07f);
}

// A map of kPoints a side whose height layer is rolling ground.
void MakeMap(qCBasicHeightMapGo& map)
{
    map.SetSize(qCVec2(kSize, kSize));
    map.SetCounts(kPoints, kPoints);
    auto* layer = new qCHmInputLayerHeight;
    layer->SetCounts(kPoints, kPoints);
    layer->GetHeights().Resize(kPoints * kPoints);
    for (u32 z = 0; z < kPoints; ++z)
        for (u32 x = 0; x < kPoints; ++x)
            layer->GetHeights()[x + kPoints * z] = Rolling(x, z);
    map.AddLayer(layer);
    map.GetOwnHeights() = layer->GetHeights();
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same tiles' grids written by one loop each: positions, central-difference normals and
// tangents, coordinates, two triangles a quad. With keep, every tile's mesh stays in it as the
// engine keeps its tiles (each old mesh freed just before its successor is built), so that the
// memory written is the engine's: without it one mesh's memory is reused from tile to tile.
double PlainTiles(const qCTVector<f32>& heights, u32 tilesPerSide, f32 cell, u64& vertices,
                  std::vector<std::unique_ptr<qSTriangleMesh>>* keep = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    const u32 m = kPoints / tilesPerSide;
    vertices = 0;
    for (u32 t = 0; t < tilesPerSide * tilesPerSide; ++t)
    {
        const u32 c = t % tilesPerSide, r = t / tilesPerSide;
        const u32 x0 = m * c, z0 = m * r;
        const u32 nx = c + 1 == tilesPerSide ? m : m + 1;
        const u32 nz = r + 1 == tilesPerSide ? m : m + 1;
        qSTriangleMesh local;
        if (keep)
        {
            (*keep)[t].reset();
            (*keep)[t] = std::make_unique<qSTriangleMesh>();
        }
        qSTriangleMesh& mesh = keep ? *(*keep)[t] : local;
        mesh.SetVertexCount(nx * nz);
        auto* tangents = static_cast<qCVec3*>(mesh.GetOrAddVec3Layer(kVertexLayerTangent)->GetData());
        auto* binormals = static_cast<qCVec3*>(mesh.GetOrAddVec3Layer(kVertexLayerBinormal)->GetData());
        const f32* h = heights.GetData();
        for (u32 j = 0; j < nx; ++j)
            for (u32 i = 0; i < nz; ++i)
            {
                const u32 index = j + i * nx;
                qSVertex& v = mesh.m_vVertices[index];
                const u32 e = x0 + j, f = z0 + i;
                v.m_v3Position = qCVec3(f32(e) * cell, h[e + kPoints * f], f32(f) * cell);
                v.m_v2TexCoord = qCVec2(f32(e) * cell, f32(f) * cell);
                qCVec3 n(0, 1, 0), tz(0, 0, 1), tx(1, 0, 0);
                if (e > 0 && f > 0 && e + 1 < kPoints && f + 1 < kPoints)
                {
                    tx = qCVec3(2.0f * cell, h[e + 1 + kPoints * f] - h[e - 1 + kPoints * f], 0.0f);
                    tx = tx * (1.0f / tx.GetNorm());
                    tz = qCVec3(0.0f, h[e + kPoints * (f + 1)] - h[e + kPoints * (f - 1)], 2.0f * cell);
                    tz = tz * (1.0f / tz.GetNorm());
                    n = tz.Cross(tx);
                }
                v.m_v3Normal = n;
                tangents[index] = tx;
                binormals[index] = tz;
            }
        qSTriangle* tri = mesh.AddTriangles((nx - 1) * (nz - 1) * 2);
        for (u32 i = 0; i + 1 < nz; ++i)
            for (u32 j = 0; j + 1 < nx; ++j)
            {
                const u32 d = j + 1 + i * nx;
                *tri++ = qSTriangle{{d, d - 1, d + nx - 1}};
                *tri++ = qSTriangle{{d, d + nx - 1, d + nx}};
            }
        vertices += mesh.GetNbVertices();
        benchmark::DoNotOptimize(mesh.m_vTriangles.GetData());
    }
    return Seconds(start);
}

void BM_TileMeshRatio(benchmark::State& state)
{
    EnsureMetaStarted();
    qCBasicHeightMapGo map;
    MakeMap(map);
    auto* tiles = new qCHmGeneratorTileMesh;
    // Every face kept, so both sides write the same triangles.
    tiles->m_fSlopeLimit = 1.5707964f;
    map.AddGenerator(tiles);
    const qCTVector<f32>& heights = static_cast<qCHmInputLayerHeight*>(map.GetLayer(0))->GetHeights();
    // The engine keeps every tile's mesh and the plain side one at a time, so on their own the
    // allocator's giving memory back to the system (and the page faults of taking it again, whose
    // cost follows the machine's load) would decide the figure, in either side's favour from one
    // run to the next: memory freed stays with the process while this program runs.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    // Laid out once before the pairs: the plain side cuts the same tiles.
    tiles->Generate(qSHmGenerateFlags{true, false});
    u64 engineVertices = 0, plainVertices = 0;
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(
            15, [&] { return PlainTiles(heights, tiles->GetTilesPerSideInUse(), kSize / f32(kPoints), plainVertices); },
            [&] {
                const auto start = std::chrono::steady_clock::now();
                tiles->Generate(qSHmGenerateFlags{true, false});
                const double seconds = Seconds(start);
                engineVertices = 0;
                for (u32 t = 0; t < tiles->GetTileCount(); ++t)
                    engineVertices += tiles->GetTile(t).m_oMesh.GetNbVertices();
                return seconds;
            });
    // The machine's floor beside the ratio: the plain loop keeping every tile as the engine does,
    // over the same loop reusing one mesh (memory written out against memory kept in cache).
    std::vector<std::unique_ptr<qSTriangleMesh>> kept(tiles->GetTileCount());
    u64 keptVertices = 0;
    const SPairedMedians floor = TimePairs(
        15, [&] { return PlainTiles(heights, tiles->GetTilesPerSideInUse(), kSize / f32(kPoints), plainVertices); },
        [&] {
            return PlainTiles(heights, tiles->GetTilesPerSideInUse(), kSize / f32(kPoints), keptVertices, &kept);
        });
    state.counters["ratio"] = medians.Ratio();
    state.counters["floor"] = floor.Ratio();
    state.counters["ms_plain"] = medians.m_fFirst * 1e3;
    state.counters["ms_engine"] = medians.m_fSecond * 1e3;
    state.counters["ms_plain_kept"] = floor.m_fSecond * 1e3;
    state.counters["tiles"] = tiles->GetTileCount();
    if (engineVertices != plainVertices || keptVertices != plainVertices)
        state.SkipWithError("the two sides built different grids");
}
BENCHMARK(BM_TileMeshRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeightAtRatio(benchmark::State& state)
{
    EnsureMetaStarted();
    qCBasicHeightMapGo map;
    MakeMap(map);
    const qCTVector<f32>& h = map.GetOwnHeights();
    const f32 cell = kSize / f32(kPoints);
    constexpr u32 kQueries = 1000000;
    double engine = 1e30, plain = 1e30;
    f32 engineSum = 0.0f, plainSum = 0.0f;
    for (auto _ : state)
    {
        engineSum = plainSum = 0.0f;
        auto start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < kQueries; ++i)
            engineSum += map.GetHeightAt(f32(i % 1000) * 1.01f, f32(i / 1000) * 1.01f);
        engine = std::min(engine, Seconds(start));
        start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < kQueries; ++i)
        {
            const f32 x = f32(i % 1000) * 1.01f / cell;
            const f32 z = f32(i / 1000) * 1.01f / cell;
            const u32 cx = std::min(u32(x), kPoints - 2);
            const u32 cz = std::min(u32(z), kPoints - 2);
            const f32 fx = std::min(x - f32(cx), 1.0f);
            const f32 fz = std::min(z - f32(cz), 1.0f);
            const f32* p = h.GetData() + cx + kPoints * cz;
            plainSum += ((1 - fx) * p[0] + fx * p[1]) * (1 - fz) + ((1 - fx) * p[kPoints] + fx * p[kPoints + 1]) * fz;
        }
        plain = std::min(plain, Seconds(start));
    }
    state.counters["ratio"] = engine / plain;
    if (std::fabs(engineSum - plainSum) > 1e-3f * std::fabs(plainSum))
        state.SkipWithError("the two samplers disagree");
}
BENCHMARK(BM_HeightAtRatio)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_TerrainRayRatio(benchmark::State& state)
{
    EnsureMetaStarted();
    constexpr u32 kField = 257;
    qCBasicHeightMapGo map;
    map.SetSize(qCVec2(f32(kField), f32(kField)));
    auto* layer = new qCHmInputLayerHeight;
    layer->SetCounts(kField, kField);
    layer->GetHeights().Resize(kField * kField);
    for (u32 z = 0; z < kField; ++z)
        for (u32 x = 0; x < kField; ++x)
            layer->GetHeights()[x + kField * z] = Rolling(x, z);
    map.AddLayer(layer);
    auto* collision = new qCHmGeneratorPhysicTerrain;
    collision->m_b16BitHeights = false;
    map.AddGenerator(collision);
    collision->Generate(qSHmGenerateFlags{true, false});

    qCBulletWorld engineWorld;
    qSHeightFieldSamples samples;
    samples.m_pfHeights = collision->GetFloatSamples().GetData();
    samples.m_iWidth = i32(collision->GetSampleCountX());
    samples.m_iLength = i32(collision->GetSampleCountZ());
    samples.m_fMinHeight = collision->GetMinHeight();
    samples.m_fMaxHeight = collision->GetMaxHeight();
    qSPhysicPlacement placement;
    placement.m_mTransform.SetTranslation(collision->GetCentre());
    const char* why = nullptr;
    qIPhysicTerrain* terrain = CreateHeightFieldTerrain(engineWorld, kPhysicFilterAll, samples, placement,
                                                        collision->GetSpacing().m_fX, collision->GetSpacing().m_fY, why);
    if (!terrain)
    {
        state.SkipWithError(why ? why : "no terrain");
        return;
    }
    terrain->SetActive(true);
    engineWorld.GetDynamicsWorld()->updateAabbs();

    std::vector<f32> heights(layer->GetHeights().GetData(), layer->GetHeights().GetData() + kField * kField);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld plainWorld(&dispatcher, &broadphase, &configuration);
    btHeightfieldTerrainShape shape(kField, kField, heights.data(), 1.0f, samples.m_fMinHeight, samples.m_fMaxHeight, 1,
                                    PHY_FLOAT, false);
    const f32 spacing = collision->GetSpacing().m_fX;
    shape.setLocalScaling(btVector3(spacing, 1.0f, collision->GetSpacing().m_fY));
    btCollisionObject field;
    field.setCollisionShape(&shape);
    const qCVec3 c = collision->GetCentre();
    field.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.m_fX, c.m_fY, c.m_fZ)));
    plainWorld.addCollisionObject(&field);
    plainWorld.updateAabbs();

    constexpr u32 kRays = 10000;
    auto ends = [](u32 i, btVector3& from, btVector3& to) {
        const f32 x = f32(i % 100) * 2.5f;
        const f32 z = f32(i / 100) * 2.5f;
        from = btVector3(x, 20.0f, z);
        to = btVector3(x + 3.0f, -20.0f, z + 2.0f);
    };
    double engine = 1e30, plain = 1e30;
    u32 engineHits = 0, plainHits = 0;
    for (auto _ : state)
    {
        engineHits = plainHits = 0;
        auto start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < kRays; ++i)
        {
            btVector3 a, b;
            ends(i, a, b);
            qCVec3 point;
            engineHits += engineWorld.RayCastClosest(kPhysicFilterAll, qCVec3(a.x(), a.y(), a.z()),
                                                     qCVec3(b.x(), b.y(), b.z()), &point, nullptr, nullptr)
                              ? 1
                              : 0;
        }
        engine = std::min(engine, Seconds(start));
        start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < kRays; ++i)
        {
            btVector3 a, b;
            ends(i, a, b);
            btCollisionWorld::ClosestRayResultCallback callback(a, b);
            plainWorld.rayTest(a, b, callback);
            plainHits += callback.hasHit() ? 1 : 0;
        }
        plain = std::min(plain, Seconds(start));
    }
    state.counters["ratio"] = engine / plain;
    state.counters["hits"] = engineHits;
    if (engineHits != plainHits)
        state.SkipWithError("the two worlds disagree");
    plainWorld.removeCollisionObject(&field);
    engineWorld.DestroyTerrain(terrain);
}
BENCHMARK(BM_TerrainRayRatio)->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace
