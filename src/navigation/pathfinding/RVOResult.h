// Velocity-space avoidance of one agent moving in the horizontal plane: every neighbour becomes a
// reciprocal velocity obstacle, candidate velocities are scored on a square grid and the best cell
// is refined on finer grids. The settings are shared tuning; the result is one agent's state.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"

#include <type_traits>

class qCGpn;
class qCImRenderer;

class qCRVOSettings : public qISerializable
{
    Q_META_CLASS(qCRVOSettings, 0x0CB3DB5Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 9;

    qCRVOSettings() = default;
    qCRVOSettings(const qCRVOSettings&) = default;
    qCRVOSettings& operator=(const qCRVOSettings&) = default;

    // Older layouts lack later values (they keep their defaults); minors 2 and 3 hold one dropped
    // float first, minor 4 a dropped bool where the bias ratio is now.
    bool Serialize(qISerializer& s) override;

    f32 m_fPenetrationWeight = 20.0f;
    f32 m_fTOIWeight = 2.5f;
    f32 m_fSideWeight = 0.75f;
    f32 m_fDVelWeight = 2.0f;
    f32 m_fDCurVelWeight = 1.0f;
    f32 m_fDNormVelWeight = 0.0f;
    // From caller velocities and speeds to the solver's units.
    f32 m_fVelocityScale = 1.0f;
    u32 m_uCellSideCount = 7;
    // The first grid's half width as a share of the maximum speed.
    f32 m_fBiasRatio = 0.7f;
    u32 m_uAdaptiveIteration = 3;
};

class qCRVOObstacle
{
public:
    virtual ~qCRVOObstacle() = default;

    const qCGpn* m_pNode = nullptr;
    qCVec3 m_v3Apex;
    // Unit, horizontal, from the agent to the neighbour.
    qCVec3 m_v3Direction;
    qCVec3 m_v3LeftNormal;
    // Full opening, radians.
    f32 m_fConeAngle = 0.0f;
    qCVec3 m_v3NodePosition;
    f32 m_fDistance = 0.0f;
    f32 m_fCombinedRadius = 0.0f;
    // Passing on the other side than the preferred velocity costs the side score.
    f32 m_fSideSign = 1.0f;
};

class qCRVOResultCell
{
public:
    virtual ~qCRVOResultCell() = default;

    void Reset();

    bool m_bInvalid = true;
    f32 m_fPenetration = 0.0f;
    f32 m_fTimeToImpact = 0.0f;
    f32 m_fSide = 0.0f;
    f32 m_fPreferredDistance = 0.0f;
    f32 m_fCurrentDistance = 0.0f;
    f32 m_fSpeedDifference = 0.0f;
    f32 m_fTotal = 0.0f;
};

// Virtual only for its destructor: no pointer into itself, moved as bytes.
template <>
struct qSIsRelocatable<qCRVOResultCell> : std::true_type
{
};

// One sampling level: N x N cells, row by row, x along columns and z along rows.
class qCRVOResultSample
{
public:
    virtual ~qCRVOResultSample() = default;

    // Returns the offset of the centre cell, floor((n - 1) / 2) on both axes.
    i32 SetSideCount(u32 n);
    void SetOrigin(const qCVec3& origin) { m_v3Origin = origin; }
    u32 GetCellCount() const { return m_uSideCount * m_uSideCount; }
    // Cell coordinates relative to the centre cell.
    void IndexToCell(u32 index, i32& a, i32& b) const;
    u32 CellToIndex(i32 a, i32 b) const;
    bool IsCellInside(i32 a, i32 b) const;
    qCVec3 GetCellPosition(i32 a, i32 b) const;
    void Reset();
    // Every scored cell as a flat quad of the cell size at the height, its colour the split of its
    // score over the grid's highest total.
    void Draw(qCImRenderer& renderer, f32 height) const;
    // One cell drawn the same way, whatever its state; an index past the grid draws nothing.
    void DrawCell(qCImRenderer& renderer, u32 index, f32 height) const;

    f32 m_fCellSize = 0.0f;
    u32 m_uSideCount = 0;
    i32 m_iColumnOffset = 0;
    i32 m_iRowOffset = 0;
    // Centre of the cell at the offsets.
    qCVec3 m_v3Origin;
    f32 m_fHighestTotal = 0.0f;
    qCTVector<qCRVOResultCell> m_vCells;
};

// Its cell vector holds a heap pointer only.
template <>
struct qSIsRelocatable<qCRVOResultSample> : std::true_type
{
};

class qCRVOResult
{
public:
    static constexpr u32 kMaxObstacles = 100;

    virtual ~qCRVOResult() = default;

    // Also sizes the levels to the settings' level count.
    void SetSettings(const qCRVOSettings* settings);
    // Speeds and velocities in caller units; stored scaled. Settings come first.
    void SetMaxSpeed(f32 speed);
    f32 GetMaxSpeed() const;
    void SetPreferredVelocity(const qCVec3& velocity);
    qCVec3 GetPreferredVelocity() const;
    void SetVelocity(const qCVec3& velocity);
    qCVec3 GetVelocity() const;

    // False (slot untouched) for a node that takes no part, has no radius, or sits on the agent.
    bool AddObstacle(qCRVOObstacle& slot, const qCGpn& node);
    // The first kMaxObstacles usable nodes, in order.
    void SetObstacles(const qCTVector<const qCGpn*>& nodes);
    // The chosen velocity in caller units.
    qCVec3 Solve();
    void ResetCells();
    // The names the avoidance test objects call.
    qCVec3 ComputeVelocity() { return Solve(); }
    void ResetSamples() { ResetCells(); }
    // Leaves the cell invalid when it lies beyond reach, else scores every part of it.
    void ScoreCell(qCRVOResultSample& level, u32 index) const;
    // The grids under the agent, the preferred (cyan) and chosen (red) velocities as flat arrows
    // and the maximum speed as a white circle.
    void DebugDraw(qCImRenderer& renderer) const;
    // The obstacle's red sector from its apex and the circle of the combined radius.
    void DrawObstacle(qCImRenderer& renderer, const qCRVOObstacle& obstacle) const;

    const qCRVOSettings* m_pSettings = nullptr;
    qCVec3 m_v3Position;
    f32 m_fRadius = 0.0f;
    qCVec3 m_v3Velocity;
    qCVec3 m_v3PreferredVelocity;
    f32 m_fMaxSpeed = 0.0f;
    qCVec3 m_v3ChosenVelocity;
    u32 m_uObstacleCount = 0;
    qCRVOObstacle m_aObstacles[kMaxObstacles];
    qCTVector<qCRVOResultSample> m_vLevels;
};
