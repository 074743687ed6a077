/*
 * Loads and saves a particle effect's settings and runs the effect from them. The settings groups
 * are matched to pools of emitter, effector and renderer runtimes, which work on one particle tank
 * in the holder. Attach hangs the holder into the scene graph and has to come first, because
 * registration does nothing without a graph. Start, EmitNow or SetEmitting then registers a step
 * that emits, updates effectors, ages the tank, updates renderers and refreshes the bounds. The
 * step removes itself once emission is off and the tank is empty.
 */
#include "effects/particles/ParticleEffect.h"

#include "effects/framework/VisualEffect.h"
#include "kernel/serialize/Serializer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/ResourceDatabase.h"

#include <algorithm>

namespace
{
using ParticleStep = qCTArrayScheduleStep<qC3dParticleEffect, &qC3dParticleEffect::_UpdateStep>;

void FillEffectSetting(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Particle setting"_qs);
    metaClass->SetVersion(qC3dParticleEffectSetting::kVersionMajor, qC3dParticleEffectSetting::kVersionMinor);
}

void FillSimulationSpace(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {ParticleSpace_World, "World", nullptr},
        {ParticleSpace_Local, "Local", nullptr},
    };
    FillEnumMetaClass(meta, "qS3dParticleEffectSimulationSpace", "3d Particle Effect Simulation Space", kValues,
                      ParticleSpace_Count);
}
} // namespace

Q_META_ENUM_REGISTER(qS3dParticleEffectSimulationSpace, &FillSimulationSpace)
Q_META_CLASS_REGISTER(qCParticleEmittersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillEmittersGroupClass)
Q_META_CLASS_REGISTER(qCParticleModifiersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillEffectorsGroupClass)
Q_META_CLASS_REGISTER(qCParticleRenderersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillRenderersGroupClass)
Q_META_CLASS_REGISTER(qC3dParticleEffectSetting, qIRsSettings, MetaClassOption_NoCopy, &FillEffectSetting)
Q_META_CLASS_REGISTER(qC3dParticleEffect, qIRsRuntime, MetaClassOption_NoCopy, nullptr)

// ---- settings ---------------------------------------------------------------------------------

bool qC3dParticleEffectSetting::Serialize(qISerializer& s)
{
    // Written in the layout of the version the meta class carries.
    const bool saving = s.IsSaving();
    // The minor version decides which fields are in the stream, and the order of the calls below
    // is the file layout. A minor 3 file holds the three groups, the pre-warm flag and the seed;
    // it gets local space and leaves m_bBatchable as it was. A minor 8 file adds the space as an
    // integer and the batching flag.
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    if (minor == 0)
    {
        bool dropped = false;
        if (!s.SerializeBool(dropped, nullptr))
            return false;
    }
    if (!s.SerializeObject(m_oEffectors, nullptr) || !s.SerializeObject(m_oEmitters, nullptr) ||
        !s.SerializeObject(m_oRenderers, nullptr))
        return false;
    if (minor > 1 && !s.SerializeBool(m_bPreWarm, nullptr))
        return false;
    if (minor > 2 && !s.SerializeUInt(m_uRandomSeed, nullptr))
        return false;
    if (minor < 5)
    {
        bool local = true; // files before the stored flag simulate locally
        if (minor == 4 && !s.SerializeBool(local, nullptr))
            return false;
        if (!saving)
            m_eSimulationSpace = local ? ParticleSpace_Local : ParticleSpace_World;
    }
    else
    {
        i32 space = i32(m_eSimulationSpace);
        if (!s.SerializeInt(space, nullptr))
            return false;
        // The unsigned cast also catches negative values: -1 becomes 4294967295. A rejected value
        // never reaches m_eSimulationSpace.
        if (u32(space) >= ParticleSpace_Count)
        {
            s.ReportError("qC3dParticleEffectSetting: simulation space %d is neither World (0) nor Local (1)", space);
            return false;
        }
        m_eSimulationSpace = u32(space);
    }
    // Minor-6 files hold the flag only under the other product line's resource roots; elsewhere a
    // minor-6 file keeps the default.
    if ((minor > 6 || (minor == 6 && IsOtherProductLineRoot(GetResourceRoot()))) &&
        !s.SerializeBool(m_bBatchable, nullptr))
        return false;
    if (minor == 7)
    {
        // Only minor 7 carries these three floats. They are consumed so that whatever follows in
        // the stream is read from the right place.
        f32 dropped[3] = {0.0f, 0.0f, 0.0f};
        for (f32& f : dropped)
            if (!s.SerializeFloat(f, nullptr))
                return false;
    }
    return true;
}

void qC3dParticleEffectSetting::CreateDefaultContent()
{
    // Made through their classes: the groups free what they own through the memory manager.
    m_oEmitters.AddSettings(static_cast<qC3dParticleEmitterSettings*>(
        qC3dParticleEmitterSettings::GetStaticMetaClass()->CreateInstance()));
    auto* billboard = static_cast<qI3dBillboardParticleRendererSettings*>(
        qI3dBillboardParticleRendererSettings::GetStaticMetaClass()->CreateInstance());
    billboard->m_oMaterial.Set("samples"_qs, "Materials\\default_particle.mat.ot"_qs);
    const u32 flags = 5; // GPU object at once, CPU data kept
    billboard->m_oMaterial.Resolve(&flags);
    m_oRenderers.AddSettings(billboard);
}

qIMetaClass* qC3dParticleEffectSetting::GetRuntimeMetaClass() const
{
    return qC3dParticleEffect::GetStaticMetaClass();
}

void qC3dParticleEffectSetting::ApplyTo(qC3dParticleEffect& effect)
{
    effect.SetSettings(this);
    SyncParticlePools(*this, effect);
}

// Starts from the largest emitter size, or 0 without emitters, and hands the result from one
// effector to the next and then through the renderers. Order counts: if one doubles and the next
// adds 1, a size of 2 becomes 5, the other way round 6. Attach uses the result as the tank's
// margin.
f32 qC3dParticleEffectSetting::GetMaxParticleSize() const
{
    f32 size = 0.0f;
    for (qIRsSettings* e : m_oEmitters.m_vpSettings)
        size = std::max(size, static_cast<const qI3dParticleEmitterSetting*>(e)->GetMaxParticleSize());
    for (qIRsSettings* e : m_oEffectors.m_vpSettings)
        size = static_cast<const qI3dParticleEffectorSetting*>(e)->AdjustMaxParticleSize(size);
    for (qIRsSettings* r : m_oRenderers.m_vpSettings)
        size = static_cast<const qI3dParticleRendererSetting*>(r)->AdjustMaxParticleSize(size);
    return size;
}

void qC3dParticleEffectSetting::GetBounds(const qCMatrix4& m, qCOBox3& out) const
{
    const auto& emitters = m_oEmitters.m_vpSettings;
    if (emitters.GetCount() == 1)
    {
        out = qCOBox3(m, qCBox3::Empty);
        static_cast<const qI3dParticleEmitterSetting*>(emitters[0])->GetBounds(m, out.m_m4Transform, out.m_b3Box);
        return;
    }
    // Boxes can only be united in one common frame, so each is first made axis-aligned under m.
    // That can enlarge it: a unit square turned by 45 degrees needs a side of about 1.41. With no
    // emitters the result is an empty box at the identity.
    qCBox3 united = qCBox3::Empty;
    for (const qIRsSettings* e : emitters)
    {
        qCMatrix4 answerMatrix = qCMatrix4::Identity;
        qCBox3 answer = qCBox3::Empty;
        static_cast<const qI3dParticleEmitterSetting*>(e)->GetBounds(qCMatrix4::Identity, answerMatrix, answer);
        if (!answer.IsValid())
            continue; // an emitter without a box adds nothing
        qCBox3 carried;
        carried.SetTransformed(m, answer);
        united.ExtendByBox(carried);
    }
    out = qCOBox3(qCMatrix4::Identity, united);
}

// ---- runtime ----------------------------------------------------------------------------------

qC3dParticleEffect::qC3dParticleEffect()
{
    m_oHolder.SetOwner(this, GetStaticMetaClass());
}

