// Welding a 1 000 000-vertex mesh in which 30 % of the vertices repeat earlier ones exactly: the
// engine's hashed welding against meshoptimizer's vertex remap (remap, then compact the vertices
// and rewrite the indices).
#include "partitioning/TriangleMesh.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <vector>

namespace
{
constexpr u32 kVertices = 999999; // a whole number of triangles
constexpr u32 kUnique = 700000;

void MakeMesh(qSTriangleMesh& mesh)
{
    u32 state = 12345;
    auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
    qSVertex* v = mesh.SetVertexCount(kVertices);
    for (u32 i = 0; i < kUnique; ++i)
    {
        qSVertex& x = v[i];
        x.m_v3Position = qCVec3(f32(next() % 10000) * 0.01f, f32(next() % 10000) * 0.01f, f32(next() % 10000) * 0.01f);
        x.m_v3Normal = qCVec3(0.0f, 1.0f, 0.0f);
        x.m_v2TexCoord = qCVec2(f32(next() % 256) / 256.0f, f32(next() % 256) / 256.0f);
        x.m_cColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // The repeats are spread over the array: each one swaps with a random earlier slot.
    for (u32 i = kUnique; i < kVertices; ++i)
    {
        v[i] = v[next() % kUnique];
        const u32 j = next() % i;
        std::swap(v[i], v[j]);
    }
    qSTriangle* t = mesh.SetTriangleCount(kVertices / 3);
    for (u32 i = 0; i < kVertices / 3; ++i)
        t[i] = {{3 * i, 3 * i + 1, 3 * i + 2}};
}

void BM_WeldHashed(benchmark::State& state)
{
    qSTriangleMesh source;
    MakeMesh(source);
    qSTriangleMesh mesh;
    u32 removed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        mesh.CopyFrom(source);
        state.ResumeTiming();
        removed = mesh.WeldVerticesHashed();
    }
    state.counters["removed"] = double(removed);
}

void BM_MeshoptRemap(benchmark::State& state)
{
    qSTriangleMesh source;
    MakeMesh(source);
    const u32* indices = source.m_vTriangles[0].m_auIndex;
    const size_t indexCount = 3 * size_t(source.GetNbTriangles());
    std::vector<u32> remap(kVertices);
    std::vector<qSVertex> vertices(kVertices);
    std::vector<u32> newIndices(indexCount);
    size_t unique = 0;
    for (auto _ : state)
    {
        unique = meshopt_generateVertexRemap(remap.data(), indices, indexCount, source.m_vVertices.GetData(), kVertices,
                                             sizeof(qSVertex));
        meshopt_remapVertexBuffer(vertices.data(), source.m_vVertices.GetData(), kVertices, sizeof(qSVertex), remap.data());
        meshopt_remapIndexBuffer(newIndices.data(), indices, indexCount, remap.data());
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["removed"] = double(kVertices - unique);
}
} // namespace

BENCHMARK(BM_WeldHashed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptRemap)->Unit(benchmark::kMillisecond);
