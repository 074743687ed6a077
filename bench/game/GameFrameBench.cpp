// One frame of the player sample level (the game pipeline's look, with the lit sample's meshes and
// lights) at 320 x 180 through the game's pipeline against the engine's default deferred pipeline.
// Run on an X display (xvfb-run) with LP_NUM_THREADS=2 on Mesa's llvmpipe; each run also reports
// its layers' GPU times (counter "<layer> ms"). The game's frame should stay within 1.3 times the
// default one. The sample levels mix no ambient occlusion in, so neither pipeline draws it; the
// game's frame also runs with an SSAO section mixing it in fully, at the "Render" settings' ratio
// of 1 and of one half. The CPU column is the whole process's, the rasteriser's threads included.
//
// The floor of a frame at the lowest profile: the game's pipeline on a 1280 x 720 view with the
// sample data's application settings at PC_Low and a scene with no level, so that it draws only
// what every frame draws whatever the level (its full-screen passes); the sample levels' frame
// rates in such a window (bench/program-figures.sh) stand beside it. The program also shows its
// picture in the window, which this leaves out. Each row's counter "first frame ms" is the wall
// time of its rig's first frame, the driver building its programs (with MESA_SHADER_CACHE_DISABLE=
// true, as an empty shader cache gives it).
#include "FrameRigBenchSupport.h"
#include "app/ApplicationSettings.h"
#include "app/PerformanceProfile.h"
#include "game/core/TkRenderPipeline.h"
#include "render/RenderSettings.h"
#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// The "Render" section's SSAO ratio of every profile, the section made when there is none.
void SetSsaoRatio(f32 ratio)
{
    auto* section = static_cast<qCRenderApplicationSettingsSection*>(
        qGlApplicationSettings.AddDefaultSection(qCRenderApplicationSettingsSection::kTypeId, "Render"));
    if (section)
        section->m_oResolutionFactor.SetAll(ratio);
}

template <class Pipeline, int SsaoPercent, bool SsaoMixed>
qFrameRig::SRig* RigOf()
{
    // Kept to the end of the program: its GL objects must not outlive the context at exit.
    static qFrameRig::SRig* s_pRig = nullptr;
    static bool s_bTried = false;
    if (!s_bTried)
    {
        s_bTried = true;
        auto* rig = new qFrameRig::SRig;
        if (qFrameRig::StartGl(*rig, "Game frame bench"))
        {
            SetSsaoRatio(f32(SsaoPercent) * 0.01f);
            qFrameRig::SetupPipeline(*rig, std::make_unique<Pipeline>());
            // The lit sample's meshes and lights under the player sample's settings.
            qCLevelRecord* record = nullptr;
            if (qFrameRig::LoadLevel(*rig, "Game\\Sample_Lit.level.ot"_qs) &&
                rig->m_pScene->GetLevelSet().LoadLevel(
                    qSResourcePath("Levels"_qs, "Game\\Sample_Player.level.ot"_qs), &record, true))
                s_pRig = rig;
            if (s_pRig && SsaoMixed)
            {
                qCSsaoRenderBlocSettings ssao;
                ssao.m_fMix = 1.0f;
                rig->m_pPipeline->ApplySettings(&ssao);
            }
        }
    }
    return s_pRig;
}

// The rig's frames, after a first one that builds the driver's programs, and its layers' times.
void RunFrames(benchmark::State& state, qFrameRig::SRig* rig)
{
    if (!rig)
    {
        state.SkipWithError("no OpenGL window or sample data (run under xvfb-run from a build tree)");
        return;
    }
    qFrameRig::Frame(*rig);
    for (auto _ : state)
        qFrameRig::Frame(*rig);
    // Averaged over a few frames: one frame's timers swing on a busy machine.
    qFrameRig::TimedFrames(*rig, 10);
    for (const auto& [name, ms] : rig->m_mLayerMs)
        state.counters[name + " ms"] = ms;
    state.counters["first frame ms"] = rig->m_fFirstFrameMs;
}

template <class Pipeline, int SsaoPercent = 100, bool SsaoMixed = false>
void Frame(benchmark::State& state)
{
    RunFrames(state, RigOf<Pipeline, SsaoPercent, SsaoMixed>());
}

void BM_GameFrame(benchmark::State& state)
{
    Frame<qCTkRenderPipeline>(state);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

void BM_GameFrameSsao(benchmark::State& state)
{
    Frame<qCTkRenderPipeline, 100, true>(state);
}
BENCHMARK(BM_GameFrameSsao)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

void BM_GameFrameHalfSsao(benchmark::State& state)
{
    Frame<qCTkRenderPipeline, 50, true>(state);
}
BENCHMARK(BM_GameFrameHalfSsao)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

void BM_DefaultDeferredFrame(benchmark::State& state)
{
    Frame<qCDefaultDeferredPBRRenderPipeline>(state);
}
BENCHMARK(BM_DefaultDeferredFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime();

// Last: it leaves the profile at PC_Low and the application settings loaded for the rows after it.
qFrameRig::SRig* FloorRig()
{
    static qFrameRig::SRig* s_pRig = nullptr;
    static bool s_bTried = false;
    if (s_bTried)
        return s_pRig;
    s_bTried = true;
    auto* rig = new qFrameRig::SRig;
    if (!qFrameRig::StartGl(*rig, "Game frame floor bench", 1280, 720))
        return nullptr;
    StorePerformanceProfile(qSPerformanceProfile::PC_Low);
    qGlApplicationSettings.Load();
    qGlApplicationSettings.ApplyAll();
    qFrameRig::SetupPipeline(*rig, std::make_unique<qCTkRenderPipeline>());
    rig->m_pScene = std::make_unique<qCGameScene>();
    if (!rig->m_pScene->InstallScenePartitions())
        return nullptr;
    rig->m_pPipeline->SetScene(0, &rig->m_pScene->GetSceneGraph());
    qFrameRig::PlaceCamera(*rig);
    s_pRig = rig;
    return s_pRig;
}

void BM_GameFrameFloorPcLow1280x720(benchmark::State& state)
{
    RunFrames(state, FloorRig());
}
BENCHMARK(BM_GameFrameFloorPcLow1280x720)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
} // namespace
