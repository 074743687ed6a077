// Camera matrices for 100,000 cameras side by side with GLM doing the same work: view (lookAt),
// projection (perspective and ortho), view-projection and clip-to-world (inverse). GLM is
// column-major with column vectors; the engine is row-major with row vectors: the same numbers.
#include "render/Camera.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <vector>

namespace
{
// Builds one set of pseudo-random cameras on first use, then times the engine and GLM turning it
// into matrices, in pairs of benchmarks that differ only in the library called. The engine side
// reads the camera objects; the GLM side reads eyes, targets and fields of view copied from them
// into parallel arrays under the same index. GlmProjection goes back to the camera objects for the
// projection kind, clip planes and orthographic height. The set is read-only once built, so the
// benchmarks can run alone or in another order.
constexpr u32 kCameras = 100'000;

struct qSBenchRandom
{
    // The fixed seed repeats the same sequence in every run, so timings from separate runs cover
    // the same cameras.
    u32 m_uState = 12345;
    f32 Next(f32 lo, f32 hi)
    {
        // The product wraps modulo 2^32, which the generator relies on. The first call turns 12345
        // into 2644521496; bits 16 to 30 of that are 7584, and 7584 / 32767 places the result
        // about 0.231 of the way from lo to hi. Both ends can be returned.
        m_uState = m_uState * 214013u + 2531011u;
        return lo + (hi - lo) * f32((m_uState >> 16) & 0x7FFF) / 32767.0f;
    }
};

struct qSCameraData
{
    std::vector<qCCamera> cameras;
    std::vector<glm::vec3> eyes, targets;
    std::vector<f32> fovs;
    qSCameraData()
    {
        qSBenchRandom r;
        cameras.resize(kCameras);
        for (u32 i = 0; i < kCameras; ++i)
        {
            qCCamera& c = cameras[i];
            c.m_v3Eye = qCVec3(r.Next(-100, 100), r.Next(1, 50), r.Next(-100, 100));
            c.m_v3Target = qCVec3(r.Next(-10, 10), r.Next(0, 5), r.Next(-10, 10));
            c.m_fFov = r.Next(40, 90);
            // Every fourth camera is orthographic, 25,000 in all, spread through the array so both
            // projection kinds mix in one pass.
            c.m_bOrthographic = (i % 4) == 3;
            eyes.emplace_back(c.m_v3Eye.m_fX, c.m_v3Eye.m_fY, c.m_v3Eye.m_fZ);
            targets.emplace_back(c.m_v3Target.m_fX, c.m_v3Target.m_fY, c.m_v3Target.m_fZ);
            fovs.push_back(c.m_fFov);
        }
    }
};

// The static is built by the first caller and shared afterwards. Benchmarks call this before their
// loop, which keeps the construction out of the measured time.
const qSCameraData& Data()
{
    static const qSCameraData data;
    return data;
}

const qCUInt2 kViewport(1920, 1080);
// Must change together with kViewport: the engine is passed the viewport and GLM this ratio, so
// the two would otherwise project different shapes.
constexpr f32 kAspect = 1920.0f / 1080.0f;

glm::mat4 GlmProjection(const qSCameraData& d, u32 i)
{
    const qCCamera& c = d.cameras[i];
    if (c.m_bOrthographic)
    {
        // GLM takes distances from the view axis, hence the halving: a height of 9 gives h = 4.5
        // and w = 8.
        const f32 h = c.m_fOrthoHeight * 0.5f, w = h * kAspect;
        return glm::orthoRH_ZO(-w, w, -h, h, c.m_fNear, c.m_fFar);
    }
    return glm::perspectiveRH_NO(glm::radians(d.fovs[i]), kAspect, c.m_fNear, c.m_fFar);
}

void BM_ViewMatrix(benchmark::State& state)
{
    const qSCameraData& d = Data();
    qCMatrix4 out;
    for (auto _ : state)
        for (const qCCamera& c : d.cameras)
        {
            c.GetViewMatrix(out);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kCameras);
}
BENCHMARK(BM_ViewMatrix);

void BM_ViewMatrixGlm(benchmark::State& state)
{
    const qSCameraData& d = Data();
    const glm::vec3 up(0, 1, 0);
    for (auto _ : state)
        for (u32 i = 0; i < kCameras; ++i)
        {
            glm::mat4 out = glm::lookAtRH(d.eyes[i], d.targets[i], up);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kCameras);
}
BENCHMARK(BM_ViewMatrixGlm);

void BM_ProjMatrix(benchmark::State& state)
{
    const qSCameraData& d = Data();
    qCMatrix4 out;
    for (auto _ : state)
        for (const qCCamera& c : d.cameras)
        {
            c.GetProjMatrix(kViewport, out);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kCameras);
}
BENCHMARK(BM_ProjMatrix);

void BM_ProjMatrixGlm(benchmark::State& state)
{
    const qSCameraData& d = Data();
    for (auto _ : state)
        for (u32 i = 0; i < kCameras; ++i)
        {
            glm::mat4 out = GlmProjection(d, i);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kCameras);
}
BENCHMARK(BM_ProjMatrixGlm);

void BM_ViewProjMatrix(benchmark::State& state)
{
    const qSCameraData& d = Data();
    qCMatrix4 out;
    for (auto _ : state)
        for (const qCCamera& c : d.cameras)
        {
            c.GetViewProjMatrix(kViewport, out);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kCameras);
}
BENCHMARK(BM_ViewProjMatrix);

void BM_ViewProjMatrixGlm(benchmark::State& state)
{
    const qSCameraData& d = Data();
    const glm::vec3 up(0, 1, 0);
    for (auto _ : state)
        for (u32 i = 0; i < kCameras; ++i)
        {
            // The engine inverts the camera's world matrix to get the view, as GLM would here.
            const glm::mat4 world = glm::inverse(glm::lookAtRH(d.eyes[i], d.targets[i], up));
            // With column vectors the rightmost matrix applies first, so the view stands to the
            // right of the projection.
            glm::mat4 out = GlmProjection(d, i) * glm::inverse(world);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kCameras);
}
BENCHMARK(BM_ViewProjMatrixGlm);

void BM_ClipToWorld(benchmark::State& state)
{
    const qSCameraData& d = Data();
    qCMatrix4 out;
    for (auto _ : state)
        for (const qCCamera& c : d.cameras)
        {
            c.GetInvViewProjMatrix(kViewport, out);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kCameras);
}
BENCHMARK(BM_ClipToWorld);

void BM_ClipToWorldGlm(benchmark::State& state)
{
    const qSCameraData& d = Data();
    const glm::vec3 up(0, 1, 0);
    for (auto _ : state)
        for (u32 i = 0; i < kCameras; ++i)
        {
            const glm::mat4 world = glm::inverse(glm::lookAtRH(d.eyes[i], d.targets[i], up));
            // The inverse of a product is the product of the inverses in reverse order, so the
            // world matrix, already the inverse of the view, goes on the left.
            glm::mat4 out = world * glm::inverse(GlmProjection(d, i));
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(state.iterations() * kCameras);
}
BENCHMARK(BM_ClipToWorldGlm);
} // namespace
