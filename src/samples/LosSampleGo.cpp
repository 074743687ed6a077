/*
 * Logs, once per stay in the scene, the size of a watcher's line-of-sight fan and the screen
 * positions of fixed points around it. Entering the scene aims the game camera. The debug drawing
 * then looks the watcher up by name until its fan is ready, keeping nothing from one lookup to the
 * next, so the watcher may turn up late. Leaving the scene clears the flag that stops the logging.
 */
#include "samples/LosSampleGo.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/Game.h"
#include "game_framework/GameLevel.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "navigation/los/LineOfSight.h"
#include "render/Camera.h"
#include "render/RenderModule.h"

Q_META_CLASS_REGISTER(qCLosSampleGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCLosSampleGo::_RegisterMembers)

namespace
{
void LogLosProbe(const char* name, const qCVec3& world)
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    if (!module)
        return;
    // The view transform comes first, then the projection in place on the same point. The result
    // is in normalised device coordinates, with 0,0 at the centre of the view and its edges at -1
    // and 1.
    qCVec3 ndc = module->GetViewMatrix().TransformPoint(world);
    module->GetProjectionMatrix().TransformPointsProjective(&ndc, &ndc, 1);
    qLogInfo("Line of sight sample: %s at %.3f,%.3f", name, ndc[0], ndc[1]);
}
} // namespace

void qCLosSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Line of sight sample"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    SetClassCategory(meta, GetSampleCategory());
}

bool qCLosSampleGo::Serialize(qISerializer& s)
{
    // The chain stops at the first part that fails, so the fields after it are left as they were.
    return qIImmaterialGo::Serialize(s) && s.SerializeFloat(m_v3Watcher.m_fX, nullptr) &&
           s.SerializeFloat(m_v3Watcher.m_fY, nullptr) && s.SerializeFloat(m_v3Watcher.m_fZ, nullptr) &&
           s.SerializeString(m_sWatcher, nullptr);
}

void qCLosSampleGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    if (qIGame* game = GetGame())
    {
        // Nearly straight down, from the watcher's back, so that the whole square is in view.
        game->GetGameCamera().SetEye(m_v3Watcher + qCVec3(0.0f, 22.0f, -2.0f));
        game->GetGameCamera().SetTarget(m_v3Watcher + qCVec3(0.0f, 0.0f, 1.0f));
    }
}

void qCLosSampleGo::OnExitScene()
{
    m_bLogged = false;
    qIImmaterialGo::OnExitScene();
}

void qCLosSampleGo::DebugDraw(qCImRenderer*, const qSGoDebugDrawParams&)
{
    if (m_bLogged)
        return;
    qCGameLevel* level = GetLevel();
    const auto* spawner = level ? level->FindGo<qCEntitySpawnerGo>(m_sWatcher) : nullptr;
    const qCEntity* watcher = spawner ? spawner->GetEntity() : nullptr;
    // A null at one step carries through to the next. The cast relies on the component having been
    // looked up by that same class.
    const auto* sight = watcher ? static_cast<const qCEntityCpntLineOfSight*>(
                                      watcher->FindCpnt(qCEntityCpntLineOfSight::GetStaticMetaClass()))
                                : nullptr;
    // Fewer than three points enclose no area. Returning before the flag is set means the next
    // drawing tries again.
    if (!sight || sight->GetVisiblePolygon().GetCount() < 3 || sight->GetUpdateCount() < 2)
        return;
    m_bLogged = true;
    qLogInfo("Line of sight sample: fan of %u points", sight->GetVisiblePolygon().GetCount());
    // Rays from the watcher past the wall's ends, at x = ±2 and z = 5, reach x = ±2.6 at z = 6.5
    // and ±2.88 at z = 7.2. The open probes at x = ±6 lie outside them, the shadow probes at 0 and
    // ±1 between them.
    const qCVec3 w = m_v3Watcher;
    // Beside and before the wall, and round its ends: seen.
    const qCVec3 open[] = {{-5.0f, 0.0f, 2.0f}, {5.0f, 0.0f, 2.0f}, {0.0f, 0.0f, -5.0f},
                           {-6.0f, 0.0f, 6.5f}, {6.0f, 0.0f, 6.5f}, {0.0f, 0.0f, 3.0f}};
    for (const qCVec3& p : open)
        LogLosProbe("open probe", w + p);
    // Behind the wall, inside the cone its ends cast from the watcher: hidden.
    const qCVec3 shadow[] = {{0.0f, 0.0f, 6.5f}, {-1.0f, 0.0f, 7.2f}, {1.0f, 0.0f, 7.2f}};
    for (const qCVec3& p : shadow)
        LogLosProbe("shadow probe", w + p);
    // Past the square's side.
    LogLosProbe("outside probe", w + qCVec3(kRadius + 1.5f, 0.0f, 0.0f));
}
