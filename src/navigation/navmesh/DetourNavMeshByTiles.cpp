/*
 * Runs a tiled Detour navigation mesh: its stored settings, a grid of pointers to tiles it does
 * not own, and the queries and debug drawing on top. Bounds and configuration give the tile
 * counts, the counts size the Detour mesh and the grid, and built tiles are then added to the
 * mesh. Tiles have to leave the Detour mesh before it is freed, so InitGrid and InitNavMesh create
 * a new one only while none is counted in it. Requests search through one shared query object and
 * a cached filter, while the point lookups set up a small query of their own.
 */
#include "navigation/navmesh/DetourNavMeshByTiles.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "kernel/system/Log.h"
#include "navigation/navmesh/DetourDebugDraw.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "navigation/navmesh/DetourWorld.h"

#include <DetourDebugDraw.h>

#include <cmath>
#include <cstring>

namespace
{
void FillDetourNavMeshByTiles(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tile mesh"_qs);
    metaClass->SetVersion(qCDetourNavMeshByTiles::kVersionMajor, qCDetourNavMeshByTiles::kVersionMinor);
}

// Passes one bool through the stream when condition holds and throws its value away. ok gathers
// the outcome over several calls: once it is false, later calls touch nothing and return false.
bool Dropped(qISerializer& s, bool condition, bool& ok)
{
    bool value = false;
    return ok = ok && (!condition || s.SerializeBool(value, nullptr));
}

bool Floats(qISerializer& s, f32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (!s.SerializeFloat(values[i], nullptr))
            return false;
    return true;
}

bool Ints(qISerializer& s, i32* values, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (!s.SerializeInt(values[i], nullptr))
            return false;
    return true;
}

// The raw form is six bare floats, the minimum before the maximum; otherwise the box's own
// serialization is used.
bool Box(qISerializer& s, qCBox3& box, bool raw)
{
    if (!raw)
        return Serialize(s, box);
    f32 v[6] = {box.m_v3Min[0], box.m_v3Min[1], box.m_v3Min[2], box.m_v3Max[0], box.m_v3Max[1], box.m_v3Max[2]};
    if (!Floats(s, v, 6))
        return false;
    box = qCBox3(v[0], v[1], v[2], v[3], v[4], v[5]);
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCDetourNavMeshByTiles, qISerializable, MetaClassOption_NoCopy, &FillDetourNavMeshByTiles)

qCDetourNavMeshByTiles::qCDetourNavMeshByTiles() = default;

// The order matters: the world and the requests let go of this object first, then the links leave,
// and the Detour mesh they may all use is freed last.
qCDetourNavMeshByTiles::~qCDetourNavMeshByTiles()
{
    // A mesh its owner did not take out of its world leaves it now: the world keeps no dangling entry.
    if (m_pWorld)
        m_pWorld->RemoveNavMesh(*this);
    DetachRequests();
    // Relies on RemoveFromNavMesh taking the link out of the list, so the first link is fetched
    // anew each time. The end test covers a list that hands out its end marker when it is empty.
    while (qCDetourOffMeshLink* link = m_lOffMeshLinks.GetFirst())
    {
        if (link == m_lOffMeshLinks.GetEnd())
            break;
        link->RemoveFromNavMesh();
    }
    dtFreeNavMesh(m_pDetourMesh);
}

bool qCDetourNavMeshByTiles::AddOffMeshLink(qCDetourOffMeshLink& link)
{
    if (!CanAddOffMeshLink())
        return false;
    // A link belongs to one mesh at a time, so it leaves its present owner before it gets an id
    // and a place here.
    if (link.m_pOwner)
        link.LeaveNavMesh();
    // Ids only count up. The counter is stored from minor 4 on, so numbering goes on after a load
    // instead of repeating ids.
    link.m_uId = m_uNextOffMeshLinkId++;
    link.m_pOwner = this;
    m_lOffMeshLinks.Append(&link);
    return true;
}

bool qCDetourNavMeshByTiles::SerializeOlderLists(qISerializer& s, u32 minor)
{
    if (minor <= 3)
    {
        // An old off-mesh connection list, all dropped; a count the input cannot hold fails at its end.
        i32 count = 0;
        if (!s.SerializeInt(count, nullptr))
            return false;
        for (i32 i = 0; i < count; ++i)
        {
            f32 radius = 0.0f;
            u8 a = 0, b = 0;
            u32 c = 0, d = 0;
            if (!s.SerializeFloat(radius, nullptr) || !s.SerializeUChar(a, nullptr) || !s.SerializeUInt(c, nullptr) ||
                !s.SerializeUChar(b, nullptr) || !s.SerializeUInt(d, nullptr))
                return false;
        }
        // Six floats per connection follow after all the records. The 64-bit bound keeps the
        // product from overflowing: 400,000,000 x 6 = 2,400,000,000 is beyond an i32. A negative
        // count runs neither loop.
        for (i64 i = 0; i < i64(count) * 6; ++i)
        {
            f32 value = 0.0f;
            if (!s.SerializeFloat(value, nullptr))
                return false;
        }
        i32 last = 0;
        if (!s.SerializeInt(last, nullptr))
            return false;
    }
    // From minor 9 on the grid is not in the data; InitNavMesh lays it out from the stored tile
    // counts.
    if (minor <= 8 && !SerializeVector(s, m_vTileGrid))
        return false;
    if (minor <= 13)
    {
        qCTVector<qISerializable*> dropped;
        if (!SerializeVector(s, dropped))
            return false;
    }
    return true;
}

// One pass serves reading and writing, so the order of the calls is the stored format. Fields that
// exist only in some layouts are guarded by the minor version, and the first failure ends the pass
// with false, leaving the members read so far changed.
bool qCDetourNavMeshByTiles::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor <= 10)
    {
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, nullptr))
            return false;
    }
    // Up to minor 9 the value is stored here and again near the end; on loading the later one
    // wins.
    if (minor <= 9 && !s.SerializeInt(m_iMaxTiles, nullptr))
        return false;
    // The stream holds only a bool: draw flags of 3 are saved as true and come back as 1.
    bool drawFlags = m_u8NavMeshDrawFlags != 0;
    if (!s.SerializeInt(m_iBuiltTileCount, nullptr) || !s.SerializeInt(m_iMaxPolysPerTile, nullptr) ||
        !s.SerializeBool(m_bStoredFlagC, nullptr) || !s.SerializeBool(m_bGridReady, nullptr) ||
        !s.SerializeFloat(m_fDebugLift, nullptr) || !s.SerializeBool(drawFlags, nullptr) ||
        !s.SerializeBool(m_bInitialisedOnce, nullptr))
        return false;
    if (!s.IsSaving())
        m_u8NavMeshDrawFlags = drawFlags ? 1 : 0;
    bool ok = true;
    if (!Dropped(s, minor <= 12, ok) || !Box(s, m_oLocalBounds, minor <= 4) || !s.SerializeBool(m_bStoredFlagB, nullptr) ||
        !Dropped(s, minor <= 11, ok))
        return false;
    if (!s.SerializeBool(m_bStoredFlagE, nullptr) || !s.SerializeBool(m_bStoredFlagF, nullptr) ||
        !s.SerializeBool(m_bStoredFlagG, nullptr) || !s.SerializeBool(m_bStoredFlagH, nullptr) ||
        !s.SerializeFloat(m_fStoredValueD, nullptr) || !s.SerializeBool(m_bDrawTiles, nullptr) ||
        !::Serialize(s, m_oWorldBounds) || !SerializeOlderLists(s, minor))
        return false;
    // The old parameter block: only its last value, the tile size, is kept.
    i32 oldTileSize = m_oConfig.m_oRecast.tileSize;
    if (minor <= 10)
    {
        f32 floats[7] = {};
        i32 ints[7] = {};
        if (!Floats(s, floats, 6) || !Ints(s, ints, 3) || !Floats(s, floats + 6, 1) || !Ints(s, ints + 3, 3) ||
            !s.SerializeInt(oldTileSize, nullptr))
            return false;
    }
    if (!s.SerializeObject(m_oConfig, nullptr))
        return false;
    // The configuration object is read after the old block and may bring its own tile size, so the
    // old block's value is put in last.
    if (minor <= 10 && !s.IsSaving())
        m_oConfig.m_oRecast.tileSize = oldTileSize;
    if (!s.SerializeBool(m_bGatherAllCollision, nullptr) || !s.SerializeInt(m_iBuildGeneration, nullptr) ||
        !s.SerializeInt(m_iMaxTiles, nullptr) || !s.SerializeInt(m_iTilesX, nullptr) ||
        !s.SerializeInt(m_iTilesZ, nullptr) || !Dropped(s, minor <= 11, ok))
        return false;
    if (minor >= 4 && !s.SerializeUInt(m_uNextOffMeshLinkId, nullptr))
        return false;
    if (!Dropped(s, minor >= 6 && minor <= 10, ok))
        return false;
    if (minor >= 7 && !s.SerializeBool(m_bBuildEnabled, nullptr))
        return false;
    if (minor >= 8)
        return s.SerializeBool(m_bActiveAtStart, nullptr);
    // Data before minor 8 holds no start state, and such a mesh starts active.
    if (!s.IsSaving())
        m_bActiveAtStart = true;
    return true;
}

