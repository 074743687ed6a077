/*
 * Holds a width by height array of navigation tiles together with the mesh they belong to. On
 * entering a scene the mesh joins the Detour world and is initialised, then the tiles are
 * registered and the built ones added; on leaving, the tiles go first and the mesh last. The tiles
 * are stored by value and the mesh is given references to them, so they have to leave it before
 * the array is changed. Building and unloading work on the whole array and rely on each tile's
 * built and added flags to skip what is already done.
 */
#include "navigation/navmesh/DetourMultiTileNavMeshGo.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicWorld.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourCategory.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "navigation/navmesh/DetourWorld.h"

Q_META_CLASS_REGISTER(qCBasicDetourMultiTileNavMeshGo, qCGameObject, MetaClassOption_NoCopy,
                      &qCBasicDetourMultiTileNavMeshGo::_RegisterMembers)

namespace
{
constexpr f32 kBoundsTolerance = 0.01f;
constexpr f32 kSettleStep = 1.0f / 60.0f;
} // namespace

void qCBasicDetourMultiTileNavMeshGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Detour MultiTile NavMesh"_qs);
    SetClassCategory(meta, GetDetourCategory());
}

qCBasicDetourMultiTileNavMeshGo::qCBasicDetourMultiTileNavMeshGo() : m_pMesh(new qCDetourNavMeshByTiles())
{
}

qCBasicDetourMultiTileNavMeshGo::~qCBasicDetourMultiTileNavMeshGo()
{
    // The mesh goes first, while the tile buffers its Detour mesh refers to still exist.
    delete m_pMesh;
    m_vTiles.clear();
}

bool qCBasicDetourMultiTileNavMeshGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s) || !SerializeOwnedTiledMesh(s, m_pMesh, m_bMeshFromLoad, GetName()) ||
        !s.SerializeFloat(m_v3Stored.m_fX, nullptr) || !s.SerializeFloat(m_v3Stored.m_fY, nullptr) ||
        !s.SerializeFloat(m_v3Stored.m_fZ, nullptr) || !s.SerializeUInt(m_uWidth, nullptr) ||
        !s.SerializeUInt(m_uHeight, nullptr) || !SerializeTiles(s))
        return false;
    // Tiles stored without a box get it computed from the mesh's configuration, which is available
    // because the mesh is read before the tiles. Tiles that are not built keep the box they have.
    if (!s.IsSaving() && !s.IsReleasing() &&
        s.GetClassVersion(qCDetourMeshTile::kTypeId).m_uMinor <= kLastTileMinorWithoutBounds)
        for (qCDetourMeshTile& tile : m_vTiles)
            if (tile.m_bBuilt)
                tile.m_oTileBox = tile.ComputeTileBox(m_pMesh->m_oConfig);
    return true;
}

// The engine's vector form: "Vector.Length", then each tile as an embedded object.
bool qCBasicDetourMultiTileNavMeshGo::SerializeTiles(qISerializer& s)
{
    char label[32];
    bool tagged = false;
    // Saving and releasing walk the existing tiles, and only saving writes the count. Loading,
    // below, replaces the array.
    if (s.IsSaving() || s.IsReleasing())
    {
        u32 count = u32(m_vTiles.size());
        if (s.IsSaving() && !SerializerDetail::VectorCount(s, count, tagged))
            return false;
        for (u32 i = 0; i < count; ++i)
        {
            SerializerDetail::ElementLabel(label, i);
            if (!s.SerializeObject(m_vTiles[i], label))
                return false;
        }
        return true;
    }
    m_vTiles.clear();
    u32 count = 0;
    if (!SerializerDetail::VectorCount(s, count, tagged))
        return false;
    m_vTiles.reserve(SerializerDetail::VectorReserve(s, count));
    // A failed read ends the whole load, with the tiles read so far left in the array.
    for (u32 i = 0; i < count; ++i)
        if (!s.SerializeObject(m_vTiles.emplace_back(), ""))
            return false;
    SerializerDetail::VectorClose(s, tagged);
    return true;
}

void qCBasicDetourMultiTileNavMeshGo::RegisterInGrid(qCDetourMeshTile& tile)
{
    tile.m_pOwner = m_pMesh;
    // A tile outside the grid or on a taken cell stays out of it; it still joins Detour when built.
    m_pMesh->RegisterTile(tile);
}

void qCBasicDetourMultiTileNavMeshGo::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    qCDetourSceneContext* context = FindDetourSceneContext(GetScene());
    if (!context)
        return;
    // Without a Detour context this point is not reached: the mesh stays uninitialised and the
    // tiles remain as loaded.
    context->m_oWorld.AddNavMesh(*m_pMesh);
    // The mesh must be initialised before the tiles come in, because AddToNavMesh refuses while
    // there is no Detour mesh. The object's position is taken at this moment.
    m_pMesh->InitNavMesh(GetWorldPosition());
    ForEachTile([this](qCDetourMeshTile& tile) {
        RegisterInGrid(tile);
        if (tile.m_bBuilt)
        {
            // The flag may come from saved data although this Detour mesh does not hold the tile
            // yet; left set, it would make AddToNavMesh return at once.
            tile.m_bAddedToDetour = false;
            tile.AddToNavMesh(*m_pMesh);
        }
    });
}

