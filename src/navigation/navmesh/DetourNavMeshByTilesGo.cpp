/*
 * Puts a tiled Detour mesh and its tiles into a game scene as two kinds of game object. The mesh
 * object owns its mesh through a pointer that is never left null; the tile object holds its tile
 * by value and reaches the mesh through a reference to the mesh object. On entering the scene the
 * mesh joins the scene's Detour world and sets up its grid, while a tile claims its grid cell and
 * later adds its built data to Detour when the scene changes. Leaving takes these registrations
 * back, because grid and Detour hold plain pointers into the tile. Serialising, scaling and
 * drawing bounds are free functions that need only the mesh itself.
 */
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"

#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "navigation/navmesh/DetourCategory.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourTileBuild.h"

#include <DetourNavMesh.h>

Q_META_CLASS_REGISTER(qCKbNavMeshGoState, qIGoState, MetaClassOption_None, &qCKbNavMeshGoState::_RegisterMembers)
Q_META_CLASS_REGISTER(qCBasicDetourNavMeshByTilesGo, qCGameObject, MetaClassOption_NoCopy,
                      &qCBasicDetourNavMeshByTilesGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCBasicDetourMeshTileGo, qCPosRotGo, MetaClassOption_NoCopy,
                      &qCBasicDetourMeshTileGo::_RegisterMembers)
Q_META_GOPTR_INSTANCE(qCBasicDetourNavMeshByTilesGo)

void qCKbNavMeshGoState::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("NavMesh Go state"_qs);
    Q_META_ATTRIBUTE(meta, qCKbNavMeshGoState, m_bIsEnabled, 0x0BCA9981u);
}

// --- Mesh object -----------------------------------------------------------------------------------

void qCBasicDetourNavMeshByTilesGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Detour nav mesh"_qs);
    SetClassCategory(meta, GetDetourCategory());
}

// The mesh exists from construction on, so the other methods dereference m_pMesh without a null
// check.
qCBasicDetourNavMeshByTilesGo::qCBasicDetourNavMeshByTilesGo() : m_pMesh(new qCDetourNavMeshByTiles())
{
}

qCBasicDetourNavMeshByTilesGo::~qCBasicDetourNavMeshByTilesGo()
{
    delete m_pMesh;
}

// The caller owns the mesh and hands over its pointer by reference, since loading and releasing
// replace it. fromLoad records whether the current mesh came from a successful load; only then
// does a release put a new one in its place.
bool SerializeOwnedTiledMesh(qISerializer& s, qCDetourNavMeshByTiles*& mesh, bool& fromLoad,
                             const qCTString<qChar>& ownerName)
{
    bool ok = true;
    if (s.IsSaving())
    {
        // Saving works on a copy of the pointer, so the caller's own pointer stays as it is.
        qCDetourNavMeshByTiles* written = mesh;
        ok = SerializeTypedReference(s, written, nullptr);
    }
    else if (s.IsReleasing())
    {
        // The load takes back what it made, the mesh it gave this object included.
        if (fromLoad)
            mesh = new qCDetourNavMeshByTiles();
        // The replacement belongs to the object itself, so a second release must not replace it
        // again.
        fromLoad = false;
        qCDetourNavMeshByTiles* none = nullptr;
        ok = SerializeTypedReference(s, none, nullptr);
    }
    else
    {
        // The old mesh goes before the read. Pointer and flag are reset at once, so neither
        // describes a deleted mesh while the serializer runs.
        delete mesh;
        mesh = nullptr;
        fromLoad = false;
        qCDetourNavMeshByTiles* read = nullptr;
        ok = SerializeTypedReference(s, read, nullptr);
        if (ok && !read)
        {
            s.ReportError("Detour nav mesh '%s': no mesh stored", ownerName.CStr());
            ok = false;
        }
        // A mesh that was read but can't be claimed is given back through the serializer, not
        // deleted here, and the load counts as failed.
        if (ok && !s._TakeOwnership(read, "a Detour nav mesh object's mesh"))
        {
            s._ReleaseReference(read);
            read = nullptr;
            ok = false;
        }
        // Never without a mesh: every operation reads it.
        mesh = ok ? read : new qCDetourNavMeshByTiles();
        // After a failed load the mesh is a fresh, empty one made here, so the flag stays false
        // and a later release keeps it.
        fromLoad = ok;
    }
    return ok;
}