// The graph's step was given a pointer to this effect, so it is removed before the pools it runs
// on are emptied.
qC3dParticleEffect::~qC3dParticleEffect()
{
    _UnregisterUpdate();
    m_oRendererPool.Clear();
    m_oEffectorPool.Clear();
    m_oEmitterPool.Clear();
}

void qC3dParticleEffectSetting::DebugDraw(const qCMatrix4& m, qCImRenderer& renderer, u32 view) const
{
    for (u32 i = 0; i < m_oEffectors.GetCount(); ++i)
        if (const auto* effector = static_cast<const qI3dParticleEffectorSetting*>(m_oEffectors.GetSettings(i)))
            effector->DebugDraw(m, renderer, view);
    for (u32 i = 0; i < m_oEmitters.GetCount(); ++i)
        if (const auto* emitter = static_cast<const qI3dParticleEmitterSetting*>(m_oEmitters.GetSettings(i)))
            emitter->DebugDraw(m, renderer, view);
    for (u32 i = 0; i < m_oRenderers.GetCount(); ++i)
        if (const auto* particleRenderer = static_cast<const qI3dParticleRendererSetting*>(m_oRenderers.GetSettings(i)))
            particleRenderer->DebugDraw(m, renderer, view);
}

void qC3dParticleEffect::DebugDraw(qCImRenderer& renderer, u32 view)
{
    const qI3dGraphNode* parent = m_oHolder.GetNode();
    if (!parent)
        return;
    qCMatrix4 simulation;
    GetSimulationMatrix(simulation);
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        if (qI3dParticleEmitter* emitter = m_oEmitterPool.Get(i); emitter->m_bEnabled)
            emitter->DebugDraw(renderer, view, parent, simulation);
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
        if (qI3dParticleEffector* effector = m_oEffectorPool.Get(i); effector->m_bEnabled)
            effector->DebugDraw(renderer, view, parent, simulation);
    for (u32 i = 0; i < m_oRendererPool.GetCount(); ++i)
        if (qI3dParticleRenderer* particleRenderer = m_oRendererPool.Get(i); particleRenderer->m_bEnabled)
            particleRenderer->DebugDraw(renderer, view, parent);
}

// Bridges the node's space and the space the holder hangs in. In world space the holder hangs
// under the scene's root, so the node's world matrix has to be supplied here. In local space it
// hangs under the node, which already brings that matrix, and the identity avoids applying it
// twice.
void qC3dParticleEffect::GetSimulationMatrix(qCMatrix4& out) const
{
    const qC3dParticleEffectSetting* s = GetEffectSettings();
    if (s && s->m_eSimulationSpace == ParticleSpace_World && m_pNode)
        out = m_pNode->GetWorldMatrix();
    else
        out = qCMatrix4::Identity;
}

void qC3dParticleEffect::_BuildEmitContext(qSParticleEmitContext& context, const qSTime& time) const
{
    context.m_oTime = time;
    context.m_pHolder = const_cast<qCPartHolder3dObject*>(&m_oHolder);
    GetSimulationMatrix(context.m_mSimulation);
}

// Effectors run in pool order over all new particles, so where two of them set the same value, the
// later one wins.
void qC3dParticleEffect::_InitNewParticles(const qCTVector<u32>& indices)
{
    qCParticleTank& tank = *m_oHolder.GetTank();
    for (u32 e = 0; e < m_oEffectorPool.GetCount(); ++e)
    {
        qI3dParticleEffector* effector = m_oEffectorPool.Get(e);
        if (!effector->m_bEnabled)
            continue;
        for (u32 index : indices)
            effector->InitParticle(tank.m_vParticles[index]);
    }
}

// With all false, only emitters set to continuous emission run, as in the frame step; with all
// true the others emit too, as in EmitNow. The emitters are handed one index list, so the
// effectors initialise the new particles in a single pass afterwards.
void qC3dParticleEffect::_Emit(const qSTime& time, bool all)
{
    const qC3dParticleEffectSetting* s = GetEffectSettings();
    if (!s)
        return;
    qSParticleEmitContext context;
    _BuildEmitContext(context, time);
    qCTVector<u32> indices;
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
    {
        qI3dParticleEmitter* emitter = m_oEmitterPool.Get(i);
        const qI3dParticleEmitterSetting* es = emitter->GetEmitterSettings();
        if (emitter->m_bEnabled && es && (all || es->m_bContinuousEmission))
            emitter->Emit(context, indices);
    }
    _InitNewParticles(indices);
}

