// A tiled navigation mesh placed in a level: one object owns the mesh and brings it into the
// scene's Detour world; tile objects, possibly in other levels, name it and put their tile into
// its grid and its Detour mesh while they are in the scene. The mesh object saves whether the mesh
// is active.
#pragma once

#include "game_objects/GameObject.h"
#include "game_objects/GoState.h"
#include "game_objects/PosRotGo.h"
#include "meta/GoPtr.h"
#include "navigation/navmesh/DetourMeshTile.h"

class qCDetourNavMeshByTiles;
class qCMetaClassCategory;
class qCDetourSceneContext;
class qCDetourWorld;

// The editor category of the navigation objects.
const qCMetaClassCategory& GetDetourCategory();
// An owned tiled mesh as class and object. Reading replaces mesh; a stored mesh of another class,
// or none, fails and leaves a fresh default mesh. fromLoad tells whether the load made the mesh
// (a failing load takes it back, and the owner must not free it then).
bool SerializeOwnedTiledMesh(qISerializer& s, qCDetourNavMeshByTiles*& mesh, bool& fromLoad,
                             const qCTString<qChar>& ownerName);
// The mesh's local box grown about its centre by the factors ((1, 1, 1) keeps it).
void ScaleTiledMeshBounds(qCDetourNavMeshByTiles& mesh, const qCVec3& factors);
// The mesh's local box moved by its position.
qCBox3 GetMovedBounds(const qCDetourNavMeshByTiles& mesh);
// Whether the "Path finding environment" debug-draw flag is on.
bool IsNavigationEnvironmentDrawn();
// The moved box, when it has volume on every axis.
void DrawMovedBounds(qCImRenderer* renderer, const qCDetourNavMeshByTiles& mesh);

class qCKbNavMeshGoState : public qIGoState
{
    Q_META_CLASS(qCKbNavMeshGoState, 0x0BCA9980u)

public:
    qCKbNavMeshGoState() = default;
    qCKbNavMeshGoState(const qCKbNavMeshGoState&) = default;
    qCKbNavMeshGoState& operator=(const qCKbNavMeshGoState&) = default;

    bool Serialize(qISerializer& s) override { return s.SerializeBool(m_bIsEnabled, "m_bIsEnabled"); }
    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bIsEnabled = false;
};

class qCBasicDetourNavMeshByTilesGo : public qCGameObject
{
    Q_META_CLASS(qCBasicDetourNavMeshByTilesGo, 0x0DBC43C7u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    qCBasicDetourNavMeshByTilesGo();
    qCBasicDetourNavMeshByTilesGo(const qCBasicDetourNavMeshByTilesGo&) = delete;
    qCBasicDetourNavMeshByTilesGo& operator=(const qCBasicDetourNavMeshByTilesGo&) = delete;
    ~qCBasicDetourNavMeshByTilesGo() override;

    // Game-object data, the mesh (class and object), the origin's three floats. A stored mesh of
    // another class, or none, fails and leaves a fresh default mesh.
    bool Serialize(qISerializer& s) override;
    // Into the scene's Detour world (when the scene has one), then initialised at the origin.
    void OnEnterScene() override;
    // Out of the world it joined (which finishes its running rebuild first).
    void OnExitScene() override;
    void GetDebugBox(qCOBox3& out) const override;
    // With "Path finding environment" on: the base drawing, then the mesh's box when it has volume.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    void LoadState(qIGoState* state) override;
    // The local box scaled about its centre by the factors; all tiles rebuilt.
    void ScaleBounds(const qCVec3& factors);

    qCDetourNavMeshByTiles& GetMesh() const { return *m_pMesh; }
    qCVec3 m_v3Origin{0.0f, 0.0f, 0.0f};

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCDetourNavMeshByTiles* m_pMesh;
    // Made by a load whose object table may still take it back while the load fails.
    bool m_bMeshFromLoad = false;
};

class qCBasicDetourMeshTileGo : public qCPosRotGo
{
    Q_META_CLASS(qCBasicDetourMeshTileGo, 0x0DBC43C8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCBasicDetourMeshTileGo();
    qCBasicDetourMeshTileGo(const qCBasicDetourMeshTileGo&) = delete;
    qCBasicDetourMeshTileGo& operator=(const qCBasicDetourMeshTileGo&) = delete;
    // Still in a grid (its mesh object outlived it without an exit): leaves it.
    ~qCBasicDetourMeshTileGo() override;

    // Position and rotation, the mesh-object pointer, the tile (class and object).
    bool Serialize(qISerializer& s) override;
    // Resolves the mesh object; when found, the tile joins its mesh's grid.
    void OnEnterScene() override;
    // A built tile not in the Detour mesh in this run is added; a mesh object named but not found
    // is logged once, naming both.
    void OnSceneChanged() override;
    // Out of the Detour mesh and the grid (through the world), the pointer dropped, the name emptied.
    void OnExitScene() override;
    // The tile's grid cell, when the mesh object is found.
    void GetDebugBox(qCOBox3& out) const override;
    // "<mesh object> Tile <x>.<z>  v<version>" with the mesh object found; empty otherwise.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void DebugDraw(qCImRenderer*, const qSGoDebugDrawParams&) override {}
    // A built tile cannot be moved.
    void GetMoveAxes(bool out[3]) const override;

    qCBasicDetourNavMeshByTilesGo* GetMeshGo() const;
    // Tile operations on the found mesh object's mesh; nothing without one.
    void RemoveFromNavMesh();
    void AddToNavMesh();
    void ReleaseData();
    // Builds the tile through the mesh's builder; without a mesh object it is only marked unbuilt.
    void BuildTile();
    void ReAdd();
    // Tiles along x and z of the mesh; zeros without a mesh object.
    void GetGridSize(i32& x, i32& z) const;
    // The tile holds more polygons than its mesh allows per tile.
    bool HasTooManyPolys(i32& allowed, i32& count) const;
    qCDetourWorld* GetDetourWorld() const;

    qCDetourMeshTile m_oTile;
    qCTGoPtr<qCBasicDetourNavMeshByTilesGo> m_oMeshGo;
    // The grid the tile joined at its entry, so that leaving unregisters from that mesh only.
    qCDetourNavMeshByTiles* m_pRegisteredMesh = nullptr;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    bool m_bMissingReported = false;
};