namespace
{
// "'<name>'", then " in level '<folder>/<file>'" (or its short id) when the scene's level set knows the
// object's level: what a message names for a mesh or tile that a level brought.
qCTString<qChar> DescribeInLevel(const qCGameObject& object)
{
    qCTString<qChar> out = qCTString<qChar>::FromFormat("'%s'", object.GetName().CStr());
    qCGameScene* scene = object.GetScene();
    const qCLevelRecord* record = scene ? scene->GetLevelSet().FindRecordOfLevel(object.GetLevel()) : nullptr;
    if (!record)
        return out;
    const qCResourceRef& file = record->m_oIdentifier.m_oIdentifier.m_oRef;
    qCTString<> level = record->m_oIdentifier.GetShortId();
    if (!file.IsEmpty())
        file.GetDisplayText(level);
    if (!level.IsEmpty())
        out.Append(qCTString<qChar>::FromFormat(" in level '%s'", level.CStr()));
    return out;
}
} // namespace

bool qCBasicDetourNavMeshByTilesGo::Serialize(qISerializer& s)
{
    // The chain stops at the first failure, and its order is the stored order: base object, mesh,
    // then origin. The origin reaches the mesh only in OnEnterScene, through InitNavMesh.
    return qCGameObject::Serialize(s) && SerializeOwnedTiledMesh(s, m_pMesh, m_bMeshFromLoad, GetName()) &&
           s.SerializeFloat(m_v3Origin.m_fX, nullptr) && s.SerializeFloat(m_v3Origin.m_fY, nullptr) &&
           s.SerializeFloat(m_v3Origin.m_fZ, nullptr);
}

void qCBasicDetourNavMeshByTilesGo::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    // Set before the early return, so messages can name the mesh even in a scene without a Detour
    // context.
    m_pMesh->m_sOwnerName = DescribeInLevel(*this);
    qCDetourSceneContext* context = FindDetourSceneContext(GetScene());
    if (!context)
        return;
    context->m_oWorld.AddNavMesh(*m_pMesh);
    m_pMesh->InitNavMesh(m_v3Origin);
}

void qCBasicDetourNavMeshByTilesGo::OnExitScene()
{
    // The world is null when the scene had no Detour context on entry; there is then nothing to
    // leave.
    if (qCDetourWorld* world = m_pMesh->GetWorld())
        world->RemoveNavMesh(*m_pMesh);
    qCGameObject::OnExitScene();
}

void qCBasicDetourNavMeshByTilesGo::GetDebugBox(qCOBox3& out) const
{
    out.m_b3Box = GetMovedBounds(*m_pMesh);
}

void qCBasicDetourNavMeshByTilesGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    // Tested before the base class draws, so with the flag off the whole object stays undrawn.
    if (!IsNavigationEnvironmentDrawn())
        return;
    qCGameObject::DebugDraw(renderer, params);
    DrawMovedBounds(renderer, *m_pMesh);
}

qCBox3 GetMovedBounds(const qCDetourNavMeshByTiles& mesh)
{
    qCBox3 box = mesh.m_oLocalBounds;
    box.Translate(mesh.m_v3Position);
    return box;
}

bool IsNavigationEnvironmentDrawn()
{
    // Without a flag registry the answer is false and nothing is drawn.
    const qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
    return flags && flags->IsFlagActive(qCDetourSceneContext::kEnvironmentFlagId);
}

