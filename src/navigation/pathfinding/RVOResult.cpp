/*
 * Picks a velocity for one agent by scoring candidate velocities on a grid and refining around the
 * cheapest one. Settings come first, because the setters multiply speeds and velocities by the
 * settings' scale and the getters divide it out again. SetObstacles then derives its cones from
 * the agent's position, radius and preferred velocity, so those must be in place before it runs.
 * Solve lays out the first level, lets ScoreCell rate each cell against the obstacles, and centres
 * the next level on the winner. A cell's position is the agent's position plus the candidate
 * velocity it stands for.
 */
#include "navigation/pathfinding/RVOResult.h"

#include "entity/gameplay/StoredLayout.h"
#include "game_framework/navigation/Gpn.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Beyond this many seconds an impact costs nothing.
constexpr f32 kTimeHorizon = 1.5f;

// The minimums attached here (2 sides, 1 level, scale 0.1) are not checked by Serialize, so Solve
// and VelocityScale cope with smaller values themselves.
void FillRVOSettings(qIMetaClass* meta)
{
    using C = qCRVOSettings;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("RVO settings"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    SetPendingMemberGroup("Weight"_qs);
    Q_META_ATTRIBUTE(meta, C, m_fPenetrationWeight, 0);
    Q_META_ATTRIBUTE(meta, C, m_fTOIWeight, 0);
    Q_META_ATTRIBUTE(meta, C, m_fSideWeight, 0);
    Q_META_ATTRIBUTE(meta, C, m_fDVelWeight, 0);
    Q_META_ATTRIBUTE(meta, C, m_fDCurVelWeight, 0);
    Q_META_ATTRIBUTE(meta, C, m_fDNormVelWeight, 0);
    SetPendingMemberGroup("Setup"_qs);
    if (qIMetaField* sides = Q_META_ATTRIBUTE(meta, C, m_uCellSideCount, 0))
        sides->AddConstraint(new qCTMinMetaConstraint<u32>(2u));
    Q_META_ATTRIBUTE(meta, C, m_fBiasRatio, 0);
    if (qIMetaField* levels = Q_META_ATTRIBUTE(meta, C, m_uAdaptiveIteration, 0))
        levels->AddConstraint(new qCTMinMetaConstraint<u32>(1u));
    if (qIMetaField* scale = Q_META_ATTRIBUTE(meta, C, m_fVelocityScale, 0))
        scale->AddConstraint(new qCTMinMetaConstraint<f32>(0.1f));
    SetPendingMemberGroup(""_qs);
}

// Stored data may hold a scale the editor would refuse; dividing by it must stay finite.
f32 VelocityScale(const qCRVOSettings* settings)
{
    const f32 scale = settings ? settings->m_fVelocityScale : 1.0f;
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

f32 Length2d(f32 x, f32 z)
{
    return std::sqrt(x * x + z * z);
}

// Old scores stay in the cells; ScoreCell resets each one before rating it.
void SetUpLevel(qCRVOResultSample& level, u32 sides, f32 cellSize, const qCVec3& origin)
{
    level.SetSideCount(sides);
    level.m_fCellSize = cellSize;
    level.m_v3Origin = origin;
}
} // namespace

Q_META_CLASS_REGISTER(qCRVOSettings, qISerializable, MetaClassOption_None, &FillRVOSettings)

bool qCRVOSettings::Serialize(qISerializer& s)
{
    // The order of reads is the stored layout, and each value is gated by the minor that carries
    // it. Minor 3 reads the dropped float and three weights, then ends; minor 5 reads three
    // weights, side count, bias ratio and level count. A failed read returns at once and leaves
    // the earlier fields already changed.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor == 2 || minor == 3)
    {
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, nullptr))
            return false;
    }
    if (minor >= 7 && !s.SerializeFloat(m_fPenetrationWeight, nullptr))
        return false;
    if (minor >= 3 && (!s.SerializeFloat(m_fTOIWeight, nullptr) || !s.SerializeFloat(m_fSideWeight, nullptr) ||
                       !s.SerializeFloat(m_fDVelWeight, nullptr)))
        return false;
    if (minor >= 6 && !s.SerializeFloat(m_fDCurVelWeight, nullptr))
        return false;
    if (minor >= 8 && !s.SerializeFloat(m_fDNormVelWeight, nullptr))
        return false;
    if (minor >= 4)
    {
        if (!s.SerializeUInt(m_uCellSideCount, nullptr))
            return false;
        if (minor == 4)
        {
            bool dropped = false;
            if (!s.SerializeBool(dropped, nullptr))
                return false;
        }
        else if (!s.SerializeFloat(m_fBiasRatio, nullptr))
            return false;
        if (!s.SerializeUInt(m_uAdaptiveIteration, nullptr))
            return false;
    }
    return minor < 9 || s.SerializeFloat(m_fVelocityScale, nullptr);
}

