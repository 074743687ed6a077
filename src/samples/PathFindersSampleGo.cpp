/*
 * Turns a debug drawing on, aims the game camera at a mesh and reports a path that another object
 * of the level has found. No path is searched here: the debug drawing looks the request test
 * object up by name until its request holds a path, then logs the points and their places on
 * screen. This happens once per stay in the scene, as leaving clears the flag.
 */
#include "samples/PathFindersSampleGo.h"

#include "game_framework/Game.h"
#include "game_framework/GameLevel.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/DebugDrawFlags.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourRequestTestGo.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "render/Camera.h"
#include "render/RenderModule.h"

#include <cstdio>

Q_META_CLASS_REGISTER(qCPathFindersSampleGo, qIImmaterialGo, MetaClassOption_NoCopy,
                      &qCPathFindersSampleGo::_RegisterMembers)

namespace
{
void LogPathFindersPoint(const char* name, const qCVec3& world)
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    if (!module)
        return;
    qCVec3 ndc = module->GetViewMatrix().TransformPoint(world);
    module->GetProjectionMatrix().TransformPointsProjective(&ndc, &ndc, 1);
    qLogInfo("Path finders sample: %s at %.3f,%.3f", name, ndc[0], ndc[1]);
}
} // namespace

void qCPathFindersSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Path finders sample"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    SetClassCategory(meta, GetSampleCategory());
}

bool qCPathFindersSampleGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && s.SerializeFloat(m_v3Corner.m_fX, nullptr) &&
           s.SerializeFloat(m_v3Corner.m_fY, nullptr) && s.SerializeFloat(m_v3Corner.m_fZ, nullptr) &&
           s.SerializeString(m_sRequestTest, nullptr);
}

void qCPathFindersSampleGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    if (qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance())
    {
        // Registered before it is switched on, so that the activation refers to a known flag.
        flags->RegisterFlag(qCDetourSceneContext::kPathFindersFlagId, "Path finders"_qs,
                            "Editor\\Icon\\icon_pathfind_64.png"_qs);
        flags->SetFlagActive(qCDetourSceneContext::kPathFindersFlagId, true);
    }
    if (qIGame* game = GetGame())
    {
        // Measured from the mesh's corner: 20 m up, 2 m before the near edge and half-way along a
        // 16 m side.
        game->GetGameCamera().SetEye(m_v3Corner + qCVec3(8.0f, 20.0f, -2.0f));
        game->GetGameCamera().SetTarget(m_v3Corner + qCVec3(8.0f, 0.0f, 7.0f));
    }
}

void qCPathFindersSampleGo::OnExitScene()
{
    m_bLogged = false;
    qIImmaterialGo::OnExitScene();
}

void qCPathFindersSampleGo::DebugDraw(qCImRenderer*, const qSGoDebugDrawParams&)
{
    if (m_bLogged)
        return;
    qCGameLevel* level = GetLevel();
    const auto* test = level ? level->FindGo<qCDetourRequestTestGo>(m_sRequestTest) : nullptr;
    // A path needs two points to have a segment. Until then the flag stays clear and later
    // drawings look again.
    if (!test || test->GetRequest().GetPointCount() < 2)
        return;
    m_bLogged = true;
    const qCDetourRequest& request = test->GetRequest();
    qCTString<qChar> points;
    char buffer[64];
    for (u32 i = 0; i < request.GetPointCount(); ++i)
    {
        // Logged relative to the corner, so the numbers do not depend on where the mesh stands:
        // with the corner at (20, 0, 0), a point at (24, 0, 4) reads (4.00, 4.00).
        const qCVec3 p = request.GetPoint(i) - m_v3Corner;
        std::snprintf(buffer, sizeof(buffer), " (%.2f, %.2f)", p[0], p[2]);
        points.Append(qCTStringRef<qChar>(buffer));
    }
    qLogInfo("Path finders sample: path status %u, %u points:%s", u32(request.GetStatus()), request.GetPointCount(),
             points.CStr());
    // Half-way along every segment: where the path is drawn.
    for (u32 i = 0; i + 1 < request.GetPointCount(); ++i)
        LogPathFindersPoint("path point", (request.GetPoint(i) + request.GetPoint(i + 1)) * 0.5f);
    // The limit is 11.5, so z runs 1, 3, 5, 7, 9, 11: six probes along the wall's middle line,
    // stopping short of its end.
    for (f32 z = 1.0f; z < kWallEndZ - 0.5f; z += 2.0f)
        LogPathFindersPoint("wall probe", m_v3Corner + qCVec3(kWallX, 0.0f, z));
}
