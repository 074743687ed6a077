// A tiled Detour navigation mesh laid over a regular grid of tiles, with its build configuration,
// its query object and its settings. The tiles are separate objects registered in the grid; the
// Detour mesh refers to their data while they are added and never frees it.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"
#include "navigation/navmesh/DetourNavMeshConfig.h"
#include "platform/Types.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

class qCDetourMeshTile;

class qCDetourNavMeshByTiles : public qISerializable
{
    Q_META_CLASS(qCDetourNavMeshByTiles, 0x0DBC43C5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;

    qCDetourNavMeshByTiles();
    qCDetourNavMeshByTiles(const qCDetourNavMeshByTiles&) = delete;
    qCDetourNavMeshByTiles& operator=(const qCDetourNavMeshByTiles&) = delete;
    ~qCDetourNavMeshByTiles() override;

    // Every older minor back to 0 reads, dropping what the current form no longer holds.
    bool Serialize(qISerializer& s) override;
    void PostLoad(qISerializerPostLoad&) override {}
    bool NeedsPostLoad() const override { return true; }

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

private:
    bool SerializeOlderLists(qISerializer& s, u32 minor);
};
