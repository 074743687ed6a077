// The drawable trails of a trail effect or a particle effect: an embedded trail tank drawn by a
// pool of trail renderers. Each frame's update ages the points, slows them under damping, moves
// them with their velocity and lets dead points leave from the oldest end; the object's box is
// the union of its trails' boxes. Emit points are the moving heads that feed trails.
#pragma once

#include "app/Scheduler.h"
#include "effects/framework/RsSettingsGroup.h"
#include "effects/trails/TrailTank.h"
#include "render/scenegraph/3dObject.h"

class qI3dTrailRenderer;

// Every trail object: drawn by the enabled renderers of its pool (none while it has no pool).
class qITrailGraphic3dObject : public qI3dObject
{
    Q_META_CLASS(qITrailGraphic3dObject, 0x04E65D04)

public:
    qITrailGraphic3dObject() = default;
    // A copy is a new, empty object: no trails and no renderer pool.
    qITrailGraphic3dObject(const qITrailGraphic3dObject&) : qI3dObject() {}

    void Render(qIRenderCollector& collector) override;
    // The tank's trail boxes recomputed and united into the local box (empty without points),
    // set only when it differs from the local box.
    void RefreshBounds();

    qCTrailTank m_oTank;
    qCTRsRuntimePool<qI3dTrailRenderer>* m_pRenderers = nullptr;
};

class qCTrailGraphic3dObject : public qITrailGraphic3dObject
{
    Q_META_CLASS(qCTrailGraphic3dObject, 0x12C3)

public:
    // The moving head of one trail: the emitter writes the head's state into m_oPoint each frame,
    // then feeds the trail with AddPoint.
    class _qCEmitPoint
    {
    public:
        // The first feed adds the start and the head; later feeds slide the head until it is
        // farther than the segment length from the last fixed point, then fix a new one (the
        // oldest dropped once the trail holds m_uMaxPoints).
        void AddPoint();
        // When still unset, the start becomes p.
        void SetStartIfUnset(const qCVec3& p);

        qSTrailPoint m_oPoint;
        qCVec3 m_v3PreviousPosition{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
        f32 m_fMoveThreshold = 0.1f;
        f32 m_fMinSegmentLength = 10.0f;
        f32 m_fExtra = 1.0f;
        u32 m_uMaxPoints = 100;
        qCTrailTank::_qCTrail* m_pTrail = nullptr;
    };

    qCTrailGraphic3dObject() = default;
    // A copy is a new, empty object: emit points stay with the emitter that made them.
    qCTrailGraphic3dObject(const qCTrailGraphic3dObject&) : qITrailGraphic3dObject() {}
    ~qCTrailGraphic3dObject() override;

    // One frame of dt = time's elapsed: ages, moves and expires points, sets every alpha factor
    // back to 1, then sets the local box (also when unchanged).
    void UpdateNodeCallback(const qSTime& time);

    // A head whose point lives life seconds, on a trail from the tank with that lifetime and
    // damping.
    _qCEmitPoint* CreateEmitPoint(f32 life, f32 damping);
    // The trail is released (age -1), fed once more and keeps fading; the head is freed.
    void ReleaseEmitPoint(_qCEmitPoint* point);
    // From the last to the first.
    void ReleaseAllEmitPoints();
    // Frees every head without a final point, every trail, and empties the box.
    void Clear();

    qCTVector<_qCEmitPoint*> m_vpEmitPoints;
};

// Trails of a particle effect: updated by their scene graph's local steps while they are in it.
class qCTrailParticleGraphic3dObject : public qCTrailGraphic3dObject
{
    Q_META_CLASS(qCTrailParticleGraphic3dObject, 0x13671F75)

public:
    static constexpr i32 kUpdatePriority = 900;
    static qSArrayScheduleStepKey GetUpdateStepKey() { return {kUpdatePriority, kTypeId, false, 1}; }

    qCTrailParticleGraphic3dObject() = default;
    // A copy is a new, empty object in no update step.
    qCTrailParticleGraphic3dObject(const qCTrailParticleGraphic3dObject&) : qCTrailGraphic3dObject() {}
    ~qCTrailParticleGraphic3dObject() override;

    // Joins the update step of the node's scene graph, when the node is in one; a node that
    // joins a graph later brings no step.
    void OnAttachedToNode(qI3dGraphNode* node) override;
    // Leaves the step first.
    void OnDetachedFromNode() override;
    // Leaves the step too: the graph may go while the node lives on.
    void OnLeaveSceneGraph() override;

private:
    void LeaveStep();

    qCSceneGraph* m_pStepGraph = nullptr;
};
