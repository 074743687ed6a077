// Nearest-node queries on a 100 x 100 A* grid graph (spacing 1): the graph's own query, which
// answers from its bucket grid, against a scan of the same nodes in order (target: 10 times
// faster). 10,000 query points over and around the grid; the ratio is scan time over query time.
#include "navigation/pathfinding/PathFindingAstarGraph.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
constexpr int kSide = 100;
constexpr int kQueries = 10000;

struct SGrid
{
    qCPathFindingAstarGraph graph;
    std::vector<qCVec3> points;

    SGrid()
    {
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j)
                graph.CreateNode(qCVec3(f32(i), 0.0f, f32(j)));
        u32 state = 7u;
        auto random = [&state](f32 lo, f32 hi) {
            state = state * 1664525u + 1013904223u;
            return lo + (hi - lo) * f32(state >> 8) / f32(1u << 24);
        };
        for (int k = 0; k < kQueries; ++k)
            points.push_back(qCVec3(random(-5.0f, 105.0f), random(-1.0f, 1.0f), random(-5.0f, 105.0f)));
    }
};

template <class F>
double Run(const SGrid& grid, F&& find, size_t& checksum)
{
    checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const qCVec3& p : grid.points)
    {
        f32 sq = 0.0f;
        checksum += reinterpret_cast<size_t>(find(p, sq)) >> 4;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_AstarNearestNodeRatio(benchmark::State& state)
{
    SGrid grid;
    double fast = 1e30, scan = 1e30;
    size_t fastSum = 0, scanSum = 0;
    for (auto _ : state)
    {
        fast = std::min(fast, Run(grid, [&](const qCVec3& p, f32& sq) {
            return grid.graph.FindNearestNode(p, 1e30f, sq);
        }, fastSum));
        scan = std::min(scan, Run(grid, [&](const qCVec3& p, f32& sq) {
            return grid.graph.FindNearestNodeByScan(p, 1e30f, sq);
        }, scanSum));
    }
    state.counters["speedup"] = scan / fast;
    state.counters["query_us"] = fast / kQueries * 1e6;
    state.counters["scan_us"] = scan / kQueries * 1e6;
    if (fastSum != scanSum)
        state.SkipWithError("the query and the scan disagree");
}
BENCHMARK(BM_AstarNearestNodeRatio)->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace
