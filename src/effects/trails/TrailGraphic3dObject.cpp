/*
 * Keeps the trails of an effect moving and drawable: heads push points into the trails of a tank,
 * and an update moves and expires those points and sets the box. An emitter gets a head from
 * CreateEmitPoint, writes its state and calls AddPoint; ReleaseEmitPoint parts the head from its
 * trail, which goes on fading alone. The object owns the heads, the tank the trails. For particle
 * effects the update runs as a step of the scene graph.
 */
#include "effects/trails/TrailGraphic3dObject.h"

#include "effects/trails/TrailRenderers.h"
#include "render/scenegraph/SceneGraph.h"

Q_META_CLASS_REGISTER(qITrailGraphic3dObject, qI3dObject, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTrailGraphic3dObject, qITrailGraphic3dObject, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTrailParticleGraphic3dObject, qCTrailGraphic3dObject, MetaClassOption_None, nullptr)

namespace
{
using TrailGraphicStep = qCTArrayScheduleStep<qCTrailGraphic3dObject, &qCTrailGraphic3dObject::UpdateNodeCallback>;

// Must equal the initial m_v3PreviousPosition in the header, since SetStartIfUnset compares the
// three coordinates exactly.
constexpr f32 kUnsetPosition = 3.4028235e38f;
} // namespace

// ---- trail objects ------------------------------------------------------------------------------

void qITrailGraphic3dObject::Render(qIRenderCollector& collector)
{
    if (!m_pRenderers)
        return;
    for (u32 i = 0; i < m_pRenderers->GetCount(); ++i)
    {
        qI3dTrailRenderer* renderer = m_pRenderers->Get(i);
        const auto* settings = static_cast<const qI3dTrailRendererSetting*>(renderer->GetSettings());
        if (settings && settings->m_bEnabled)
            renderer->Draw(collector, *this);
    }
}

void qITrailGraphic3dObject::RefreshBounds()
{
    // Bounds that did not move leave the object, its world box and its partition entry alone.
    const qCBox3 united = m_oTank.ComputeBounds();
    if (!(united == GetLocalBox()))
        SetLocalBox(united);
}

qCTrailGraphic3dObject::~qCTrailGraphic3dObject()
{
    for (_qCEmitPoint* point : m_vpEmitPoints)
        delete point;
}

void qCTrailGraphic3dObject::UpdateNodeCallback(const qSTime& time)
{
    const f32 dt = time.m_fElapsed;
    for (qCTrailTank::_qCTrail* trail : m_oTank.m_vpTrails)
    {
        // The sign marks a released trail: ReleaseEmitPoint sets -1, and from there the age runs
        // down, reaching -1.5 after half a second, so it stays negative.
        trail->m_fAge += trail->m_fAge < 0.0f ? -dt : dt;
        qCTVector<qSTrailPoint>& points = trail->m_oPoints;
        if (!points.IsEmpty() && !trail->m_bFrozen)
        {
            // With damping 1 and a frame of 0.02 seconds a velocity keeps 0.98 of itself, and the
            // move below uses the slowed velocity.
            const f32 damping = 1.0f - dt * trail->m_fDamping;
            for (qSTrailPoint& point : points)
            {
                point.m_fLife -= dt;
                point.m_v3Velocity *= damping;
                point.m_v3Position += point.m_v3Velocity * dt;
            }
            // A dead oldest point stays while the next one lives, because it still ends the
            // segment between them. Lives of -0.2, -0.1 and 0.3 lose the first point only.
            while (points.GetCount() >= 2 && points[0].m_fLife <= 0.0f && points[1].m_fLife <= 0.0f)
            {
                // Never leave a single point behind.
                if (points.GetCount() == 2)
                {
                    trail->FreeContent();
                    break;
                }
                trail->RemoveOldestPoint();
            }
        }
    }
    // A separate pass, as it also covers the points of frozen trails, which the loop above leaves
    // out.
    for (qCTrailTank::_qCTrail* trail : m_oTank.m_vpTrails)
        for (qSTrailPoint& point : trail->m_oPoints)
            point.m_fAlphaFactor = 1.0f;
    const qCBox3 united = m_oTank.ComputeBounds();
    if (IsEmptyBox(united))
        ClearLocalBox();
    else
        SetLocalBox(united);
}

// ---- emit points --------------------------------------------------------------------------------

