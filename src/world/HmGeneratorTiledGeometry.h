// The base of the generators that build render geometry over a height map: the patch is split
// into a x a square tiles sharing their border points; each tile keeps its built mesh (stored
// with the level, so cooked levels need not rebuild it) and is rebuilt only when forced, newly
// laid out, or touched by a layer change. The derived class gives the tile count and builds one
// tile's mesh.
#pragma once

#include "partitioning/TriangleMesh.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuffer.h"
#include "world/HmGenerator.h"

class qCBasic3dGraphNode;
class qCGraphic3dObject;

struct qSHmGeometryTile
{
    // Points {x, z, count X, count Z}.
    i32 m_aiPoints[4] = {0, 0, 0, 0};
    // Local units {x, z, width, depth}.
    f32 m_afArea[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    i32 m_iRevealCount = 0;
    qSTriangleMesh m_oMesh;
    bool m_bCreated = false;
    bool m_bBuilt = false;
    // Which of the two materials the tile uses (1: the second).
    u32 m_uMaterial = 0;
    // Shown: spawned, not limited, and its mesh holds data.
    bool m_bVisible = false;
    // Render objects, made only while the map is in a scene.
    qCMeshBufferPtr m_pMeshBuffer;
    qCMeshPtr m_pMesh;
    qCGeometryPtr m_pGeometry;
    // Set by a generator whose tiles draw with their own material (the scattered geometry's).
    qCMaterialPtr m_pOwnMaterial;
    qCGraphic3dObject* m_pObject = nullptr;
    qCBasic3dGraphNode* m_pNode = nullptr;

    qSHmGeometryTile() = default;
    qSHmGeometryTile(const qSHmGeometryTile& other);
    qSHmGeometryTile& operator=(const qSHmGeometryTile&) = delete;
};

// Byte moves keep a tile whole: it holds no pointer into itself.
template <>
struct qSIsRelocatable<qSHmGeometryTile> : std::true_type
{
};

class qIHmGeneratorTiledGeometry : public qIHmGenerator
{
    Q_META_CLASS(qIHmGeneratorTiledGeometry, 0x10F746C5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 7;
    static constexpr f32 kNoSplit = 3.4028235e38f;
    // More tiles a side than this are not laid out (a grid of 65536 tiles at most): each tile has
    // its own node, drawable and buffers, and a runaway density or vertex count would ask for
    // more of them than memory holds.
    static constexpr u32 kMaxTilesPerSide = 256;

    qIHmGeneratorTiledGeometry() = default;
    // The stored form (tiles with their built meshes); no render objects and no material
    // instances, made again when the copy generates.
    qIHmGeneratorTiledGeometry(const qIHmGeneratorTiledGeometry& other);
    ~qIHmGeneratorTiledGeometry() override;

    // The generator part; material; (1.1) static buffers (false for files up to 1.1); (1.3)
    // second material and split; (1.4) cut height; (1.5) tile size; (1.6) slope limit; (1.7)
    // tiles per side in use and the tiles.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // Lays the tiles out again when their count changed, when forced or for a single tile, then
    // builds the new tiles and those a layer change touched.
    void Generate(const qSHmGenerateFlags& flags) override;
    void Clear() override;
    void SetVisible(bool visible) override;
    // The tile nodes follow the map.
    void OnPositionChanged() override;
    u64 GetMemoryUsage() const override;
    // Against the built tile meshes, nearest hit first.
    u32 RayCast(const qCVec3& from, const qCVec3& to, f32& distance, qCVec3& hit, qCBox3& box) override;

    virtual u32 GetTilesPerSide() const { return 8; }
    virtual void BuildTileMesh(qSHmGeometryTile& tile, qSTriangleMesh& mesh) = 0;
    // "u_flooroffset", "u_floorscale" and "u_mixmap" (the map's colour texture, when it has one),
    // each written only when instance has it.
    virtual void ApplyMaterialParameters(qCMaterial& instance);
    virtual void SetupMaterialParameters() {}
    // The material of tiles that draw with their own (tiles loaded built get it too); null: the
    // chosen instance.
    virtual qCMaterial* GetOwnTileMaterial() const { return nullptr; }
    // What a tile must hold to be shown: triangles (a mesh of points alone would be drawn as
    // points).
    virtual bool TileHoldsData(const qSHmGeometryTile& tile) const { return tile.m_oMesh.GetNbTriangles() > 0; }
    // The channels the tile buffers upload.
    virtual u32 GetTileChannelMask() const { return MeshChannel_Position | MeshChannel_Normal | MeshChannel_TexCoord; }

    // The tiles' own copies of the two materials (null until a generation reloads them).
    qCMaterial* GetMaterialInstance(u32 which) const
    {
        return which == 1 ? m_pSecondMaterialInstance.Get() : m_pMaterialInstance.Get();
    }

    u32 GetTileCount() const { return m_vTiles.GetCount(); }
    qSHmGeometryTile& GetTile(u32 index) { return m_vTiles[index]; }
    const qSHmGeometryTile& GetTile(u32 index) const { return m_vTiles[index]; }
    u32 GetTilesPerSideInUse() const { return m_uTilesPerSide; }
    // The tile's world box, 1000 below and above the map.
    qCBox3 GetTileWorldBox(const qSHmGeometryTile& tile) const;
    // The grid's values at the tile's corner points, in the order (x0, z0), (x1, z0), (x0, z1),
    // (x1, z1); false (zeros out) when a corner lies outside a grid of the source's points counts.
    bool GetTileCornerValues(const qCTVector<f32>& grid, const qSHmGeometryTile& tile, f32 out[4]) const;
    // Editing: every layer of the map marked dirty, then the map refreshed reloading materials.
    void RefreshHeightMap();
    // When enabled: cleared, then generated again (ForceRegenerate lays every tile out anew).
    void Regenerate();
    void ForceRegenerate();
    // Every built tile holds a mesh.
    bool IsFirstTileBuilt() const { return m_vTiles.GetCount() && m_vTiles[0].m_bBuilt; }
    // The second material goes to tiles whose centre lies before the split.
    u32 ChooseMaterial(const qSHmGeometryTile& tile) const;
    // Reveal adds a count (shown at 1), hide takes one away (hidden at 0).
    void RevealTile(qSHmGeometryTile& tile);
    void HideTile(qSHmGeometryTile& tile);

    qCMaterialRef m_oMaterial;
    qCMaterialRef m_oSecondMaterial;
    qCVec2 m_v2Split{kNoSplit, kNoSplit};
    f32 m_fCutHeight = 0.0f;
    f32 m_fSlopeLimit = 1.3089969f;
    bool m_bStaticBuffers = false;
    u32 m_uTileSize = 64;

protected:
    void LayOutTiles(u32 perSide);
    void UpdateTile(qSHmGeometryTile& tile, bool regenerate);
    // The tile's buffer, mesh, geometry and drawable on a node under the scene's root.
    void CreateRenderObjects(qSHmGeometryTile& tile);
    void DestroyRenderObjects(qSHmGeometryTile& tile);
    // The tile's mesh takes its current material instance (else the shared material).
    void GiveTileMaterial(qSHmGeometryTile& tile);
    void DestroyTiles();
    // The built mesh goes to the tile's buffer; the node shows it when visible.
    void UploadTile(qSHmGeometryTile& tile);
    void ShowTile(qSHmGeometryTile& tile, bool visible);
    // The owning scene's tile display flag.
    bool IsTileDisplayOn() const;

    // Each tiled generator places its copies over the map without touching the shared materials.
    void ReloadMaterialInstances();
    void ReleaseMaterialInstances();

    qCMaterialPtr m_pMaterialInstance;
    qCMaterialPtr m_pSecondMaterialInstance;
    qCTVector<qSHmGeometryTile> m_vTiles;
    u32 m_uTilesPerSide = 0;
    bool m_bVisible = true;
};