void DrawMovedBounds(qCImRenderer* renderer, const qCDetourNavMeshByTiles& mesh)
{
    const qCBox3 box = GetMovedBounds(mesh);
    const qCVec3 extent = box.GetExtent();
    // An extent of zero or less on a single axis, as with flat bounds, is enough to skip the box.
    if (renderer && extent[0] > 0.0f && extent[1] > 0.0f && extent[2] > 0.0f)
    {
        qSImBox record(box.m_v3Min, box.m_v3Max);
        record.m_fSize = 0.25f;
        record.m_uFlag = 0;
        renderer->DrawBox(record, qSImDrawParams());
    }
}

qIMetaClass* qCBasicDetourNavMeshByTilesGo::GetSaveStateClass() const
{
    // SaveState and LoadState cast to this class without a check, so all three must change
    // together.
    return qCKbNavMeshGoState::GetStaticMetaClass();
}

void qCBasicDetourNavMeshByTilesGo::SaveState(qIGoState* state)
{
    if (state)
        static_cast<qCKbNavMeshGoState*>(state)->m_bIsEnabled = m_pMesh->m_bActive;
}

void qCBasicDetourNavMeshByTilesGo::LoadState(qIGoState* state)
{
    // InitNavMesh puts the active flag back to its start value, so a state loaded before the scene
    // is entered doesn't last.
    if (state)
        m_pMesh->m_bActive = static_cast<qCKbNavMeshGoState*>(state)->m_bIsEnabled;
}

void qCBasicDetourNavMeshByTilesGo::ScaleBounds(const qCVec3& factors)
{
    ScaleTiledMeshBounds(*m_pMesh, factors);
}

void ScaleTiledMeshBounds(qCDetourNavMeshByTiles& mesh, const qCVec3& factors)
{
    const qCBox3& box = mesh.m_oLocalBounds;
    const qCVec3 size = box.m_v3Max - box.m_v3Min;
    // Half the change in size goes to each side, which keeps the centre in place. Bounds of -1 to
    // 1 with factor 2 have size 2 and grow by 1, giving -2 to 2; factor 0.5 grows by -0.5, giving
    // -0.5 to 0.5.
    const qCVec3 grow(size[0] * (factors[0] - 1.0f) * 0.5f, size[1] * (factors[1] - 1.0f) * 0.5f,
                      size[2] * (factors[2] - 1.0f) * 0.5f);
    // The new box is complete before the call, as box still refers to the bounds being replaced.
    // New bounds also remove every tile from the mesh.
    mesh.SetLocalBounds(qCBox3(box.m_v3Min - grow, box.m_v3Max + grow));
}

// --- Tile object -----------------------------------------------------------------------------------

void qCBasicDetourMeshTileGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Detour tile"_qs);
    SetClassCategory(meta, GetDetourCategory());
}

qCBasicDetourMeshTileGo::qCBasicDetourMeshTileGo() : m_oMeshGo(this, 1)
{
}

qCBasicDetourMeshTileGo::~qCBasicDetourMeshTileGo()
{
    // Covers a tile object destroyed without OnExitScene, which would otherwise leave the grid
    // pointing at a dead tile. The tile leaves Detour before the grid, and nothing happens once
    // its owner is no longer the mesh it registered with.
    if (m_pRegisteredMesh && m_oTile.m_pOwner == m_pRegisteredMesh)
    {
        m_oTile.RemoveFromNavMesh(*m_pRegisteredMesh);
        if (qCDetourWorld* world = m_pRegisteredMesh->GetWorld())
            world->UnregisterTile(m_oTile);
        else
            m_pRegisteredMesh->UnregisterTileFromGrid(m_oTile);
    }
}

qCBasicDetourNavMeshByTilesGo* qCBasicDetourMeshTileGo::GetMeshGo() const
{
    return static_cast<qCBasicDetourNavMeshByTilesGo*>(m_oMeshGo.GetTarget());
}

