// Where trails live: a trail is a ribbon of points, oldest first, each with a position, a
// direction of motion, a colour, a width and a remaining life. A tank owns every trail of one
// drawable object; trails whose heads were released fade out on the released list and are reused
// once their last points died.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "maths/Spline.h"
#include "resources/Library.h"

// 21 words, copied whole.
struct qSTrailPoint
{
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    // Unit direction of motion, written by the emitters; the renderers build the side from it.
    qCVec3 m_v3Direction{0.0f, 1.0f, 0.0f};
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};
    qCColor m_oColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Back to 1 at the end of each frame's update, then multiplied by fading effectors.
    f32 m_fAlphaFactor = 1.0f;
    // Remaining seconds; zero or less is dead.
    f32 m_fLife = 1.0f;
    f32 m_fSize = 1.0f;
    // The width given at emission; size effectors compute m_fSize from it.
    f32 m_fBaseSize = 1.0f;
    qCVec2 m_v2UvOffset{0.0f, 0.0f};
    bool m_bFlag = false;
    // U by travelled distance (distance / the trail's UV length).
    f32 m_fDistanceU = 0.0f;
};
static_assert(sizeof(qSTrailPoint) == 84);

class qCTrailTank : public qIResource
{
    Q_META_CLASS(qCTrailTank, 0x1653u)

public:
    // One trail; the tank owns it through m_vpTrails.
    class _qCTrail : public qCTNodeListNode<_qCTrail>
    {
    public:
        // Box of the points grown on every side by half the largest width; inverted when empty.
        void UpdateBounds();
        // Drops the first point and, when there is one, the first spline.
        void RemoveOldestPoint();
        // A spline is added first when the trail has fewer splines than points.
        void AppendPoint(const qSTrailPoint& point);
        // Drops the oldest point (not its spline) and appends.
        void ShiftAppendPoint(const qSTrailPoint& point);
        void ReplaceNewestPoint(const qSTrailPoint& point) { m_oPoints[m_oPoints.GetCount() - 1] = point; }
        // Frees the points and the splines.
        void FreeContent();

        qCTVector<qCBezierSpline> m_oSplines;
        qCTVector<qSTrailPoint> m_oPoints;
        qCBox3 m_oBounds{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        // Life given to the points; the life-based U is life / lifetime.
        f32 m_fLifetime = 1.0f;
        // Velocity damping rate, per second.
        f32 m_fDamping = 1.0f;
        // Alpha of every vertex of the trail ("Fade with age" writes it).
        f32 m_fAlpha = 1.0f;
        // Grows while fed; -1 at release, then decreasing.
        f32 m_fAge = 0.0f;
        bool m_bUvByDistance = false;
        f32 m_fUvLength = 1.0f;
        // Neither aged nor moved while set.
        bool m_bFrozen = false;
    };

    qCTrailTank() = default;
    // A copy is a new, empty tank: trails belong to the tank that feeds them.
    qCTrailTank(const qCTrailTank&) : qIResource() {}
    qCTrailTank& operator=(const qCTrailTank&) = delete;
    ~qCTrailTank() override { Clear(); }

    // An empty released trail (lifetime, damping 1, age 0), or a new one.
    _qCTrail* AcquireTrail();
    // Pushes the trail at the head of the released list.
    void ReleaseTrail(_qCTrail* trail) { m_oReleasedTrails.Prepend(trail); }
    // A new trail, without looking at the released list.
    _qCTrail* AddTrail();
    // For trails that are not on the released list.
    void DeleteTrail(_qCTrail* trail);
    // Frees every trail.
    void Clear();

    // The trail count, then each trail's points (position, direction, colour, life). Reading
    // gives every unstored field its default; each complete read raises the revision.
    bool Serialize(qISerializer& s) override;
    // The render module's render data of the tank.
    bool CreateApiObject() override;
    bool ReleaseApiObject() override;

    // Every trail's box recomputed, then their union; inverted when no trail holds a point.
    qCBox3 ComputeBounds();

    qCTNodeList<_qCTrail> m_oReleasedTrails;
    qCTVector<_qCTrail*> m_vpTrails;
    u32 m_uRevision = 0;
};

qCTLibrary<qCTrailTank>& GetTrailTankLibrary();
