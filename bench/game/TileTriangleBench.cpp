// The game's navigation tile triangle builder gathering a 64 x 64 m tile covered by 20 static
// triangle meshes of 1,000 triangles each (20,000 collision triangles in the walkable
// path-finding layer) from the Bullet world, against the plain Bullet walk of the same meshes
// (btBvhTriangleMeshShape::processAllTriangles over the tile's box, each triangle copied out).
// TileTriangleRatio reports the builder's time over the walk's (goal within 1.5).
#include "game/core/TkDetourMeshTileTriangleBuilder.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/TriangleMesh.h"
#include "physics/BulletWorld.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
// Each benchmark builds its own STileWorld, which holds the same generated meshes twice: as static
// objects in the physics world for the builder, and as plain Bullet shapes for the walk. The two
// gather functions turn that world and its tile request into a triangle count, with fresh output
// storage on each call. Two benchmarks check that count against kTileTriangles before timing one
// side; the third times both sides in turn for their ratio.
constexpr u32 kTileMeshesX = 4, kTileMeshesZ = 5;
constexpr u32 kTileQuadsX = 25, kTileQuadsZ = 20; // 1,000 triangles a mesh
constexpr f32 kTileSide = 64.0f;
// 4 x 5 meshes of 25 x 20 quads at two triangles each: 20 * 500 * 2 = 20,000. The checks compare
// with this exactly.
constexpr u32 kTileTriangles = kTileMeshesX * kTileMeshesZ * kTileQuadsX * kTileQuadsZ * 2;
constexpr u64 kTileWalkable = 0x100; // "Path-finding Create"

