// Scattered copies of one geometry (stones, plants, debris) over a height map: per tile a fixed
// pseudo-random sequence draws candidate places, a mask channel gives each its chance to stay, and
// the kept copies, set on the ground with a random scale and yaw, are merged into the tile mesh.
#pragma once

#include "render/Geometry.h"
#include "world/HmGeneratorTiledGeometry.h"

class qCHmGeneratorTileGeom : public qIHmGeneratorTiledGeometry
{
    Q_META_CLASS(qCHmGeneratorTileGeom, 0x110478C0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    // Candidates all tiles together draw at most, whatever the density asks; each tile takes its
    // share. The instance list is reserved for every candidate: without a bound a large density
    // would exhaust memory before a copy is placed.
    static constexpr u32 kMaxCandidates = 16000000;
    // The tiles together hold at most this many vertices: each tile stops taking copies before it
    // passes its share (copies of a detailed geometry at a high density would exhaust memory).
    static constexpr u64 kMaxVertices = u64(1) << 23;

    qCHmGeneratorTileGeom() = default;

    // The tiled part, the geometry, density, the mask selector in place; (1.1) scale range; (1.2)
    // yaw range.
    bool Serialize(qISerializer& s) override;
    // The name, " - " and the geometry's file (the file alone without a name).
    void GetClassLabel(qCTString<qChar>& out) const override;
    // The base's, then the mask selector, which requires a colour or byte layer.
    void AttachToHeightMap(qCBasicHeightMapGo* map) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // 1 unless the geometry is ready and the density positive; else sized so that tiles hold
    // about 16000 vertices each.
    u32 GetTilesPerSide() const override;
    void BuildTileMesh(qSHmGeometryTile& tile, qSTriangleMesh& mesh) override;
    // The generator's first material when resolved, else the geometry's first mesh's.
    qCMaterial* GetOwnTileMaterial() const override;

    // The first triangle mesh of the geometry's first mesh; null until the geometry is ready.
    const qSTriangleMesh* GetSourceMesh() const;

    qCGeometryRef m_oGeometry;
    f32 m_fDensity = 10.0f;
    qCVec2 m_v2ScaleRange{0.9f, 1.1f};
    // In radians.
    qCVec2 m_v2YawRange{0.0f, 0.0f};
    qCHmInputLayerSelector m_oMaskSelector;
};
