// Light-map ray octree occlusion against Embree's rtcOccluded1: 100,000 segments over a
// 50,000-triangle scene (a rolling terrain of 26,000 triangles with 2,000 boxes on it), the same
// triangles and segments for both. Segments leave the ground upwards like shadow and occlusion
// rays, 1 to 30 units long. The ratio of the two times is the figure (goal: within 10x). The octree
// counts only segments entering a triangle's front face, Embree both faces: the counters give each
// one's blocked segments.
#include "maths/Random.h"
#include "render/LmOctree.h"

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <cmath>
#include <vector>

namespace
{
// Each grid cell gives two triangles: 125 x 104 x 2 = 26,000. A box has six quads, so the boxes
// add 2,000 x 12 = 24,000.
constexpr u32 kTerrainX = 125;
constexpr u32 kTerrainZ = 104;
constexpr f32 kTerrainSize = 100.0f;
constexpr u32 kBoxes = 2000;
constexpr u32 kSegments = 100000;

// Terrain vertices, box bases and segment starts all take their height from here, so they stay in
// step when the formula changes.
f32 Height(f32 x, f32 z)
{
    return 2.0f * std::sin(x / 7.0f) * std::cos(z / 9.0f);
}

struct SScene
{
    std::vector<qCVec3> m_vPositions;
    std::vector<u32> m_vIndices; // three per triangle, front faces counter-clockwise seen from outside
    std::vector<qCVec3> m_vStarts, m_vEnds;

    // Splits the quad along a-c. The corners must run counter-clockwise seen from outside, since
    // the octree's normals are computed from this order.
    void Quad(u32 a, u32 b, u32 c, u32 d)
    {
        m_vIndices.insert(m_vIndices.end(), {a, b, c, a, c, d});
    }

    SScene()
    {
        // One fixed seed drives boxes and then segments, so every run gets the same scene. Drawing
        // more or fewer numbers for the boxes also changes every segment.
        u32 state = 2024;
        for (u32 j = 0; j <= kTerrainZ; ++j)
            for (u32 i = 0; i <= kTerrainX; ++i)
            {
                const f32 x = kTerrainSize * f32(i) / kTerrainX, z = kTerrainSize * f32(j) / kTerrainZ;
                m_vPositions.emplace_back(x, Height(x, z), z);
            }
        for (u32 j = 0; j < kTerrainZ; ++j)
            for (u32 i = 0; i < kTerrainX; ++i)
            {
                // Rows hold kTerrainX + 1 vertices. For i = 2, j = 1, a is 128 and the quad is
                // 128, 254, 255, 129.
                const u32 a = j * (kTerrainX + 1) + i;
                Quad(a, a + kTerrainX + 1, a + kTerrainX + 2, a + 1); // facing +y
            }
        for (u32 b = 0; b < kBoxes; ++b)
        {
            const f32 x = RandomUnit(state) * kTerrainSize, z = RandomUnit(state) * kTerrainSize;
            const qCVec3 size(0.5f + 2.5f * RandomUnit(state), 0.5f + 2.5f * RandomUnit(state),
                              0.5f + 2.5f * RandomUnit(state));
            // Sinks the base 0.2 below the ground at this corner only; the terrain may rise or
            // fall under the rest of the box.
            const qCVec3 lo(x, Height(x, z) - 0.2f, z);
            const u32 first = u32(m_vPositions.size());
            // The bits of k pick the far side on x, y and z: corner 5 (binary 101) is at far x,
            // low y, far z.
            for (u32 k = 0; k < 8; ++k)
                m_vPositions.emplace_back(lo.m_fX + ((k & 1) ? size.m_fX : 0), lo.m_fY + ((k & 2) ? size.m_fY : 0),
                                          lo.m_fZ + ((k & 4) ? size.m_fZ : 0));
            auto v = [first](u32 k) { return first + k; };
            Quad(v(0), v(2), v(3), v(1)); // -z
            Quad(v(4), v(5), v(7), v(6)); // +z
            Quad(v(0), v(4), v(6), v(2)); // -x
            Quad(v(1), v(3), v(7), v(5)); // +x
            Quad(v(0), v(1), v(5), v(4)); // -y
            Quad(v(2), v(6), v(7), v(3)); // +y
        }
        for (u32 s = 0; s < kSegments; ++s)
        {
            const f32 x = RandomUnit(state) * kTerrainSize, z = RandomUnit(state) * kTerrainSize;
            // The lift keeps the start off the terrain: the flat triangles stray less than 0.01
            // from the curve. A start may still lie inside a box, where only back faces are met on
            // the way out.
            const qCVec3 start(x, Height(x, z) + 0.01f, z);
            qCVec3 d;
            // Draws again until the vector is inside the unit ball and climbs enough. Dividing by
            // a length of at most 1 cannot lower m_fY, so the unit direction still rises by at
            // least 0.05.
            do
                d = qCVec3(RandomSigned(state), RandomUnit(state), RandomSigned(state));
            while (d.GetSquaredNorm() > 1.0f || d.GetSquaredNorm() < 1e-4f || d.m_fY < 0.05f);
            d /= d.GetNorm();
            m_vStarts.push_back(start);
            m_vEnds.push_back(start + d * (1.0f + 29.0f * RandomUnit(state)));
        }
    }