bool qCBasicDetourMeshTileGo::Serialize(qISerializer& s)
{
    return qCPosRotGo::Serialize(s) && m_oMeshGo.Serialize(s) && s.SerializeObject(m_oTile, nullptr);
}

void qCBasicDetourMeshTileGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    m_bMissingReported = false;
    m_oTile.m_sOrigin = DescribeInLevel(*this);
    auto* meshGo = static_cast<qCBasicDetourNavMeshByTilesGo*>(m_oMeshGo.Get(GoPtrReason_Other));
    if (!meshGo)
        return;
    qCDetourNavMeshByTiles& mesh = meshGo->GetMesh();
    // The owner is set whether or not the cell is granted. In the warning, a refused tile inside
    // the grid means that another tile holds the cell.
    m_oTile.m_pOwner = &mesh;
    // The first tile to claim a cell keeps it; this one stays out of the grid.
    if (!mesh.RegisterTile(m_oTile))
        qLogWarn("Detour tile '%s': cell (%d, %d) of mesh object '%s' is %s", GetName().CStr(), m_oTile.m_iTileX,
                 m_oTile.m_iTileZ, meshGo->GetName().CStr(), m_oTile.m_bInsideGrid ? "taken" : "outside its grid");
    // Also set for a refused tile, since its owner pointer needs undoing all the same.
    m_pRegisteredMesh = &mesh;
}

void qCBasicDetourMeshTileGo::OnSceneChanged()
{
    qCPosRotGo::OnSceneChanged();
    if (GetMeshGo())
    {
        ReAdd();
        return;
    }
    // A tile that names no mesh object stays silent; a name that can't be found is reported once
    // per scene entry.
    if (!m_oMeshGo.GetTargetName().IsEmpty() && !m_bMissingReported)
    {
        m_bMissingReported = true;
        const qCTString<qChar> name(m_oMeshGo.GetTargetName());
        qLogWarn("qCBasicDetourMeshTileGo::OnSceneChanged MESH Not found '%s'", name.CStr());
    }
}

void qCBasicDetourMeshTileGo::OnExitScene()
{
    qCPosRotGo::OnExitScene();
    if (qCBasicDetourNavMeshByTilesGo* meshGo = GetMeshGo())
    {
        qCDetourNavMeshByTiles& mesh = meshGo->GetMesh();
        if (m_oTile.m_bAddedToDetour)
            m_oTile.RemoveFromNavMesh(mesh);
        if (qCDetourWorld* world = mesh.GetWorld())
            world->UnregisterTile(m_oTile);
        else
        {
            mesh.UnregisterTileFromGrid(m_oTile);
            m_oTile.m_pOwner = nullptr;
        }
    }
    // Cleared even when the mesh object was not found above, so the destructor won't touch a mesh
    // that may be gone. Unresolve has to follow the block above, which still needs the target.
    m_pRegisteredMesh = nullptr;
    m_oMeshGo.Unresolve();
    ClearName();
}

void qCBasicDetourMeshTileGo::GetDebugBox(qCOBox3& out) const
{
    const qCBasicDetourNavMeshByTilesGo* meshGo = GetMeshGo();
    if (!meshGo)
        return;
    const qCDetourNavMeshConfig& config = meshGo->GetMesh().m_oConfig;
    const qCBox3 bounds = config.Ui_GetBounding();
    // World side length of a tile: cells per side times cell size. With 64 cells of 0.25 the side
    // is 16, so tile (2, 1) spans 32 to 48 along x and 16 to 32 along z from the minimum corner,
    // at the full height of the bounds.
    const f32 s = f32(config.m_oRecast.tileSize) * config.m_oRecast.cs;
    const f32 x = f32(m_oTile.m_iTileX), z = f32(m_oTile.m_iTileZ);
    out.m_b3Box = qCBox3(bounds.m_v3Min[0] + x * s, bounds.m_v3Min[1], bounds.m_v3Min[2] + z * s,
                         bounds.m_v3Min[0] + (x + 1.0f) * s, bounds.m_v3Max[1], bounds.m_v3Min[2] + (z + 1.0f) * s);
}

