/*
 * Copies the rings into the nested vectors that earcut takes and its indices back into a
 * qCTVector, with both free functions going through one short-lived triangulator.
 */
#include "maths/PolygonTriangulator.h"

#include "maths/triangulation/Earcut.h"

void qCPolygonTriangulator::Run(const qCTVector<qCTVector<qCVec2>>& rings)
{
    m_vIndices.Clear();
    EarcutPolygon polygon(rings.GetCount());
    for (u32 r = 0; r < rings.GetCount(); ++r)
    {
        polygon[r].reserve(rings[r].GetCount());
        // Every point is copied in order, so after an outline of 4 points the hole's second point
        // is index 5.
        for (const qCVec2& p : rings[r])
            polygon[r].push_back({p.m_fX, p.m_fY});
    }
    const std::vector<uint32_t> indices = earcut(polygon);
    m_vIndices.Reserve(u32(indices.size()));
    for (uint32_t i : indices)
        m_vIndices.Append(i);
}

qCTVector<u32> TriangulatePolygon(const qCTVector<qCTVector<qCVec2>>& rings)
{
    qCPolygonTriangulator triangulator;
    triangulator.Run(rings);
    return std::move(triangulator.GetIndices());
}

qCTVector<u32> TriangulateRings(const qCTVector<qCTVector<qCVec2>>& rings)
{
    return TriangulatePolygon(rings);
}
