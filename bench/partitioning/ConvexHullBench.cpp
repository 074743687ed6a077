// Convex hull of 100 000 random points in a ball and on a sphere: the engine's builder in single
// and double precision against Qhull (reentrant, triangulated output "Qt").
#include "partitioning/hull/QuickHull.h"

#include <benchmark/benchmark.h>

extern "C"
{
#include <libqhull_r/qhull_ra.h>
}

#include <cmath>
#include <cstdio>
#include <random>

namespace
{
constexpr size_t kPointCount = 100000;

// Unit ball (uniform in volume) or unit sphere, fixed seed.
std::vector<double> Cloud(bool onSphere)
{
    std::mt19937 random(1234);
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> xyz;
    xyz.reserve(3 * kPointCount);
    for (size_t i = 0; i < kPointCount; ++i)
    {
        const double x = normal(random), y = normal(random), z = normal(random);
        const double r = (onSphere ? 1.0 : std::cbrt(unit(random))) / std::sqrt(x * x + y * y + z * z);
        xyz.push_back(x * r);
        xyz.push_back(y * r);
        xyz.push_back(z * r);
    }
    return xyz;
}

template <typename T>
void BM_QuickHull(benchmark::State& state)
{
    const std::vector<double> xyz = Cloud(state.range(0) != 0);
    std::vector<HullVec3<T>> points;
    for (size_t i = 0; i < kPointCount; ++i)
        points.push_back({T(xyz[3 * i]), T(xyz[3 * i + 1]), T(xyz[3 * i + 2])});
    QuickHull<T> builder;
    size_t triangles = 0;
    // One untimed run first, for both builders: the first large allocations of a process are
    // fresh pages from the system, which is not what either builder costs in a running program.
    builder.computeConvexHull(points, true, false);
    for (auto _ : state)
    {
        const ConvexHull<T> hull = builder.computeConvexHull(points, true, false);
        triangles = hull.getIndexBuffer().size() / 3;
        benchmark::DoNotOptimize(hull.getIndexBuffer().data());
    }
    state.counters["triangles"] = double(triangles);
}

// One triangulated Qhull run; the facet count, or -1 when Qhull fails.
long RunQhull(std::vector<double>& xyz)
{
    char flags[] = "qhull Qt";
    qhT qhData;
    qhT* qh = &qhData;
    qh_zero(qh, stderr);
    const int result = qh_new_qhull(qh, 3, int(xyz.size() / 3), xyz.data(), False, flags, nullptr, stderr);
    const long facets = result == 0 ? long(qh->num_facets) : -1;
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0, totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
    return facets;
}

void BM_Qhull(benchmark::State& state)
{
    std::vector<double> xyz = Cloud(state.range(0) != 0);
    RunQhull(xyz); // untimed, as for the engine's builder
    long facets = 0;
    for (auto _ : state)
    {
        facets = RunQhull(xyz);
        if (facets < 0)
            state.SkipWithError("qhull failed");
    }
    state.counters["triangles"] = double(facets);
}
} // namespace

// Argument 0: points in a ball; 1: points on a sphere.
BENCHMARK(BM_QuickHull<float>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickHull<double>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qhull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