// Registration returns at once when the step is already in place, which is the case for calls from
// the frame step and from pre-warm.
void qC3dParticleEffect::_EmitStep(const qSTime& time)
{
    _Emit(time, false);
    _RegisterUpdate(time);
}

void qC3dParticleEffect::_EmitAll(const qSTime& time)
{
    _Emit(time, true);
    _RefreshHolderBox();
}

void qC3dParticleEffect::_RefreshHolderBox()
{
    m_oHolder.RefreshBounds();
}

// Runs one frame in a fixed order. Effectors see the ages from before this frame's time is added,
// while renderers work on the tank after ageing. Pre-warm uses the same path as the frame step.
void qC3dParticleEffect::_Simulate(const qSTime& time)
{
    const qC3dParticleEffectSetting* s = GetEffectSettings();
    qCParticleTank& tank = *m_oHolder.GetTank();
    // Both factors go back to 1 first, so nothing done to them in the previous frame carries over
    // into this one.
    for (u32 i = 0; i < tank.GetCount() && i < tank.GetSlotCount(); ++i)
        tank.m_vParticles[i].m_afFrameFactor[0] = tank.m_vParticles[i].m_afFrameFactor[1] = 1.0f;
    qSParticleUpdateContext context;
    context.m_pUser = m_pUser;
    context.m_pScene = m_pScene;
    context.m_pTank = &tank;
    context.m_pHolder = &m_oHolder;
    GetSimulationMatrix(context.m_mSimulation);
    context.m_mTransform = m_mTransform;
    context.m_oParentColor = m_oParentColor;
    context.m_v3ParentVelocity = m_v3ParentVelocity;
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
        if (m_oEffectorPool.Get(i)->m_bEnabled)
            m_oEffectorPool.Get(i)->Update(context, time);
    if (tank.GetCount() != 0)
        tank.Age(time.m_fElapsed);
    // Pre-warm rules out batching even when the settings allow it. Renderers get the flag before
    // Update so that they see the current value.
    const bool batchable = s && !s->m_bPreWarm && s->m_bBatchable;
    for (u32 i = 0; i < m_oRendererPool.GetCount(); ++i)
    {
        qI3dParticleRenderer* renderer = m_oRendererPool.Get(i);
        renderer->m_bBatchable = batchable;
        if (renderer->m_bEnabled)
            renderer->Update(context, time);
    }
    // The effect goes idle once nothing lives and nothing more will be emitted. While emission is
    // on, an empty tank is not the end, since a later step may fill it. Start, EmitNow or
    // SetEmitting(true) brings the step back.
    if (tank.GetCount() == 0 && !m_bEmitting)
    {
        ResetAll(true);
        _UnregisterUpdate();
    }
    _RefreshHolderBox();
}

void qC3dParticleEffect::_UpdateStep(const qSTime& t)
{
    // Pausing keeps the step registered: effectors and renderers still update, but with a zero
    // time.
    const qSTime time = m_bPaused ? qSTime{} : t;
    if (m_bEmitting)
        _EmitStep(time);
    _Simulate(time);
}

void qC3dParticleEffect::_RegisterUpdate(const qSTime& time)
{
    if (m_bRegistered)
        return;
    qI3dGraphNode* node = m_oHolder.GetNode();
    qCSceneGraph* graph = node ? node->GetSceneGraph() : nullptr;
    if (!graph)
        return;
    graph->GetLocalSteps().AddToArrayStep<ParticleStep>(this, {kStepPriority, kStepTypeId, false, 1});
    // Remembered because the step must be removed from this same graph, wherever the holder hangs
    // by then.
    m_pStepGraph = graph;
    // Set before pre-warm, whose emission steps call this method again; without the flag they
    // would add a second step and begin another pre-warm.
    m_bRegistered = true;
    const qC3dParticleEffectSetting* s = GetEffectSettings();
    if (s && s->m_bPreWarm)
        _PreWarm(time);
}

