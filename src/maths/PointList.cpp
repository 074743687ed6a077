/*
 * Keeps a box around a list of points. Appending widens the box in place, while overwriting a
 * point or loading the list rebuilds it from every point, since widening alone can't shrink a box
 * after a point has moved inward.
 */
#include "maths/PointList.h"

#include "kernel/serialize/Serializer.h"

#include <algorithm>

namespace
{
qCVec3 Position(const qCVec4& p)
{
    return qCVec3(p.m_fX, p.m_fY, p.m_fZ);
}

void Grow(qCBox3& box, const qCVec3& p)
{
    box.m_v3Min.Set(std::min(box.m_v3Min.m_fX, p.m_fX), std::min(box.m_v3Min.m_fY, p.m_fY),
                    std::min(box.m_v3Min.m_fZ, p.m_fZ));
    box.m_v3Max.Set(std::max(box.m_v3Max.m_fX, p.m_fX), std::max(box.m_v3Max.m_fY, p.m_fY),
                    std::max(box.m_v3Max.m_fZ, p.m_fZ));
}
} // namespace

bool qSBoundedPointList::Serialize(qISerializer& s)
{
    if (!SerializeVectorWith(s, m_vPoints, [](qISerializer& ser, qCVec4& p, const char*) { return p.Serialize(ser); }))
        return false;
    if (!s.IsSaving())
        RecomputeBounds();
    return true;
}

void qSBoundedPointList::RecomputeBounds()
{
    if (m_vPoints.IsEmpty())
    {
        m_oBounds = qCBox3(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // Starts from the first point, not from a zero box, which would wrongly keep the origin
    // inside.
    m_oBounds = qCBox3(Position(m_vPoints[0]), Position(m_vPoints[0]));
    for (u32 i = 1; i < m_vPoints.GetCount(); ++i)
        Grow(m_oBounds, Position(m_vPoints[i]));
}

void qSBoundedPointList::SetPoint(u32 index, const qCVec3& position, bool recompute)
{
    if (index >= m_vPoints.GetCount())
        return;
    qCVec4& p = m_vPoints[index];
    p.Set(position.m_fX, position.m_fY, position.m_fZ, p.m_fW);
    // A caller changing many points can pass false and rebuild once at the end; until then
    // AddPoint widens the old box.
    if (recompute)
        RecomputeBounds();
}

void qSBoundedPointList::AddPoint(f32 w, const qCVec3& position)
{
    m_vPoints.Append(qCVec4(position, w));
    // The first point replaces the all-zero box of an empty list.
    if (m_vPoints.GetCount() == 1)
        m_oBounds = qCBox3(position, position);
    else
        Grow(m_oBounds, position);
}