// Derives the tile counts from the configuration's cell grid and shares 19 bits of a polygon
// reference between tile and polygon numbers. Example: 1000 x 600 cells with tiles of 64 give 16 x
// 10 = 160 tiles. 2^7 = 128 is too few, so 8 bits are taken: 256 tiles, and 2^11 = 2048 polygons
// in each.
void qCDetourNavMeshByTiles::ComputeTileCounts()
{
    const rcConfig& r = m_oConfig.m_oRecast;
    const f32 t = f32(r.tileSize);
    m_iTilesX = r.tileSize > 0 ? i32(std::ceil(f32(r.width) / t)) : 0;
    m_iTilesZ = r.tileSize > 0 ? i32(std::ceil(f32(r.height) / t)) : 0;
    const i64 product = i64(m_iTilesX) * i64(m_iTilesZ);
    // Without tiles, or with more than 2^19 = 524288, the bits cannot be shared out. The zero in
    // m_iMaxTiles then makes CreateDetourMesh refuse the grid.
    if (product <= 0 || product > (i64(1) << 19))
    {
        m_iMaxTiles = 0;
        m_iMaxPolysPerTile = 0;
        return;
    }
    i32 bits = 0;
    while ((i64(1) << bits) < product)
        ++bits;
    m_iMaxTiles = 1 << bits;
    m_iMaxPolysPerTile = 1 << (19 - bits);
}