void qC3dParticleEffect::_UnregisterUpdate()
{
    if (!m_bRegistered)
        return;
    if (m_pStepGraph)
        m_pStepGraph->GetLocalSteps().RemoveFromArrayStep(this, {kStepPriority, kStepTypeId});
    m_pStepGraph = nullptr;
    m_bRegistered = false;
}

// Runs the effect ahead in steps of 1/15 s. The span is the longest mean lifetime among the
// emitters that count: lifetimes from 1 to 3 s give 2 s, about 30 steps, with the clock starting 2
// s before time.m_fTotal. A partial step is run in full, so 0.1 s takes two steps. If no emitter
// counts, nothing is run.
void qC3dParticleEffect::_PreWarm(const qSTime& time)
{
    const qC3dParticleEffectSetting* s = GetEffectSettings();
    if (!s)
        return;
    f32 duration = 0.0f;
    for (qIRsSettings* e : s->m_oEmitters.m_vpSettings)
    {
        const auto* es = static_cast<const qI3dParticleEmitterSetting*>(e);
        if (es->m_bCountsForPreWarm)
            duration = std::max(duration, (es->m_v2LifeTime.m_fX + es->m_v2LifeTime.m_fY) / 2.0f);
    }
    qSTime step{kPreWarmStep, time.m_fTotal - duration};
    while (duration > 0.0f)
    {
        if (m_bEmitting)
            _EmitStep(step);
        _Simulate(step);
        m_oHolder.GetTank()->Age(step.m_fElapsed);
        step.m_fTotal += kPreWarmStep;
        duration -= kPreWarmStep;
    }
}

void qC3dParticleEffect::Start(const qSTime& t)
{
    const qC3dParticleEffectSetting* s = GetEffectSettings();
    // Set afresh on each Start, so a fixed seed begins from the same state every time. The product
    // wraps at 32 bits.
    if (s && s->m_uRandomSeed != 0)
        m_uSeed = s->m_uRandomSeed * kRandomMultiplier + kRandomIncrement;
    // Null: each runtime takes the shared state of its kind.
    u32* own = s && s->m_uRandomSeed != 0 ? &m_uSeed : nullptr;
    // With a seed of their own, all emitters and effectors are given the same state, so adding or
    // reordering one can change the numbers the others draw. This has to precede the bursts below.
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        m_oEmitterPool.Get(i)->SetRandomState(own);
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
        m_oEffectorPool.Get(i)->SetRandomState(own);
    qSParticleEmitContext context;
    _BuildEmitContext(context, t);
    qCTVector<u32> indices;
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        if (m_oEmitterPool.Get(i)->m_bEnabled)
            m_oEmitterPool.Get(i)->EmitBurst(context, indices);
    _InitNewParticles(indices);
    // Registered last, so that a pre-warm finds the burst's particles already in the tank.
    _RegisterUpdate(t);
}

void qC3dParticleEffect::EmitNow(const qSTime& t)
{
    _EmitAll(t);
    _RegisterUpdate(t);
}

void qC3dParticleEffect::ResetAll(bool clear)
{
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
        m_oEmitterPool.Get(i)->Reset(clear);
    for (u32 i = 0; i < m_oEffectorPool.GetCount(); ++i)
        m_oEffectorPool.Get(i)->Reset(clear);
    for (u32 i = 0; i < m_oRendererPool.GetCount(); ++i)
        m_oRendererPool.Get(i)->Reset(clear);
}

// With clear false, living particles stay and the step simulates them until the tank is empty.
// With clear true the step is not removed here either; the next _Simulate finds the empty tank and
// removes it.
void qC3dParticleEffect::Stop(bool clear)
{
    m_bEmitting = false;
    ResetAll(clear);
    if (clear)
    {
        m_oHolder.ClearParticles();
    }
}

// Switching off leaves the step registered so that existing particles can finish. Switching on
// without a scene graph only sets the flag; a later Start or EmitNow then has to register.
void qC3dParticleEffect::SetEmitting(bool on)
{
    if (on == m_bEmitting)
        return;
    m_bEmitting = on;
    if (on)
        _RegisterUpdate(qSTime{});
}