void qCRVOResultCell::Reset()
{
    *this = qCRVOResultCell();
}

// An even side has no middle cell, so the grid reaches one cell further in the positive direction:
// 7 sides give offset 3 and coordinates -3 to 3, 4 sides give offset 1 and -1 to 2. Zero is
// handled apart because n - 1 would wrap.
i32 qCRVOResultSample::SetSideCount(u32 n)
{
    m_uSideCount = n;
    m_vCells.Resize(n * n);
    const i32 offset = n == 0 ? 0 : static_cast<i32>((n - 1) / 2);
    m_iColumnOffset = offset;
    m_iRowOffset = offset;
    return offset;
}

// Needs a side count above zero. With 7 sides, index 10 is column 3 of row 1, which gives a = 0
// and b = -2.
void qCRVOResultSample::IndexToCell(u32 index, i32& a, i32& b) const
{
    a = static_cast<i32>(index % m_uSideCount) - m_iColumnOffset;
    b = static_cast<i32>(index / m_uSideCount) - m_iRowOffset;
}

// Inverse of IndexToCell, without a range check: with 7 sides, (4, -3) yields index 7, which is
// really cell (-3, -2). Ask IsCellInside first when the coordinates may leave the grid.
u32 qCRVOResultSample::CellToIndex(i32 a, i32 b) const
{
    return static_cast<u32>(b + m_iRowOffset) * m_uSideCount + static_cast<u32>(m_iColumnOffset + a);
}

// Widened to 64 bits so that adding the offset to an extreme coordinate cannot overflow.
bool qCRVOResultSample::IsCellInside(i32 a, i32 b) const
{
    const i64 n = m_uSideCount;
    const i64 column = i64(a) + m_iColumnOffset;
    const i64 row = i64(b) + m_iRowOffset;
    return column >= 0 && column < n && row >= 0 && row < n;
}

qCVec3 qCRVOResultSample::GetCellPosition(i32 a, i32 b) const
{
    return {f32(a) * m_fCellSize + m_v3Origin.m_fX, 0.0f, f32(b) * m_fCellSize + m_v3Origin.m_fZ};
}

void qCRVOResultSample::Reset()
{
    for (u32 i = 0; i < m_vCells.GetCount(); ++i)
        m_vCells[i].Reset();
    // ScoreCell only ever raises this peak, so without clearing it the drawn colours would be
    // scaled by an earlier solve's total.
    m_fHighestTotal = 0.0f;
}

// Values already stored are not rescaled: a speed of 4 set at scale 1 reads back as 2 once
// settings with scale 2 are in place. Null keeps the existing levels.
void qCRVOResult::SetSettings(const qCRVOSettings* settings)
{
    m_pSettings = settings;
    if (settings)
        m_vLevels.Resize(settings->m_uAdaptiveIteration);
}

void qCRVOResult::SetMaxSpeed(f32 speed)
{
    m_fMaxSpeed = speed * VelocityScale(m_pSettings);
}

f32 qCRVOResult::GetMaxSpeed() const
{
    return m_fMaxSpeed / VelocityScale(m_pSettings);
}

void qCRVOResult::SetPreferredVelocity(const qCVec3& velocity)
{
    m_v3PreferredVelocity = velocity * VelocityScale(m_pSettings);
}