void qCBasicDetourMultiTileNavMeshGo::OnExitScene()
{
    qCDetourWorld* world = m_pMesh->GetWorld();
    ForEachTile([this, world](qCDetourMeshTile& tile) {
        // Removal from Detour comes before the unregistering and keeps the tile's data, which the
        // next scene entry needs to add it again.
        if (tile.m_bAddedToDetour)
            tile.RemoveFromNavMesh(*m_pMesh);
        if (world)
            world->UnregisterTile(tile);
        else
        {
            // Without a world the tile is taken out of the mesh's grid directly, and the owner is
            // cleared here so that ReRegisterTiles sees the tile as free.
            m_pMesh->UnregisterTileFromGrid(tile);
            tile.m_pOwner = nullptr;
        }
    });
    if (world)
        world->RemoveNavMesh(*m_pMesh);
    qCGameObject::OnExitScene();
}

void qCBasicDetourMultiTileNavMeshGo::Check(u32 pass, qCCheckReport& report)
{
    qCGameObject::Check(pass, report);
    qCBox3 allowed = GetMovedBounds(*m_pMesh);
    // The margin absorbs rounding: against a bound of 100, a tile edge at 100.004 passes and one
    // at 100.02 does not.
    allowed.InflateBy(kBoundsTolerance);
    for (const qCDetourMeshTile& tile : m_vTiles)
    {
        const qCBox3& box = tile.m_oTileBox;
        bool inside = true;
        for (u32 axis = 0; axis < 3; ++axis)
            inside = inside && box.m_v3Min[axis] >= allowed.m_v3Min[axis] && box.m_v3Max[axis] <= allowed.m_v3Max[axis];
        if (!inside)
        {
            report.AddEntry(qSCheckSeverity::Error,
                            qCTString<qChar>::FromFormat(
                                "The bounds of the navMesh '%s' must contain all the tiles of this navMesh!",
                                GetName().CStr()),
                            this);
            // The message names the mesh and not the tile, so the first tile outside is enough.
            return;
        }
    }
}

void qCBasicDetourMultiTileNavMeshGo::GetDebugBox(qCOBox3& out) const
{
    out.m_b3Box = GetMovedBounds(*m_pMesh);
}

void qCBasicDetourMultiTileNavMeshGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!IsNavigationEnvironmentDrawn())
        return;
    qCGameObject::DebugDraw(renderer, params);
    DrawMovedBounds(renderer, *m_pMesh);
}

void qCBasicDetourMultiTileNavMeshGo::ReRegisterTiles()
{
    m_pMesh->InitGrid();
    for (u32 i = 0; i < m_uWidth; ++i)
        for (u32 j = 0; j < m_uHeight && i + j * m_uWidth < m_vTiles.size(); ++j)
        {
            qCDetourMeshTile& tile = m_vTiles[i + j * m_uWidth];
            // An owner marks a tile as already placed; it keeps its coordinates and is not
            // registered a second time.
            if (tile.m_pOwner)
                continue;
            tile.SetCoordinates(i32(i), i32(j));
            RegisterInGrid(tile);
        }
}

void qCBasicDetourMultiTileNavMeshGo::UnloadAllTiles()
{
    for (qCDetourMeshTile& tile : m_vTiles)
        if (tile.m_bBuilt)
        {
            // ReleaseData spares the data of an added tile, so removal has to come first. If
            // Detour refuses the removal, the tile stays built with its data.
            if (tile.m_bAddedToDetour)
                tile.RemoveFromNavMesh(*m_pMesh);
            tile.ReleaseData(*m_pMesh);
        }
    ReRegisterTiles();
}

void qCBasicDetourMultiTileNavMeshGo::BuildAllTiles()
{
    // The physics world advances by one step of 1/60 s before the first tile is built, so the
    // builds see the state after that step.
    if (qCGameScene* scene = GetScene())
        if (qIPhysicWorld* physics = scene->GetPhysicWorld())
            physics->Step(&kSettleStep);
    if (!m_pMesh->m_bBuildEnabled)
        ReRegisterTiles();
    for (qCDetourMeshTile& tile : m_vTiles)
    {
        // Built tiles are left alone, so a full rebuild needs UnloadAllTiles first.
        if (tile.m_bBuilt)
            continue;
        BuildTile(tile, *m_pMesh, nullptr);
        // The added flag is tested again because the build may already have put the tile into
        // Detour.
        if (tile.m_bBuilt && !tile.m_bAddedToDetour)
            tile.AddToNavMesh(*m_pMesh);
    }
}

void qCBasicDetourMultiTileNavMeshGo::ScaleBounds(const qCVec3& factors)
{
    ScaleTiledMeshBounds(*m_pMesh, factors);
}

void qCBasicDetourMultiTileNavMeshGo::ResizeGrid(u32 width, u32 height)
{
    m_vTiles.clear();
    m_uWidth = width;
    m_uHeight = height;
    // The product is formed in size_t, so on 64-bit platforms two large sides do not wrap at 32
    // bits. The new tiles have no owner and sit at (0, 0) until ReRegisterTiles gives them their
    // cells.
    m_vTiles.resize(size_t(width) * height);
}
