/*
 * Runs trail effects from loaded settings to per-frame simulation. The settings read their lists
 * and bring the runtime's pools in line with them; Attach hangs the trail graphic in the scene
 * graph, and Start begins the trails and joins that graph's step list, which then drives _Update.
 * In a frame the emitters run first, then effectors, then renderers, because each stage works on
 * the points the previous one left. They share the graphic and the simulation matrix through a
 * short-lived context. Attach has to come before Start, since registration finds the scene graph
 * through the graphic's node.
 */
#include "effects/trails/TrailEffect.h"

#include "effects/framework/VisualEffect.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "render/scenegraph/SceneGraph.h"

namespace
{
using TrailEffectStep = qCTArrayScheduleStep<qC3dTrailEffect, &qC3dTrailEffect::_UpdateStep>;

// Serialize branches on the minor version, so a change to the stored fields needs a new minor in
// the header and a matching branch there.
Q_RS_CLASS_FILL(FillTrailEffectSetting, "Trail setting", qC3dTrailEffectSetting::kVersionMajor,
                qC3dTrailEffectSetting::kVersionMinor)

void FillSimulationSpace(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {{TrailSpace_World, "World", nullptr}, {TrailSpace_Local, "Local", nullptr}};
    // The final 2 is the number of entries in kValues and must change with the table.
    FillEnumMetaClass(meta, "qS3dTrailEffectSimulationSpace", "3d Trail Effect Simulation Space", kValues, 2);
}
} // namespace

Q_META_ENUM_REGISTER(qS3dTrailEffectSimulationSpace, &FillSimulationSpace)

Q_META_CLASS_REGISTER(qC3dTrailEffect, qIRsRuntime, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qC3dTrailEffectSetting, qIRsSettings, MetaClassOption_NoCopy, &FillTrailEffectSetting)

// ---- settings -----------------------------------------------------------------------------------

bool qC3dTrailEffectSetting::Serialize(qISerializer& s)
{
    // The minor version decides what follows the seed: 0 has the dropped reference, 1 has the
    // reference and then the thresholds, 2 has the thresholds and then the renderers.
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    if (!s.SerializeObject(m_oEffectors, nullptr) || !s.SerializeObject(m_oEmitters, nullptr))
        return false;
    // Goes through a plain integer so that a bad value is caught before it becomes an enum; on
    // failure the member keeps its old value, though the effectors and emitters have already been
    // read.
    i32 space = i32(m_eSimulationSpace);
    if (!s.SerializeInt(space, nullptr))
        return false;
    if (space < 0 || space > 1)
    {
        s.ReportError("qC3dTrailEffectSetting: simulation space %d is not 0 (World) or 1 (Local)", space);
        return false;
    }
    m_eSimulationSpace = qS3dTrailEffectSimulationSpace(space);
    if (!s.SerializeUInt(m_uRandomSeed, nullptr))
        return false;
    if (minor <= 1)
    {
        // A resource reference of older data, read and dropped (written empty).
        qCResourceRef dropped;
        if (!dropped.Serialize(s))
            return false;
    }
    if (minor >= 1 &&
        (!s.SerializeFloat(m_v2SpeedThresholds.m_fX, nullptr) || !s.SerializeFloat(m_v2SpeedThresholds.m_fY, nullptr)))
        return false;
    // Data older than minor 2 succeeds here without touching m_oRenderers.
    return minor < 2 || s.SerializeObject(m_oRenderers, nullptr);
}

qIMetaClass* qC3dTrailEffectSetting::GetRuntimeMetaClass() const
{
    return qC3dTrailEffect::GetStaticMetaClass();
}

// The settings are set first because Attach, Start and _Update read them back through
// GetEffectSettings; the three pools are then matched to their lists.
void qC3dTrailEffectSetting::ApplyTo(qC3dTrailEffect& effect)
{
    effect.SetSettings(this);
    m_oEffectors.SyncRuntimePool(effect.m_oEffectorPool);
    m_oEmitters.SyncRuntimePool(effect.m_oEmitterPool);
    m_oRenderers.SyncRuntimePool(effect.m_oRendererPool);
}

// ---- effect -------------------------------------------------------------------------------------

qC3dTrailEffect::qC3dTrailEffect()
{
    m_oGraphic.SetOwner(this, GetStaticMetaClass());
}

