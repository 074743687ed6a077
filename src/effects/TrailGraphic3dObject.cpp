/*
 * Ages, moves and expires the points of each trail once a frame, then gives the object a local box
 * around what is left. The particle variant gets this update from its scene graph: it adds itself
 * to the graph's local steps on entering and removes itself on leaving or destruction.
 * RefreshBounds recomputes the boxes alone, without advancing time.
 */
#include "effects/TrailGraphic3dObject.h"

#include "render/scenegraph/SceneGraph.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qITrailGraphic3dObject, qI3dObject, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTrailGraphic3dObject, qITrailGraphic3dObject, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTrailParticleGraphic3dObject, qCTrailGraphic3dObject, MetaClassOption_NoCopy, nullptr)

namespace
{
using TrailStep = qCTArrayScheduleStep<qCTrailGraphic3dObject, &qCTrailGraphic3dObject::UpdateNodeCallback>;

bool SameBox(const qCBox3& a, const qCBox3& b)
{
    return a.m_v3Min == b.m_v3Min && a.m_v3Max == b.m_v3Max;
}
} // namespace

void qSTrail::RemoveOldestPoint()
{
    if (!m_vPoints.IsEmpty())
        m_vPoints.RemoveAt(0);
}

// Widths 0.2 and 0.6 grow the box by 0.3 on every side, since the largest width counts for all
// points. Without points the box stays Empty.
void qSTrail::UpdateBox()
{
    m_oBox = qCBox3::Empty;
    if (m_vPoints.IsEmpty())
        return;
    f32 widest = 0.0f;
    m_oBox.m_v3Min = m_oBox.m_v3Max = m_vPoints[0].m_v3Position;
    for (const qSTrailPoint& point : m_vPoints)
    {
        m_oBox.ExtendByPoint(point.m_v3Position);
        widest = std::max(widest, point.m_fWidth);
    }
    const qCVec3 grow(0.5f * widest, 0.5f * widest, 0.5f * widest);
    m_oBox.m_v3Min -= grow;
    m_oBox.m_v3Max += grow;
}

void qCTrailGraphic3dObject::UpdateNodeCallback(const qSTime& time)
{
    const f32 dt = time.m_fElapsed;
    qCBox3 united = qCBox3::Empty;
    u32 points = 0;
    for (qSTrail& trail : m_vTrails)
    {
        // Frozen and empty trails age too; only the point update below is skipped for them.
        trail.m_fAge += trail.m_fAge < 0.0f ? -dt : dt;
        if (!trail.m_vPoints.IsEmpty() && !trail.m_bFrozen)
        {
            // Drag 2 over a step of 0.1 gives a factor of 0.8. Velocity is damped before the move,
            // so a speed of 10 becomes 8 and the point advances 0.8.
            const f32 damping = 1.0f - dt * trail.m_fDrag;
            for (u32 i = trail.m_vPoints.GetCount(); i-- > 0;)
            {
                qSTrailPoint& point = trail.m_vPoints[i];
                point.m_fLife -= dt;
                point.m_v3Velocity *= damping;
                point.m_v3Position += point.m_v3Velocity * dt;
            }
            // The oldest point leaves only when its neighbour has expired as well, because an
            // expired point still forms the end of the segment to a living one. Lives of -0.2,
            // -0.1 and 0.5 lose the first point and keep the other two. When just two points
            // remain and both have expired, the trail is emptied at once.
            while (trail.m_vPoints.GetCount() >= 2 && trail.m_vPoints[0].m_fLife <= 0.0f &&
                   trail.m_vPoints[1].m_fLife <= 0.0f)
            {
                if (trail.m_vPoints.GetCount() == 2)
                {
                    trail.m_vPoints.Clear();
                    break;
                }
                trail.RemoveOldestPoint();
            }
        }
        trail.UpdateBox();
        if (trail.m_vPoints.IsEmpty())
            continue;
        // A zero count means no earlier trail had points, so the union starts from this box
        // instead of being extended from Empty.
        if (points == 0)
            united = trail.m_oBox;
        else
            united.ExtendByBox(trail.m_oBox);
        points += trail.m_vPoints.GetCount();
    }
    for (qSTrail& trail : m_vTrails)
        for (qSTrailPoint& point : trail.m_vPoints)
            point.m_fFrameMarker = 1.0f;
    if (points == 0)
        ClearLocalBox();
    else
        SetLocalBox(united);
}

void qCTrailGraphic3dObject::RefreshBounds()
{
    qCBox3 united = qCBox3::Empty;
    bool any = false;
    for (qSTrail& trail : m_vTrails)
    {
        trail.UpdateBox();
        if (trail.m_vPoints.IsEmpty())
            continue;
        if (!any)
            united = trail.m_oBox;
        else
            united.ExtendByBox(trail.m_oBox);
        any = true;
    }
    // The comparison is exact, and the local box is left untouched when nothing moved.
    if (!SameBox(united, GetLocalBox()))
        SetLocalBox(united);
}

qCTrailParticleGraphic3dObject::~qCTrailParticleGraphic3dObject()
{
    // Covers an object destroyed while still in the step; otherwise the graph would keep a pointer
    // to it. Priority and type id must match those of GetUpdateStepKey.
    if (m_pStepGraph)
        m_pStepGraph->GetLocalSteps().RemoveFromArrayStep(this, {kUpdatePriority, kTypeId});
}

void qCTrailParticleGraphic3dObject::OnEnterSceneGraph(qCSceneGraph* graph)
{
    qCTrailGraphic3dObject::OnEnterSceneGraph(graph);
    // The stored graph guards against joining twice and is the one the step is later removed from.
    if (!m_pStepGraph)
    {
        graph->GetLocalSteps().AddToArrayStep<TrailStep>(this, GetUpdateStepKey());
        m_pStepGraph = graph;
    }
}

void qCTrailParticleGraphic3dObject::OnLeaveSceneGraph()
{
    if (m_pStepGraph)
    {
        m_pStepGraph->GetLocalSteps().RemoveFromArrayStep(this, {kUpdatePriority, kTypeId});
        m_pStepGraph = nullptr;
    }
    qCTrailGraphic3dObject::OnLeaveSceneGraph();
}
