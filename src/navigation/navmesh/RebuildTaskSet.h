// One batch of tile rebuilds. The main thread fills it (each tile with its input, its box, a copy
// of its mesh's configuration and off-mesh links), the Recast builds run as jobs of a task
// scheduler or on the main thread, and the main thread applies the results to the tiles and their
// Detour meshes, or drops them. Jobs only read the batch's own copies and write their own results.
#pragma once

#include "app/TaskScheduler.h"
#include "kernel/containers/Vector.h"
#include "navigation/navmesh/DetourNavMeshConfig.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "platform/Types.h"

#include <memory>
#include <vector>

class qCDetourMeshTile;

class qCRebuildTaskSet : public qITaskSet
{
public:
    // count items; inputs empty, results zeroed, no tile yet.
    explicit qCRebuildTaskSet(u32 count);
    // Drops the results still held.
    ~qCRebuildTaskSet() override;

    // Item i rebuilds the tile (registered with its mesh); its input is gathered now through the
    // mesh's triangle builder unless gather is false (the caller fills GetInput(i) itself). Main
    // thread, before submission.
    void SetTile(u32 i, qCDetourMeshTile& tile, bool gather = true);
    qCDetourTileBuildInput& GetInput(u32 i) { return *m_vItems[i].m_pInput; }
    qCDetourMeshTile* GetTile(u32 i) const { return i < m_vpTiles.GetCount() ? m_vpTiles[i] : nullptr; }
    const qSDetourTileBuildResult& GetResult(u32 i) const { return m_vItems[i].m_oResult; }

    // Builds items first to end - 1; an item without tile or triangle source keeps an empty result.
    void Run(u32 first, u32 end, u32 threadIndex) override;
    // Main thread, every job done: each result replaces its tile's data in its Detour mesh; an empty
    // one takes the tile's polygons out. A tile that left its mesh, or that Detour would not let go
    // of, drops its result. The tile list is then empty.
    void Apply();
    // Frees every result still held; no tile changes. The tile list is then empty.
    void ReleaseResults();

private:
    struct SItem
    {
        std::unique_ptr<qCDetourTileBuildInput> m_pInput;
        std::unique_ptr<qSDetourTileBuildParams> m_pParams;
        qCDetourNavMeshConfig m_oConfig;
        qCBox3 m_oTileBox;
        qSDetourTileBuildResult m_oResult;
    };

    qCTVector<qCDetourMeshTile*> m_vpTiles; // not owned; item i is tile i
    std::vector<SItem> m_vItems;
};
