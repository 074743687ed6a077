// The tile builders' gathering of 2,000 shapes of a 3D shape list (boxes, spheres and upright
// cylinders in equal parts, all touching the tile) against the bare triangle-mesh calls that make
// the same meshes: the gathering (placement, tile test, detail choice, sources) should stay within
// 1.2x of the meshing alone (GatherRatio: the two timed in alternating pairs, medians).
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourShapeGather.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "partitioning/ShapeList.h"
#include "partitioning/TriangleMesh.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{
constexpr u32 kShapes = 2000;

qCMatrix4 At(f32 x, f32 z)
{
    qCMatrix4 m;
    m.m_af[3][0] = x;
    m.m_af[3][2] = z;
    return m;
}

struct SShapes
{
    qC3dShapeList list;
    qCDetourNavMeshByTiles mesh;
    qSDetourTileBuildRequest request;

    SShapes()
    {
        mesh.m_oConfig.SetProbeCellWidth(0.25f);
        mesh.m_oConfig.SetWalkableRadius(0.5f);
        request.m_pNavMesh = &mesh;
        request.m_oTileBox = qCBox3(qCVec3(0.0f, -1.0f, 0.0f), qCVec3(8.0f, 2.0f, 8.0f));
        for (u32 i = 0; i < kShapes; ++i)
        {
            const qCMatrix4 at = At(0.5f + f32(i % 40) * 0.18f, 0.5f + f32(i / 40) * 0.14f);
            if (i % 3 == 0)
                list.AddBoxShape(at, qCBox3(qCVec3(0, 0, 0), qCVec3(0.2f, 0.4f, 0.2f)));
            else if (i % 3 == 1)
                list.AddSphereShape()->m_oSphere.m_fRadius = 0.2f;
            else
                list.AddCylinderShape()->m_oCylinder = qCCylinder(qCVec3(0, 0, 0), 0.2f, 0.3f, -0.3f);
            if (i % 3 != 0)
                list.GetFirst()->m_m4Transform = at;
        }
    }
};

void Gather(SShapes& shapes)
{
    qCDetourTileBuildInput input;
    DetourGather::AddShapeList(shapes.request, input, shapes.list, qCMatrix4::Identity, 4);
    benchmark::DoNotOptimize(input.GetSources().GetCount());
}

// The same meshes made directly, each kept with a copy of its transform as a source keeps it.
void BareMeshes(SShapes& shapes)
{
    const qCColor white(1.0f, 1.0f, 1.0f, 1.0f);
    std::vector<std::unique_ptr<qSTriangleMesh>> meshes;
    std::vector<std::unique_ptr<qCMatrix4>> transforms;
    meshes.reserve(kShapes);
    transforms.reserve(kShapes);
    for (const qI3dShape* shape : shapes.list)
    {
        auto mesh = std::make_unique<qSTriangleMesh>();
        switch (shape->GetShapeKind())
        {
        case qCBox3::kTypeId:
            mesh->SetBox(qCVec3(-0.1f, -0.2f, -0.1f), qCVec3(0.1f, 0.2f, 0.1f));
            break;
        case qCSphere::kTypeId:
            mesh->AddSphere(0.2f, 8, 8);
            break;
        default:
            mesh->AddCylinder(qCCylinder(qCVec3(0, 0, 0), 0.2f, 0.3f, -0.3f), qCMatrix4::Identity, white, 8);
            break;
        }
        meshes.push_back(std::move(mesh));
        transforms.push_back(std::make_unique<qCMatrix4>(shape->m_m4Transform));
    }
    benchmark::DoNotOptimize(meshes.size());
}

void GatherShapeList(benchmark::State& state)
{
    SShapes shapes;
    for (auto _ : state)
        Gather(shapes);
    state.counters["shape"] = benchmark::Counter(f64(state.iterations()) * kShapes,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BareMeshCalls(benchmark::State& state)
{
    SShapes shapes;
    for (auto _ : state)
        BareMeshes(shapes);
    state.counters["shape"] = benchmark::Counter(f64(state.iterations()) * kShapes,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The gathering's time over the bare calls' (goal at most 1.2).
void GatherRatio(benchmark::State& state)
{
    // Both sides free their 2,000 meshes at the end of each round: on their own, the allocator's
    // giving that memory back to the system (and the page faults of taking it again, five times
    // the meshing's cost) would decide the figure, in either side's favour from one run to the
    // next. Memory freed stays with the process while this program runs.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    SShapes shapes;
    auto timed = [&](void (*work)(SShapes&)) {
        const auto start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < 4; ++i)
            work(shapes);
        return std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
    };
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(101, [&] { return timed(BareMeshes); }, [&] { return timed(Gather); });
    state.counters["ratio"] = medians.Ratio();
    state.counters["us_bare"] = medians.m_fFirst * 1e6 / 4;
    state.counters["us_gather"] = medians.m_fSecond * 1e6 / 4;
}
} // namespace

BENCHMARK(GatherRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GatherShapeList);
BENCHMARK(BareMeshCalls);
