// Count-mode simplification of a height-map grid of about 1 000 000 triangles to 10 % of its
// triangles: the engine's simplifier against meshoptimizer's meshopt_simplify.
#include "partitioning/TriangleMesh.h"
#include "partitioning/TriangleMeshSimplify.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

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

void BM_Simplify(benchmark::State& state)
{
    qSTriangleMesh source;
    MakeHeightMap(source);
    qSMeshSimplifySettings settings;
    settings.m_fRatio = 3.4028235e38f;
    settings.m_uTargetCount = source.GetNbTriangles() / 10;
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
} // namespace

BENCHMARK(BM_Simplify)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshoptSimplify)->Unit(benchmark::kMillisecond)->Iterations(3);
