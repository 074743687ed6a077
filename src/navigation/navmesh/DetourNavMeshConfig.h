// The Recast parameters navigation-mesh tiles are built from, with the agent sizes in world units
// they derive from and the box of the world the mesh covers. The setters work in world units and
// keep the cell-unit values consistent with them.
#pragma once

#include "maths/Box.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

#include <Recast.h>

class qCDetourNavMeshConfig : public qISerializable
{
    Q_META_CLASS(qCDetourNavMeshConfig, 0x015FA331u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // A unit box around the origin, cells of 0.3 x 0.2, an agent 2.0 high, climbing 0.4, 0.6 wide.
    qCDetourNavMeshConfig();
    qCDetourNavMeshConfig(const qCDetourNavMeshConfig&) = default;
    qCDetourNavMeshConfig& operator=(const qCDetourNavMeshConfig&) = default;

    // Minor 0 holds one dropped float at the end; minors 0 and 1 lack the border, tile and region
    // sizes, which are rebuilt from the values stored.
    bool Serialize(qISerializer& s) override;

    f32 GetWalkableSlopeAngle() const { return m_oRecast.walkableSlopeAngle; }
    // Capped at 89 degrees; at or below zero gives zero.
    void SetWalkableSlopeAngle(f32 degrees);
    f32 GetDesiredWalkableHeight() const { return m_fWalkableHeight; }
    void SetDesiredWalkableHeight(f32 height);
    u32 GetNormalizedWalkableHeight() const { return u32(m_oRecast.walkableHeight); }
    void SetNormalizedWalkableHeight(u32 cells);
    f32 GetQuantizedWalkableHeight() const { return f32(m_oRecast.walkableHeight) * m_oRecast.ch; }
    f32 GetWalkableClimb() const { return m_fWalkableClimb; }
    void SetWalkableClimb(f32 climb);
    f32 GetWalkableRadius() const { return m_fWalkableRadius; }
    void SetWalkableRadius(f32 radius);
    qCBox3 Ui_GetBounding() const;
    // Also sets the grid's width and height from the box.
    void Ui_SetBounding(qCBox3 box);
    f32 GetProbeCellWidth() const { return m_oRecast.cs; }
    // Raised to at least 1e-7, so that the divisions by it stay finite.
    void SetProbeCellWidth(f32 size);
    u32 GetProbeWidthCount() const { return u32(m_oRecast.width); }
    void SetProbeWidthCount(u32 cells) { m_oRecast.width = i32(cells); }
    f32 GetBoundingVolumeHorizontalSize() const { return f32(m_oRecast.width) * m_oRecast.cs; }
    void SetBoundingVolumeHorizontalSize(f32 size) { m_fRequestedHorizontalSize = size; }
    f32 GetProbeCellHeight() const { return m_oRecast.ch; }
    // Raised to at least 1e-7.
    void SetProbeCellHeight(f32 size);
    u32 GetProbeHeightCount() const { return u32(m_oRecast.height); }
    void SetProbeHeightCount(u32 cells) { m_oRecast.height = i32(cells); }
    f32 GetBoundingVolumeVerticalSize() const { return f32(m_oRecast.height) * m_oRecast.ch; }
    void SetBoundingVolumeVerticalSize(f32 size) { m_fRequestedVerticalSize = size; }

    f32 m_fWalkableHeight = 0.0f;
    f32 m_fWalkableClimb = 0.0f;
    f32 m_fWalkableRadius = 0.0f;
    i32 m_iRegionMinSize = 0;
    i32 m_iRegionMergeSize = 0;
    // In cell sizes and cell heights; the Recast block holds them in world units.
    f32 m_fDetailSampleDistCells = 0.0f;
    f32 m_fDetailSampleMaxErrorCells = 0.0f;
    f32 m_fRequestedHorizontalSize = 0.0f;
    f32 m_fRequestedVerticalSize = 0.0f;
    rcConfig m_oRecast;

private:
    void SetGridFromBounds();
    void SetRadiusCells(f32 radius);
};
