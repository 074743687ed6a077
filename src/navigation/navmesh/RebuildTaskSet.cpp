/*
 * Rebuilds a batch of mesh tiles in three steps: SetTile prepares an item per tile, Run builds
 * data for a range of items, and Apply puts the results into the tiles and their meshes. Run
 * writes only to its items, while Apply changes tiles and meshes and has to wait until all ranges
 * are done.
 */
#include "navigation/navmesh/RebuildTaskSet.h"

#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"

#include <DetourAlloc.h>

qCRebuildTaskSet::qCRebuildTaskSet(u32 count) : qITaskSet(count), m_vItems(count)
{
    m_vpTiles.Resize(count);
    for (u32 i = 0; i < count; ++i)
    {
        m_vpTiles[i] = nullptr;
        m_vItems[i].m_pInput = std::make_unique<qCDetourTileBuildInput>();
    }
}

qCRebuildTaskSet::~qCRebuildTaskSet()
{
    ReleaseResults();
}

// Clearing the parameters first makes Run skip a tile that has no owner. With gather false the
// item's input is used as it stands.
void qCRebuildTaskSet::SetTile(u32 i, qCDetourMeshTile& tile, bool gather)
{
    if (i >= m_vItems.size())
        return;
    m_vpTiles[i] = &tile;
    SItem& item = m_vItems[i];
    item.m_pParams.reset();
    qCDetourNavMeshByTiles* mesh = tile.m_pOwner;
    if (!mesh)
        return;
    if (gather)
        GatherDetourTileInput(tile, *mesh, *item.m_pInput);
    // The links may change on the main thread while the jobs run: the jobs read this copy.
    item.m_oConfig = mesh->m_oConfig;
    item.m_oTileBox = ComputeDetourTileBox(item.m_oConfig, tile.m_iTileX, tile.m_iTileZ);
    item.m_pParams = std::make_unique<qSDetourTileBuildParams>();
    item.m_pParams->m_iTileX = tile.m_iTileX;
    item.m_pParams->m_iTileZ = tile.m_iTileZ;
    // These point into the item itself, so m_vItems must not be resized between here and the end
    // of Run.
    item.m_pParams->m_pTileMin = &item.m_oTileBox.m_v3Min;
    item.m_pParams->m_pTileMax = &item.m_oTileBox.m_v3Max;
    FillDetourConnections(*mesh, *item.m_pParams);
}

// The end is exclusive and clamped: a range of 0 to 8 over 5 items handles items 0 to 4. A skipped
// item keeps its empty result.
void qCRebuildTaskSet::Run(u32 first, u32 end, u32)
{
    const u32 count = u32(m_vItems.size());
    for (u32 i = first; i < end && i < count; ++i)
    {
        SItem& item = m_vItems[i];
        if (!item.m_pParams || !item.m_pInput->HasTriangles())
            continue;
        item.m_oResult = BuildTileData(item.m_oConfig, *item.m_pParams, *item.m_pInput);
    }
}

void qCRebuildTaskSet::Apply()
{
    for (u32 i = 0; i < m_vpTiles.GetCount(); ++i)
    {
        qCDetourMeshTile* tile = m_vpTiles[i];
        qSDetourTileBuildResult& result = m_vItems[i].m_oResult;
        qCDetourNavMeshByTiles* mesh = tile ? tile->m_pOwner : nullptr;
        if (!mesh)
        {
            // Detour's dtFree accepts null, so an item without data needs no test. The reset drops
            // the freed pointer.
            dtFree(result.m_pData);
            result = qSDetourTileBuildResult();
            continue;
        }
        // The old data has to be out of the mesh before SetData or FreeData touches it.
        tile->RemoveFromNavMesh(*mesh);
        if (tile->m_bAddedToDetour)
        {
            // Detour still serves the old data: it stays, the new result goes.
            dtFree(result.m_pData);
            result = qSDetourTileBuildResult();
            continue;
        }
        if (result.m_pData && result.m_iDataSize > 0)
        {
            tile->SetData(result.m_pData, result.m_iDataSize);
            dtFree(result.m_pData);
            result = qSDetourTileBuildResult();
            // A tile queued before its first build holds data now: it counts as built.
            if (!tile->m_bBuilt)
            {
                tile->m_bBuilt = true;
                ++mesh->m_iBuiltTileCount;
            }
            tile->m_bBuiltEmpty = false;
            tile->m_bDebugMeshDirty = true;
            tile->AddToNavMesh(*mesh);
        }
        else if (tile->m_bBuilt)
        {
            // A built tile that now yields no data, for example with no triangles left, gives up
            // its old data and is not added back.
            tile->FreeData();
            tile->m_bDebugMeshDirty = true;
        }
        mesh->m_bDebugMeshDirty = true;
    }
    // With the list empty, a second Apply or the destructor's ReleaseResults has nothing to go
    // through.
    m_vpTiles.Clear();
}

void qCRebuildTaskSet::ReleaseResults()
{
    for (u32 i = 0; i < m_vpTiles.GetCount() && i < m_vItems.size(); ++i)
    {
        dtFree(m_vItems[i].m_oResult.m_pData);
        m_vItems[i].m_oResult = qSDetourTileBuildResult();
    }
    m_vpTiles.Clear();
}
