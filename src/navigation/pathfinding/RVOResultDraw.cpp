// Debug drawing of the velocity sampling (RVOResult.h).
#include "navigation/pathfinding/RVOResult.h"

#include "maths/ImRenderer.h"

namespace
{
const qCVec3 kDrawUp(0.0f, 1.0f, 0.0f);
}

// Invalid cells are skipped because they carry no score to show.
void qCRVOResultSample::Draw(qCImRenderer& renderer, f32 height) const
{
    for (u32 i = 0; i < m_vCells.GetCount(); ++i)
        if (!m_vCells[i].m_bInvalid)
            DrawCell(renderer, i, height);
}

void qCRVOResultSample::DrawCell(qCImRenderer& renderer, u32 index, f32 height) const
{
    if (index >= m_vCells.GetCount())
        return;
    const qCRVOResultCell& cell = m_vCells[index];
    const f32 half = m_fCellSize * 0.5f;
    qSImDrawParams params;
    params.m_bWireframe = 0;
    i32 a = 0, b = 0;
    IndexToCell(index, a, b);
    const qCVec3 c = GetCellPosition(a, b);
    // Red for the collision terms, green for the velocity terms, blue for the side, each a share
    // of the level's highest total.
    const f32 h = m_fHighestTotal;
    // The three channels add up to the cell's total over the peak, so cheap cells look dark. With
    // a peak of 4, an impact term of 1, velocity terms of 2 and a side term of 1 give (0.25, 0.5,
    // 0.25). A level without any cost has no peak to divide by and is drawn black.
    if (h > 1e-7f)
        params.m_oColor = qCColor((cell.m_fPenetration + cell.m_fTimeToImpact) / h,
                                  (cell.m_fPreferredDistance + cell.m_fCurrentDistance + cell.m_fSpeedDifference) / h,
                                  cell.m_fSide / h, 1.0f);
    else
        params.m_oColor = qCColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Corners run around the outline, each half a cell from the centre.
    renderer.DrawQuad(qSImQuad(qCVec3(c.m_fX - half, height, c.m_fZ - half), qCVec3(c.m_fX + half, height, c.m_fZ - half),
                               qCVec3(c.m_fX + half, height, c.m_fZ + half), qCVec3(c.m_fX - half, height, c.m_fZ + half)),
                      params);
}

void qCRVOResult::DebugDraw(qCImRenderer& renderer) const
{
    // Levels lie 0.02 apart, so each finer grid shows above the coarser one it refines.
    for (u32 i = 0; i < m_vLevels.GetCount(); ++i)
        m_vLevels[i].Draw(renderer, -0.1f + 0.02f * f32(i));
    // Drawn from the agent's position, as cells are, so the tip marks the spot on the grid that
    // stands for this velocity.
    renderer.DrawFlatArrow(m_v3Position, m_v3Position + m_v3PreferredVelocity, kDrawUp,
                           qSImDrawParams(qCColor(0.0f, 1.0f, 1.0f, 1.0f)), 0.05f, 0.5f, 0.5f);
    renderer.DrawFlatArrow(m_v3Position, m_v3Position + m_v3ChosenVelocity, kDrawUp,
                           qSImDrawParams(qCColor(1.0f, 0.0f, 0.0f, 1.0f)), 0.05f, 0.5f, 0.5f);
    renderer.DrawCircle(m_v3Position, m_fMaxSpeed, kDrawUp, qSImDrawParams(qCColor(1.0f, 1.0f, 1.0f, 1.0f)));
}

void qCRVOResult::DrawObstacle(qCImRenderer& renderer, const qCRVOObstacle& obstacle) const
{
    const qCColor red(1.0f, 0.0f, 0.0f, 1.0f);
    renderer.DrawSector(obstacle.m_v3Apex, obstacle.m_v3Direction, red, 100.0f, obstacle.m_fConeAngle);
    // Apex and node position were shifted by the same amount, so the circle keeps its place
    // relative to the sector.
    renderer.DrawCircle(obstacle.m_v3NodePosition, obstacle.m_fCombinedRadius, kDrawUp, qSImDrawParams(red));
}
