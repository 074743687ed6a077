#include "game/TkDebugView.h"

#include "game_framework/GameScene.h"
#include "maths/ImRenderer.h"
#include "render/Camera.h"
#include "render/ImRenderModule.h"
#include "render/RenderModule.h"
#include "render/RenderView.h"
#include "render/ViewUtils.h"

qCTkDebugView::qCTkDebugView() = default;

qCTkDebugView::~qCTkDebugView()
{
    Detach();
}

void qCTkDebugView::Attach(qIRenderModule* module, qCGameScene& scene)
{
    Detach();
    if (!module)
        return;
    m_pModule = module;
    m_pScene = &scene;
    m_pModule->AddViewDrawStep(kDrawOrder, &qCTkDebugView::DrawStep, this);
}

void qCTkDebugView::Detach()
{
    // A module that is gone took its steps with it.
    if (m_pModule && qIRenderModule::GetInstance() == m_pModule)
        m_pModule->RemoveViewDrawStep(&qCTkDebugView::DrawStep, this);
    m_pRenderer.reset();
    m_pModule = nullptr;
    m_pScene = nullptr;
}

void qCTkDebugView::Update(f32 frameTime)
{
    if (qCImRenderModule* module = qCImRenderModule::GetInstance())
        module->Update(frameTime);
}

void qCTkDebugView::DrawStep(void* user, qCRenderView& view)
{
    static_cast<qCTkDebugView*>(user)->Draw(view.m_oViewport.m_uWidth, view.m_oViewport.m_uHeight);
}

void qCTkDebugView::Draw(u32 width, u32 height)
{
    if (!m_pModule || !m_pScene || width == 0 || height == 0)
        return;
    if (!m_pRenderer)
        m_pRenderer.reset(m_pModule->CreateImRenderer());
    if (!m_pRenderer)
        return;
    qCVec3 eye = kEye, target = kTarget, up(0.0f, 1.0f, 0.0f);
    f32 fieldOfView = kFieldOfView, nearPlane = kNear, farPlane = kFar;
    if (m_pCamera)
    {
        eye = m_pCamera->m_v3Eye;
        target = m_pCamera->m_v3Target;
        up = m_pCamera->m_v3Up;
        fieldOfView = m_pCamera->m_fFov * (3.14159265f / 180.0f);
        nearPlane = m_pCamera->m_fNear;
        farPlane = m_pCamera->m_fFar;
    }
    qCMatrix4 view, projection;
    SetLookAt(view, eye, target, up);
    projection.SetPerspective(fieldOfView, f32(width) / f32(height), nearPlane, farPlane);
    m_pModule->SetProjectionMatrix(projection);
    m_pModule->SetViewMatrix(view);
    qCImRenderer& renderer = *m_pRenderer;
    renderer.m_v3CameraPosition = eye;
    renderer.m_v3CameraUp = qCVec3(view.m_af[0][1], view.m_af[1][1], view.m_af[2][1]);
    renderer.m_v3CameraBack = qCVec3(view.m_af[0][2], view.m_af[1][2], view.m_af[2][2]);
    renderer.m_bCulling = false;
    m_pScene->DebugDraw(renderer);
    if (qCImRenderModule* module = qCImRenderModule::GetInstance())
    {
        module->CallDrawCallbacks(renderer);
        module->DrawTimedSpheres(renderer);
    }
    renderer.FlushBatches();
}