// Replaces the Detour mesh by an empty one. The old mesh is freed before anything is checked, so
// after a failure m_pDetourMesh is null, which the queries and drawing test for. No tile may be in
// the old mesh at the call.
bool qCDetourNavMeshByTiles::CreateDetourMesh()
{
    dtFreeNavMesh(m_pDetourMesh);
    m_pDetourMesh = nullptr;
    m_bDebugMeshDirty = true;
    const rcConfig& r = m_oConfig.m_oRecast;
    // The side of a tile in world units: 64 cells of 0.25 make 16.
    const f32 w = f32(r.tileSize) * r.cs;
    // Tested on its own because an ordered comparison with a not-a-number is false: such a cell
    // size would pass the lower limit below.
    const bool finite = std::isfinite(r.cs) && std::isfinite(w) && std::isfinite(m_oWorldBounds.m_v3Min[0]) &&
                        std::isfinite(m_oWorldBounds.m_v3Min[1]) && std::isfinite(m_oWorldBounds.m_v3Min[2]);
    if (!finite || r.cs < 1e-7f || !(w > 0.0f) || m_iMaxTiles <= 0)
    {
        qLogError("Tile mesh: the configuration gives no usable tile grid (cell size %g, tile size %d, %d x %d tiles)",
                  double(r.cs), r.tileSize, m_iTilesX, m_iTilesZ);
        return false;
    }
    dtNavMeshParams params{};
    // Tile (0, 0) starts at the minimum corner of the world bounds; tile coordinates are counted
    // from there.
    for (u32 i = 0; i < 3; ++i)
        params.orig[i] = m_oWorldBounds.m_v3Min[i];
    params.tileWidth = w;
    params.tileHeight = w;
    params.maxTiles = m_iMaxTiles;
    params.maxPolys = m_iMaxPolysPerTile;
    m_pDetourMesh = dtAllocNavMesh();
    // The shared query keeps a pointer to its mesh, so it is set up again for each new one.
    if (!m_pDetourMesh || !dtStatusSucceed(m_pDetourMesh->init(&params)) ||
        !dtStatusSucceed(m_oQuery.init(m_pDetourMesh, kQueryNodes)))
    {
        qLogError("Tile mesh: Detour refused a grid of %d tiles", m_iMaxTiles);
        dtFreeNavMesh(m_pDetourMesh);
        m_pDetourMesh = nullptr;
        return false;
    }
    return true;
}

// The position only shifts the local box, with no rotation or scale: -10 to 10 at position 100
// becomes 90 to 110.
void qCDetourNavMeshByTiles::PlaceConfigurationOnBounds()
{
    qCBox3 world = m_oLocalBounds;
    world.m_v3Min = world.m_v3Min + m_v3Position;
    world.m_v3Max = world.m_v3Max + m_v3Position;
    m_oWorldBounds = world;
    m_oConfig.Ui_SetBounding(world);
}

// Does nothing and returns false while tiles are in the Detour mesh. Otherwise each step feeds the
// next: the bounds place the configuration, the configuration gives the counts, and the counts
// size the mesh and then the grid. When no mesh could be created the grid ends up with no slots.
bool qCDetourNavMeshByTiles::InitGrid()
{
    if (m_iTilesInDetourCount > 0)
        return false;
    PlaceConfigurationOnBounds();
    ComputeTileCounts();
    m_bGridReady = true;
    const bool created = CreateDetourMesh();
    m_bInitialisedOnce = true;
    ResizeGrid(created ? u32(m_iTilesX * m_iTilesZ) : 0u);
    // Called after the resize so that the receiver sees the new grid, and called as well when
    // creating the mesh failed.
    if (m_pfnGridChanged)
        m_pfnGridChanged(m_pGridChangedUser);
    return created;
}

void qCDetourNavMeshByTiles::InitNavMesh(const qCVec3& position)
{
    m_bActive = m_bActiveAtStart;
    // Tiles still in the Detour mesh would be left pointing into a freed one: it stays.
    if (m_iMaxTiles > 0 && m_iTilesInDetourCount == 0)
    {
        // CreateDetourMesh sets the flag, so its earlier value is carried over the call.
        const bool dirty = m_bDebugMeshDirty;
        CreateDetourMesh();
        m_bDebugMeshDirty = dirty;
    }
    for (qCDetourOffMeshLink* link : m_lOffMeshLinks)
        link->m_pOwner = this;
    m_v3Position = position;
    // Uses the tile counts already held, from loading or an earlier InitGrid; they are not
    // computed anew here.
    ResizeGrid(u32(m_iTilesX * m_iTilesZ));
}

