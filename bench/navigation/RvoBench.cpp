// One agent's velocity choice among 20 moving neighbours: the engine's avoidance on 7 x 7 cells over
// three levels against DetourCrowd's dtObstacleAvoidanceQuery::sampleVelocityAdaptive with the same
// circles and as many samples a level (8 divisions x 6 rings + the centre = 49, depth 3).
#include "game_framework/navigation/Gpn.h"
#include "navigation/pathfinding/RVOResult.h"

#include <benchmark/benchmark.h>

#include <DetourObstacleAvoidance.h>

#include <cmath>
#include <vector>

namespace
{
// Feeds one fixed, computed set of neighbours to two avoidance solvers, each timed as its own
// benchmark row, so the comparison is made by reading the rows side by side. Setup and allocation
// happen before the loops. Each iteration hands over the neighbours again and solves once, so both
// rows include the cost of loading the obstacles.
constexpr u32 kNeighbours = 20;

struct SNeighbour
{
    qCVec3 m_v3Position;
    qCVec3 m_v3Velocity;
    f32 m_fRadius;
};

// A ring of neighbours 2 to 6 m away, walking across the agent's way.
std::vector<SNeighbour> Neighbours()
{
    std::vector<SNeighbour> out;
    for (u32 i = 0; i < kNeighbours; ++i)
    {
        // Steps of 18 degrees, so 20 neighbours close the full circle. For i = 7 the angle is 126
        // degrees, the distance 4 m and the radius 0.45 m.
        const f32 a = f32(i) * 0.3141593f, d = 2.0f + f32(i % 5);
        out.push_back({{std::cos(a) * d, 0.0f, std::sin(a) * d},
                       {std::sin(a * 3.0f) * 1.5f, 0.0f, std::cos(a * 2.0f) * 1.5f},
                       0.3f + 0.05f * f32(i % 4)});
    }
    return out;
}

// The preferred speed of 2 is below the maximum of 2.5, so the wish itself is within reach.
const qCVec3 kVelocity(0.5f, 0.0f, 1.0f), kPreferred(0.0f, 0.0f, 2.0f);
constexpr f32 kRadius = 0.4f, kMaxSpeed = 2.5f;

void EngineRvo(benchmark::State& state)
{
    const std::vector<SNeighbour> neighbours = Neighbours();
    // Sized once and never grown: list holds pointers to these elements, which a reallocation
    // would leave dangling.
    std::vector<qCGpn> nodes(neighbours.size());
    qCTVector<const qCGpn*> list;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].SetPosition(neighbours[i].m_v3Position);
        nodes[i].SetVelocity(neighbours[i].m_v3Velocity);
        nodes[i].SetRadius(neighbours[i].m_fRadius);
        list.Append(&nodes[i]);
    }
    qCRVOSettings settings;
    settings.m_uCellSideCount = 7;
    settings.m_uAdaptiveIteration = 3;
    qCRVOResult result;
    result.SetSettings(&settings);
    result.m_fRadius = kRadius;
    result.SetMaxSpeed(kMaxSpeed);
    for (auto _ : state)
    {
        result.SetVelocity(kVelocity);
        result.SetPreferredVelocity(kPreferred);
        result.SetObstacles(list);
        benchmark::DoNotOptimize(result.Solve());
    }
}
BENCHMARK(EngineRvo);

void DetourRvo(benchmark::State& state)
{
    const std::vector<SNeighbour> neighbours = Neighbours();
    dtObstacleAvoidanceQuery* query = dtAllocObstacleAvoidanceQuery();
    // Room for exactly the 20 circles and no segments; addCircle ignores circles beyond this
    // capacity, so it must follow kNeighbours.
    query->init(kNeighbours, 0);
    dtObstacleAvoidanceParams params{};
    params.velBias = 0.7f;
    params.weightDesVel = 2.0f;
    params.weightCurVel = 1.0f;
    params.weightSide = 0.75f;
    params.weightToi = 2.5f;
    params.horizTime = 2.5f;
    params.gridSize = 7;
    params.adaptiveDivs = 8;
    params.adaptiveRings = 6;
    params.adaptiveDepth = 3;
    const f32 pos[3] = {0.0f, 0.0f, 0.0f};
    const f32 vel[3] = {kVelocity.m_fX, kVelocity.m_fY, kVelocity.m_fZ};
    const f32 dvel[3] = {kPreferred.m_fX, kPreferred.m_fY, kPreferred.m_fZ};
    f32 chosen[3];
    for (auto _ : state)
    {
        // Empties the circle list. Without it the list would still be full from the second
        // iteration on, and addCircle would return early and cost less.
        query->reset();
        for (const SNeighbour& n : neighbours)
        {
            const f32 p[3] = {n.m_v3Position.m_fX, n.m_v3Position.m_fY, n.m_v3Position.m_fZ};
            const f32 v[3] = {n.m_v3Velocity.m_fX, n.m_v3Velocity.m_fY, n.m_v3Velocity.m_fZ};
            // A neighbour has a single velocity, so it serves as both the actual and the desired
            // one.
            query->addCircle(p, n.m_fRadius, v, v);
        }
        // The call returns its sample count and writes the velocity to chosen; both are kept so
        // that the compiler can't drop the work.
        benchmark::DoNotOptimize(query->sampleVelocityAdaptive(pos, kRadius, kMaxSpeed, vel, dvel, chosen, &params));
        benchmark::DoNotOptimize(chosen);
    }
    dtFreeObstacleAvoidanceQuery(query);
}
BENCHMARK(DetourRvo);
} // namespace