// The effect leaves the step list and the scene graph before the pools are emptied, so neither can
// reach a runtime that is gone. The second _Unregister returns at once, as Detach has already done
// the work.
qC3dTrailEffect::~qC3dTrailEffect()
{
    Detach();
    _Unregister();
    m_oGraphic.Clear();
    m_oRendererPool.Clear();
    m_oEffectorPool.Clear();
    m_oEmitterPool.Clear();
}

// Playback ends before the pools change, because Stop works through the old emitters and
// renderers. The effect is attached again afterwards but not restarted: a playing effect stays
// stopped until the next Start. The settings must not be null.
void qC3dTrailEffect::_ApplySettings(qIRsSettings* settings)
{
    if (m_bRegistered)
        Stop(true);
    // Copied first, because Detach sets m_pAttachNode to null.
    qI3dGraphNode* node = m_pAttachNode;
    if (node)
        Detach();
    const auto* s = static_cast<const qC3dTrailEffectSetting*>(settings);
    s->m_oEffectors.SyncRuntimePool(m_oEffectorPool);
    s->m_oEmitters.SyncRuntimePool(m_oEmitterPool);
    s->m_oRenderers.SyncRuntimePool(m_oRendererPool);
    if (node)
        Attach(node);
}

// A null node is ignored and leaves the present attachment in place. Moving to another node goes
// through Detach, which drops the trails and leaves the step, so Start is needed again.
void qC3dTrailEffect::Attach(qI3dGraphNode* node)
{
    if (!node)
        return;
    if (m_pAttachNode)
        Detach();
    m_pAttachNode = node;
    const qC3dTrailEffectSetting* s = GetEffectSettings();
    qI3dGraphNode* parent = node;
    // Missing settings count as "World", the same as the default. A node outside a scene graph has
    // no root to offer and becomes the parent itself.
    if ((!s || s->m_eSimulationSpace == TrailSpace_World) && node->GetSceneGraph())
        parent = &node->GetSceneGraph()->GetRoot();
    parent->Attach3dObject(&m_oGraphic);
    // The graphic holds a plain pointer to this effect's own pool, which is why Detach clears it
    // before anything else.
    m_oGraphic.m_pRenderers = &m_oRendererPool;
}

void qC3dTrailEffect::Detach()
{
    m_oGraphic.m_pRenderers = nullptr;
    _Unregister();
    if (qI3dGraphNode* parent = m_oGraphic.GetNode())
        parent->Detach3dObject(&m_oGraphic);
    m_oGraphic.Clear();
    m_pAttachNode = nullptr;
}

// With the node at x = 10 and a point 1 unit along x from it, "World" stores 11 under the root,
// while "Local" stores 1 and lets the parent node add the 10. Using the node's matrix in "Local"
// as well would count it twice.
qCMatrix4 qC3dTrailEffect::_GetSimulationMatrix() const
{
    const qC3dTrailEffectSetting* s = GetEffectSettings();
    if ((s && s->m_eSimulationSpace == TrailSpace_Local) || !m_pAttachNode)
        return qCMatrix4::Identity;
    // Without this the matrix could still be the one from before the node's latest move.
    m_pAttachNode->UpdateTransformNow();
    return m_pAttachNode->GetWorldMatrix();
}

void qC3dTrailEffect::_BuildContext(qSTrailUpdateContext& context, const qCMatrix4& simulation)
{
    context.m_pScene = m_pScene;
    context.m_pGraphic = &m_oGraphic;
    // Only the address is kept, so the caller's matrix must live as long as the context; Start and
    // _Update hold both as locals.
    context.m_pSimulationMatrix = &simulation;
}

void qC3dTrailEffect::_BeginEmitterTrail(qI3dTrailEmitter& emitter, const qSTrailUpdateContext& context)
{
    emitter.BeginTrail(context);
    // An emitter may come back without an emit point, and then there is no head to stamp.
    if (!emitter.m_pEmitPoint)
        return;
    // Effectors write to the same head in pool order, so where two set the same value the later
    // one wins.
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
        if (qI3dTrailEffector* effector = m_oEffectorPool.Get(i); effector->m_bActive)
            effector->OnTrailBegin(emitter.m_pEmitPoint->m_oPoint, m_oGraphic.m_oTank);
}