qCVec3 qCRVOResult::GetPreferredVelocity() const
{
    return m_v3PreferredVelocity * (1.0f / VelocityScale(m_pSettings));
}

void qCRVOResult::SetVelocity(const qCVec3& velocity)
{
    m_v3Velocity = velocity * VelocityScale(m_pSettings);
}

qCVec3 qCRVOResult::GetVelocity() const
{
    return m_v3Velocity * (1.0f / VelocityScale(m_pSettings));
}

bool qCRVOResult::AddObstacle(qCRVOObstacle& slot, const qCGpn& node)
{
    if (!node.m_bHasRadius || !node.m_bHasPosition)
        return false;
    const f32 dx = node.m_v3Position.m_fX - m_v3Position.m_fX;
    const f32 dz = node.m_v3Position.m_fZ - m_v3Position.m_fZ;
    const f32 d = Length2d(dx, dz);
    // Written as a negation so that a NaN distance is refused too; the direction below divides by
    // d.
    if (!(d > 1e-7f))
        return false;
    const f32 combined = node.m_fRadius + m_fRadius;
    // Only the pointer is kept and ScoreCell reads through it, so the node must outlive its use as
    // an obstacle.
    slot.m_pNode = &node;
    slot.m_v3Direction = {dx / d, 0.0f, dz / d};
    slot.m_v3LeftNormal = {-slot.m_v3Direction.m_fZ, 0.0f, slot.m_v3Direction.m_fX};
    // Half the opening is the angle whose sine is combined / d: a combined radius of 1 at distance
    // 2 gives 30 degrees, doubled to 60. The clamp turns overlapping bodies into a half plane
    // instead of NaN.
    slot.m_fConeAngle = 2.0f * std::asin(std::clamp(combined / d, -1.0f, 1.0f));
    slot.m_v3Apex = m_v3Position;
    slot.m_v3NodePosition = node.m_v3Position;
    if (node.m_bHasVelocity)
    {
        // The apex moves by the mean of both velocities, so each of the two agents takes on half
        // of the avoidance. A node without velocity keeps its apex at the agent.
        const qCVec3 shift = (node.m_v3Velocity + m_v3PreferredVelocity) * 0.5f;
        slot.m_v3Apex = m_v3Position + shift;
        slot.m_v3NodePosition = node.m_v3Position + shift;
    }
    const qCVec3 toPreferred = m_v3Position + m_v3PreferredVelocity - slot.m_v3Apex;
    const f32 side = toPreferred.m_fX * slot.m_v3LeftNormal.m_fX + toPreferred.m_fZ * slot.m_v3LeftNormal.m_fZ;
    // Negative when the preferred velocity lies on the left normal's side, which makes the side
    // term in ScoreCell positive on the opposite side. A velocity exactly on the axis makes the
    // left side the costly one.
    slot.m_fSideSign = side > 0.0f ? -1.0f : 1.0f;
    slot.m_fDistance = d;
    slot.m_fCombinedRadius = combined;
    return true;
}

// A refused node does not advance the count, so its slot is reused and the filled slots stay
// contiguous.
void qCRVOResult::SetObstacles(const qCTVector<const qCGpn*>& nodes)
{
    m_uObstacleCount = 0;
    for (u32 i = 0; i < nodes.GetCount() && m_uObstacleCount < kMaxObstacles; ++i)
        if (nodes[i] && AddObstacle(m_aObstacles[m_uObstacleCount], *nodes[i]))
            ++m_uObstacleCount;
}

void qCRVOResult::ResetCells()
{
    for (u32 i = 0; i < m_vLevels.GetCount(); ++i)
        m_vLevels[i].Reset();
}