void qC3dParticleEffect::Attach(qI3dGraphNode* node)
{
    m_pNode = node;
    if (!node)
        return;
    const qC3dParticleEffectSetting* s = GetEffectSettings();
    qI3dGraphNode* parent = node;
    // Under the root, particles already emitted do not follow the node when it moves. A node that
    // is in no graph has no root to offer, so the holder hangs under the node itself.
    if (s && s->m_eSimulationSpace == ParticleSpace_World && node->GetSceneGraph())
        parent = &node->GetSceneGraph()->GetRoot();
    parent->Attach3dObject(&m_oHolder);
    if (s)
        m_oHolder.GetTank()->SetMargin(s->GetMaxParticleSize());
    _RefreshHolderBox();
    m_oHolder.SetRendererPool(&m_oRendererPool);
    m_oHolder.AddListener(this, &OnHolderDrew);
}

void qC3dParticleEffect::Detach()
{
    _UnregisterUpdate();
    m_oHolder.SetRendererPool(nullptr);
    m_oHolder.RemoveListener(this, &OnHolderDrew);
    // The parent may be the scene's root, so the holder is asked for it instead of using m_pNode.
    if (qI3dGraphNode* parent = m_oHolder.GetNode())
        parent->Detach3dObject(&m_oHolder);
    m_pNode = nullptr;
}

// Exchanges settings on a live effect. It detaches and attaches again because Attach picks the
// holder's parent and the tank's margin from the settings. The registered flag and the node are
// noted first, since unregistering and Detach clear them. The restart comes after Attach because
// registration needs the holder's graph. m_bEmitting is left alone, so continuous emission carries
// on.
void qC3dParticleEffect::_ApplySettings(qIRsSettings* settings)
{
    const bool registered = m_bRegistered;
    if (registered)
    {
        ResetAll(true);
        m_oHolder.ClearParticles();
        _UnregisterUpdate();
    }
    qI3dGraphNode* node = m_pNode;
    if (node)
        Detach();
    const auto* s = static_cast<const qC3dParticleEffectSetting*>(settings);
    SyncParticlePools(*s, *this);
    if (node)
        Attach(node);
    if (registered)
        Start(qSTime{});
}

// Disabled emitters and invalid boxes add nothing, so out may stay empty. Without a node the boxes
// are united untransformed.
void qC3dParticleEffect::GetBounds(qCBox3& out) const
{
    out = qCBox3::Empty;
    qCMatrix4 simulation;
    GetSimulationMatrix(simulation);
    const qCMatrix4& world = m_pNode ? m_pNode->GetWorldMatrix() : qCMatrix4::Identity;
    for (u32 i = 0; i < m_oEmitterPool.GetCount(); ++i)
    {
        const qI3dParticleEmitter* emitter = m_oEmitterPool.Get(i);
        if (!emitter->m_bEnabled)
            continue;
        qCBox3 local = qCBox3::Empty;
        emitter->GetLocalBounds(local, simulation);
        if (!local.IsValid())
            continue;
        qCBox3 box;
        box.SetTransformed(world, local);
        out.ExtendByBox(box);
    }
}

// The casts give the braced list one element type, as the three pools are different template
// types.
bool qC3dParticleEffect::ForEachRuntime(qIRsRuntimeTraverser& visitor) const
{
    for (const qCRsRuntimePool* pool :
         {static_cast<const qCRsRuntimePool*>(&m_oEffectorPool), static_cast<const qCRsRuntimePool*>(&m_oEmitterPool),
          static_cast<const qCRsRuntimePool*>(&m_oRendererPool)})
        if (!pool->Traverse(visitor))
            return false;
    return true;
}

void SyncParticlePools(const qC3dParticleEffectSetting& settings, qC3dParticleEffect& effect)
{
    settings.m_oEffectors.SyncRuntimePool(effect.m_oEffectorPool);
    settings.m_oEmitters.SyncRuntimePool(effect.m_oEmitterPool);
    settings.m_oRenderers.SyncRuntimePool(effect.m_oRendererPool);
}
