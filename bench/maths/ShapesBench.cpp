// Box and segment tests side by side with Bullet's btAabbUtil2.h over the same million random
// pairs: box against box (qCBox3::Intersects, TestAabbAgainstAabb2) and segment against box
// (SegmentIntersectsBox, btRayAabb2 with the inverse direction and signs precomputed per segment,
// as Bullet's callers keep them per ray). Frustum culling of 100k boxes against six planes runs in
// the same program for later comparison. Every run counts its hits so both sides do the same work.
#include "maths/Box.h"
#include "maths/Frustum.h"
#include "maths/Matrix.h"
#include "maths/PlaneList.h"
#include "maths/ShapeTests.h"

#include <benchmark/benchmark.h>

#include <LinearMath/btAabbUtil2.h>

#include <vector>

namespace
{
constexpr u32 kPairs = 1'000'000;
constexpr u32 kCulledBoxes = 100'000;

struct qSBenchRandom
{
    u32 m_uState = 777;
    f32 Next(f32 lo, f32 hi)
    {
        m_uState = m_uState * 214013u + 2531011u;
        return lo + (hi - lo) * f32((m_uState >> 16) & 0x7FFF) / 32767.0f;
    }
    qCVec3 Point(f32 lo, f32 hi) { return {Next(lo, hi), Next(lo, hi), Next(lo, hi)}; }
};

qCBox3 RandomBox(qSBenchRandom& r, f32 range, f32 maxSize)
{
    const qCVec3 c = r.Point(-range, range);
    const qCVec3 h(r.Next(0.1f, maxSize), r.Next(0.1f, maxSize), r.Next(0.1f, maxSize));
    return {c - h, c + h};
}

btVector3 ToBt(const qCVec3& v)
{
    return {v.m_fX, v.m_fY, v.m_fZ};
}

// Boxes about half of which overlap their partner.
struct qSBoxPairs
{
    std::vector<qCBox3> a, b;
    std::vector<btVector3> btMin1, btMax1, btMin2, btMax2;
    qSBoxPairs()
    {
        qSBenchRandom r;
        for (u32 i = 0; i < kPairs; ++i)
        {
            a.push_back(RandomBox(r, 10.0f, 4.0f));
            b.push_back(RandomBox(r, 10.0f, 4.0f));
            btMin1.push_back(ToBt(a.back().m_v3Min));
            btMax1.push_back(ToBt(a.back().m_v3Max));
            btMin2.push_back(ToBt(b.back().m_v3Min));
            btMax2.push_back(ToBt(b.back().m_v3Max));
        }
    }
};

struct qSSegmentPairs
{
    std::vector<qCVec3> from, to;
    std::vector<qCBox3> boxes;
    // Bullet's form: origin, inverse direction (of to - from, so lambda 1 is the segment's end),
    // the direction's signs and the box as two bounds.
    struct SRay
    {
        btVector3 from, invDir;
        unsigned int sign[3];
    };
    std::vector<SRay> rays;
    std::vector<btVector3> bounds;
    qSSegmentPairs()
    {
        qSBenchRandom r;
        for (u32 i = 0; i < kPairs; ++i)
        {
            from.push_back(r.Point(-20.0f, 20.0f));
            to.push_back(r.Point(-20.0f, 20.0f));
            boxes.push_back(RandomBox(r, 10.0f, 5.0f));
            SRay ray;
            ray.from = ToBt(from.back());
            const btVector3 d = ToBt(to.back() - from.back());
            ray.invDir = btVector3(d.getX() == 0 ? BT_LARGE_FLOAT : 1 / d.getX(),
                                   d.getY() == 0 ? BT_LARGE_FLOAT : 1 / d.getY(),
                                   d.getZ() == 0 ? BT_LARGE_FLOAT : 1 / d.getZ());
            ray.sign[0] = ray.invDir.getX() < 0;
            ray.sign[1] = ray.invDir.getY() < 0;
            ray.sign[2] = ray.invDir.getZ() < 0;
            rays.push_back(ray);
            bounds.push_back(ToBt(boxes.back().m_v3Min));
            bounds.push_back(ToBt(boxes.back().m_v3Max));
        }
    }
};

const qSBoxPairs& BoxPairs()
{
    static const qSBoxPairs s_data;
    return s_data;
}

const qSSegmentPairs& SegmentPairs()
{
    static const qSSegmentPairs s_data;
    return s_data;
}

void BM_BoxBox_Engine(benchmark::State& state)
{
    const qSBoxPairs& d = BoxPairs();
    for (auto _ : state)
    {
        u32 hits = 0;
        for (u32 i = 0; i < kPairs; ++i)
            hits += d.a[i].Intersects(d.b[i]);
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = hits;
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_BoxBox_Engine)->Unit(benchmark::kMillisecond);

void BM_BoxBox_Bullet(benchmark::State& state)
{
    const qSBoxPairs& d = BoxPairs();
    for (auto _ : state)
    {
        u32 hits = 0;
        for (u32 i = 0; i < kPairs; ++i)
            hits += TestAabbAgainstAabb2(d.btMin1[i], d.btMax1[i], d.btMin2[i], d.btMax2[i]);
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = hits;
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_BoxBox_Bullet)->Unit(benchmark::kMillisecond);

void BM_SegmentBox_Engine(benchmark::State& state)
{
    const qSSegmentPairs& d = SegmentPairs();
    for (auto _ : state)
    {
        u32 hits = 0;
        f32 tSum = 0.0f;
        for (u32 i = 0; i < kPairs; ++i)
        {
            f32 t = 0.0f;
            if (SegmentIntersectsBox(d.from[i], d.to[i], d.boxes[i].m_v3Min, d.boxes[i].m_v3Max, &t))
            {
                ++hits;
                tSum += t;
            }
        }
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(tSum);
        state.counters["hits"] = hits;
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_SegmentBox_Engine)->Unit(benchmark::kMillisecond);

void BM_SegmentBox_Bullet(benchmark::State& state)
{
    const qSSegmentPairs& d = SegmentPairs();
    for (auto _ : state)
    {
        u32 hits = 0;
        f32 tSum = 0.0f;
        for (u32 i = 0; i < kPairs; ++i)
        {
            btScalar t = 0.0f;
            const qSSegmentPairs::SRay& ray = d.rays[i];
            if (btRayAabb2(ray.from, ray.invDir, ray.sign, &d.bounds[2 * i], t, 0.0f, 1.0f))
            {
                ++hits;
                tSum += t;
            }
        }
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(tSum);
        state.counters["hits"] = hits;
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_SegmentBox_Bullet)->Unit(benchmark::kMillisecond);

// A camera at the origin looking down -z with a 60 degree field of view, 1 to 100 units deep, and
// boxes spread over a cube of side 200 around it (about one in ten is kept).
void BM_FrustumCull_Engine(benchmark::State& state)
{
    static const std::vector<qCBox3> s_boxes = [] {
        qSBenchRandom r;
        std::vector<qCBox3> boxes;
        for (u32 i = 0; i < kCulledBoxes; ++i)
            boxes.push_back(RandomBox(r, 100.0f, 2.0f));
        return boxes;
    }();
    qCMatrix4 projection;
    projection.SetPerspective(1.0471976f, 16.0f / 9.0f, 1.0f, 100.0f);
    qCVec4 planes[6];
    ExtractFrustumPlanes(planes, projection);
    const qSPlaneList list{planes, 6};
    for (auto _ : state)
    {
        u32 visible = 0;
        for (const qCBox3& b : s_boxes)
            visible += !IsBoxOutsidePlanes(list, b);
        benchmark::DoNotOptimize(visible);
        state.counters["visible"] = visible;
    }
    state.SetItemsProcessed(state.iterations() * kCulledBoxes);
}
BENCHMARK(BM_FrustumCull_Engine)->Unit(benchmark::kMicrosecond);
} // namespace
