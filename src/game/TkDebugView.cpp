#include "game/TkDebugView.h"

#include "app/CommandLine.h"
#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySceneContext.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameScene.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "render/Camera.h"
#include "render/DebugDrawFlags.h"
#include "render/ImRenderModule.h"
#include "render/RenderModule.h"
#include "render/RenderView.h"
#include "render/ViewUtils.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// "-debugdraw=<name>[,<name>...]", a developer's switch: the entity components of the classes it
// names (and of the classes derived from them) draw their debug shapes as if the view asked for
// them and their settings' debug-draw switch were on; a debug-draw flag's label ("WorldOBox", "Detector") turns
// that flag on. Read once a run.
const std::vector<const qIMetaClass*>& RequestedCpntClasses()
{
    static const std::vector<const qIMetaClass*> s_vClasses = [] {
        std::vector<const qIMetaClass*> classes;
        const char* value = FindArgumentValue(qSApplicationArgs::GetInstance(), "-debugdraw=");
        for (const char* at = value; at && *at;)
        {
            const char* end = std::strchr(at, ',');
            const std::string name(at, end ? size_t(end - at) : std::strlen(at));
            at = end ? end + 1 : at + name.size();
            const qIMetaClass* meta = name.empty() ? nullptr : FindMetaClassByName(name.c_str(), false);
            qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
            u32 flag = 0;
            if (meta && meta->IsKindOf(qIEntityCpnt::GetStaticMetaClass()))
                classes.push_back(meta);
            else if (!name.empty() && flags && flags->FindFlagByLabel(qCTStringRef<qChar>(name.c_str()), flag))
                flags->SetFlagActive(flag, true);
            else if (!name.empty())
                qLogWarn("Debug view: \"-debugdraw=\" names %s, which is neither an entity component class nor a "
                         "debug-draw flag",
                         name.c_str());
        }
        return classes;
    }();
    return s_vClasses;
}

void DrawRequestedCpnts(const qCEntity& entity, qCImRenderer& renderer, const std::vector<const qIMetaClass*>& classes)
{
    qSEntityDebugDrawParams params;
    params.m_abViewFlags[0] = true;
    for (qIEntityCpnt* cpnt : entity.GetCpnts())
    {
        const qIMetaClass* meta = cpnt ? cpnt->GetMetaClass() : nullptr;
        for (const qIMetaClass* wanted : classes)
            if (meta && meta->IsKindOf(wanted))
            {
                // The component's own debug-draw switch, on for this call only: the settings are
                // shared by every entity built from them.
                qIEntityCpntSettings* settings = cpnt->GetSettings();
                const bool was = settings && settings->m_bDebugDraw;
                if (settings)
                    settings->m_bDebugDraw = true;
                cpnt->DebugDraw(&renderer, &params);
                if (settings)
                    settings->m_bDebugDraw = was;
                break;
            }
    }
}

struct SEntityDraw
{
    qCImRenderer* m_pRenderer;
    const std::vector<const qIMetaClass*>* m_pClasses;
};

void DrawContextEntity(SEntityDraw* draw, qCEntity* entity)
{
    if (entity)
        DrawRequestedCpnts(*entity, *draw->m_pRenderer, *draw->m_pClasses);
}

// Whether any debug-draw flag is on: the scene's debug shapes (some objects draw theirs always, as
// editing aids) are shown only then, so a plain play picture shows none of them.
bool AnyDebugDrawFlagOn()
{
    const qCDebugDrawFlagsMgr* flags = qCDebugDrawFlagsMgr::GetInstance();
    if (!flags)
        return false;
    for (const qCDebugDrawFlag& flag : flags->m_vFlags)
        if (flag.m_bActive)
            return true;
    return false;
}

// The entities of the scene's spawner objects, then those its entity context spawned itself.
void DrawRequestedCpnts(qCGameScene& scene, qCImRenderer& renderer)
{
    const std::vector<const qIMetaClass*>& classes = RequestedCpntClasses();
    if (classes.empty())
        return;
    const qCGameScene::Objects& objects = scene.GetGameObjects();
    const u32 count = objects.GetCount();
    for (u32 i = 0; i < count && i < objects.GetCount(); ++i)
        if (auto* spawner = dynamic_cast<qCEntitySpawnerGo*>(objects[i]); spawner && spawner->GetEntity())
            DrawRequestedCpnts(*spawner->GetEntity(), renderer, classes);
    if (qCEntitySceneContext* context = GetEntitySceneContext(&scene))
    {
        SEntityDraw draw{&renderer, &classes};
        context->ForEachContextEntity(qCEntitySceneContext::EntityVisitor::FromFunction<&DrawContextEntity>(&draw));
    }
}
} // namespace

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
    // Its lines belong to the 3D frame: none where that frame was left out.
    if (view.IsPipelineSkipped())
        return;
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
    // The switch's flags first: it may turn some on.
    RequestedCpntClasses();
    if (AnyDebugDrawFlagOn())
        m_pScene->DebugDraw(renderer);
    else
    {
        // The objects still get their call (samples read their state there), into a renderer
        // that draws nothing.
        qCImRenderer discard;
        discard.m_v3CameraPosition = renderer.m_v3CameraPosition;
        discard.m_v3CameraUp = renderer.m_v3CameraUp;
        discard.m_v3CameraBack = renderer.m_v3CameraBack;
        discard.m_bCulling = false;
        m_pScene->DebugDraw(discard);
    }
    DrawRequestedCpnts(*m_pScene, renderer);
    if (qCImRenderModule* module = qCImRenderModule::GetInstance())
    {
        module->CallDrawCallbacks(renderer);
        module->DrawTimedSpheres(renderer);
    }
    renderer.FlushBatches();
}