// Lays out count empty slots and puts the registered tiles back by their coordinates. The tiles
// are collected first, since clearing the grid loses the pointers to them. A tile whose
// coordinates no longer fit keeps this mesh as its owner but gets no slot.
void qCDetourNavMeshByTiles::ResizeGrid(u32 count)
{
    qCTVector<qCDetourMeshTile*> registered;
    for (u32 i = m_vTileGrid.GetCount(); i-- > 0;)
        if (m_vTileGrid[i])
            registered.Append(m_vTileGrid[i]);
    m_vTileGrid.Clear();
    for (u32 i = 0; i < count; ++i)
        m_vTileGrid.Append(nullptr);
    // Through the world: it finishes a running rebuild and takes the tiles out of its queue.
    for (qCDetourMeshTile* tile : registered)
        if (m_pWorld)
            m_pWorld->UnregisterTile(*tile);
    for (qCDetourMeshTile* tile : registered)
    {
        tile->m_pOwner = this;
        RegisterTile(*tile);
    }
}

void qCDetourNavMeshByTiles::SetWorld(qCDetourWorld* world)
{
    m_pWorld = world;
}

// Once m_pWorld is null the destructor does not call the world again.
void qCDetourNavMeshByTiles::DetachFromWorld()
{
    DetachRequests();
    m_pWorld = nullptr;
}

// The far edge counts as inside: with a width of 128 and tiles of 64, x = 2 passes because 2 x 64
// <= 128, although only columns 0 and 1 have slots. The products are 64-bit so that large
// coordinates do not overflow.
bool qCDetourNavMeshByTiles::IsInsideGrid(i32 x, i32 z) const
{
    const rcConfig& r = m_oConfig.m_oRecast;
    return x >= 0 && z >= 0 && i64(x) * r.tileSize <= r.width && i64(z) * r.tileSize <= r.height;
}

bool qCDetourNavMeshByTiles::RegisterTile(qCDetourMeshTile& tile)
{
    tile.m_bInsideGrid = IsInsideGrid(tile.m_iTileX, tile.m_iTileZ);
    // A tile on the far edge (x x t == W) would share the slot of the next row's first tile.
    if (!tile.m_bInsideGrid || tile.m_iTileX >= m_iTilesX || tile.m_iTileZ >= m_iTilesZ)
        return false;
    const i64 index = GetTileIndex(tile.m_iTileX, tile.m_iTileZ);
    // The first tile to claim a slot keeps it; a second one with the same coordinates, or the same
    // tile again, is refused.
    if (index >= i64(m_vTileGrid.GetCount()) || m_vTileGrid[u32(index)])
        return false;
    m_vTileGrid[u32(index)] = &tile;
    return true;
}

// The owner is set even when the tile gets no slot and the result is false.
bool qCDetourNavMeshByTiles::AttachTile(qCDetourMeshTile& tile)
{
    tile.m_pOwner = this;
    return RegisterTile(tile);
}

// Searches by pointer and not by coordinates, so a tile is found even if its coordinates changed
// after it was registered. Returns the index of the freed slot, or -1 when the tile had none.
i32 qCDetourNavMeshByTiles::UnregisterTileFromGrid(const qCDetourMeshTile& tile)
{
    for (u32 i = 0; i < m_vTileGrid.GetCount(); ++i)
        if (m_vTileGrid[i] == &tile)
        {
            m_vTileGrid[i] = nullptr;
            return i32(i);
        }
    return -1;
}

void qCDetourNavMeshByTiles::RemoveAllTiles()
{
    // The generation advances even when building is disabled and the tiles stay as they are.
    ++m_iBuildGeneration;
    if (!m_bBuildEnabled)
        return;
    for (qCDetourMeshTile* tile : m_vTileGrid)
        if (tile && tile->m_bBuilt)
        {
            // The Detour mesh refers to the tile's data, so the tile leaves it before the data is
            // released.
            if (tile->m_bAddedToDetour)
                tile->RemoveFromNavMesh(*this);
            tile->ReleaseData(*this);
        }
}

void qCDetourNavMeshByTiles::CollectTilesInBox(const qCVec3& min, const qCVec3& max,
                                               qCTVector<qCDetourMeshTile*>& out) const
{
    if (!m_pDetourMesh)
        return;
    const dtNavMeshParams& p = *m_pDetourMesh->getParams();
    // Height plays no part, only x and z. With the origin at 0 and tiles 16 wide, a box from -5 to
    // 40 covers columns -1 to 2, which the clamp below cuts to 0 to 2.
    const f32 x0 = std::floor((min[0] - p.orig[0]) / p.tileWidth), x1 = std::floor((max[0] - p.orig[0]) / p.tileWidth);
    const f32 z0 = std::floor((min[2] - p.orig[2]) / p.tileHeight), z1 = std::floor((max[2] - p.orig[2]) / p.tileHeight);
    // Cells past the grid hold nothing: clamping first keeps far boxes from walking huge ranges.
    const i32 fromX = i32(std::fmax(x0, 0.0f)), toX = i32(std::fmin(x1, f32(m_iTilesX - 1)));
    const i32 fromZ = i32(std::fmax(z0, 0.0f)), toZ = i32(std::fmin(z1, f32(m_iTilesZ - 1)));
    for (i32 z = fromZ; z <= toZ; ++z)
        for (i32 x = fromX; x <= toX; ++x)
        {
            const i64 index = GetTileIndex(x, z);
            if (index < i64(m_vTileGrid.GetCount()) && m_vTileGrid[u32(index)])
                out.Append(m_vTileGrid[u32(index)]);
        }
}

