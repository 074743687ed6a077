/*
 * Builds ropes as trails in the tank and relaxes them step by step. AddRope makes a rope record
 * and a trail that belong together, RemoveRope frees both, and Simulate pins the ends again before
 * it moves the points between them. Callers move a rope by changing its stored start and end,
 * which take effect at the next Simulate.
 */
#include "effects/trails/RopeTrail3dObject.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCRopeTrail3dObject, qITrailGraphic3dObject, MetaClassOption_None, nullptr)

qCRopeTrail3dObject::_qSRope* qCRopeTrail3dObject::AddRope(const qCVec3& start, const qCVec3& end, u32 count)
{
    _qSRope* rope = new _qSRope;
    m_vpRopes.Append(rope);
    rope->m_v3Start = start;
    rope->m_v3End = end;
    qCTrailTank::_qCTrail* trail = m_oTank.AddTrail();
    trail->m_fLifetime = 2.0f;
    rope->m_pTrail = trail;
    rope->m_fRestLength = 10.0f;
    rope->m_uPointCount = count;
    trail->m_oPoints.Resize(count);
    for (qSTrailPoint& point : trail->m_oPoints)
        point = qSTrailPoint();
    if (count == 0)
        return rope;
    // With a count of 1, first and last are the same point, which ends up at the end position with
    // life 1.
    qSTrailPoint& first = trail->m_oPoints[0];
    first.m_v3Position = start;
    first.m_fLife = 0.0f;
    qSTrailPoint& last = trail->m_oPoints[count - 1];
    last.m_v3Position = end;
    last.m_fLife = 1.0f;
    for (u32 i = 1; i + 1 < count; ++i)
    {
        // With 4 points, point 1 gets life 0.25 and lies 0.875 of the way to the end; point 2 gets
        // 0.5 and 0.75.
        const f32 fraction = f32(i) / f32(count);
        const f32 g = 1.0f - fraction / 2.0f;
        trail->m_oPoints[i].m_fLife = fraction;
        trail->m_oPoints[i].m_v3Position = start * (1.0f - g) + end * g;
    }
    return rope;
}

void qCRopeTrail3dObject::RemoveRope(_qSRope* rope)
{
    // A null rope or one this object doesn't hold is left alone, so nothing is freed twice.
    if (!rope || !m_vpRopes.Remove(rope))
        return;
    if (rope->m_pTrail)
        m_oTank.DeleteTrail(rope->m_pTrail);
    delete rope;
}

void qCRopeTrail3dObject::ClearRopes()
{
    while (!m_vpRopes.IsEmpty())
        RemoveRope(m_vpRopes[m_vpRopes.GetCount() - 1]);
    m_vpRopes.Clear();
}

void qCRopeTrail3dObject::Simulate(f32 dt)
{
    for (_qSRope* rope : m_vpRopes)
    {
        qCTrailTank::_qCTrail* trail = rope->m_pTrail;
        if (!trail || trail->m_oPoints.IsEmpty())
            continue;
        qCTVector<qSTrailPoint>& p = trail->m_oPoints;
        // The stored count is kept to the points there are.
        const u32 n = std::min(rope->m_uPointCount, p.GetCount());
        if (n == 0)
            continue;
        // The lock is taken after the early exits above, so no skipped rope leaves the tank
        // locked.
        m_oTank.m_bLocked = true;
        p[0].m_v3Position = rope->m_v3Start;
        p[0].m_fLife = 0.0f;
        p[n - 1].m_v3Position = rope->m_v3End;
        p[n - 1].m_fLife = 1.0f;
        if (n >= 3)
        {
            // A rest length of 0 counts the rope as taut.
            const f32 d = (p[n - 1].m_v3Position - p[0].m_v3Position).GetNorm();
            const f32 ratio = rope->m_fRestLength != 0.0f ? d / rope->m_fRestLength : 1.0f;
            // The share of the way each point moves to its neighbours' midpoint. For dt 0.01 it is
            // 0.03 at ratio 0, 0.265 at 0.5 and 0.5 at 1.
            const f32 w = dt * 3.0f * (1.0f - ratio) + ratio * std::min(1.0f, 50.0f * dt);
            // Points are moved in place, so each one already sees the new position of the point
            // before it.
            for (u32 j = 1; j + 1 < n; ++j)
                p[j].m_v3Position = p[j].m_v3Position * (1.0f - w) + (p[j - 1].m_v3Position + p[j + 1].m_v3Position) * 0.5f * w;
            // A second pass, because the directions need the final positions of both neighbours.
            for (u32 j = 1; j + 1 < n; ++j)
            {
                const qCVec3 delta = p[j + 1].m_v3Position - p[j - 1].m_v3Position;
                const f32 squared = delta.GetSquaredNorm();
                qCVec3& direction = p[j].m_v3Direction;
                if (squared > 3e-6f)
                {
                    // The direction is the XY part turned by a right angle: a delta of (3, 4, 0)
                    // gives (0.8, -0.6).
                    const f32 length = delta.GetNorm();
                    direction.m_fX = delta.m_fY / length;
                    direction.m_fY = -delta.m_fX / length;
                }
                else
                {
                    direction.m_fX = 0.0f;
                    direction.m_fY = 0.0f;
                }
            }
        }
        // The ends have a neighbour on one side only and borrow its direction; a single point has
        // none to borrow.
        if (n >= 2)
        {
            p[0].m_v3Direction = p[1].m_v3Direction;
            p[n - 1].m_v3Direction = p[n - 2].m_v3Direction;
        }
        m_oTank.m_bLocked = false;
        trail->UpdateBounds();
    }
}