    u32 TriangleCount() const { return u32(m_vIndices.size() / 3); }
};

// Built on the first call, which both benchmarks make before their timed loops, then shared
// read-only.
const SScene& Scene()
{
    static const SScene scene;
    return scene;
}

void BM_LmOctreeOccluded(benchmark::State& state)
{
    const SScene& scene = Scene();
    qCTVector<qSLmTriangle> triangles;
    for (u32 t = 0; t < scene.TriangleCount(); ++t)
    {
        const qCVec3& a = scene.m_vPositions[scene.m_vIndices[t * 3]];
        const qCVec3& b = scene.m_vPositions[scene.m_vIndices[t * 3 + 1]];
        const qCVec3& c = scene.m_vPositions[scene.m_vIndices[t * 3 + 2]];
        // The winding gives the outward normal, used for all three corners. No triangle has zero
        // area, so the division is defined.
        qCVec3 n = (b - a).Cross(c - a);
        n /= n.GetNorm();
        triangles.AppendDefault()->Setup(a, b, c, n, n, n);
    }
    qCLmOctreeRayCaster caster;
    caster.Build(triangles);
    u32 blocked = 0;
    for (auto _ : state)
    {
        // Reset on each pass, so the counter reports one pass over the segments and not a sum over
        // iterations.
        blocked = 0;
        for (u32 s = 0; s < kSegments; ++s)
        {
            qSLmRay ray;
            ray.Setup(scene.m_vStarts[s], scene.m_vEnds[s], 0);
            blocked += caster.Intersect(ray) ? 1u : 0u;
        }
        benchmark::DoNotOptimize(blocked);
    }
    state.counters["triangles"] = scene.TriangleCount();
    state.counters["blocked"] = blocked;
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_LmOctreeOccluded)->Unit(benchmark::kMillisecond);

void BM_EmbreeOccluded(benchmark::State& state)
{
    const SScene& scene = Scene();
    RTCDevice device = rtcNewDevice(nullptr);
    RTCScene rtScene = rtcNewScene(device);
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    // Embree allocates this buffer and the geometry owns it; it has to be filled before the
    // commit.
    auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0,
                                                                 RTC_FORMAT_FLOAT3, 3 * sizeof(float),
                                                                 scene.m_vPositions.size()));
    for (size_t i = 0; i < scene.m_vPositions.size(); ++i)
    {
        vertices[i * 3] = scene.m_vPositions[i].m_fX;
        vertices[i * 3 + 1] = scene.m_vPositions[i].m_fY;
        vertices[i * 3 + 2] = scene.m_vPositions[i].m_fZ;
    }
    auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0,
                                                                   RTC_FORMAT_UINT3, 3 * sizeof(unsigned),
                                                                   scene.TriangleCount()));
    for (size_t i = 0; i < scene.m_vIndices.size(); ++i)
        indices[i] = scene.m_vIndices[i];
    // The geometry is committed before the scene, whose commit builds the acceleration structure
    // outside the timing. Attaching keeps a reference, so the local one can be released.
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(rtScene, geometry);
    rtcReleaseGeometry(geometry);
    rtcCommitScene(rtScene);

    u32 blocked = 0;
    for (auto _ : state)
    {
        blocked = 0;
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        for (u32 s = 0; s < kSegments; ++s)
        {
            const qCVec3& a = scene.m_vStarts[s];
            // Left unnormalised so that the ray parameter runs from 0 at the start to 1 at the
            // end: on a 20-unit segment, a hit after 10 units is at 0.5.
            const qCVec3 d = scene.m_vEnds[s] - a;
            RTCRay ray{};
            ray.org_x = a.m_fX;
            ray.org_y = a.m_fY;
            ray.org_z = a.m_fZ;
            ray.dir_x = d.m_fX;
            ray.dir_y = d.m_fY;
            ray.dir_z = d.m_fZ;
            ray.tnear = 0.0f;
            ray.tfar = 1.0f;
            ray.mask = 0xFFFFFFFFu;
            rtcOccluded1(rtScene, &context, &ray);
            // rtcOccluded1 sets tfar to minus infinity on a hit and leaves it at 1 otherwise.
            blocked += ray.tfar < 0.0f ? 1u : 0u;
        }
        benchmark::DoNotOptimize(blocked);
    }
    rtcReleaseScene(rtScene);
    rtcReleaseDevice(device);
    state.counters["triangles"] = scene.TriangleCount();
    state.counters["blocked"] = blocked;
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_EmbreeOccluded)->Unit(benchmark::kMillisecond);
} // namespace