// One axis with a gap is enough to rule out an overlap. Boxes that merely touch do overlap: a
// maximum of 5 against a minimum of 5 passes.
bool qCDetourNavMeshByTiles::OverlapsBox(const qCBox3& box) const
{
    for (u32 i = 0; i < 3; ++i)
        if (box.m_v3Max[i] < m_oWorldBounds.m_v3Min[i] || box.m_v3Min[i] > m_oWorldBounds.m_v3Max[i])
            return false;
    return true;
}

bool qCDetourNavMeshByTiles::OverlapsBox(const qCVec3& centre, const qCVec3& halfExtents) const
{
    qCBox3 box;
    box.m_v3Min = centre - halfExtents;
    box.m_v3Max = centre + halfExtents;
    return OverlapsBox(box);
}

// The tiles go before the bounds move, because InitGrid, called by BuildAllTiles, refuses to work
// while any are left in the Detour mesh. With building disabled the tiles are neither removed nor
// built, and only the bounds and the configuration follow the position.
void qCDetourNavMeshByTiles::SetPosition(const qCVec3& position)
{
    m_v3Position = position;
    RemoveAllTiles();
    PlaceConfigurationOnBounds();
    BuildAllTiles();
}

void qCDetourNavMeshByTiles::SetLocalBounds(const qCBox3& box)
{
    // The same order as in SetPosition, for the same reason.
    m_oLocalBounds = box;
    RemoveAllTiles();
    PlaceConfigurationOnBounds();
    BuildAllTiles();
}

void qCDetourNavMeshByTiles::SetLocalBoundsMin(const qCVec3& min)
{
    SetLocalBounds(qCBox3(min, m_oLocalBounds.m_v3Max));
}

void qCDetourNavMeshByTiles::SetLocalBoundsMax(const qCVec3& max)
{
    SetLocalBounds(qCBox3(m_oLocalBounds.m_v3Min, max));
}

// The result tells whether the search could run, not whether it found something: true with ref 0
// means that no polygon lies in the box. Callers have to test ref as well.
bool qCDetourNavMeshByTiles::FindNearestPoly(const qCVec3& centre, const qCVec3& halfExtents, u32& ref,
                                             qCVec3& nearest) const
{
    ref = 0;
    if (!m_pDetourMesh)
        return false;
    // A query of its own leaves the shared m_oQuery alone in this const method. Finding the
    // nearest polygon walks no graph, so a tiny node pool is enough.
    dtNavMeshQuery query;
    if (!dtStatusSucceed(query.init(m_pDetourMesh, 2)))
        return false;
    dtQueryFilter filter;
    // Every flag bit is accepted, but a polygon whose flags are 0 is still passed over, as Detour
    // wants at least one bit in common.
    filter.setIncludeFlags(0xFFFF);
    filter.setExcludeFlags(0);
    const float c[3] = {centre[0], centre[1], centre[2]}, h[3] = {halfExtents[0], halfExtents[1], halfExtents[2]};
    // Starts as the centre, which stays the answer when no polygon is found.
    float p[3] = {c[0], c[1], c[2]};
    dtPolyRef found = 0;
    if (!dtStatusSucceed(query.findNearestPoly(c, h, &filter, &found, p)))
        return false;
    ref = found;
    nearest = qCVec3(p[0], p[1], p[2]);
    return true;
}

// False only when the search could not run. With no polygon within 1 unit along each axis the
// result is true and closest is the point itself, so success alone does not show that the point is
// on the mesh.
bool qCDetourNavMeshByTiles::ProjectPoint(const qCVec3& point, qCVec3& closest) const
{
    u32 ref = 0;
    qCVec3 nearest;
    if (!FindNearestPoly(point, qCVec3(1.0f, 1.0f, 1.0f), ref, nearest))
        return false;
    closest = point;
    dtNavMeshQuery query;
    if (ref == 0 || !dtStatusSucceed(query.init(m_pDetourMesh, 2)))
        return true;
    const float p[3] = {point[0], point[1], point[2]};
    float c[3] = {p[0], p[1], p[2]};
    if (dtStatusSucceed(query.closestPointOnPoly(ref, p, c, nullptr)))
        closest = qCVec3(c[0], c[1], c[2]);
    return true;
}

// Unlike FindNearestPoly this returns false when no polygon is near, since GetPolyArea refuses ref
// 0.
bool qCDetourNavMeshByTiles::GetAreaAt(const qCVec3& point, const qCVec3& halfExtents, u8& area) const
{
    u32 ref = 0;
    qCVec3 nearest;
    return FindNearestPoly(point, halfExtents, ref, nearest) && GetPolyArea(ref, area);
}

bool qCDetourNavMeshByTiles::GetTileAndPoly(u32 ref, const dtMeshTile*& tile, const dtPoly*& poly) const
{
    return ref != 0 && m_pDetourMesh && dtStatusSucceed(m_pDetourMesh->getTileAndPolyByRef(ref, &tile, &poly));
}

// The split depends on the tile and polygon limits the mesh was created with, so a reference has a
// meaning only for its own mesh. With 256 tiles and 2048 polygons the low 11 bits are the polygon,
// the next 8 the tile and the rest the salt: 530437 = 2^19 + 3 x 2048 + 5 gives salt 1, tile 3,
// polygon 5. Without a mesh all three are 0.
void qCDetourNavMeshByTiles::DecodePolyRef(u32 ref, u32& salt, u32& tile, u32& poly) const
{
    salt = tile = poly = 0;
    if (m_pDetourMesh)
    {
        unsigned int s = 0, t = 0, p = 0;
        m_pDetourMesh->decodePolyId(ref, s, t, p);
        salt = s;
        tile = t;
        poly = p;
    }
}