// The emit point is handed back to the graphic before Reset, while the emitter still holds the
// pointer.
void qC3dTrailEffect::_EndEmitterTrail(qI3dTrailEmitter& emitter)
{
    if (emitter.m_pEmitPoint)
        m_oGraphic.ReleaseEmitPoint(emitter.m_pEmitPoint);
    emitter.Reset();
}

void qC3dTrailEffect::Start()
{
    const qC3dTrailEffectSetting* s = GetEffectSettings();
    u32* state = nullptr;
    // Reseeding at each start makes the random sequence repeat from one play to the next. With
    // seed 0 the pointer stays null, which selects the shared state.
    if (s && s->m_uRandomSeed != 0)
    {
        m_uRandomState = s->m_uRandomSeed * kRandomMultiplier + kRandomIncrement;
        // Emitters and effectors all draw from this one state, so adding, removing or reordering
        // them can change the numbers the others get.
        state = &m_uRandomState;
    }
    const qCMatrix4 simulation = _GetSimulationMatrix();
    qSTrailUpdateContext context;
    _BuildContext(context, simulation);
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
    {
        qI3dTrailEmitter* emitter = m_oEmitterPool.Get(i);
        emitter->SetRandomState(state);
        if (emitter->IsActive())
            _BeginEmitterTrail(*emitter, context);
    }
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
        m_oEffectorPool.Get(i)->SetRandomState(state);
    for (u32 i = 0; i < m_oRendererPool.GetCount(); ++i)
        m_oRendererPool.Get(i)->Start();
    _Register();
}

void qC3dTrailEffect::Stop(bool immediate)
{
    if (immediate)
    {
        for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
            m_oEmitterPool.Get(i)->Reset();
        m_oGraphic.Clear();
        _Unregister();
    }
    else
    {
        // The effect stays registered on this path: _Update keeps running until every active
        // emitter reports that it is finished, and then calls Stop(true).
        for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        {
            qI3dTrailEmitter* emitter = m_oEmitterPool.Get(i);
            emitter->RequestStop();
            _EndEmitterTrail(*emitter);
        }
    }
    for (u32 i = 0; i < m_oRendererPool.GetCount(); ++i)
        m_oRendererPool.Get(i)->Stop(immediate);
}

bool TrailDebugDrawWanted(u32 options)
{
    // Tests one bit, so options of 3 force drawing and options of 1 do not. Without the bit, a
    // missing flags instance counts as off.
    if (options & kTrailDebugDrawForced)
        return true;
    const qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
    return flags && flags->IsFlagRegistered(qDebugDrawFlagId::Fx) && flags->IsFlagActive(qDebugDrawFlagId::Fx);
}

void qC3dTrailEffectSetting::DebugDraw(const qCMatrix4& m, qCImRenderer& renderer, u32 options) const
{
    if (!TrailDebugDrawWanted(options))
        return;
    m_oEffectors.DebugDraw(m, renderer);
    m_oEmitters.DebugDraw(m, renderer);
    m_oRenderers.DebugDraw(m, renderer, options);
}

void qC3dTrailEffect::DebugDraw(qCImRenderer& renderer, u32 options)
{
    const qI3dGraphNode* node = m_oGraphic.GetNode();
    if (!TrailDebugDrawWanted(options) || !node || !m_oGraphic.GetLocalBox().IsValid())
        return;
    const qCMatrix4 simulation = _GetSimulationMatrix();
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        if (qI3dTrailEmitter* emitter = m_oEmitterPool.Get(i); emitter->IsActive())
            emitter->DebugDraw(renderer, options, node, simulation);
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
        if (qI3dTrailEffector* effector = m_oEffectorPool.Get(i); effector->m_bActive)
            effector->DebugDraw(renderer, options, node, simulation);
    for (u32 i = 0; i < m_oRendererPool.GetCount(); ++i)
    {
        qI3dTrailRenderer* trailRenderer = m_oRendererPool.Get(i);
        // The enabled flag is read from the settings at each use, so a change shows without
        // synchronising the pools; emitters and effectors are checked through their runtimes
        // instead.
        const auto* rs = static_cast<const qI3dTrailRendererSetting*>(trailRenderer->GetSettings());
        if (rs && rs->m_bEnabled)
            trailRenderer->DebugDraw(renderer, options, node, simulation);
    }
}

