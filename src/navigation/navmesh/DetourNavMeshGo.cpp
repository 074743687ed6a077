/*
 * Places one whole navigation mesh in a scene's Detour world and drives the crowd that walks it.
 * On entry the object claims the world's single current-mesh slot if it is free; the crowd pointer
 * is set only in the object that got it, and that pointer decides whether the frame update does
 * anything. On exit the claim is given back by the object that holds it and by no other.
 */
#include "navigation/navmesh/DetourNavMeshGo.h"

#include "app/Scheduler.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "navigation/navmesh/DetourCategory.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourWorld.h"

Q_META_CLASS_REGISTER(qCBasicDetourNavMeshGo, qCExtentGo, MetaClassOption_NoCopy,
                      &qCBasicDetourNavMeshGo::_RegisterMembers)

void qCBasicDetourNavMeshGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCBasicDetourNavMeshGo;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Detour nav mesh"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
    SetClassCategory(meta, GetDetourCategory());
    // Each registration may give null, so the label is set only on a field that exists.
    if (auto* use = Q_META_ATTRIBUTE(meta, C, m_bUseCollision, 0x4CBEC1D3u))
        use->SetLabel("Use collision"_qs);
    if (auto* select = Q_META_ATTRIBUTE(meta, C, m_sGoSelect, 0x4CBEC1D4u))
        select->SetLabel("GO folder select"_qs);
    if (qIMetaMethod* build = RegisterMetaMethod<C>(meta, 0x4CBEC1D5u, "Ui_Build"_qs, &C::Ui_Build))
    {
        build->SetLabel("Build"_qs);
        build->SetFlags(kMetaMethodFlag_ToolAction, true);
    }
}

qCBasicDetourNavMeshGo::qCBasicDetourNavMeshGo()
{
    // The crowd is stepped from GameUpdate, so the object asks for game updates from the start,
    // even if it never gets a crowd.
    SetHasGameUpdate(true);
}

// Each check matches the minor version that added the values, in stored order. Data from 1.2, for
// example, stops after the built flag, and the folder filter and collision flag keep the values
// they have.
bool qCBasicDetourNavMeshGo::Serialize(qISerializer& s)
{
    if (!qCExtentGo::Serialize(s) || !s.SerializeObject(m_oConfig, nullptr))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor >= 1 && !m_oMesh.SerializeLayout(s, qCDetourNavMesh::kVersionMinor))
        return false;
    if (minor >= 2 && !(s.SerializeObject(m_oAgentSettings, nullptr) && s.SerializeBool(m_bBuilt, nullptr)))
        return false;
    return minor < 3 || (s.SerializeString(m_sGoSelect, nullptr) && s.SerializeBool(m_bUseCollision, nullptr));
}

void qCBasicDetourNavMeshGo::OnEnterScene()
{
    qCExtentGo::OnEnterScene();
    // The Detour context class itself: a context derived from it does not count.
    qCDetourSceneContext* context = FindDetourSceneContextOfSameType(GetScene());
    if (!context || context->m_oWorld.m_pCurrentNavMesh)
        return; // no navigation here, or another single mesh came first
    // The world gets pointers to members of this object, the mesh here and the agent settings
    // below, so they must be given back before the object goes away.
    context->m_oWorld.m_pCurrentNavMesh = &m_oMesh;
    m_pCrowd = context->m_oWorld.CreateCrowd(&m_oAgentSettings);
}

void qCBasicDetourNavMeshGo::OnExitScene()
{
    qCExtentGo::OnExitScene();
    qCDetourSceneContext* context = FindDetourSceneContextOfSameType(GetScene());
    // An object that stayed out at entry finds another mesh in the slot, or none, and must leave
    // the owner's crowd and claim alone.
    if (!context || context->m_oWorld.m_pCurrentNavMesh != &m_oMesh)
        return;
    // The crowd goes while its mesh is still the current one. Clearing the pointer then keeps
    // GameUpdate from stepping a destroyed crowd.
    context->m_oWorld.DestroyCrowd(m_pCrowd);
    m_pCrowd = nullptr;
    context->m_oWorld.m_pCurrentNavMesh = nullptr;
}

void qCBasicDetourNavMeshGo::GameUpdate(const qSTime& time)
{
    qCExtentGo::GameUpdate(time);
    if (m_pCrowd)
        m_pCrowd->Update(time.m_fElapsed);
}

void qCBasicDetourNavMeshGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer || (params.m_abRequests[2] && !m_bBuilt))
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    // Only the colour departs from the default drawing parameters.
    draw.m_oColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    m_oExtent.Draw(*renderer, m_mMatrix, draw);
}

void qCBasicDetourNavMeshGo::DrawDebug(qCImRenderer& renderer)
{
    if (qIDebugDrawFlags::IsOn(qCDetourSceneContext::kEnvironmentFlagId))
        DebugDraw(&renderer, qSGoDebugDrawParams());
}

void qCBasicDetourNavMeshGo::Ui_Build()
{
    // Stored from 1.2 on, and the flag DebugDraw checks before it answers a state-colour request.
    m_bBuilt = true;
    m_oMesh.RemoveFirstTile();
}