// Looks through the 3 x 3 cells around the point; out keeps its old value when none of them holds
// a tile.
void qCDetourNavMeshByTiles::GetTileBoxNear(const qCVec3& point, qCBox3& out) const
{
    if (m_vTileGrid.IsEmpty() || !m_pDetourMesh)
        return;
    const dtNavMeshParams& p = *m_pDetourMesh->getParams();
    const f32 fx = std::floor((point[0] - p.orig[0]) / p.tileWidth), fz = std::floor((point[2] - p.orig[2]) / p.tileHeight);
    // Far points have no neighbours in the grid; the range test keeps the casts defined.
    if (!(fx >= -1.0f && fx <= f32(m_iTilesX)) || !(fz >= -1.0f && fz <= f32(m_iTilesZ)))
        return;
    const i32 cx = i32(fx), cz = i32(fz);
    for (i32 x = cx - 1; x <= cx + 1; ++x)
        for (i32 z = cz - 1; z <= cz + 1; ++z)
        {
            // A point in column -1 still reaches column 0 here; columns -2 and -1 are skipped.
            if (x < 0 || z < 0 || x >= m_iTilesX || z >= m_iTilesZ)
                continue;
            const i64 index = GetTileIndex(x, z);
            if (index < i64(m_vTileGrid.GetCount()) && m_vTileGrid[u32(index)])
                out = m_vTileGrid[u32(index)]->m_oTileBox;
        }
}

bool qCDetourNavMeshByTiles::GetPolyArea(u32 ref, u8& area) const
{
    return ref != 0 && m_pDetourMesh && dtStatusSucceed(m_pDetourMesh->getPolyArea(ref, &area));
}

// Changes only the bits under mask and keeps the others. Example: area 0x0C, value 0x05 and mask
// 0x03 give 0x01 | 0x0C = 0x0D, which is then limited to kAll. References that are no longer valid
// fail the area lookup and are skipped.
void qCDetourNavMeshByTiles::ApplyMarkToPolys(const u32* refs, u32 count, u8 value, u8 mask)
{
    if (!m_pDetourMesh || !refs)
        return;
    for (u32 i = 0; i < count; ++i)
    {
        u8 area = 0;
        if (!GetPolyArea(refs[i], area))
            continue;
        const u8 next = u8(((value & mask) | (area & ~mask)) & qCDetourFlagSet::kAll);
        // Area and flags get the same value, so the filter's area costs and its flag tests work
        // from the same marks.
        m_pDetourMesh->setPolyArea(refs[i], next);
        m_pDetourMesh->setPolyFlags(refs[i], next);
    }
    // Each attached request is told, whether or not its own path crosses a changed polygon.
    for (qCDetourRequest* request : m_vpRequests)
        request->SetNavMeshChanged();
}

void qCDetourNavMeshByTiles::DetachRequests()
{
    // Detaching takes the request out of the list.
    while (!m_vpRequests.IsEmpty())
    {
        qCDetourRequest* request = m_vpRequests[0];
        request->Detach();
        // Should a request still be in front after detaching, it is removed here; otherwise the
        // loop would never end.
        if (!m_vpRequests.IsEmpty() && m_vpRequests[0] == request)
            m_vpRequests.RemoveAt(0);
    }
}

// The request's own records mirror the library's.
static_assert(DT_MAX_AREAS == qSDetourQueryFilter::kMaxAreas);
// The query methods return Detour's status unchanged, so the request's constants must have the
// same values; a mismatch stops the build.
static_assert(DT_SUCCESS == qIDetourRequestMesh::kStatusSuccess && DT_INVALID_PARAM == qIDetourRequestMesh::kStatusInvalidParam &&
              DT_BUFFER_TOO_SMALL == qIDetourRequestMesh::kStatusBufferTooSmall &&
              DT_PARTIAL_RESULT == qIDetourRequestMesh::kStatusPartialResult);
// QueryStraightPath hands its options on to Detour as they are.
static_assert((DT_STRAIGHTPATH_AREA_CROSSINGS | DT_STRAIGHTPATH_ALL_CROSSINGS) == qIDetourRequestMesh::kStraightPathOptions);
static_assert(DT_STRAIGHTPATH_OFFMESH_CONNECTION == qCDetourRequest::kOffMeshConnectionPoint);

// Converts a filter only when it differs from the last one. The returned reference is to a shared
// member and holds that filter only until a call with a different one. Both cached members must
// start out equal, because a first filter that matches m_oLastFilter is not copied.
const dtQueryFilter& qCDetourNavMeshByTiles::ToDetourFilter(const qSDetourQueryFilter& in)
{
    // Compares bytes, so 0.0 and -0.0 count as different costs; that merely leads to one more
    // copy.
    if (std::memcmp(in.m_areaCost, m_oLastFilter.m_areaCost, sizeof(in.m_areaCost)) != 0 ||
        in.m_includeFlags != m_oLastFilter.m_includeFlags || in.m_excludeFlags != m_oLastFilter.m_excludeFlags)
    {
        m_oLastFilter = in;
        for (i32 i = 0; i < qSDetourQueryFilter::kMaxAreas; ++i)
            m_oLastDetourFilter.setAreaCost(i, in.m_areaCost[i]);
        m_oLastDetourFilter.setIncludeFlags(in.m_includeFlags);
        m_oLastDetourFilter.setExcludeFlags(in.m_excludeFlags);
    }
    return m_oLastDetourFilter;
}