// Inactive emitters and effectors are asked as well, renderers are not, and empty pools give true.
bool qC3dTrailEffect::CanFinish() const
{
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        if (!m_oEmitterPool.Get(i)->CanFinish())
            return false;
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
        if (!m_oEffectorPool.Get(i)->CanFinish())
            return false;
    return true;
}

bool qC3dTrailEffect::Traverse(qIRsRuntimeTraverser& traverser) const
{
    return m_oEffectorPool.Traverse(traverser) && m_oEmitterPool.Traverse(traverser);
}

void qC3dTrailEffect::_UpdateStep(const qSTime& time)
{
    // A paused effect still runs the whole update with no time passing, so the node's matrix, the
    // renderers and the bounds stay current.
    _Update(m_bPaused ? qSTime{} : time);
}

void qC3dTrailEffect::_Update(const qSTime& time)
{
    const qC3dTrailEffectSetting* s = GetEffectSettings();
    const qCMatrix4 simulation = _GetSimulationMatrix();
    qSTrailUpdateContext context;
    _BuildContext(context, simulation);
    m_oGraphic.UpdateNodeCallback(time);

    const qCVec2 thresholds = s ? s->m_v2SpeedThresholds : qCVec2(1.0f, 5.0f);
    bool allDone = true;
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
    {
        qI3dTrailEmitter* emitter = m_oEmitterPool.Get(i);
        // Inactive emitters do not hold the effect open: if none is active, allDone stays true and
        // the effect stops at the end of this update.
        if (!emitter->IsActive())
            continue;
        emitter->Update(context, time);
        // After a stop request, speed no longer begins or ends trails. Before it, the gap between
        // the thresholds prevents flicker: with 1 and 5, a speed of 3 changes nothing, 0.5 ends an
        // emitting trail, and a new one waits for more than 5.
        if (!emitter->m_bStopRequested)
        {
            const f32 speed = emitter->GetSpeed();
            if (speed < thresholds.m_fX && emitter->m_bEmitting)
                _EndEmitterTrail(*emitter);
            else if (speed > thresholds.m_fY && !emitter->m_bEmitting)
                _BeginEmitterTrail(*emitter, context);
        }
        if (!emitter->IsFinished())
            allDone = false;
    }
    // Runs after the emitters, so trails begun in this frame are included.
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
        if (qI3dTrailEffector* effector = m_oEffectorPool.Get(i); effector->m_bActive)
            effector->Update(context, time);
    for (u32 i = 0; i < m_oRendererPool.GetCount(); ++i)
    {
        qI3dTrailRenderer* renderer = m_oRendererPool.Get(i);
        const auto* rs = static_cast<const qI3dTrailRendererSetting*>(renderer->GetSettings());
        if (rs && rs->m_bEnabled)
            renderer->Update(context, time.m_fElapsed);
    }
    // Comes after all the stages that may move or resize points.
    m_oGraphic.RefreshBounds();
    // Left to the end because it clears the graphic that the loops above work on and takes the
    // effect out of the step that is calling it.
    if (allDone)
        Stop(true);
}

// Does nothing when already registered, so a repeated Start adds no second entry. Without a scene
// graph the effect stays unregistered and IsPlaying remains false.
void qC3dTrailEffect::_Register()
{
    if (m_bRegistered)
        return;
    qI3dGraphNode* node = m_oGraphic.GetNode();
    qCSceneGraph* graph = node ? node->GetSceneGraph() : nullptr;
    if (!graph)
        return;
    graph->GetLocalSteps().AddToArrayStep<TrailEffectStep>(this, {kStepPriority, kStepTypeId, false, 1});
    // Remembered so that _Unregister goes to the graph that was joined, wherever the graphic hangs
    // by then; the priority and type id there must equal those used here.
    m_pStepGraph = graph;
    m_bRegistered = true;
}

void qC3dTrailEffect::_Unregister()
{
    if (!m_bRegistered)
        return;
    if (m_pStepGraph)
        m_pStepGraph->GetLocalSteps().RemoveFromArrayStep(this, {kStepPriority, kStepTypeId});
    m_pStepGraph = nullptr;
    m_bRegistered = false;
}
