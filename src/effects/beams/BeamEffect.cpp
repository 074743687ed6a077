/*
 * Plays a beam effect by driving pools of emitters, effectors and renderers that share one graphic
 * object. Attach must come before Start, which seeds and starts the runtimes and joins the scene
 * graph's step. That step then calls _UpdateStep each frame, handing the runtimes the start and
 * target transforms through a context. The effect ends through Stop(true), called from outside or
 * by the update once the active effectors have finished. Changing settings takes it through stop,
 * detach, pool sync, attach and restart.
 */
#include "effects/beams/BeamEffect.h"

#include "effects/framework/VisualEffect.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "render/scenegraph/SceneGraph.h"

namespace
{
Q_RS_CLASS_FILL(FillBeamEffectSetting, "Beam setting", qC3dBeamEffectSetting::kVersionMajor,
                qC3dBeamEffectSetting::kVersionMinor)
} // namespace

Q_META_CLASS_REGISTER(qC3dBeamEffect, qIRsRuntime, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qC3dBeamEffectSetting, qIRsSettings, MetaClassOption_NoCopy, &FillBeamEffectSetting)

// ---- settings -----------------------------------------------------------------------------------

bool qC3dBeamEffectSetting::Serialize(qISerializer& s)
{
    // The calls below fix the stored order of the data, so reordering them breaks existing files.
    // The first failure ends the read.
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    if (!s.SerializeObject(m_oEffectors, nullptr) || !s.SerializeObject(m_oEmitters, nullptr) ||
        !s.SerializeObject(m_oRenderers, nullptr) || !s.SerializeUInt(m_uRandomSeed, nullptr))
        return false;
    // Minor 1 ends at the seed. Minor 0 has three more floats, which must be consumed so that
    // whatever follows is read from the right place.
    if (minor >= 1)
        return true;
    // Three values of older data, read and dropped.
    f32 dropped[3] = {0.0f, 0.0f, 0.0f};
    return s.SerializeFloat(dropped[0], nullptr) && s.SerializeFloat(dropped[1], nullptr) &&
           s.SerializeFloat(dropped[2], nullptr);
}

qIMetaClass* qC3dBeamEffectSetting::GetRuntimeMetaClass() const
{
    return qC3dBeamEffect::GetStaticMetaClass();
}

// ---- effect -------------------------------------------------------------------------------------

qC3dBeamEffect::qC3dBeamEffect()
{
    m_oGraphic.SetOwner(this, GetStaticMetaClass());
}

qC3dBeamEffect::~qC3dBeamEffect()
{
    // Detach goes through the emitter pool and the graphic object, so it runs before the pools are
    // cleared.
    Detach();
    m_oStep.Leave(this);
    m_oGraphic.ClearBeams();
    m_oRendererPool.Clear();
    m_oEffectorPool.Clear();
    m_oEmitterPool.Clear();
}

void qC3dBeamEffect::_ApplySettings(qIRsSettings* settings)
{
    // Both the playing state and the node are saved first: Stop leaves the step, which makes
    // IsPlaying false, and Detach clears m_pAttachNode.
    const bool wasRegistered = IsPlaying();
    if (wasRegistered)
        Stop(true);
    qI3dGraphNode* node = m_pAttachNode;
    if (node)
        Detach();
    const auto* s = static_cast<const qC3dBeamEffectSetting*>(settings);
    s->m_oEffectors.SyncRuntimePool(m_oEffectorPool);
    s->m_oEmitters.SyncRuntimePool(m_oEmitterPool);
    s->m_oRenderers.SyncRuntimePool(m_oRendererPool);
    if (node)
        Attach(node);
    // Attach refuses a node that is outside a scene graph and leaves m_pAttachNode null; the
    // effect then stays stopped.
    if (wasRegistered && m_pAttachNode)
        Start();
}

void qC3dBeamEffect::Attach(qI3dGraphNode* node)
{
    // Checked before the old attachment is dropped, so a refused node leaves the current one in
    // place.
    if (!node || !node->GetSceneGraph())
        return;
    if (m_pAttachNode)
        Detach();
    m_pAttachNode = node;
    m_oGraphic.SetRendererList(&m_oRendererPool);
    m_oGraphic.SetOwner(this, GetStaticMetaClass());
    node->GetSceneGraph()->GetRoot().Attach3dObject(&m_oGraphic);
}

void qC3dBeamEffect::Detach()
{
    // Leaving the step comes first, so the effect no longer counts as playing while its beams are
    // taken apart.
    m_oStep.Leave(this);
    if (qI3dGraphNode* parent = m_oGraphic.GetNode())
        parent->Detach3dObject(&m_oGraphic);
    m_oGraphic.SetRendererList(nullptr);
    // The emitters' beams go with the object's: none may keep its index.
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        m_oEmitterPool.Get(i)->Stop();
    m_oGraphic.ClearBeams();
    m_pAttachNode = nullptr;
}

// Gives identity while detached. Callers keep the result in a local and put its address in the
// context, so that pointer holds only for the duration of the call.
qCMatrix4 qC3dBeamEffect::_GetStartTransform() const
{
    if (!m_pAttachNode)
        return qCMatrix4::Identity;
    m_pAttachNode->UpdateTransformNow();
    return m_pAttachNode->GetWorldMatrix();
}