u32 qCDetourNavMeshByTiles::QueryNearestPoly(const qCVec3& centre, const qCVec3& halfExtents,
                                              const qSDetourQueryFilter& filter, u32& ref)
{
    ref = 0;
    if (!m_pDetourMesh)
        return DT_FAILURE;
    const dtQueryFilter& detour = ToDetourFilter(filter);
    const float c[3] = {centre[0], centre[1], centre[2]}, h[3] = {halfExtents[0], halfExtents[1], halfExtents[2]};
    dtPolyRef found = 0;
    // A successful status with ref 0 means that the box holds no matching polygon.
    const dtStatus status = m_oQuery.findNearestPoly(c, h, &detour, &found, nullptr);
    ref = found;
    return status;
}

u32 qCDetourNavMeshByTiles::QueryPath(u32 startRef, u32 endRef, const qCVec3& start, const qCVec3& end,
                                       const qSDetourQueryFilter& filter, u32* path, i32& count, i32 maxPath)
{
    count = 0;
    if (!m_pDetourMesh)
        return DT_FAILURE;
    const dtQueryFilter& detour = ToDetourFilter(filter);
    const float s[3] = {start[0], start[1], start[2]}, e[3] = {end[0], end[1], end[2]};
    // The search works in m_oQuery's node pool, so two searches on one mesh must not run at the
    // same time. path needs room for maxPath references. If the end cannot be reached, the path
    // leads to the nearest polygon found and the status carries DT_PARTIAL_RESULT.
    return m_oQuery.findPath(startRef, endRef, s, e, &detour, path, &count, maxPath);
}

u32 qCDetourNavMeshByTiles::QueryStraightPath(const qCVec3& start, const qCVec3& end, const u32* path, i32 pathCount,
                                               f32* points, u8* flags, i32& count, i32 maxPoints, i32 options)
{
    count = 0;
    if (!m_pDetourMesh)
        return DT_FAILURE;
    const float s[3] = {start[0], start[1], start[2]}, e[3] = {end[0], end[1], end[2]};
    // Each point takes three floats, so points needs room for 3 x maxPoints values and flags for
    // maxPoints.
    return m_oQuery.findStraightPath(s, e, path, pathCount, points, flags, nullptr, &count, maxPoints, options);
}

void qCDetourNavMeshByTiles::DrawPoly(qCImRenderer& renderer, const qSImDrawParams& params, u32 ref,
                                      bool withBounds) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!GetTileAndPoly(ref, tile, poly) || poly->vertCount == 0)
        return;
    const qCVec3 lift(0.0f, 2.0f * m_fDebugLift, 0.0f);
    qCVec3 outline[DT_VERTS_PER_POLYGON];
    qCBox3 bounds = qCBox3::Empty;
    for (u32 i = 0; i < poly->vertCount; ++i)
    {
        // The polygon holds vertex indices and the tile stores three floats per vertex, so index 4
        // starts at float 12.
        const float* v = &tile->verts[poly->verts[i] * 3];
        outline[i] = qCVec3(v[0], v[1], v[2]) + lift;
        for (u32 k = 0; k < 3; ++k)
        {
            bounds.m_v3Min[k] = std::fmin(bounds.m_v3Min[k], outline[i][k]);
            bounds.m_v3Max[k] = std::fmax(bounds.m_v3Max[k], outline[i][k]);
        }
    }
    renderer.DrawPolyline(qSImPointView{poly->vertCount, outline}, true, params);
    // Each vertex's box as Detour quantises its bounding-volume tree: down to even, up to odd
    // steps of 1 / cell size from the tile's minimum.
    // With them, the box around them all; else around the vertices.
    bool boxed = false;
    const f32 q = tile->header->bvQuantFactor;
    if (q > 0.0f)
        for (u32 i = 0; i < poly->vertCount; ++i)
        {
            const float* v = &tile->verts[poly->verts[i] * 3];
            qCBox3 box;
            bool drawable = true;
            for (u32 k = 0; k < 3 && drawable; ++k)
            {
                const f32 local = (v[k] - tile->header->bmin[k]) * q;
                // A stored quantisation far off the cell size gives steps no integer holds.
                drawable = std::fabs(local) < 1e9f;
                // A not-a-number fails the test too, and the vertex then gets no box.
                if (!drawable)
                    break;
                // With a factor of 4 and a tile minimum of 0, a coordinate of 1.3 is at 5.2 steps:
                // the floor 5 goes down to 4 and the ceiling 6 up to 7, so the box runs from 1.0
                // to 1.75.
                box.m_v3Min[k] = f32(i64(std::floor(local)) & ~i64(1)) / q + tile->header->bmin[k];
                box.m_v3Max[k] = f32(i64(std::ceil(local)) | i64(1)) / q + tile->header->bmin[k];
            }
            if (!drawable)
                continue;
            renderer.DrawBox(box, params.m_m4Transform, params);
            // The first box replaces the bounds of the lifted outline, so the lift does not enter
            // the result; later boxes extend it.
            if (!boxed)
                bounds = box;
            boxed = true;
            for (u32 k = 0; k < 3; ++k)
            {
                bounds.m_v3Min[k] = std::fmin(bounds.m_v3Min[k], box.m_v3Min[k]);
                bounds.m_v3Max[k] = std::fmax(bounds.m_v3Max[k], box.m_v3Max[k]);
            }
        }
    if (withBounds)
        renderer.DrawBox(bounds, params.m_m4Transform, qSImDrawParams(params, qCColor(1.0f, 1.0f, 0.0f, 1.0f)));
}