void qCRVOResult::ScoreCell(qCRVOResultSample& level, u32 index) const
{
    qCRVOResultCell& cell = level.m_vCells[index];
    cell.Reset();
    i32 a = 0, b = 0;
    level.IndexToCell(index, a, b);
    const qCVec3 centre = level.GetCellPosition(a, b);
    const f32 vx = centre.m_fX - m_v3Position.m_fX;
    const f32 vz = centre.m_fZ - m_v3Position.m_fZ;
    const f32 speed = Length2d(vx, vz);
    // One cell of slack keeps cells that straddle the speed limit. A cell left here still has a
    // total of 0, which would beat every positive score, so Solve must test m_bInvalid before
    // comparing.
    if (speed > level.m_fCellSize + m_fMaxSpeed)
        return;

    f32 earliest = kTimeHorizon;
    f32 penetration = 0.0f;
    f32 sides = 0.0f;
    for (u32 i = 0; i < m_uObstacleCount; ++i)
    {
        const qCRVOObstacle& obstacle = m_aObstacles[i];
        const qCGpn& node = *obstacle.m_pNode;
        f32 wx = vx, wz = vz;
        if (node.m_bHasVelocity)
        {
            // Twice the candidate minus both velocities, as the agent makes only half of the
            // change. A candidate equal to the current velocity gives the plain relative velocity.
            wx = 2.0f * vx - node.m_v3Velocity.m_fX - m_v3Velocity.m_fX;
            wz = 2.0f * vz - node.m_v3Velocity.m_fZ - m_v3Velocity.m_fZ;
        }
        const f32 aa = wx * wx + wz * wz;
        if (aa >= 1e-4f)
        {
            // Along w from the agent, when does the gap to the neighbour's own position close?
            const qCVec3 p = node.m_v3Position - m_v3Position;
            const f32 r = m_fRadius + node.m_fRadius;
            const f32 bb = p.m_fX * wx + p.m_fZ * wz;
            // The height gap counts although w is horizontal, so a neighbour more than r above or
            // below gives no real root and no impact.
            const f32 cc = p.m_fX * p.m_fX + p.m_fY * p.m_fY + p.m_fZ * p.m_fZ - r * r;
            const f32 disc = bb * bb - aa * cc;
            if (disc >= 0.0f)
            {
                const f32 root = std::sqrt(disc);
                // Entry time, the smaller root of aa t² - 2 bb t + cc = 0. For a neighbour 4
                // ahead, r = 1 and w = 3: aa = 9, bb = 12, cc = 15, root = 3, so contact comes at
                // t = 1.
                const f32 t1 = (bb - root) / aa;
                if (t1 >= 0.0f)
                    earliest = std::min(earliest, t1);
                else
                {
                    // Roots of opposite sign mean the bodies overlap now, and t2 is the time until
                    // they separate, so slower escapes cost more. With both roots negative the
                    // neighbour lies behind and costs nothing.
                    const f32 t2 = (bb + root) / aa;
                    if (t2 > 0.0f)
                        penetration += t2;
                }
            }
        }
        const f32 along = 2.0f * (obstacle.m_v3Direction.m_fX * wx + obstacle.m_v3Direction.m_fZ * wz);
        const f32 across =
            2.0f * obstacle.m_fSideSign * (obstacle.m_v3LeftNormal.m_fX * wx + obstacle.m_v3LeftNormal.m_fZ * wz);
        // Positive only when the candidate heads towards the neighbour and also passes on the
        // costly side. Each neighbour adds at most 1, which keeps the average below within 0 to 1.
        const f32 m = std::min(along, across);
        if (m > 0.0f)
            sides += std::min(1.0f, m);
    }

    const qCRVOSettings& s = *m_pSettings;
    // Two velocities within the speed limit differ by at most twice that limit, so this brings
    // both distance terms to a share of 1 before weighting.
    const f32 twiceSpeed = 2.0f * m_fMaxSpeed;
    cell.m_fPenetration = penetration * s.m_fPenetrationWeight;
    // An impact after 0.5 s costs (1.5 - 0.5) / 1.5, two thirds of the weight; no impact leaves
    // earliest at the horizon and costs 0.
    cell.m_fTimeToImpact = (kTimeHorizon - earliest) / kTimeHorizon * s.m_fTOIWeight;
    cell.m_fSide = (m_uObstacleCount ? sides / f32(m_uObstacleCount) : sides) * s.m_fSideWeight;
    cell.m_fPreferredDistance = Length2d(centre.m_fX - m_v3Position.m_fX - m_v3PreferredVelocity.m_fX,
                                         centre.m_fZ - m_v3Position.m_fZ - m_v3PreferredVelocity.m_fZ) /
                                twiceSpeed * s.m_fDVelWeight;
    cell.m_fCurrentDistance =
        Length2d(centre.m_fX - m_v3Position.m_fX - m_v3Velocity.m_fX, centre.m_fZ - m_v3Position.m_fZ - m_v3Velocity.m_fZ) /
        twiceSpeed * s.m_fDCurVelWeight;
    cell.m_fSpeedDifference =
        std::fabs(Length2d(m_v3PreferredVelocity.m_fX, m_v3PreferredVelocity.m_fZ) - speed) / m_fMaxSpeed * s.m_fDNormVelWeight;
    cell.m_fTotal = cell.m_fPenetration + cell.m_fTimeToImpact + cell.m_fSide + cell.m_fPreferredDistance +
                    cell.m_fCurrentDistance + cell.m_fSpeedDifference;
    cell.m_bInvalid = false;
    if (cell.m_fTotal > level.m_fHighestTotal)
        level.m_fHighestTotal = cell.m_fTotal;
}