void qC3dBeamEffect::Start()
{
    // Attached effects only: the beams start at the attach node.
    if (!m_pAttachNode)
        return;
    const qC3dBeamEffectSetting* s = GetEffectSettings();
    u32* state = nullptr;
    if (s && s->m_uRandomSeed != 0)
    {
        // The same seed gives the same state at every start, so a replay begins from the same
        // random sequence.
        m_uRandomState = s->m_uRandomSeed * kRandomMultiplier + kRandomIncrement;
        state = &m_uRandomState;
    }
    // Emitters and effectors draw from one state through the same pointer, so the order in which
    // they draw affects the numbers each receives. Null is passed on as well, which replaces a
    // pointer set by an earlier seeded start.
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        m_oEmitterPool.Get(i)->SetRandomState(state);
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
        m_oEffectorPool.Get(i)->SetRandomState(state);

    const qCMatrix4 start = _GetStartTransform();
    qSBeamUpdateContext context;
    context.m_pGraphic = &m_oGraphic;
    context.m_pStart = &start;
    context.m_pTarget = &m_mTarget;
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        if (qI3dBeamEmitter* emitter = m_oEmitterPool.Get(i); emitter->IsActive())
            emitter->Start(context);
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
        if (qI3dBeamEffector* effector = m_oEffectorPool.Get(i); effector->IsActive())
            effector->Start();
    _Register();
}

// A soft stop only asks the effectors and returns with the step still joined; _Update later calls
// Stop(true) when they are done. Without effectors nothing could report an end, so the stop is
// immediate even if not asked to be.
void qC3dBeamEffect::Stop(bool immediate)
{
    if (!immediate && m_oEffectorPool.GetCount() > 0)
    {
        for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
            m_oEffectorPool.Get(i)->RequestStop();
        return;
    }
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        m_oEmitterPool.Get(i)->Stop();
    for (u32 i = 0; i < m_oRendererPool.GetCount(); ++i)
        m_oRendererPool.Get(i)->Stop(true);
    m_oGraphic.ClearBeams();
    m_oStep.Leave(this);
}

bool qC3dBeamEffect::Traverse(qIRsRuntimeTraverser& traverser) const
{
    return m_oEffectorPool.Traverse(traverser) && m_oEmitterPool.Traverse(traverser);
}

void qC3dBeamEffect::DebugDraw(qCImRenderer& renderer, u32 options)
{
    // With bit 0x2 set the flag lookup is skipped. Otherwise the flag must be both registered and
    // active, and having no flags instance means no drawing.
    if ((options & kDebugDrawForced) == 0)
    {
        const qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
        if (!flags || !flags->IsFlagRegistered(kFxDebugDrawFlagId) || !flags->IsFlagActive(kFxDebugDrawFlagId))
            return;
    }
    const qI3dGraphNode* node = m_oGraphic.GetNode();
    if (!node || !m_oGraphic.GetLocalBox().IsValid())
        return;
    const qCMatrix4 start = _GetStartTransform();
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        if (qI3dBeamEmitter* emitter = m_oEmitterPool.Get(i); emitter->IsActive())
            emitter->DebugDraw(renderer, options, node, start);
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
        if (qI3dBeamEffector* effector = m_oEffectorPool.Get(i); effector->IsActive())
            effector->DebugDraw(renderer, options, node, start);
    for (u32 i = 0; i < m_oRendererPool.GetCount(); ++i)
        if (qI3dBeamRenderer* beamRenderer = m_oRendererPool.Get(i); beamRenderer->IsActive())
            beamRenderer->DebugDraw(renderer, options, node, start);
}

void qC3dBeamEffect::_UpdateStep(const qSTime& time)
{
    // A paused effect still runs its whole update, so its runtimes keep receiving the current
    // start and target transforms.
    _Update(m_bPaused ? qSTime{} : time);
}

// Emitters run first, before BeginUpdate, so that effectors and then renderers work on this
// frame's beams. EndUpdate closes the graphic's update before the effect may end.
void qC3dBeamEffect::_Update(const qSTime& time)
{
    const qCMatrix4 start = _GetStartTransform();
    qSBeamUpdateContext context;
    context.m_pScene = m_pScene;
    context.m_pGraphic = &m_oGraphic;
    context.m_pStart = &start;
    context.m_pTarget = &m_mTarget;
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        if (qI3dBeamEmitter* emitter = m_oEmitterPool.Get(i); emitter->IsActive())
            emitter->Update(context, time);
    const bool hasEffectors = m_oEffectorPool.GetCount() > 0;
    m_oGraphic.BeginUpdate();
    // Inactive effectors do not count: with one active effector finished and another still running
    // the result is false, while a pool holding only inactive ones leaves it true.
    bool allFinished = true;
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
    {
        qI3dBeamEffector* effector = m_oEffectorPool.Get(i);
        if (!effector->IsActive())
            continue;
        effector->Update(context, time);
        // IsFinished stands first so that it is called for each active effector, even after one
        // has answered false.
        allFinished = effector->IsFinished() && allFinished;
    }
    for (u32 i = 0; i < m_oRendererPool.GetCount(); ++i)
        if (qI3dBeamRenderer* renderer = m_oRendererPool.Get(i); renderer->IsActive())
            renderer->Update(context, time);
    m_oGraphic.EndUpdate();
    // The hasEffectors test is needed because allFinished stays true when the pool is empty, which
    // would end such an effect on its first update. Stop also frees the beams, so it comes after
    // the renderers have used them.
    if (hasEffectors && allFinished)
        Stop(true);
}

void qC3dBeamEffect::_Register()
{
    // The graph is taken from the graphic object's node, the scene root, and not from the attach
    // node. If there is no graph the step is not joined and IsPlaying does not become true.
    qI3dGraphNode* node = m_oGraphic.GetNode();
    if (qCSceneGraph* graph = node ? node->GetSceneGraph() : nullptr)
        m_oStep.Join(&graph->GetLocalSteps(), this);
}
