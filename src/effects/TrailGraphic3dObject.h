// The drawable trails of a trail effect: each trail is a list of points that age, slow down under
// drag and move with their velocity; expired points leave from the oldest end. The object's box
// is the union of its trails' boxes and follows them every frame.
#pragma once

#include "app/Scheduler.h"
#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "render/scenegraph/3dObject.h"

// 21 floats.
struct qSTrailPoint
{
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};
    f32 m_fLife = 0.0f;
    f32 m_fWidth = 0.0f;
    // Set to 1 by each frame's update; the trail renderer reads it.
    f32 m_fFrameMarker = 0.0f;
    f32 m_afRenderData[12] = {};
};
static_assert(sizeof(qSTrailPoint) == 84);

// Points run from the oldest (index 0) to the newest.
struct qSTrail
{
    // Moves away from zero as time passes: a negative age grows more negative.
    f32 m_fAge = 0.0f;
    f32 m_fDrag = 0.0f;
    bool m_bFrozen = false;
    qCBox3 m_oBox = qCBox3::Empty;
    qCTVector<qSTrailPoint> m_vPoints;

    void RemoveOldestPoint();
    // The box of the point positions grown on every side by half the largest width.
    void UpdateBox();
};
template <>
struct qSIsRelocatable<qSTrail> : std::true_type
{
};

// Every trail object: drawn by its trail renderers from the trails' points.
class qITrailGraphic3dObject : public qI3dObject
{
    Q_META_CLASS(qITrailGraphic3dObject, 0x04E65D04)

public:
    qITrailGraphic3dObject() = default;

    void Render(qIRenderCollector&) override {}
};

class qCTrailGraphic3dObject : public qITrailGraphic3dObject
{
    Q_META_CLASS(qCTrailGraphic3dObject, 0x12C3)

public:
    qCTrailGraphic3dObject() = default;

    // One frame of dt = time's elapsed: ages, moves and expires points, then sets the local box.
    void UpdateNodeCallback(const qSTime& time);
    // The union of the trails' boxes, taken as the local box when it differs.
    void RefreshBounds();

    qCTVector<qSTrail> m_vTrails;
};

// Trails of a particle effect: updated by their scene graph's local steps while they are in it.
class qCTrailParticleGraphic3dObject : public qCTrailGraphic3dObject
{
    Q_META_CLASS(qCTrailParticleGraphic3dObject, 0x13671F75)

public:
    static constexpr i32 kUpdatePriority = 900;
    static qSArrayScheduleStepKey GetUpdateStepKey() { return {kUpdatePriority, kTypeId, false, 1}; }

    qCTrailParticleGraphic3dObject() = default;
    ~qCTrailParticleGraphic3dObject() override;

    void OnEnterSceneGraph(qCSceneGraph* graph) override;
    void OnLeaveSceneGraph() override;

private:
    qCSceneGraph* m_pStepGraph = nullptr;
};
