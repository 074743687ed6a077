// Grass roots and decal projection. GrassRoots/10000 and /100000 grow patches of those many
// candidates over a height-map mask (the times should scale 10x, +/- 25 %). DecalClipRatio projects
// a decal onto a mesh of 100,000 triangles against the same clip written plainly here (facing
// test, decal-space box and rectangle test, lifted vertices): target 1.5, from the medians of
// alternating pairs. The grass times are the best of the runs.
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "world/BasicHeightMapGo.h"
#include "world/DecalGo.h"
#include "world/GrassField.h"
#include "world/HmInputLayer.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GrassRoots(benchmark::State& state)
{
    EnsureMetaStarted();
    // A 100 x 100 map with a full mask: every candidate samples the mask and most stay.
    qCBasicHeightMapGo map;
    map.SetSize(qCVec2(100.0f, 100.0f));
    auto* heights = new qCHmInputLayerHeight;
    // 101 points a side span 100 cells over 100 units, which is the 1.0 spacing handed to
    // GenerateOnHeightMap below.
    heights->SetCounts(101, 101);
    heights->GetHeights().Resize(101 * 101);
    for (u32 i = 0; i < 101 * 101; ++i)
        heights->GetHeights()[i] = std::sin(f32(i % 101) * 0.1f);
    map.AddLayer(heights);
    auto* mask = new qCHmInputLayerByteColorChannel;
    mask->SetCounts(101, 101);
    mask->GetBytes().Resize(101 * 101);
    for (u8& b : mask->GetBytes())
        b = 255;
    map.AddLayer(mask);
    qCHmInputLayerSelector selector;
    qSHmSelectorList list;
    list.m_pHeightMap = &map;
    selector.Register(list, qIHmColorByteInputLayer::GetStaticMetaClass());
    // The mask was added after the height layer, so counted from 0 it is layer 1.
    selector.m_uLayerIndex = 1;
    qCGrassFieldSettings settings;
    // The map covers 100 x 100 = 10,000 square units, so an argument of 100000 gives a density of
    // 10 candidates per unit.
    settings.m_fDensity = f32(state.range(0)) / 10000.0f;
    qSTriangleMesh roots;
    // Larger than any real run, so the first iteration always replaces it.
    double best = 1e30;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        settings.GenerateOnHeightMap(roots, selector, heights->GetHeights(), 101, 101, qCVec2(1.0f, 1.0f),
                                     qCVec2(100.0f, 100.0f), qCVec2(0.0f, 0.0f));
        best = std::min(best, Seconds(start));
        benchmark::DoNotOptimize(roots.GetNbVertices());
    }
    state.counters["best_ms"] = best * 1000.0;
    state.counters["roots"] = roots.GetNbVertices();
}
BENCHMARK(BM_GrassRoots)->Arg(10000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

// A rolling floor of about 100,000 triangles over 100 x 100 units, normals up-ish.
void MakeFloor(qSTriangleMesh& mesh)
{
    constexpr u32 n = 224; // 223 x 223 quads: 99,458 triangles
    // n points leave n - 1 gaps, so the last column lands exactly on +50.
    const f32 step = 100.0f / f32(n - 1);
    qSVertex* v = mesh.SetVertexCount(n * n);
    for (u32 z = 0; z < n; ++z)
        for (u32 x = 0; x < n; ++x)
        {
            qSVertex& p = v[x + n * z];
            p.m_v3Position = qCVec3(f32(x) * step - 50.0f, 0.3f * std::sin(f32(x) * 0.2f), f32(z) * step - 50.0f);
            p.m_v3Normal = qCVec3(-0.06f * std::cos(f32(x) * 0.2f), 1.0f, 0.0f);
            p.m_v3Normal.Normalize();
        }
    qSTriangle* t = mesh.SetTriangleCount((n - 1) * (n - 1) * 2);
    for (u32 z = 0; z + 1 < n; ++z)
        for (u32 x = 0; x + 1 < n; ++x)
        {
            // Both triangles wind so that their geometric normal points up. At x = 0, z = 0 the
            // corners are 0, 1, 224 and 225, giving (0, 224, 225) and (225, 1, 0).
            const u32 a = x + n * z, b = a + 1, c = a + n, d = c + 1;
            qSTriangle* q = t + 2 * (x + (n - 1) * z);
            q[0].m_auIndex[0] = a, q[0].m_auIndex[1] = c, q[0].m_auIndex[2] = d;
            q[1].m_auIndex[0] = d, q[1].m_auIndex[1] = b, q[1].m_auIndex[2] = a;
        }
}

// The same selection written plainly: facing, depth, the rectangle's bounds and the lift.
u32 PlainClip(const qSTriangleMesh& mesh, const qCMatrix4& frame, const qCVec3& origin, f32 hx, f32 hy, f32 depth,
              f32 lift, std::vector<qSVertex>& out)
{
    // clear() keeps the capacity, so once the vector has grown, later runs do not time its
    // reallocation.
    out.clear();
    // Dot products with the rows give decal-space coordinates without inverting the matrix; this
    // holds only while the rows are perpendicular unit vectors.
    const qCVec3 ax = frame.GetRow(0), ay = frame.GetRow(1), az = frame.GetRow(2);
    // About 0.087 - 1 = -0.913: a triangle passes only if its averaged normal points against the
    // decal's z axis, within roughly 24 degrees for a unit normal.
    const f32 facing = std::sin(0.08726646f) - 1.0f;
    u32 kept = 0;
    for (const qSTriangle& t : mesh.m_vTriangles)
    {
        const qSVertex* v[3] = {&mesh.m_vVertices[t.m_auIndex[0]], &mesh.m_vVertices[t.m_auIndex[1]],
                                &mesh.m_vVertices[t.m_auIndex[2]]};
        const qCVec3 n = (v[0]->m_v3Normal + v[1]->m_v3Normal + v[2]->m_v3Normal) * (1.0f / 3.0f);
        // Written as a negated less-than so that a NaN from a broken normal is rejected too.
        if (!(n.Dot(az) < facing))
            continue;
        f32 lx[3], ly[3];
        // One vertex inside the depth range is enough; a triangle that crosses the range with all
        // three vertices outside it is dropped.
        bool inDepth = false;
        for (u32 k = 0; k < 3; ++k)
        {
            const qCVec3 d = v[k]->m_v3Position - origin;
            lx[k] = d.Dot(ax);
            ly[k] = d.Dot(ay);
            const f32 lz = d.Dot(az);
            inDepth = inDepth || (lz >= 0.0f && lz <= depth);
        }
        if (!inDepth || std::max({lx[0], lx[1], lx[2]}) < -hx || std::min({lx[0], lx[1], lx[2]}) > hx ||
            std::max({ly[0], ly[1], ly[2]}) < -hy || std::min({ly[0], ly[1], ly[2]}) > hy)
            continue;
        // Each edge's outer side must not hold the whole rectangle.
        bool separated = false;
        // A separating-axis test for triangles whose bounds overlap the rectangle but which pass
        // its corner. With hx = hy = 16 and the triangle (14, 30), (30, 14), (30, 30), the first
        // edge has the outward normal (-16, -16); the rectangle's least projection is -512, above
        // the edge's -704, so the triangle is skipped.
        for (u32 i = 0; i < 3 && !separated; ++i)
        {
            const u32 j = (i + 1) % 3, o = (i + 2) % 3;
            f32 nx = ly[j] - ly[i], ny = lx[i] - lx[j];
            const f32 inner = nx * (lx[o] - lx[i]) + ny * (ly[o] - ly[i]);
            // inner tells on which side the third vertex lies; flipping makes the normal point
            // away from it. Zero means a degenerate triangle, which this test never rejects.
            if (inner > 0.0f)
                nx = -nx, ny = -ny;
            separated = inner != 0.0f && -std::fabs(nx) * hx - std::fabs(ny) * hy > nx * lx[i] + ny * ly[i];
        }
        if (separated)
            continue;
        // Triangles are kept whole, not cut at the rectangle, and share no vertices: out holds
        // three per kept triangle.
        for (u32 k = 0; k < 3; ++k)
        {
            qSVertex o = *v[k];
            o.m_v3Position = v[k]->m_v3Position + v[k]->m_v3Normal * lift;
            // Maps -hx..hx to 0..1. Vertices beyond the rectangle fall outside that range: lx = 24
            // with hx = 16 gives 1.25.
            o.m_v2TexCoord = qCVec2((lx[k] + hx) / (2.0f * hx), (ly[k] + hy) / (2.0f * hy));
            out.push_back(o);
        }
        ++kept;
    }
    return kept;
}

void BM_DecalClipRatio(benchmark::State& state)
{
    EnsureMetaStarted();
    qSTriangleMesh floor;
    MakeFloor(floor);
    qCDecalGo decal;
    // Large enough to keep a tenth of the floor.
    decal.m_fSize = 16.0f;
    // Size and depth must match the literals passed to PlainClip below, or the two sides select
    // different triangles.
    decal.m_fDepth = 4.0f;
    decal.m_bUseTargetColor = true; // the clipped triangles, not a quad
    // The floor's heights stay within 0.3 of zero, so from y = 2 they lie 1.7 to 2.3 away
    // vertically, well inside the depth of 4.
    decal.SetPosition(qCVec3(0.0f, 2.0f, 0.0f));
    qSTriangleMesh out;
    std::vector<qSVertex> plainOut;
    u32 plainKept = 0;
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(
            41,
            [&] {
                const auto start = std::chrono::steady_clock::now();
                plainKept = PlainClip(floor, decal.GetWorldMatrix(), decal.GetPosition(), 16.0f, 16.0f, 4.0f, 0.05f, plainOut);
                return Seconds(start);
            },
            [&] {
                const auto start = std::chrono::steady_clock::now();
                // Emptying the output is timed here because PlainClip also clears its own inside
                // the timed span.
                out.Clear();
                out.DeleteVertexLayers();
                decal.ClipMesh(floor, qCMatrix4::Identity, out);
                return Seconds(start);
            });
    state.counters["ratio"] = medians.Ratio();
    state.counters["ms_plain"] = medians.m_fFirst * 1e3;
    state.counters["ms_engine"] = medians.m_fSecond * 1e3;
    state.counters["triangles"] = floor.GetNbTriangles();
    state.counters["kept"] = out.GetNbTriangles();
    // Compares only the counts left by the last run of each side, not the vertices themselves.
    if (out.GetNbTriangles() != plainKept)
        state.SkipWithError("the two clips kept different triangles");
}
// One iteration is enough, since TimePairs does the repeating inside it.
BENCHMARK(BM_DecalClipRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
