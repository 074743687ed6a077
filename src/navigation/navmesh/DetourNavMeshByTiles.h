// A tiled Detour navigation mesh laid over a regular grid of tiles, with its build configuration,
// its query object and its settings. The tiles are separate objects registered in the grid; the
// Detour mesh refers to their data while they are added and never frees it.
#pragma once

#include "game_framework/navigation/DetourRequest.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Box.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"
#include "partitioning/TriangleMesh.h"
#include "navigation/navmesh/DetourNavMeshConfig.h"
#include "navigation/navmesh/DetourOffMeshLink.h"
#include "platform/Types.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

class qCDetourMeshTile;
class qCDetourWorld;
class qIDetourMeshTileTriangleBuilder;
class qCImRenderer;

class qCDetourNavMeshByTiles : public qISerializable, public qIDetourRequestMesh
{
    Q_META_CLASS(qCDetourNavMeshByTiles, 0x0DBC43C5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;

    qCDetourNavMeshByTiles();
    qCDetourNavMeshByTiles(const qCDetourNavMeshByTiles&) = delete;
    qCDetourNavMeshByTiles& operator=(const qCDetourNavMeshByTiles&) = delete;
    // Attached requests are detached first.
    ~qCDetourNavMeshByTiles() override;

    // Every older minor back to 0 reads, dropping what the current form no longer holds.
    bool Serialize(qISerializer& s) override;
    void PostLoad(qISerializerPostLoad&) override {}
    bool NeedsPostLoad() const override { return true; }

    static constexpr u32 kMaxOffMeshLinks = 256;
    bool CanAddOffMeshLink() const { return m_lOffMeshLinks.GetCount() < kMaxOffMeshLinks; }
    // The link gets the next id (ids are never reused) and goes last; false once 256 are in.
    bool AddOffMeshLink(qCDetourOffMeshLink& link);
    const qCTNodeList<qCDetourOffMeshLink>& GetOffMeshLinks() const { return m_lOffMeshLinks; }

    // Detour refuses query pools above 65535 nodes (and is then unusable).
    static constexpr i32 kQueryNodes = 65535;

    // Tiles along x and z, max tiles (a power of two) and polygons per tile from the configuration.
    void ComputeTileCounts();
    // A new Detour mesh over the world bounds with the counts above, and the query bound to it.
    // False, logged, for a configuration Detour cannot lay out (non-finite, cells under 1e-7,
    // tiles over 2^19); the mesh then has no Detour mesh.
    bool CreateDetourMesh();
    // Nothing (false) while tiles are in the Detour mesh: they would refer to the old one. The
    // grid-changed callback follows the new grid slots.
    bool InitGrid();
    void SetGridChangedCallback(void (*callback)(void* user), void* user)
    {
        m_pfnGridChanged = callback;
        m_pGridChangedUser = user;
    }
    // On entering the scene: active as at start, the Detour mesh anew when the grid has tiles and
    // none is in the current one, the links owned by this mesh, the position, the grid slots.
    void InitNavMesh(const qCVec3& position);
    // Grid slots anew: registered tiles go back to their slot when it is still inside the grid.
    void ResizeGrid(u32 count);
    bool IsInsideGrid(i32 x, i32 z) const;
    // The local bounds moved by the position.
    void GetWorldBounds(qCVec3& min, qCVec3& max) const
    {
        min = m_oLocalBounds.m_v3Min + m_v3Position;
        max = m_oLocalBounds.m_v3Max + m_v3Position;
    }
    i32 GetTileIndex(i32 x, i32 z) const { return x + z * m_iTilesX; }
    // The world this mesh is in; its tiles build through the world's tile triangle builder.
    // Detaching first detaches every request.
    void SetWorld(qCDetourWorld* world);
    void DetachFromWorld();
    qCDetourWorld* GetWorld() const { return m_pWorld; }
    // Puts the tile in its slot when that is inside the grid and free.
    bool RegisterTile(qCDetourMeshTile& tile);
    bool AttachTile(qCDetourMeshTile& tile);
    // Clears the first slot holding the tile: its index, or -1.
    i32 UnregisterTileFromGrid(const qCDetourMeshTile& tile);
    // A new build generation; with building enabled, every built tile leaves Detour and its data.
    void RemoveAllTiles();
    // The registered tiles of the cells the box touches.
    void CollectTilesInBox(const qCVec3& min, const qCVec3& max, qCTVector<qCDetourMeshTile*>& out) const;
    bool OverlapsBox(const qCBox3& box) const;
    bool OverlapsBox(const qCVec3& centre, const qCVec3& halfExtents) const;
    // A new position or box removes every tile and, with building enabled, builds the grid anew.
    void SetPosition(const qCVec3& position);
    void SetLocalBounds(const qCBox3& box);
    // The box with one corner moved, the other kept.
    void SetLocalBoundsMin(const qCVec3& min);
    void SetLocalBoundsMax(const qCVec3& max);

    // With building enabled: the grid anew, then every registered tile built and added.
    void BuildAllTiles();
    // Every registered tile of the cells the box touches, grown by one tile on each side, built
    // anew; the tiles added.
    i32 RebuildTilesInBox(const qCVec3& min, const qCVec3& max);
    // The 3 x 3 tiles around the point's tile.
    i32 RebuildTilesAt(const qCVec3& point);
    // Each tile: a built one is removed and released, an unbuilt one built and added (counted).
    i32 RebuildTiles(const qCTVector<qCDetourMeshTile*>& tiles);

    // The polygon debug mesh again when dirty; with triangles in it, the Detour mesh's polygons
    // through the library's drawing, raised by the debug lift, then each off-mesh connection as a
    // line.
    void DebugDraw(qCImRenderer& renderer);
    const qSTriangleMesh& GetPolyDebugMesh() const { return m_oPolyDebugMesh; }
    // Kept beside the polygon debug mesh; nothing fills it yet.
    const qSTriangleMesh& GetSecondDebugMesh() const { return m_oSecondDebugMesh; }

    // Nearest polygon of every flag within the box; false when Detour's search fails.
    bool FindNearestPoly(const qCVec3& centre, const qCVec3& halfExtents, u32& ref, qCVec3& nearest) const;
    // The closest point on the nearest polygon within (1, 1, 1); the point itself when no polygon
    // lies there. False only when the search fails.
    bool ProjectPoint(const qCVec3& point, qCVec3& closest) const override;
    // The area of the nearest polygon within the box; false without one.
    bool GetAreaAt(const qCVec3& point, const qCVec3& halfExtents, u8& area) const;
    bool GetPolyArea(u32 ref, u8& area) const;
    bool GetTileAndPoly(u32 ref, const dtMeshTile*& tile, const dtPoly*& poly) const;
    // The salt, tile and polygon indices of a reference (all 0 without a Detour mesh).
    void DecodePolyRef(u32 ref, u32& salt, u32& tile, u32& poly) const;
    // The box of the last registered tile among the 3 x 3 around the point's (x outer, z inner);
    // out is left alone when there is none.
    void GetTileBoxNear(const qCVec3& point, qCBox3& out) const;
    // New area = (value AND mask) OR (area AND NOT mask), as both area and flags of each polygon
    // Detour resolves; the others are skipped.
    void ApplyMarkToPolys(const u32* refs, u32 count, u8 value, u8 mask);

    // The requests attached to this mesh, as Detour's queries on the mesh's query object.
    void AddRequest(qCDetourRequest& request) override { m_vpRequests.Append(&request); }
    void RemoveRequest(qCDetourRequest& request) override { m_vpRequests.Remove(&request); }
    const qCTVector<qCDetourRequest*>& GetRequests() const { return m_vpRequests; }
    // Each request in turn, first to last: out of the list, no points, not available.
    void DetachRequests();
    u32 QueryNearestPoly(const qCVec3& centre, const qCVec3& halfExtents, const qSDetourQueryFilter& filter,
                         u32& ref) override;
    u32 QueryPath(u32 startRef, u32 endRef, const qCVec3& start, const qCVec3& end, const qSDetourQueryFilter& filter,
                  u32* path, i32& count, i32 maxPath) override;
    u32 QueryStraightPath(const qCVec3& start, const qCVec3& end, const u32* path, i32 pathCount, f32* points,
                          u8* flags, i32& count, i32 maxPoints, i32 options) override;
    // The polygon's outline raised by twice the debug lift and each vertex's box as Detour's
    // bounding-volume tree quantises it; with bounds, the box round those in yellow.
    void DrawPoly(qCImRenderer& renderer, const qSImDrawParams& params, u32 ref, bool withBounds) const override;
    dtNavMeshQuery* GetQuery() override { return &m_oQuery; }

    dtNavMesh* m_pDetourMesh = nullptr;
    dtNavMeshQuery m_oQuery;
    i32 m_iMaxPolysPerTile = 0;
    i32 m_iMaxTiles = 0;
    i32 m_iTilesX = 0;
    i32 m_iTilesZ = 0;
    bool m_bGatherAllCollision = true;
    i32 m_iBuildGeneration = 0;
    bool m_bDebugMeshDirty = false;
    bool m_bStoredFlagB = true;
    bool m_bStoredFlagC = false;
    f32 m_fStoredValueD = 0.01f;
    bool m_bDrawTiles = true;
    bool m_bStoredFlagE = false;
    bool m_bStoredFlagF = false;
    bool m_bStoredFlagG = false;
    bool m_bStoredFlagH = false;
    u8 m_u8NavMeshDrawFlags = 0;
    f32 m_fDebugLift = 0.1f;
    bool m_bBuildEnabled = false;
    bool m_bGridReady = false;
    qCBox3 m_oWorldBounds = qCBox3::Empty;
    qCBox3 m_oLocalBounds{-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    qCDetourNavMeshConfig m_oConfig;
    // Tile x + z * tiles along x; null where no tile is registered.
    qCTVector<qCDetourMeshTile*> m_vTileGrid;
    u32 m_uNextOffMeshLinkId = 0;
    i32 m_iBuiltTileCount = 0;
    i32 m_iTilesInDetourCount = 0;
    bool m_bInitialisedOnce = false;
    qCVec3 m_v3Position;
    bool m_bActive = false;
    bool m_bActiveAtStart = true;
    void (*m_pfnGridChanged)(void* user) = nullptr;
    void* m_pGridChangedUser = nullptr;
    // Fills the inputs of tiles built without one while the mesh is in no world; not owned.
    qIDetourMeshTileTriangleBuilder* m_pTriangleBuilder = nullptr;
    // The object and level holding the mesh, for messages; empty for a bare mesh.
    qCTString<qChar> m_sOwnerName;

private:
    qCDetourWorld* m_pWorld = nullptr;
    qCTNodeList<qCDetourOffMeshLink> m_lOffMeshLinks;
    qCTVector<qCDetourRequest*> m_vpRequests; // not owned
    qSTriangleMesh m_oPolyDebugMesh;
    qSTriangleMesh m_oSecondDebugMesh;
    // The library's form of the last filter the queries were given: a path's queries share one.
    qSDetourQueryFilter m_oLastFilter;
    dtQueryFilter m_oLastDetourFilter;

    const dtQueryFilter& ToDetourFilter(const qSDetourQueryFilter& filter);

    void PlaceConfigurationOnBounds();

    bool SerializeOlderLists(qISerializer& s, u32 minor);
};