void qCDetourNavMeshByTiles::BuildAllTiles()
{
    if (!m_bBuildEnabled)
        return;
    // The result can be ignored: when no mesh could be created the grid is empty and the loop has
    // nothing to do.
    InitGrid();
    for (u32 i = 0; i < m_vTileGrid.GetCount(); ++i)
        if (qCDetourMeshTile* tile = m_vTileGrid[i])
        {
            BuildTile(*tile, *this, nullptr);
            // A tile whose build gave no data stays in the grid but is not added to the Detour
            // mesh.
            if (tile->m_bBuilt)
                tile->AddToNavMesh(*this);
        }
}

i32 qCDetourNavMeshByTiles::RebuildTilesInBox(const qCVec3& min, const qCVec3& max)
{
    if (m_vTileGrid.IsEmpty() || !m_pDetourMesh)
        return 0;
    const dtNavMeshParams& p = *m_pDetourMesh->getParams();
    // The box grows by one tile on each side so that neighbours are rebuilt too: a point inside
    // tile (5, 5) covers tiles 4 to 6 on both axes, nine at most.
    const qCVec3 step(p.tileWidth, 0.0f, p.tileHeight);
    qCTVector<qCDetourMeshTile*> tiles;
    CollectTilesInBox(min - step, max + step, tiles);
    i32 added = 0;
    for (qCDetourMeshTile* tile : tiles)
    {
        if (tile->m_bBuilt)
        {
            if (tile->m_bAddedToDetour)
                tile->RemoveFromNavMesh(*this);
            tile->ReleaseData(*this);
        }
        // Tested again after the release: a tile still marked as built is not built a second time.
        if (!tile->m_bBuilt)
        {
            BuildTile(*tile, *this, nullptr);
            if (tile->m_bBuilt && !tile->m_bAddedToDetour && tile->AddToNavMesh(*this))
                ++added;
        }
    }
    // Counts the tiles that went into the Detour mesh; one that was rebuilt without a result is
    // not included.
    return added;
}

i32 qCDetourNavMeshByTiles::RebuildTilesAt(const qCVec3& point)
{
    return RebuildTilesInBox(point, point);
}

i32 qCDetourNavMeshByTiles::RebuildTiles(const qCTVector<qCDetourMeshTile*>& tiles)
{
    i32 added = 0;
    for (qCDetourMeshTile* tile : tiles)
    {
        if (!tile)
            continue;
        if (tile->m_bBuilt)
        {
            if (tile->m_bAddedToDetour)
                tile->RemoveFromNavMesh(*this);
            tile->ReleaseData(*this);
        }
        else
        {
            BuildTile(*tile, *this, nullptr);
            if (tile->m_bBuilt && tile->AddToNavMesh(*this))
                ++added;
        }
    }
    return added;
}

void qCDetourNavMeshByTiles::DebugDraw(qCImRenderer& renderer)
{
    if (!m_pDetourMesh)
        return;
    const dtNavMesh& detour = *m_pDetourMesh;
    if (m_bDebugMeshDirty)
    {
        m_bDebugMeshDirty = false;
        BuildDetourPolyDebugMesh(detour, m_oPolyDebugMesh);
    }
    // The debug mesh is not drawn here; its triangle count only tells whether there is anything to
    // draw.
    if (m_oPolyDebugMesh.GetNbTriangles() == 0)
        return;
    u32 polys = 0;
    // Detour keeps a fixed array of tile slots, and a free one has no header. The sum sizes the
    // drawing buffers before the mesh is drawn.
    for (i32 i = 0; i < detour.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = detour.getTile(i); tile && tile->header)
            polys += u32(tile->header->polyCount);
    if (polys == 0)
        return;
    qCDetourDebugDraw draw(renderer, m_fDebugLift);
    draw.Reserve(polys);
    duDebugDrawNavMesh(&draw, detour, m_u8NavMeshDrawFlags);
    for (i32 i = 0; i < detour.getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = detour.getTile(i);
        if (!tile || !tile->header)
            continue;
        for (i32 k = 0; k < tile->header->offMeshConCount; ++k)
        {
            const dtOffMeshConnection& con = tile->offMeshCons[k];
            // One line per connection: pos holds six floats, the start point first and the end
            // point from index 3.
            draw.begin(DU_DRAW_LINES);
            draw.vertex(con.pos, con.flags);
            draw.vertex(con.pos + 3, con.flags);
            draw.end();
        }
    }
}
