// Grass over a height map: per tile the grass settings drop roots where a mask channel allows,
// and the tiles' material (a shader that grows blades from the roots) receives the map's colours,
// the blade shape, the scene's wind, the top-view collision map and the camera.
#pragma once

#include "world/GrassField.h"
#include "world/HmGeneratorTiledGeometry.h"

class qCShaderParamSet;

class qCHeightMapGrassTiledGenerator : public qIHmGeneratorTiledGeometry
{
    Q_META_CLASS(qCHeightMapGrassTiledGenerator, 0x1119BC79u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    // Roots all tiles together draw at most; each tile takes its share, and never more than a
    // patch may. Only a runaway density reaches it: it keeps memory from being exhausted.
    static constexpr u32 kMaxRoots = 16000000;

    qCHeightMapGrassTiledGenerator() = default;

    // The tiled part, mask selector and grass settings in place, height, width ratio, height noise
    // ratio, quad count, camera oriented; (1.1) the two floor parameter names and use colour.
    bool Serialize(qISerializer& s) override;
    // The base's, then the mask selector, which requires a colour or byte layer.
    void AttachToHeightMap(qCBasicHeightMapGo* map) override;
    // About 32000 roots a tile; at least one tile.
    u32 GetTilesPerSide() const override;
    void BuildTileMesh(qSHmGeometryTile& tile, qSTriangleMesh& mesh) override;
    // The grass parameters join the first material instance.
    void SetupMaterialParameters() override;
    // The base's, the map's colour placement when use colour is on, and the blade shape.
    void ApplyMaterialParameters(qCMaterial& instance) override;
    // Wind, collision map, top view and main view into the first material instance.
    void GameUpdate(const qSTime& time) override;
    // Grass tiles hold points only.
    bool TileHoldsData(const qSHmGeometryTile& tile) const override { return tile.m_oMesh.GetNbVertices() > 0; }
    // The roots go up with their index buffer: a point list draws only from one.
    u32 GetTileChannelMask() const override
    {
        return qIHmGeneratorTiledGeometry::GetTileChannelMask() | MeshChannel_Triangles;
    }

    qCHmInputLayerSelector m_oMaskSelector;
    qCGrassFieldSettings m_oGrassSettings;
    qCTString<qChar> m_sFloorScaleParamName;
    qCTString<qChar> m_sFloorTexParamName;
    bool m_bUseColor = false;
    f32 m_fGrassHeight = 1.0f;
    f32 m_fGrassWidthRatio = 0.1f;
    f32 m_fGrassHeightNoiseRatio = 1.0f;
    u32 m_uGrassNbQuad = 1;
    bool m_bGrassCameraOriented = false;
};
