// A regular grid of heights over the horizontal XZ plane: a corner, a tile size, a number of tiles
// along x and z, and one height per grid vertex, stored row by row along x.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/IntVector.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"

class qCBox3;
class qCImRenderer;
class qISerializer;
struct qSDraw3dState;
struct qSImDrawParams;

// A point located in the grid: its cell, the fractions inside it and the cell's corner indices.
struct qSHeightMapCell
{
    u32 m_uCellX = 0;
    u32 m_uCellZ = 0;
    f32 m_fFracX = 0.0f;
    f32 m_fFracZ = 0.0f;
    u32 m_uI00 = 0; // vertex (cellX, cellZ)
    u32 m_uI10 = 0; // (cellX + 1, cellZ)
    u32 m_uI01 = 0; // (cellX, cellZ + 1)
    u32 m_uI11 = 0; // (cellX + 1, cellZ + 1)
};

class qCHeightMap : public qISerializable
{
    Q_META_CLASS(qCHeightMap, 0x002442C8u)

public:
    // Class version of the stored form; the heights are one raw block from minor version 1 on.
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    // The most vertices a map can hold: their raw block must stay below 4 GiB. Loads are further
    // bounded by the bytes the input still holds.
    static constexpr u32 kMaxHeightsCount = 1u << 30;

    qCVec3 m_v3Corner;            // world position of vertex (0, 0); its y is added to every height
    qCVec2 m_v2Size;              // covered extents along x and z (count * tile size when last resized)
    qCVec2 m_v2TileSize{1.0f, 1.0f};
    qCUInt2 m_u2TilesCount;
    qCTVector<f32> m_vfHeights;   // vertex (x, z) at (count.x + 1) * z + x

    explicit qCHeightMap(const qCUInt2& count = qCUInt2(4, 4));
    qCHeightMap(const qCHeightMap& o) = default;
    qCHeightMap& operator=(const qCHeightMap& o) = default;
    ~qCHeightMap() override = default;

    // Reading refuses maps whose heights do not match the tiles count, whose heights the input
    // cannot hold, or whose sizes are not finite, and gives a zero or negative stored tile size the
    // floor of SetTileSize. A zero tiles count (as the constructor allows) loads; lookups then stay on the
    // one row or column of heights.
    bool Serialize(qISerializer& s) override;

    // Copies corner, tile size, tiles count and heights; the extents stay.
    virtual void CopyFrom(const qCHeightMap& o);
    // Tiles count at least (1, 1); extents from the count as given; every height becomes fill.
    virtual void SetTilesCount(const qCUInt2& count, f32 fill);

    const qCVec2& GetTileSize() const { return m_v2TileSize; }
    // At least 0.1 per axis; the extents are left alone.
    void SetTileSize(const qCVec2& size);
    const qCUInt2& GetTilesCount() const { return m_u2TilesCount; }
    // An edited count rebuilds a flat grid.
    void _UiSetTilesCount(const qCUInt2& count) { SetTilesCount(count, 0.0f); }

    u32 GetHeightsCount() const { return m_vfHeights.GetCount(); }
    // No range checks: x <= count.x, z <= count.y and index < GetHeightsCount() are the caller's.
    u32 GetVertexIndex(const qCUInt2& xz) const { return (m_u2TilesCount.m_uX + 1) * xz.m_uY + xz.m_uX; }
    f32* GetHeightPtr(u32 index) { return &m_vfHeights[index]; }
    const f32* GetHeightPtr(u32 index) const { return &m_vfHeights[index]; }

    // True when xz lies outside the grid on either axis; the cell is then clamped to the border.
    bool LocateCell(const qCVec2& xz, qSHeightMapCell* out) const;
    // Bilinear height inside the cell, corner.y included.
    f32 GetHeight(const qSHeightMapCell& cell) const;
    // (dh/dx, dh/dz) inside the cell.
    qCVec2 GetSlope(const qSHeightMapCell& cell) const;
    qCVec3 GetNormal(const qSHeightMapCell& cell) const;
    void GetTangents(const qSHeightMapCell& cell, qCVec3* alongX, qCVec3* alongZ) const;
    // World x and z of the located point.
    qCVec2 GetCellPosition(const qSHeightMapCell& cell) const;
    qCVec3 GetVertexPosition(u32 index) const;
    qCVec3 GetGridPoint(const qCUInt2& xz) const;
    qCVec2 GetGridPointXZ(const qCUInt2& xz) const;
    // From the tiles count and tile size, not from the stored extents.
    void GetBounds(qCBox3* out) const;

    // Editing hooks. A vertex moves by the drag's y only; its bounds are the box of half size 0.2
    // around it; the map moves its corner by the whole drag.
    void MoveVertex(u32 index, const qCVec3& delta) { m_vfHeights[index] += delta.m_fY; }
    void GetVertexBounds(u32 index, qCBox3* out) const;
    void Move(const qCVec3& delta) { m_v3Corner += delta; }

    // Editing: a solid box of half size 0.1 around the vertex, in the view's colour, when the view
    // marks it selected or highlighted.
    void DrawVertex(qCImRenderer& renderer, u32 index, const qSDraw3dState& state) const;
    // The grid: count.x + 1 open polylines along z, then count.y + 1 along x. Nothing for a map
    // whose heights do not match its tiles.
    void Draw(qCImRenderer& renderer, const qSImDrawParams& params) const;

private:
    bool IsConsistent() const;
};

class qIMetaAspect;
// The aspect that shows a height map as one subject per vertex (null before the class is filled):
// each draws, picks by and moves through the vertex hooks; the map itself, under its default
// aspect, draws the grid, picks by GetBounds and moves its corner. Indices past the heights count
// change and draw nothing.
qIMetaAspect* GetHeightMapVertexAspect();