void qCTrailGraphic3dObject::_qCEmitPoint::SetStartIfUnset(const qCVec3& p)
{
    if (m_v3PreviousPosition.m_fX == kUnsetPosition && m_v3PreviousPosition.m_fY == kUnsetPosition &&
        m_v3PreviousPosition.m_fZ == kUnsetPosition)
        m_v3PreviousPosition = p;
}

void qCTrailGraphic3dObject::_qCEmitPoint::AddPoint()
{
    if (!m_pTrail)
        return;
    qCTrailTank::_qCTrail& trail = *m_pTrail;
    const u32 n = trail.m_oPoints.GetCount();
    if (n == 0)
    {
        // The start copies the head's state and differs only in position, so the first feed
        // already makes a segment.
        qSTrailPoint start = m_oPoint;
        start.m_v3Position = m_v3PreviousPosition;
        trail.m_oPoints.Append(start);
    }
    else
    {
        const qSTrailPoint& fixed = trail.m_oPoints[n >= 2 ? n - 2 : 0];
        const f32 distance = (m_oPoint.m_v3Position - fixed.m_v3Position).GetSquaredNorm();
        // Both sides are squares: with a segment length of 10, a distance of 8 (64 against 100)
        // slides the newest point, while 11 (121) adds one.
        if (!(distance > m_fMinSegmentLength * m_fMinSegmentLength))
        {
            trail.ReplaceNewestPoint(m_oPoint);
            return;
        }
        if (n >= m_uMaxPoints)
        {
            trail.ShiftAppendPoint(m_oPoint);
            return;
        }
    }
    trail.AppendPoint(m_oPoint);
}

qCTrailGraphic3dObject::_qCEmitPoint* qCTrailGraphic3dObject::CreateEmitPoint(f32 life, f32 damping)
{
    _qCEmitPoint* point = new _qCEmitPoint;
    point->m_oPoint.m_fLife = life;
    qCTrailTank::_qCTrail* trail = m_oTank.AcquireTrail();
    trail->m_fLifetime = life;
    trail->m_fDamping = damping;
    point->m_pTrail = trail;
    m_vpEmitPoints.Append(point);
    return point;
}

void qCTrailGraphic3dObject::ReleaseEmitPoint(_qCEmitPoint* point)
{
    if (!point)
        return;
    if (qCTrailTank::_qCTrail* trail = point->m_pTrail)
    {
        trail->m_fAge = -1.0f;
        m_oTank.ReleaseTrail(trail);
        // The final feed ends the trail at the head's last state, and the box is recomputed
        // because that feed may move the end. The head is freed below, so an emitter that still
        // points to it must let go of it.
        point->AddPoint();
        trail->UpdateBounds();
    }
    m_vpEmitPoints.Remove(point);
    delete point;
}

void qCTrailGraphic3dObject::ReleaseAllEmitPoints()
{
    while (!m_vpEmitPoints.IsEmpty())
        ReleaseEmitPoint(m_vpEmitPoints[m_vpEmitPoints.GetCount() - 1]);
}

void qCTrailGraphic3dObject::Clear()
{
    for (_qCEmitPoint* point : m_vpEmitPoints)
        delete point;
    m_vpEmitPoints.Clear();
    m_oTank.Clear();
    ClearLocalBox();
}

// ---- particle trails ----------------------------------------------------------------------------

qCTrailParticleGraphic3dObject::~qCTrailParticleGraphic3dObject()
{
    LeaveStep();
}

void qCTrailParticleGraphic3dObject::OnAttachedToNode(qI3dGraphNode* node)
{
    qCTrailGraphic3dObject::OnAttachedToNode(node);
    qCSceneGraph* graph = node ? node->GetSceneGraph() : nullptr;
    if (graph && !m_pStepGraph)
    {
        graph->GetLocalSteps().AddToArrayStep<TrailGraphicStep>(this, GetUpdateStepKey());
        m_pStepGraph = graph;
    }
}

void qCTrailParticleGraphic3dObject::OnDetachedFromNode()
{
    LeaveStep();
    qCTrailGraphic3dObject::OnDetachedFromNode();
}

void qCTrailParticleGraphic3dObject::OnLeaveSceneGraph()
{
    LeaveStep();
    qCTrailGraphic3dObject::OnLeaveSceneGraph();
}

// Works on the remembered graph and then clears it, so a second call does nothing; detaching,
// leaving the graph and destruction can follow one another.
void qCTrailParticleGraphic3dObject::LeaveStep()
{
    if (!m_pStepGraph)
        return;
    m_pStepGraph->GetLocalSteps().RemoveFromArrayStep(this, {kUpdatePriority, kTypeId});
    m_pStepGraph = nullptr;
}
