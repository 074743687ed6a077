// Fitting a range to a million points and quantising them to 16 bits per component, beside the
// same loop over meshoptimizer's unorm quantiser; and the budgeted turn list's rotation, whose
// cost with every node given a turn grows with the node count.
#include "kernel/containers/TurnList.h"
#include "maths/RangeQuantizer.h"
#include "maths/Vector.h"

#include <benchmark/benchmark.h>

#include <meshoptimizer.h>

#include <algorithm>
#include <vector>

namespace
{
// Both quantisers read one shared point array, built on first use, and refit the range on every
// iteration, so a pass costs one sweep to find the bounds and one to write the codes. The rotation
// benchmark shares nothing with them and builds its own list of nodes before timing.
constexpr u32 kPoints = 1'000'000;

const std::vector<qCVec3>& Points()
{
    static const std::vector<qCVec3> points = [] {
        std::vector<qCVec3> out(kPoints);
        u32 state = 12345;
        auto next = [&state] {
            state = state * 214013u + 2531011u;
            return -50.0f + 100.0f * f32((state >> 16) & 0x7FFF) / 32767.0f;
        };
        // The factors give the axes different spans, about 100, 50 and 200 units, so each needs
        // its own scale. Braces fix the draw order as x, y, z.
        for (qCVec3& p : out)
            p = {next(), next() * 0.5f, next() * 2.0f};
        return out;
    }();
    return points;
}

void BM_Quantise16_Engine(benchmark::State& state)
{
    const std::vector<qCVec3>& points = Points();
    // Three codes per point, allocated outside the timed loop.
    std::vector<u16> out(points.size() * 3);
    for (auto _ : state)
    {
        // Starts afresh each iteration, so the fit is part of the measured work.
        qSRange3 range;
        for (const qCVec3& p : points)
            range.Include(&p.m_fX);
        qSRangeQuantizer3 quantizer;
        quantizer.Init(range, 65536);
        quantizer.QuantizeArray(&points[0].m_fX, u32(points.size()), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * i64(points.size()));
}
BENCHMARK(BM_Quantise16_Engine)->Unit(benchmark::kMillisecond);

void BM_Quantise16_Meshopt(benchmark::State& state)
{
    const std::vector<qCVec3>& points = Points();
    std::vector<u16> out(points.size() * 3);
    for (auto _ : state)
    {
        // Seeding from the first point requires a non-empty array.
        f32 lo[3] = {points[0].m_fX, points[0].m_fY, points[0].m_fZ};
        f32 hi[3] = {lo[0], lo[1], lo[2]};
        for (const qCVec3& p : points)
            for (u32 k = 0; k < 3; ++k)
            {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        f32 scale[3];
        // A flat axis gets scale 0 instead of a division by zero, so its codes are all 0. With
        // bounds -50 and 50 the scale is 0.01, and -25 becomes 0.25, code 16384.
        for (u32 k = 0; k < 3; ++k)
            scale[k] = hi[k] > lo[k] ? 1.0f / (hi[k] - lo[k]) : 0.0f;
        u16* o = out.data();
        for (const qCVec3& p : points)
            for (u32 k = 0; k < 3; ++k)
                *o++ = u16(meshopt_quantizeUnorm((p[k] - lo[k]) * scale[k], 16));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * i64(points.size()));
}
BENCHMARK(BM_Quantise16_Meshopt)->Unit(benchmark::kMillisecond);

// Budget 0: every node gets its turn, so a rotation visits the whole list.
void BM_TurnListRotate(benchmark::State& state)
{
    qCTurnList list;
    // Sized once and never grown, so the nodes keep their addresses while the list is in use.
    std::vector<qSTurnNode> nodes(static_cast<size_t>(state.range(0)));
    for (qSTurnNode& n : nodes)
        list.Append(n);
    for (auto _ : state)
    {
        list.RotateBudgeted();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Locals are destroyed in reverse order, nodes before list, so the list is emptied while its
    // nodes still exist.
    list.Clear();
}
BENCHMARK(BM_TurnListRotate)->Arg(1'000)->Arg(100'000);
} // namespace