qCVec3 qCRVOResult::Solve()
{
    const f32 scale = VelocityScale(m_pSettings);
    // Until a sampled choice replaces it, the chosen velocity is the preferred one in the solver's
    // units; what is returned is always in the caller's.
    m_v3ChosenVelocity = m_v3PreferredVelocity;
    const qCVec3 preferred = m_v3PreferredVelocity * (1.0f / scale);
    if (!m_pSettings)
        return preferred;
    const u32 levels = m_pSettings->m_uAdaptiveIteration;
    const u32 sides = m_pSettings->m_uCellSideCount;
    // Sized again because the level count in the settings may have changed since SetSettings.
    m_vLevels.Resize(levels);
    // Stored data may carry no level or no cell: level 0 would not exist, or its cell size would
    // divide by zero cells and its cell index by a zero side. Nothing to sample: the preferred
    // velocity stands.
    if (m_uObstacleCount == 0 || levels == 0 || sides == 0)
        return preferred;

    qCVec3 chosen = m_v3PreferredVelocity;
    // The grid shrinks by the bias ratio and shifts towards the preferred velocity by the rest.
    // With 7 sides, ratio 0.7, maximum speed 5 and a preferred velocity of 5 along x, cells are 1
    // wide, the centre lies 1.5 ahead and the grid spans -2 to 5, just reaching the preferred
    // velocity.
    SetUpLevel(m_vLevels[0], sides, 2.0f * m_fMaxSpeed / f32(sides) * m_pSettings->m_fBiasRatio,
               m_v3Position + m_v3PreferredVelocity * (1.0f - m_pSettings->m_fBiasRatio));
    for (u32 k = 0; k < levels; ++k)
    {
        qCRVOResultSample& level = m_vLevels[k];
        const u32 count = level.GetCellCount();
        f32 best = FLT_MAX;
        u32 bestIndex = 0;
        for (u32 i = 0; i < count; ++i)
        {
            ScoreCell(level, i);
            // Strictly less, so among equal totals the lowest index wins.
            if (!level.m_vCells[i].m_bInvalid && level.m_vCells[i].m_fTotal < best)
            {
                best = level.m_vCells[i].m_fTotal;
                bestIndex = i;
            }
        }
        i32 a = 0, b = 0;
        level.IndexToCell(bestIndex, a, b);
        const qCVec3 centre = level.GetCellPosition(a, b);
        // Cells have no height: the preferred velocity keeps its vertical part.
        chosen = centre - m_v3Position;
        chosen.m_fY = m_v3PreferredVelocity.m_fY;
        // The same number of cells at half the size covers half the width around the winner, so
        // three levels starting at cell size 1 end at 0.25.
        if (k + 1 < levels)
            SetUpLevel(m_vLevels[k + 1], sides, level.m_fCellSize * 0.5f, centre);
    }
    m_v3ChosenVelocity = chosen * (1.0f / scale);
    return m_v3ChosenVelocity;
}