void qCBasicDetourMeshTileGo::GetClassLabel(qCTString<qChar>& out) const
{
    const qCBasicDetourNavMeshByTilesGo* meshGo = GetMeshGo();
    if (!meshGo)
        return;
    out = qCTString<qChar>::FromFormat("%s Tile %d.%d  v%d", meshGo->GetName().CStr(), m_oTile.m_iTileX,
                                       m_oTile.m_iTileZ, m_oTile.m_iBuildGeneration);
}

void qCBasicDetourMeshTileGo::GetMoveAxes(bool out[3]) const
{
    // The three axes are free or locked together: a tile can be moved only while it is unbuilt.
    for (i32 i = 0; i < 3; ++i)
        out[i] = !m_oTile.m_bBuilt;
}

void qCBasicDetourMeshTileGo::RemoveFromNavMesh()
{
    if (qCBasicDetourNavMeshByTilesGo* meshGo = GetMeshGo())
        m_oTile.RemoveFromNavMesh(meshGo->GetMesh());
}

void qCBasicDetourMeshTileGo::AddToNavMesh()
{
    if (qCBasicDetourNavMeshByTilesGo* meshGo = GetMeshGo())
        m_oTile.AddToNavMesh(meshGo->GetMesh());
}

void qCBasicDetourMeshTileGo::ReleaseData()
{
    if (qCBasicDetourNavMeshByTilesGo* meshGo = GetMeshGo())
        m_oTile.ReleaseData(meshGo->GetMesh());
}

void qCBasicDetourMeshTileGo::BuildTile()
{
    qCBasicDetourNavMeshByTilesGo* meshGo = GetMeshGo();
    if (!meshGo)
    {
        // With no mesh to build against the tile counts as unbuilt, so ReAdd skips it and its move
        // axes are free.
        m_oTile.m_bBuilt = false;
        return;
    }
    ::BuildTile(m_oTile, meshGo->GetMesh(), nullptr);
}

void qCBasicDetourMeshTileGo::ReAdd()
{
    qCBasicDetourNavMeshByTilesGo* meshGo = GetMeshGo();
    if (!meshGo || !m_oTile.m_bBuilt || m_oTile.m_bInDetourMirror)
        return;
    // The other flag has just shown that the tile is not in Detour, so this one is out of date and
    // is cleared before adding.
    m_oTile.m_bAddedToDetour = false;
    m_oTile.AddToNavMesh(meshGo->GetMesh());
}

void qCBasicDetourMeshTileGo::GetGridSize(i32& x, i32& z) const
{
    const qCBasicDetourNavMeshByTilesGo* meshGo = GetMeshGo();
    x = meshGo ? meshGo->GetMesh().m_iTilesX : 0;
    z = meshGo ? meshGo->GetMesh().m_iTilesZ : 0;
}

bool qCBasicDetourMeshTileGo::HasTooManyPolys(i32& allowed, i32& count) const
{
    const qCBasicDetourNavMeshByTilesGo* meshGo = GetMeshGo();
    allowed = meshGo ? meshGo->GetMesh().m_iMaxPolysPerTile : 0;
    count = i32(m_oTile.GetPolyCount());
    // Reaching the limit is still allowed: with 128 permitted, 128 gives false and 129 true.
    // Without a mesh object allowed is 0, yet the result is false.
    return meshGo && count > allowed;
}

qCDetourWorld* qCBasicDetourMeshTileGo::GetDetourWorld() const
{
    // Found through this object's own scene, so it doesn't depend on the mesh reference being
    // resolved.
    qCDetourSceneContext* context = FindDetourSceneContext(GetScene());
    return context ? &context->m_oWorld : nullptr;
}
