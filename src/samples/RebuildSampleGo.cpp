/*
 * Listens to the scene's navigation world while in the scene and, when a rebuild finishes, checks
 * whether the tiles under a box are in Detour. Listen keeps m_pWorld and the listener entry in
 * step: the pointer is set only while the entry is registered. The static callback gets its object
 * back from the pointer stored in that entry.
 */
#include "samples/RebuildSampleGo.h"

#include "game_framework/GameScene.h"
#include "game_objects/GoBone.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourWorld.h"

Q_META_CLASS_REGISTER(qCRebuildSampleGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCRebuildSampleGo::_RegisterMembers)

void qCRebuildSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Rebuild sample"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    SetClassCategory(meta, GetSampleCategory());
}

qCRebuildSampleGo::~qCRebuildSampleGo()
{
    // The world's list holds a raw pointer to this object, so the entry must be gone before the
    // object is. After OnExitScene this does nothing, as m_pWorld is already null.
    Listen(false);
}

bool qCRebuildSampleGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && SerializeVec3Floats(s, m_oBox.m_v3Min) &&
           SerializeVec3Floats(s, m_oBox.m_v3Max);
}

void qCRebuildSampleGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    Listen(true);
}

void qCRebuildSampleGo::OnExitScene()
{
    Listen(false);
    qIImmaterialGo::OnExitScene();
}

void qCRebuildSampleGo::Listen(bool on)
{
    const qCDetourWorld::SFinishedListener listener{this, &_OnRebuildFinished};
    // Removing first keeps a repeated Listen(true) from registering twice.
    if (m_pWorld)
        m_pWorld->m_vRebuildFinishedListeners.Remove(listener);
    m_pWorld = nullptr;
    if (!on)
        return;
    if (qCDetourSceneContext* context = FindDetourSceneContext(GetScene()))
    {
        m_pWorld = &context->m_oWorld;
        m_pWorld->m_vRebuildFinishedListeners.Append(listener);
    }
}

// One tile outside Detour fails the whole check at once. Finding no tiles also gives false, so an
// empty box is not taken for a rebuilt one.
bool qCRebuildSampleGo::AreTilesInDetour(const qCDetourWorld& world, const qCBox3& box)
{
    bool any = false;
    qCTVector<qCDetourMeshTile*> tiles;
    for (const qCDetourNavMeshByTiles* mesh : world.GetNavMeshes())
    {
        tiles.Clear();
        mesh->CollectTilesInBox(box.m_v3Min, box.m_v3Max, tiles);
        for (const qCDetourMeshTile* tile : tiles)
        {
            if (!tile->m_bAddedToDetour)
                return false;
            any = true;
        }
    }
    return any;
}

void qCRebuildSampleGo::_OnRebuildFinished(void* object, bool)
{
    auto* self = static_cast<qCRebuildSampleGo*>(object);
    // The callback's bool is ignored; the state of the tiles decides.
    if (self->m_bLogged || !self->m_pWorld || !AreTilesInDetour(*self->m_pWorld, self->m_oBox))
        return;
    self->m_bLogged = true;
    qLogInfo("Sample navigation: the tiles under the crate were rebuilt");
}
