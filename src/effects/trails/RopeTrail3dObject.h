// A trail object whose trails are ropes: each is pinned at a start and an end, and its interior
// points relax towards the midpoints of their neighbours, slowly while the ends are close and
// within a few frames once they are a rest length apart. Drawn by the trail renderers like any
// trail; nothing steps it but its owner, through Simulate.
#pragma once

#include "effects/trails/TrailGraphic3dObject.h"

class qCRopeTrail3dObject : public qITrailGraphic3dObject
{
    Q_META_CLASS(qCRopeTrail3dObject, 0x04E67568)

public:
    struct _qSRope
    {
        // Distance between the ends at which the rope is taut.
        f32 m_fRestLength = 10.0f;
        qCTrailTank::_qCTrail* m_pTrail = nullptr; // owned by the tank
        u32 m_uPointCount = 0;
        qCVec3 m_v3Start{0.0f, 0.0f, 0.0f};
        qCVec3 m_v3End{0.0f, 0.0f, 0.0f};
    };

    qCRopeTrail3dObject() = default;
    // A copy is a new, empty object: no ropes.
    qCRopeTrail3dObject(const qCRopeTrail3dObject&) : qITrailGraphic3dObject() {}
    ~qCRopeTrail3dObject() override { ClearRopes(); }

    // A rope of count points from start to end: the interior points start in the half of the
    // segment next to the end.
    _qSRope* AddRope(const qCVec3& start, const qCVec3& end, u32 count);
    void RemoveRope(_qSRope* rope);
    void ClearRopes();
    // One relaxation step of every rope with points.
    void Simulate(f32 dt);

    qCTVector<_qSRope*> m_vpRopes;
};
