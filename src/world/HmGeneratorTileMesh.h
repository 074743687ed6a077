// The terrain surface of a height map: one regular grid mesh per tile, sampled every step
// points, with stacked raised copies, optional simplification, a single quad for flat tiles,
// and triangles below the cut height or steeper than the slope limit removed.
#pragma once

#include "world/HmGeneratorTiledGeometry.h"

class qCHmGeneratorTileMesh : public qIHmGeneratorTiledGeometry
{
    Q_META_CLASS(qCHmGeneratorTileMesh, 0x10F721EDu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCHmGeneratorTileMesh();

    // The tiled part; simplify, layer count, layer offset, step; (1.1) the simplifier's target
    // and error.
    bool Serialize(qISerializer& s) override;
    // max(points X, points Z) / tile size, at least 1.
    u32 GetTilesPerSide() const override;
    void BuildTileMesh(qSHmGeometryTile& tile, qSTriangleMesh& mesh) override;

    u32 m_uStep = 1;
    u32 m_uLayerCount = 1;
    f32 m_fLayerOffset = 0.05f;
    bool m_bSimplify = false;
    i32 m_iSimplifyTarget = 8;
    f32 m_fSimplifyError = 1e-05f;
};
