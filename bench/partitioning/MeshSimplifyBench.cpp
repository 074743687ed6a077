// Count-mode simplification of a height-map grid of about 1 000 000 triangles to 10 % of its
// triangles: the engine's simplifier against meshoptimizer's meshopt_simplify; SimplifyRatio times
// the two in alternating pairs and reports the engine's median over meshoptimizer's (goal 1.2).
#include "partitioning/TriangleMesh.h"
#include "partitioning/TriangleMeshSimplify.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include "../PairedRatio.h"

#include <chrono>

#include <cmath>

namespace
{
constexpr u32 kCells = 707; // 2 x 707 x 707 = 999 698 triangles

void MakeHeightMap(qSTriangleMesh& mesh)
{
    const u32 side = kCells + 1;
    qSVertex* v = mesh.SetVertexCount(side * side);
    for (u32 z = 0; z < side; ++z)
        for (u32 x = 0; x < side; ++x)
        {
            const f32 h = 8.0f * std::sin(f32(x) * 0.02f) * std::cos(f32(z) * 0.03f) + std::sin(f32(x * z) * 0.001f);
            v[z * side + x].m_v3Position = qCVec3(f32(x), h, f32(z));
        }
    qSTriangle* t = mesh.SetTriangleCount(2 * kCells * kCells);
    for (u32 z = 0; z < kCells; ++z)
        for (u32 x = 0; x < kCells; ++x)
        {
            const u32 a = z * side + x, c = a + side;
            *t++ = {{a, c, a + 1}};
            *t++ = {{a + 1, c, c + 1}};
        }
}

// Count mode down to a tenth of the triangles.
qSMeshSimplifySettings TenthOf(const qSTriangleMesh& source)
{
    qSMeshSimplifySettings settings;
    settings.m_fRatio = 3.4028235e38f;
    settings.m_uTargetCount = source.GetNbTriangles() / 10;
    return settings;
}

void BM_Simplify(benchmark::State& state)
{
    qSTriangleMesh source;
    MakeHeightMap(source);
    const qSMeshSimplifySettings settings = TenthOf(source);
    qSTriangleMesh result;
    for (auto _ : state)
        result.Simplify(source, settings);
    state.counters["triangles"] = double(result.GetNbTriangles());
}

void BM_MeshoptSimplify(benchmark::State& state)
{
    qSTriangleMesh source;
    MakeHeightMap(source);
    std::vector<f32> positions;
    for (const qSVertex& v : source.m_vVertices)
    {
        positions.push_back(v.m_v3Position.m_fX);
        positions.push_back(v.m_v3Position.m_fY);
        positions.push_back(v.m_v3Position.m_fZ);
    }
    const u32* indices = source.m_vTriangles[0].m_auIndex;
    const size_t indexCount = 3 * size_t(source.GetNbTriangles());
    std::vector<u32> out(indexCount);
    size_t kept = 0;
    for (auto _ : state)
    {
        // An error bound of 1 (the whole mesh): only the target count stops it.
        kept = meshopt_simplify(out.data(), indices, indexCount, positions.data(), positions.size() / 3,
                                3 * sizeof(f32), indexCount / 10, 1.0f, 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["triangles"] = double(kept / 3);
}
// The same two calls as above, timed in alternating pairs.
void SimplifyRatio(benchmark::State& state)
{
    qSTriangleMesh source;
    MakeHeightMap(source);
    const qSMeshSimplifySettings settings = TenthOf(source);
    std::vector<f32> positions;
    for (const qSVertex& v : source.m_vVertices)
        positions.insert(positions.end(), {v.m_v3Position.m_fX, v.m_v3Position.m_fY, v.m_v3Position.m_fZ});
    const u32* indices = source.m_vTriangles[0].m_auIndex;
    const size_t indexCount = 3 * size_t(source.GetNbTriangles());
    std::vector<u32> out(indexCount);
    qSTriangleMesh result;
    auto seconds = [](auto start) { return std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count(); };
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(
            7,
            [&] {
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(meshopt_simplify(out.data(), indices, indexCount, positions.data(),
                                                          positions.size() / 3, 3 * sizeof(f32), indexCount / 10,
                                                          1.0f, 0, nullptr));
                return seconds(start);
            },
            [&] {
                const auto start = std::chrono::steady_clock::now();
                result.Simplify(source, settings);
                return seconds(start);
            });
    state.counters["ratio"] = medians.Ratio();
    state.counters["ms_meshopt"] = medians.m_fFirst * 1e3;
    state.counters["ms_engine"] = medians.m_fSecond * 1e3;
    state.counters["triangles"] = double(result.GetNbTriangles());
}
} // namespace

BENCHMARK(SimplifyRatio)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Simplify)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshoptSimplify)->Unit(benchmark::kMillisecond)->Iterations(3);