// One mesh of the tile's cover: a gently waved grid over its share of the tile, in world space.
qSTriangleMesh MakeTileCoverMesh(u32 mx, u32 mz)
{
    // A mesh covers 16 x 12.8 m and its quads come out as 0.64 m squares; mesh (1, 2) starts at x
    // = 16, z = 25.6.
    const f32 width = kTileSide / f32(kTileMeshesX), depth = kTileSide / f32(kTileMeshesZ);
    const f32 x0 = f32(mx) * width, z0 = f32(mz) * depth;
    const f32 dx = width / f32(kTileQuadsX), dz = depth / f32(kTileQuadsZ);
    qSTriangleMesh mesh;
    const auto at = [&](u32 i, u32 j) {
        const f32 x = x0 + f32(i) * dx, z = z0 + f32(j) * dz;
        return qCVec3(x, 0.1f * f32((i + j) % 3), z);
    };
    for (u32 j = 0; j < kTileQuadsZ; ++j)
        for (u32 i = 0; i < kTileQuadsX; ++i)
        {
            // Both triangles share the diagonal from (i, j) to (i + 1, j + 1) and wind so that
            // their right-handed normals point towards +Y; swapping two corners would turn one
            // face down.
            mesh.AddTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    return mesh;
}

// The builder and the request keep pointers to other members, so the object has to stay where it
// was constructed; the declared destructor and the unique_ptr vectors rule out moves and copies.
struct STileWorld
{
    qCBulletWorld world;
    qCGameScene scene;
    qCTkDetourMeshTileTriangleBuilder builder;
    qCDetourNavMeshByTiles navMesh;
    qSDetourTileBuildRequest request;
    std::vector<qIStaticTriangleMesh*> objects;
    // The peer's copies of the same meshes.
    std::vector<std::unique_ptr<btTriangleMesh>> peerData;
    // A btBvhTriangleMeshShape refers to its btTriangleMesh without owning it; declared after
    // peerData, the shapes are destroyed first.
    std::vector<std::unique_ptr<btBvhTriangleMeshShape>> peerShapes;

    STileWorld()
    {
        scene.SetPhysicWorld(&world);
        builder.m_pScene = &scene;
        navMesh.m_oConfig.SetProbeCellWidth(0.25f);
        navMesh.m_oConfig.SetWalkableRadius(0.5f);
        request.m_pNavMesh = &navMesh;
        request.m_oTileBox = qCBox3(qCVec3(0.0f, -1.0f, 0.0f), qCVec3(kTileSide, 2.0f, kTileSide));
        for (u32 mz = 0; mz < kTileMeshesZ; ++mz)
            for (u32 mx = 0; mx < kTileMeshesX; ++mx)
            {
                const qSTriangleMesh mesh = MakeTileCoverMesh(mx, mz);
                qSPhysicPlacement at;
                qIStaticTriangleMesh* object =
                    world.CreateStaticTriangleMesh(qCPhysicFilter(-1, kTileWalkable, ~u64(0)), mesh, at);
                object->SetActive(true);
                objects.push_back(object);
                auto data = std::make_unique<btTriangleMesh>();
                for (u32 t = 0; t < mesh.GetNbTriangles(); ++t)
                {
                    const u32* k = mesh.m_vTriangles[t].m_auIndex;
                    const auto v = [&](u32 i) {
                        const qCVec3& p = mesh.m_vVertices[k[i]].m_v3Position;
                        return btVector3(p.m_fX, p.m_fY, p.m_fZ);
                    };
                    data->addTriangle(v(0), v(1), v(2));
                }
                // The shape builds its BVH here, so the timed walks only traverse it. Moving data
                // afterwards leaves the btTriangleMesh at its heap address, and the shape's
                // pointer stays valid.
                peerShapes.push_back(std::make_unique<btBvhTriangleMeshShape>(data.get(), true));
                peerData.push_back(std::move(data));
            }
    }
    ~STileWorld()
    {
        // This body runs before the members are destroyed, so the world is still there to take its
        // objects back.
        for (qIStaticTriangleMesh* object : objects)
            world.DestroyStaticTriangleMesh(object);
    }
};

struct CTileTriangleCopy : btTriangleCallback
{
    // Must be set before a walk, since processTriangle does not test it.
    std::vector<f32>* m_pOut = nullptr;
    void processTriangle(btVector3* v, int, int) override
    {
        for (int i = 0; i < 3; ++i)
        {
            m_pOut->push_back(v[i].x());
            m_pOut->push_back(v[i].y());
            m_pOut->push_back(v[i].z());
        }
    }
};

u32 GatherTileWithBuilder(STileWorld& w)
{
    qCDetourTileBuildInput input;
    w.builder.BuildTriangles(w.request, input);
    return input.GetTriangleCount();
}

u32 WalkTileWithBullet(STileWorld& w)
{
    std::vector<f32> out;
    CTileTriangleCopy copy;
    copy.m_pOut = &out;
    const qCBox3& box = w.request.m_oTileBox;
    // The box grows by 0.75 m on each side in x and z, from 64 to 65.5 m. The cover ends at 0 and
    // 64 m, so the margin brings in no more triangles.
    const btVector3 min(box.m_v3Min.m_fX - 0.75f, box.m_v3Min.m_fY, box.m_v3Min.m_fZ - 0.75f);
    const btVector3 max(box.m_v3Max.m_fX + 0.75f, box.m_v3Max.m_fY, box.m_v3Max.m_fZ + 0.75f);
    for (const auto& shape : w.peerShapes)
        shape->processAllTriangles(&copy, min, max);
    // Nine floats a triangle: 180,000 floats make 20,000 triangles.
    return u32(out.size() / 9);
}

void TileTriangleGather(benchmark::State& state)
{
    EnsureMetaStarted();
    STileWorld w;
    if (GatherTileWithBuilder(w) != kTileTriangles)
    {
        state.SkipWithError("the builder did not gather every triangle of the tile");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(GatherTileWithBuilder(w));
    state.SetItemsProcessed(i64(state.iterations()) * kTileTriangles);
}
BENCHMARK(TileTriangleGather)->Unit(benchmark::kMillisecond);

void TileTrianglePeer(benchmark::State& state)
{
    EnsureMetaStarted();
    STileWorld w;
    if (WalkTileWithBullet(w) != kTileTriangles)
    {
        state.SkipWithError("the walk did not find every triangle of the tile");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(WalkTileWithBullet(w));
    state.SetItemsProcessed(i64(state.iterations()) * kTileTriangles);
}
BENCHMARK(TileTrianglePeer)->Unit(benchmark::kMillisecond);

void TileTriangleRatio(benchmark::State& state)
{
    EnsureMetaStarted();
    STileWorld w;
    f64 ours = 0.0, peer = 0.0;
    for (auto _ : state)
    {
        // The two sides alternate in short turns so that a change in the machine's speed falls on
        // both sums; ten rounds in five iterations give 50 pairs.
        for (u32 round = 0; round < 10; ++round)
        {
            auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(GatherTileWithBuilder(w));
            ours += std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
            start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(WalkTileWithBullet(w));
            peer += std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
        }
    }
    // The quotient of the summed times, not a mean of quotients: 0.6 s against 0.5 s gives 1.2.
    state.counters["ratio"] = peer > 0.0 ? ours / peer : 0.0;
}
BENCHMARK(TileTriangleRatio)->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace
