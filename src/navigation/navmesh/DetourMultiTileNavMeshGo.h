// A whole tiled navigation mesh in one object: the mesh and a rectangular grid of its tiles with
// their built data. Entering a scene puts the mesh into the scene's Detour world at the object's
// position, every tile into the mesh's grid and the built ones into the Detour mesh; leaving takes
// all of that back. The data check reports tiles outside the mesh's bounds.
#pragma once

#include "game_objects/GameObject.h"
#include "navigation/navmesh/DetourMeshTile.h"

#include <vector>

class qCDetourNavMeshByTiles;

class qCBasicDetourMultiTileNavMeshGo : public qCGameObject
{
    Q_META_CLASS(qCBasicDetourMultiTileNavMeshGo, 0x0DA14E29u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // Stored tiles up to this minor carry no bounds of their own.
    static constexpr u32 kLastTileMinorWithoutBounds = 8;

    qCBasicDetourMultiTileNavMeshGo();
    qCBasicDetourMultiTileNavMeshGo(const qCBasicDetourMultiTileNavMeshGo&) = delete;
    qCBasicDetourMultiTileNavMeshGo& operator=(const qCBasicDetourMultiTileNavMeshGo&) = delete;
    ~qCBasicDetourMultiTileNavMeshGo() override;

    // Game-object data, the mesh (class and object), the stored vector, the grid's width and
    // height, then its tiles as a vector. Tiles of an old tile layout get their bounds from their
    // coordinates.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // One error at the first tile whose bounds leave the mesh's by more than 0.01.
    void Check(u32 pass, qCCheckReport& report) override;
    void GetDebugBox(qCOBox3& out) const override;
    // With "Path finding environment" on: the base drawing, then the mesh's box when it has volume.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // Tool operations.
    // The grid laid out anew; tiles without an owner take their grid place as coordinates.
    void ReRegisterTiles();
    // Built tiles leave the Detour mesh and drop their data; then the tiles are re-registered.
    void UnloadAllTiles();
    // The physics settles one step first; every unbuilt tile is built and added.
    void BuildAllTiles();
    // The mesh's local box grown about its centre by the factors ((1, 1, 1) keeps it).
    void ScaleBounds(const qCVec3& factors);

    // A grid of width x height default tiles (tile (i, j) at i + j x width); not while in a scene.
    void ResizeGrid(u32 width, u32 height);
    qCDetourMeshTile& GetTile(u32 i, u32 j) { return m_vTiles[i + j * m_uWidth]; }
    u32 GetWidth() const { return m_uWidth; }
    u32 GetHeight() const { return m_uHeight; }
    qCDetourNavMeshByTiles& GetMesh() const { return *m_pMesh; }

    qCVec3 m_v3Stored{0.0f, 0.0f, 0.0f};

    static void _RegisterMembers(qIMetaClass* meta);

private:
    template <class F>
    void ForEachTile(F&& visit)
    {
        for (u32 i = 0; i < m_uWidth; ++i)
            for (u32 j = 0; j < m_uHeight; ++j)
                if (i + j * m_uWidth < m_vTiles.size())
                    visit(m_vTiles[i + j * m_uWidth]);
    }
    void RegisterInGrid(qCDetourMeshTile& tile);

    qCDetourNavMeshByTiles* m_pMesh;
    // Tiles refer to themselves from the mesh's grid: the vector is resized only out of a scene.
    std::vector<qCDetourMeshTile> m_vTiles;
    bool SerializeTiles(qISerializer& s);
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    bool m_bMeshFromLoad = false;
};
