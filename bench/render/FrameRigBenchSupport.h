// What the frame benchmarks share: a hidden OpenGL window (320 x 180 unless asked) with the GL
// render module and the sample data's resource root, a view with its own target, a pipeline set up on it with GPU
// objects for its layers' targets, a game scene running sample levels, and one frame drawn either
// as the pipeline's Execute runs it or layer by layer inside GPU timers. Included by bench/render
// and bench/game.
#pragma once

#include "app/Application.h"
#include "app/EngineSettings.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/files/Path.h"
#include "kernel/system/ExecutablePath.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "render/Camera.h"
#include "render/GpuTimer.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/shadows/ShadowManager.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qFrameRig
{
constexpr u32 kWidth = 320;
constexpr u32 kHeight = 180;

struct SRig
{
    qSPlatformWindow* m_pWindow = nullptr;
    std::unique_ptr<qCGlslRenderModule> m_pModule;
    qSGlContextState m_oState;
    qCRenderView m_oView;
    qCCamera m_oCamera;
    std::unique_ptr<qCRenderPipeline> m_pPipeline;
    std::unique_ptr<qCGameScene> m_pScene;
    std::map<std::string, f64> m_mLayerMs;
    // The wall time of the rig's first frame, which builds the driver's programs; < 0 before it.
    f64 m_fFirstFrameMs = -1.0;
};

// The window, the module and the resource root of the build tree's data folder, the view's target
// of width x height; false when any is missing (no display, no sample data).
inline bool StartGl(SRig& rig, const char* caption, u32 width = kWidth, u32 height = kHeight)
{
    EnsureMetaStarted();
    qSPlatformWindowParams params;
    params.m_pCaption = caption;
    params.m_uWidth = width;
    params.m_uHeight = height;
    params.m_bResizable = false;
    params.m_bHidden = true;
    qEPlatformWindowResult result = qEPlatformWindowResult::Failed;
    rig.m_pWindow = CreatePlatformWindow(params, result);
    if (!rig.m_pWindow)
        return false;
    MakePlatformGlContextCurrent(rig.m_pWindow);
    rig.m_pModule = std::make_unique<qCGlslRenderModule>();
    if (!rig.m_pModule->InitContextCaps())
        return false;
    SetCurrentGlState(&rig.m_oState);
    rig.m_oState.ResetForNewContext();
    rig.m_pModule->SetGpuTimingEnabled(true);

    qCTString<> root;
    AppendExecutableFolder(root);
    root.Append("..\\..\\..\\data\\TiklinsResources\\"_qs);
    NormalisePath(root, true);
    SetResourceRoots(root);
    qCIniFile settings;
    if (!settings.Open(BuildEngineSettingsPath(GetResourceRoot())) || !OpenResourceDatabase(settings))
        return false;
    RegisterLibraries();
    GetFrameSettings().m_bEnableCookedVariants = false;
    rig.m_pModule->CreateDefaultResources();

    rig.m_oView.Init(CreateDynamicRenderTarget());
    qCRenderTarget& target = *rig.m_oView.m_pTarget;
    target.m_uWidth = width;
    target.m_uHeight = height;
    target.m_bUsesFramebuffer = true;
    target.CreateColorTexture(TextureFormat_RGBA8, 0);
    rig.m_pModule->CreateRenderTargetGpuObject(target);
    return true;
}

// The pipeline set up on the view, with GPU objects for its layers' own targets.
inline void SetupPipeline(SRig& rig, std::unique_ptr<qCRenderPipeline> pipeline)
{
    rig.m_pPipeline = std::move(pipeline);
    rig.m_pPipeline->Setup(&rig.m_oView);
    for (qIRenderLayer* layer : rig.m_pPipeline->GetLayers())
        if (layer->m_oTarget && layer->m_oTarget.Get() != rig.m_oView.m_pTarget.Get())
            rig.m_pModule->CreateRenderTargetGpuObject(*layer->m_oTarget);
    rig.m_pPipeline->CreateGlobalParams();
}

// The camera of the lit sample.
inline void PlaceCamera(SRig& rig)
{
    rig.m_oCamera.SetEye(qCVec3(0.0f, 3.0f, -8.0f));
    rig.m_oCamera.SetTarget(qCVec3(0.0f, 0.5f, 0.0f));
    rig.m_oCamera.SetFov(70.0f);
    rig.m_oCamera.SetNear(0.1f);
    rig.m_oCamera.SetFar(500.0f);
}

// A game scene with the entity context running the level (resource path under "Levels") for one
// frame, drawn by the pipeline; the camera of the lit sample.
inline bool LoadLevel(SRig& rig, const qCTStringRef<>& level)
{
    rig.m_pScene = std::make_unique<qCGameScene>();
    if (!rig.m_pScene->InstallScenePartitions())
        return false;
    if (const qIMetaClass* meta = FindMetaClassByName("qCEntitySceneContext", false))
        rig.m_pScene->AddContext(static_cast<qIGameSceneContext*>(meta->CreateInstance()));
    qCLevelRecord* record = nullptr;
    if (!rig.m_pScene->GetLevelSet().LoadLevel(qSResourcePath("Levels"_qs, level), &record, true))
        return false;
    const bool noFlags[2] = {false, false};
    rig.m_pScene->StartGame();
    rig.m_pScene->Frame(qSTime{0.02f, 0.02f}, noFlags);
    rig.m_pPipeline->SetScene(0, &rig.m_pScene->GetSceneGraph());
    PlaceCamera(rig);
    return true;
}

// One frame as the pipeline's Execute runs it.
inline void Frame(SRig& rig)
{
    const u64 start = GetMonotonicNanoseconds();
    rig.m_pPipeline->SetupCamera(&rig.m_oCamera);
    rig.m_pPipeline->Prepare();
    rig.m_pPipeline->OnPrepared();
    rig.m_pPipeline->Execute();
    glFinish();
    if (rig.m_fFirstFrameMs < 0.0)
        rig.m_fFirstFrameMs = f64(GetMonotonicNanoseconds() - start) * 1e-6;
}

// count frames run layer by layer as Execute runs them (the shadow layers first), each layer
// inside a GPU timer: the mean milliseconds per layer name in m_mLayerMs.
inline void TimedFrames(SRig& rig, u32 count)
{
    rig.m_mLayerMs.clear();
    qCRenderPipeline& pipeline = *rig.m_pPipeline;
    for (u32 frame = 0; frame < count; ++frame)
    {
        pipeline.SetupCamera(&rig.m_oCamera);
        pipeline.Prepare();
        pipeline.OnPrepared();
        std::vector<std::pair<std::string, std::unique_ptr<qCGpuTimer>>> timers;
        rig.m_pModule->BeginRenderPipeline(&rig.m_oView);
        qCShaderParamSetEx* const previous = qIRenderModule::GetCurrentParamSet();
        qIRenderModule::SetCurrentParamSet(&pipeline.GetParamSet());
        auto run = [&](qIRenderLayer* layer) {
            const std::string name(layer->GetName().GetData(), layer->GetName().GetLength());
            timers.emplace_back(name.empty() ? std::string("(unnamed)") : name,
                                std::make_unique<qCGpuTimer>(layer->GetName(), nullptr));
            timers.back().second->Begin();
            layer->Render(pipeline, rig.m_oView);
            layer->EndFrame(pipeline, rig.m_oView);
            timers.back().second->End();
        };
        for (qIRenderLayer* layer : pipeline.GetExtraLayers())
            run(layer);
        for (qIRenderLayer* layer : pipeline.GetOrderedLayers())
            run(layer);
        for (qIShadowManager* manager : pipeline.GetShadowManagers())
            manager->EndFrame();
        qIRenderModule::SetCurrentParamSet(previous);
        rig.m_pModule->EndRenderPipeline(&rig.m_oView);
        glFinish();
        for (auto& [name, timer] : timers)
            rig.m_mLayerMs[name] += timer->GetElapsed() / 1000.0 / f64(count);
    }
}
} // namespace qFrameRig
