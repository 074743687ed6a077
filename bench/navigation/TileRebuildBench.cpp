// 16 queued tiles (4 x 4 tiles of 4 m over the 16 m floor with its wall) rebuilt on the long-term
// scheduler, with 0 to 8 workers besides the main thread, which helps while it waits. Wall time per
// rebuild, per worker count.
#include "app/TaskScheduler.h"
#include "app/Thread.h"
#include "navigation/navmesh/DetourWorld.h"
#include "WalledFloorBenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr i32 kSide = 4;

void BM_RebuildSixteenTiles(benchmark::State& state)
{
    const u32 workers = u32(state.range(0));
    qCTVector<qSThreadParams> records;
    for (u32 i = 0; i < workers; ++i)
        records.Append(MakeThreadParams("qLongTermTaskScheduler"_qs, qThreadPriorityBelowNormal));
    if (workers)
        qLongTermTaskScheduler.Start(records);

    CNavFloorBuilder builder;
    qCDetourNavMeshByTiles mesh;
    qCDetourMeshTile tiles[kSide * kSide];
    BuildWalledFloor(mesh, builder, 16, tiles, kSide);
    qCDetourWorld world;
    world.SetTileTriangleBuilder(&builder);
    world.AddNavMesh(mesh);

    for (auto _ : state)
    {
        if (world.QueueRebuildInBox(qCBox3(0.0f, -1.0f, 0.0f, 16.0f, 3.0f, 16.0f)) != u32(kSide * kSide))
        {
            state.SkipWithError("not every tile was queued");
            break;
        }
        world.StartRebuild(true);
        world.FinishRebuild();
    }
    state.counters["tiles"] = f64(mesh.m_iTilesInDetourCount);
    world.RemoveNavMesh(mesh);
    if (workers)
        qLongTermTaskScheduler.Stop();
}
BENCHMARK(BM_RebuildSixteenTiles)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
