/*
 * Each component takes one step of the caller's state and scales the draw from [0, 1] onto its own
 * interval. The draws are separate statements because their order decides which component gets
 * which number; swapping two lines changes the replayed sequence.
 */
#include "maths/RandomVector.h"

#include "maths/Random.h"

qCVec3 RandomPointInBox(u32& state, const qCVec3& centre, const qCVec3& halfExtents)
{
    qCVec3 p;
    p.m_fZ = centre.m_fZ - halfExtents.m_fZ + RandomUnit(state) * (2.0f * halfExtents.m_fZ);
    p.m_fY = centre.m_fY - halfExtents.m_fY + RandomUnit(state) * (2.0f * halfExtents.m_fY);
    p.m_fX = centre.m_fX - halfExtents.m_fX + RandomUnit(state) * (2.0f * halfExtents.m_fX);
    return p;
}

qCVec3 RandomPointBetween(u32& state, const qCVec3& a, const qCVec3& b)
{
    qCVec3 p;
    // With b below a the factor is negative, so the coordinate still falls between the two.
    p.m_fZ = a.m_fZ + RandomUnit(state) * (b.m_fZ - a.m_fZ);
    p.m_fY = a.m_fY + RandomUnit(state) * (b.m_fY - a.m_fY);
    p.m_fX = a.m_fX + RandomUnit(state) * (b.m_fX - a.m_fX);
    return p;
}

qCVec3 qSRandomRange::NextVec3()
{
    const f32 range = m_fMax - m_fMin;
    qCVec3 v;
    v.m_fZ = m_fMin + RandomUnit(m_uSeed) * range;
    v.m_fY = m_fMin + RandomUnit(m_uSeed) * range;
    v.m_fX = m_fMin + RandomUnit(m_uSeed) * range;
    return v;
}

qCVec2 qSRandomRange::NextVec2()
{
    const f32 range = m_fMax - m_fMin;
    qCVec2 v;
    v.m_fY = m_fMin + RandomUnit(m_uSeed) * range;
    v.m_fX = m_fMin + RandomUnit(m_uSeed) * range;
    return v;
}
