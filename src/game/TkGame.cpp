/*
 * Owns the main view's render pipeline and keeps its cameras current. CreateRenderPipeline builds
 * it through its metaclass and, for mode 0, shares it with the view and the process-wide pointer;
 * ReleaseMainPipeline takes back both before destroying it. StopPlay releases it ahead of the
 * engine's own stop, and Render refreshes the cameras ahead of each frame.
 */
#include "game/TkGame.h"

#include "game/TkGameScene.h"
#include "game/TkRootGs.h"
#include "game_framework/SavesManager.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "render/RenderView.h"
#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"

qCTkGame::qCTkGame()
{
    SetFixedGameCamera(GetGameCamera());
}

qCTkGame::~qCTkGame()
{
    // The view may be gone by now: only the process-wide pointer is cleared.
    m_pMainView = nullptr;
    // The member's deleter destroys the pipeline after this body, so the shared pointer must not
    // still name it.
    if (GetMainViewPipeline() == m_pMainPipeline.get())
        SetMainViewPipeline(nullptr);
}

void qCTkGame::SPipelineDeleter::operator()(qCRenderPipeline* pipeline) const
{
    // Created by its metaclass, the pipeline is also destroyed by it, not by a plain delete.
    if (pipeline)
        pipeline->GetMetaClass()->DeleteInstance(pipeline);
}

void qCTkGame::SetFixedGameCamera(qCCamera& camera)
{
    // The eye stands 8 back and 3 up and aims at height 0.5, a drop of 2.5 over 8, so it looks
    // down by about 17 degrees.
    camera.SetEye(qCVec3(0.0f, 3.0f, -8.0f));
    camera.SetTarget(qCVec3(0.0f, 0.5f, 0.0f));
    camera.SetUp(qCVec3(0.0f, 1.0f, 0.0f));
    camera.SetFov(70.0f);
    camera.SetNear(0.1f);
    camera.SetFar(500.0f);
}

void qCTkGame::CreateRenderPipeline(void* view, u32 mode)
{
    auto* renderView = static_cast<qCRenderView*>(view);
    qIMetaClass* meta = GetRenderPipelineClass();
    if (!renderView || !meta)
        return;
    // Built before the old pipeline is released: if creation fails, the current one stays in use.
    std::unique_ptr<qCRenderPipeline, SPipelineDeleter> pipeline(static_cast<qCRenderPipeline*>(meta->CreateInstance()));
    if (!pipeline)
        return;
    ReleaseMainPipeline();
    m_pMainPipeline = std::move(pipeline);
    m_pMainPipeline->Setup(renderView);
    m_pMainPipeline->CreateGlobalParams();
    if (mode == 0)
    {
        m_pMainPipeline->SetRenderCamera(IsFreeCameraFirstView() ? &GetFreeCamera() : &GetGameCamera());
        // Culling follows the game camera even while the free camera renders, so flying around
        // shows what the game's view keeps.
        m_pMainPipeline->SetCullCamera(&GetGameCamera());
        m_pMainPipeline->UpdateCameraParams(IsFreeCameraFirstView() ? &GetFreeCamera() : &GetGameCamera());
        // The view draws through it from now on, and the level's render settings feed its stack.
        m_pMainView = renderView;
        renderView->m_pPipeline = m_pMainPipeline.get();
        qCTString<qChar> name;
        meta->AppendName(name);
        qLogInfo("Main view's render pipeline: %s", name.CStr());
        SetMainViewPipeline(m_pMainPipeline.get());
    }
}

void qCTkGame::ReleaseMainPipeline()
{
    if (!m_pMainPipeline)
        return;
    // The view is touched only if it still draws through this pipeline; another one set since then
    // is left alone.
    if (m_pMainView && m_pMainView->m_pPipeline == m_pMainPipeline.get())
        m_pMainView->m_pPipeline = nullptr;
    m_pMainView = nullptr;
    if (GetMainViewPipeline() == m_pMainPipeline.get())
        SetMainViewPipeline(nullptr);
    m_pMainPipeline->SetScene(0, nullptr);
    m_pMainPipeline.reset();
}

void qCTkGame::StopPlay(const qSTime& time)
{
    // The pipeline's targets and shaders go while the window and the render module still exist.
    ReleaseMainPipeline();
    qIGame::StopPlay(time);
}

void qCTkGame::UpdatePipelineCameras()
{
    if (!m_pMainPipeline)
        return;
    // Chosen anew at each Render, so switching to the free camera shows in the next frame.
    qCCamera* render = IsFreeCameraFirstView() ? &GetFreeCamera() : &GetGameCamera();
    m_pMainPipeline->SetRenderCamera(render);
    m_pMainPipeline->SetCullCamera(&GetGameCamera());
    m_pMainPipeline->UpdateCameraParams(render);
}

void qCTkGame::Render()
{
    UpdatePipelineCameras();
    qIGame::Render();
}

void qCTkGame::Start()
{
    qIGame::Start();
    // The saves manager is initialised before the user profiles.
    GetSavesManager().Init(*this, ""_qs);
    InitUserProfiles();
}

qIMetaClass* qCTkGame::GetSceneClass() const
{
    return qCTkGameScene::GetStaticMetaClass();
}

qIMetaClass* qCTkGame::GetRootStateClass() const
{
    return qCTkRootGs::GetStaticMetaClass();
}

qIMetaClass* qCTkGame::GetRenderPipelineClass() const
{
    // The game's own pipeline once it exists; the engine's deferred one until then.
    if (qIMetaClass* meta = FindMetaClassByName("qCTkRenderPipeline", false))
        return meta;
    return qCDefaultDeferredPBRRenderPipeline::GetStaticMetaClass();
}

Q_META_CLASS_REGISTER(qCTkGame, qIGame, MetaClassOption_NoCopy, nullptr)
