/*
 * Plays composite visual effects: settings are copied into an effect, whose own timeline then
 * drives its runtimes, and a pool reuses effects between spawns. Setup matches the runtimes to the
 * settings' entries, and ApplyTo copies the timeline and binds its blocs. Start joins the scene
 * graph's step, which calls _UpdateCallback until the timeline stops. Stop and the timeline's own
 * end both go through Finish, which leaves the step and calls the finished listeners. SetScene has
 * to come before Attach, because Attach finds the scene's effect list through the scene stored in
 * the timeline. Effects and pool only point to the settings, so those must outlive the link.
 */
#include "effects/scheduled/ScheduledVfx.h"

#include "effects/particles/VisualEffectParticle.h"
#include "effects/scheduled/ScheduledVfxSceneContext.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_framework/StickTimeBloc.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "render/scenegraph/SceneGraph.h"

namespace
{
// Read when settings are constructed and in InitDefault. Changing it later leaves existing
// settings as they are.
bool gbDefaultLoop = false;
} // namespace

void SetScheduledVfxDefaultLoop(bool loop)
{
    gbDefaultLoop = loop;
}

bool GetScheduledVfxDefaultLoop()
{
    return gbDefaultLoop;
}

void qCScheduledVfxSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCScheduledVfxSettings;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Scheduled VFX Settings"_qs);
    if (auto* setting = Q_META_ATTRIBUTE(meta, C, m_oSetting, 0x7AEF777u))
        setting->SetLabel("VFX"_qs);
    if (auto* cine = Q_META_ATTRIBUTE(meta, C, m_oCine, 0x7AEF778u))
        cine->SetLabel("Scheduling"_qs);
    if (auto* loop = Q_META_ATTRIBUTE(meta, C, m_bLoop, 0x7AEF779u))
        loop->SetLabel("Loop"_qs);
    Q_META_ATTRIBUTE(meta, C, m_fRandBetweenLoop, 0xF975DAAu);
}

Q_META_CLASS_REGISTER(qCScheduledVfxSettings, qISerializable, MetaClassOption_NoCopy,
                      &qCScheduledVfxSettings::_RegisterMembers)
Q_META_CLASS_REGISTER(qCScheduledVfx, qCNullClass, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCScheduledVfxPool, qCNullClass, MetaClassOption_NoCopy, nullptr)
// A spawn's record: named to the registry, never made through it (no default).
Q_META_CLASS_REGISTER(qCScheduledVfxParam, qCNullClass, MetaClassOption_ValueType, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCScheduledVfxSettings::qCScheduledVfxSettings() : m_bLoop(gbDefaultLoop) {}

// The order of the fields is the data format. Each later field is guarded by the minor version
// that introduced it: 1.0 data end after the timeline, 1.1 data add the loop flag, and 1.2 data
// add the random range. A field the data lack keeps the value it had before the call, so a new
// field needs a higher kVersionMinor and its own test at the end.
bool qCScheduledVfxSettings::Serialize(qISerializer& s)
{
    if (!s.SerializeObject(m_oSetting, "") || !s.SerializeObject(m_oCine, ""))
        return false;
    const u32 minor = GetEffectClassMinor(s, s_pMetaClass);
    if (minor >= 1 && !s.SerializeBool(m_bLoop, ""))
        return false;
    return minor < 2 || s.SerializeFloat(m_fRandBetweenLoop, "");
}

i32 qCScheduledVfxSettings::FindEntry(const qCTStringRef<qChar>& name) const
{
    if (name.GetLength() == 0)
        return -1;
    for (u32 i = 0; i < m_oSetting.GetCount(); ++i)
    {
        const auto* entry = static_cast<const qIVisualEffectSetting*>(m_oSetting.GetSettings(i));
        if (entry && entry->m_sName == name)
            return i32(i);
    }
    return -1;
}

// Expects the effect's runtime pool to be in step with m_oSetting already, which Setup sees to: a
// runtime missing from the pool at this point is bound as null.
void qCScheduledVfxSettings::ApplyTo(qCScheduledVfx& effect, i32 loopMode) const
{
    qCCinematic& cine = effect.GetCinematic();
    // The old blocs are deactivated before the copy replaces them, and the new ones are activated
    // only once they are in place.
    cine.Deactivate();
    cine.CopyFrom(m_oCine);
    cine.Activate();
    effect.m_bLoop = m_bLoop;
    // Only modes 0 and 1 override the flag. With m_bLoop true, mode 0 gives false, while mode 2 or
    // any other value leaves it true.
    if (loopMode == qCScheduledVfx::Loop_Off || loopMode == qCScheduledVfx::Loop_On)
        effect.m_bLoop = loopMode == qCScheduledVfx::Loop_On;
    effect.m_fRandomRange = m_fRandBetweenLoop;
    effect.m_fBaseDuration = cine.m_fDuration;
    // One instance per entry, in order: an entry whose runtime could not be built has none, so
    // the pool's index need not be the entry's.
    const qCVisualEffectRtPool& runtimes = effect.GetRuntimes();
    qCTVector<qIVisualEffect*> effects;
    // Builds a list parallel to the entries, with null for an entry without a runtime. For entries
    // A, B, C where B has none, the pool holds A, C and the list becomes A, null, C, so index 2
    // still means C. Runtimes are matched by the address of their settings, not by name, so two
    // entries of the same name stay apart.
    for (u32 e = 0; e < m_oSetting.GetCount(); ++e)
    {
        qIVisualEffect* found = nullptr;
        for (u32 i = 0; i < runtimes.GetCount() && !found; ++i)
            if (runtimes.Get(i)->GetSettings() == m_oSetting.GetSettings(e))
                found = runtimes.Get(i);
        effects.Append(found);
    }
    for (qICineBloc* bloc : cine.m_vpBlocs)
    {
        if (!bloc)
            continue;
        // The blocs bound here are the effect's copies; the template's blocs in m_oCine are never
        // tied to a running effect. Event blocs report to the effect through OnNamedEvent, control
        // blocs get their runtime from the parallel list.
        if (bloc->GetTypeId() == qCVfxEventCineBloc::kTypeId)
            static_cast<qCVfxEventCineBloc*>(bloc)->SetListener(&effect);
        else if (bloc->GetTypeId() == qCVfxControlCineBloc::kTypeId)
            static_cast<qCVfxControlCineBloc*>(bloc)->ResolveEffect(m_oSetting, effects);
    }
}

// Meant for fresh settings: the bloc and the entry are added to whatever is there, and nothing is
// cleared first. The control bloc finds its entry by name, so both strings have to stay the same.
void qCScheduledVfxSettings::InitDefault()
{
    m_oCine.m_fDuration = 1.0f;
    m_bLoop = gbDefaultLoop;
    m_fRandBetweenLoop = 0.0f;
    auto* bloc = new qCVfxControlCineBloc;
    bloc->m_sVfxName = "Particle1"_qs;
    m_oCine.AddBloc(bloc);
    auto* entry = static_cast<qCVisualEffectParticleSetting*>(
        qCVisualEffectParticleSetting::GetStaticMetaClass()->CreateInstance());
    entry->m_sName = "Particle1"_qs;
    entry->CreateDefaultContent();
    m_oSetting.AddSettings(entry);
}

void qCScheduledVfxSettings::Check(u32 pass, qCCheckReport& report, const qIBase* object) const
{
    if (pass != 0)
        return;
    for (qICineBloc* bloc : m_oCine.m_vpBlocs)
        if (bloc)
            bloc->Check(pass, report, object);
    for (u32 i = 0; i < m_oSetting.GetCount(); ++i)
        if (auto* entry = static_cast<qIVisualEffectSetting*>(m_oSetting.GetSettings(i)))
            entry->Check(pass, report, object);
    for (const qICineBloc* bloc : m_oCine.m_vpBlocs)
    {
        if (!bloc || bloc->GetTypeId() != qCVfxControlCineBloc::kTypeId)
            continue;
        // The name looked up is the bloc's own, or its class label when that is empty. A bloc that
        // yields neither is passed over without a warning.
        qCTString<qChar> name = bloc->m_sBlocName;
        if (name.IsEmpty())
            bloc->GetClassLabel(name);
        if (name.IsEmpty() || FindEntry(name) >= 0)
            continue;
        qCTString<qChar> message;
        FormatText(message, "VFX Scheduler : '{0}' not found in the VFX list", name.CStr());
        report.AddWarning(message, object);
    }
}

// ---------------------------------------------------------------------------------------------
// Effect

qCScheduledVfx::qCScheduledVfx() = default;

// Detach takes a playing effect out of the step, but it keeps the node pointer, so an effect
// started again after Detach can be in the step while not attached. Leave is therefore called in
// either case.
qCScheduledVfx::~qCScheduledVfx()
{
    if (m_bAttached)
        Detach();
    m_oStep.Leave(this);
    m_oFinished.RemoveAll();
}

// Replaces the timeline's earlier owners; a null owner leaves it with none. An effect already
// listed in a scene's context is not moved to another one, so the scene is set before Attach.
void qCScheduledVfx::SetScene(qCGameObject* owner, qIGameScene* scene)
{
    m_oCine.m_vOwners.Clear();
    if (owner)
        m_oCine.AddOwner(owner, owner->GetMetaClass());
    m_pOwner = owner;
    m_oCine.m_pScene = scene;
    m_pScene = scene;
    m_oRuntimes.SetEffectsScene(scene);
}

void qCScheduledVfx::Attach(qI3dGraphNode* node)
{
    if (m_bAttached)
    {
        qLogWarn("Scheduled VFX %s: attached already; detach it first", m_pSettings ? "with settings" : "without settings");
        return;
    }
    // A null node leaves the effect unattached, so a later Attach with a real node still works.
    if (!node)
        return;
    m_pNode = node;
    m_bAttached = true;
    m_oRuntimes.AttachEffects(node);
    // Gives the timeline its place right away; from then on _UpdateCallback refreshes it on each
    // step.
    m_oCine.m_mTransform = node->GetWorldMatrix();
    if (qCScheduledVfxSceneContext* context = qCScheduledVfxSceneContext::Find(m_oCine.m_pScene))
        context->PushFront(this);
}

// Stop comes before DetachEffects, so the runtimes are stopped while they still have their node.
// If the effect was playing, its finished listeners run inside this call, when it is already off
// the scene's list but IsAttached still returns true.
void qCScheduledVfx::Detach()
{
    // The link knows its list: no need to reach a scene that may be going away.
    if (IsLinked())
        qCTNodeList<qCScheduledVfx, 0>::Unlink(this);
    Stop(true);
    m_oRuntimes.DetachEffects();
    m_oCine.Deactivate();
    m_bAttached = false;
}

void qCScheduledVfx::SetSettings(qCScheduledVfxSettings* settings)
{
    if (settings == m_pSettings)
        return;
    // Stored before the restart, because _RestartWithSettings calls Setup, which calls SetSettings
    // again. That inner call finds the same pointer and returns; otherwise the two would call each
    // other without end.
    m_pSettings = settings;
    if (settings)
        _RestartWithSettings(settings);
}

void qCScheduledVfx::_RestartWithSettings(qCScheduledVfxSettings* settings)
{
    // Read before Stop, because stopping a playing effect takes it out of the step and the answer
    // would then be false.
    const bool registered = m_oStep.IsJoined();
    Stop(true);
    Setup(settings, Loop_FromSettings);
    if (registered)
        Start();
}

// With new settings, SetSettings has already run a full Setup in Loop_FromSettings mode by the
// time it returns. The lines below run again so that the caller's loopMode has the last word. With
// unchanged settings they are the only pass, and they bring in edits made to the settings since
// the last Setup. Null settings only clear the link: runtimes and timeline stay as they were.
void qCScheduledVfx::Setup(qCScheduledVfxSettings* settings, i32 loopMode)
{
    SetSettings(settings);
    if (!settings)
        return;
    settings->m_oSetting.SyncRuntimePool(m_oRuntimes);
    settings->ApplyTo(*this, loopMode);
}

// Starting a playing effect restarts its timeline without calling Finish, so the listeners hear
// nothing until the new run ends.
void qCScheduledVfx::Start()
{
    if (m_fRandomRange > 0.0f)
    {
        const f32 r = m_fRandomRange;
        const f32 value = (m_fBaseDuration - r) + f32(qRand() % 1000) * 0.001f * (2.0f * r);
        m_oCine.m_fDuration += value;
    }
    qCCinematicPlayer& player = m_oCine.GetPlayer();
    player.AnnounceStartOnceIn(m_oCine.m_pScene);
    // Stops a playing timeline first, then plays from 0 and starts the blocs of time 0.
    player.Play(m_bLoop, 0.0f, true);
    // An effect already in the step keeps its place. Without a node in a scene graph the timeline
    // is set playing, but no step is joined to advance it.
    if (!m_oStep.IsJoined() && m_pNode && m_pNode->GetSceneGraph())
        m_oStep.Join(&m_pNode->GetSceneGraph()->GetLocalSteps(), this);
}

// The step is left before the listeners run, so a listener that calls Start can join it again;
// leaving afterwards would cut off that new run. The listeners are called from a copy, since the
// member list is emptied first and may be refilled during the calls.
void qCScheduledVfx::Finish()
{
    m_oStep.Leave(this);
    // Listeners may add new ones (a reused effect): those stay for the next end.
    FinishedListeners calling = m_oFinished;
    m_oFinished.RemoveAll();
    calling.Invoke(this);
}

void qCScheduledVfx::_UpdateCallback(const qSTime& time)
{
    if (m_pNode)
        m_oCine.m_mTransform = m_pNode->GetWorldMatrix();
    qCCinematicPlayer& player = m_oCine.GetPlayer();
    // A call that arrives while the player is inside its own Update must not advance it a second
    // time; if it is still playing, the test below returns without finishing.
    if (player.m_bIsPlaying && !player.IsInUpdate())
    {
        // A stuck or paused timeline is still updated, but with zero elapsed time.
        player.Update(player.m_bIsStuck || m_bPaused ? 0.0f : time.m_fElapsed);
        if (player.m_bIsPlaying)
            return;
    }
    if (player.m_bIsPlaying)
        return;
    Finish();
}

// The listeners are told only if the timeline was playing, so repeated calls do not announce the
// end twice. The runtimes are stopped in either case, because they can outlive the timeline, for
// instance after a Stop that was not immediate.
void qCScheduledVfx::Stop(bool immediate)
{
    qCCinematicPlayer& player = m_oCine.GetPlayer();
    if (player.m_bIsPlaying)
    {
        player.Stop();
        Finish();
    }
    m_oRuntimes.StopEffects(immediate);
}

// Does nothing when the timeline is already in the wanted state. Use Start to restart a playing
// effect, and Stop to end runtimes that are still alive after the timeline.
void qCScheduledVfx::SetPlaying(bool play, bool immediate)
{
    if (play && !IsPlaying())
        Start();
    else if (!play && IsPlaying())
        Stop(immediate);
}

bool qCScheduledVfx::IsAlive() const
{
    return IsPlaying() || m_oRuntimes.IsAnyEffectAlive();
}

// The flag outlasts Stop and Start: an effect started while paused stays at zero elapsed time
// until SetPaused(false).
void qCScheduledVfx::SetPaused(bool paused)
{
    m_bPaused = paused;
    m_oRuntimes.SetEffectsPaused(paused);
}

void qCScheduledVfx::DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& params)
{
    const bool* requests = params.m_abRequests;
    if (requests[0] || requests[1] || (requests[2] && IsPlaying()))
        m_oRuntimes.DebugDrawEffects(renderer, params);
}

qIRsRuntime* qCScheduledVfx::FindRuntimeByType(const qIMetaClass* meta)
{
    qCTypeRuntimeFilter filter(meta);
    m_oRuntimes.TraverseEffects(filter);
    return filter.m_pFound;
}

void qCScheduledVfx::SendNamedEvent(const qCGameNamedEvent& event)
{
    m_oCine.SendNamedEvent(event);
}

bool qCScheduledVfx::HasStickTimeBloc(const qCTStringRef<qChar>& name) const
{
    for (const qICineBloc* bloc : m_oCine.m_vpBlocs)
        if (bloc && bloc->GetTypeId() == qCStickTimeBloc::kTypeId && (name.GetLength() == 0 || bloc->m_sBlocName == name))
            return true;
    return false;
}

// An empty name is no wildcard here, unlike in HasStickTimeBloc: it matches only an event bloc
// whose own name is empty.
bool qCScheduledVfx::HasEventBloc(const qCTStringRef<qChar>& name) const
{
    for (const qICineBloc* bloc : m_oCine.m_vpBlocs)
        if (bloc && bloc->GetTypeId() == qCVfxEventCineBloc::kTypeId && bloc->m_sBlocName == name)
            return true;
    return false;
}

void qCScheduledVfx::ReleaseRuntimes()
{
    // With the link cleared, a later SetSettings with the same settings counts as a change and
    // builds the effect anew.
    m_pSettings = nullptr;
    // The blocs must not keep pointers to runtimes that go.
    for (qICineBloc* bloc : m_oCine.m_vpBlocs)
        if (bloc && bloc->GetTypeId() == qCVfxControlCineBloc::kTypeId)
            static_cast<qCVfxControlCineBloc*>(bloc)->SetEffect(nullptr);
    m_oRuntimes.Clear();
}

void qCScheduledVfx::OnNamedEvent(const qCGameNamedEvent& event)
{
    if (m_oNamedEvent.IsBound())
        m_oNamedEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Pool

void PlaceScheduledVfxNode(qI3dGraphNode* node, const qCVec3& position, const qCQuaternion& rotation,
                           const qCVec3& scale, bool updateNow)
{
    auto* basic = dynamic_cast<qCBasic3dGraphNode*>(node);
    if (!basic)
        return;
    basic->SetTranslation(position);
    basic->SetRotation(rotation);
    basic->SetScale(scale);
    if (updateNow && basic->GetParent())
        basic->UpdateTransformNow();
}

// Only stores the pointers. Effects the pool already holds keep the owner, scene and parent node
// they were made with, so a new binding belongs after Reset.
void qCScheduledVfxPool::Bind(qCScheduledVfxSettings* settings, qCGameObject* owner, qIGameScene* scene,
                              qI3dGraphNode* root)
{
    m_pSettings = settings;
    m_pOwner = owner;
    m_pScene = scene;
    m_pRoot = root;
}

qCScheduledVfx* qCScheduledVfxPool::Spawn(const qCScheduledVfxParam& param)
{
    qCScheduledVfx* effect = nullptr;
    // A finished timeline is not enough for reuse: its runtimes may still be fading out, and a new
    // spawn would move them.
    for (qCScheduledVfx* candidate : m_vpEffects)
        if (!candidate->IsPlaying() && !candidate->GetRuntimes().IsAnyEffectAlive())
        {
            effect = candidate;
            break;
        }
    if (!effect)
    {
        if (!m_pRoot)
        {
            qLogWarn("Scheduled VFX pool: no root node to spawn under (not in a scene)");
            return nullptr;
        }
        auto* node = new qCBasic3dGraphNode;
        m_pRoot->AddChild(node);
        m_vpNodes.Append(node);
        effect = new qCScheduledVfx;
        effect->SetScene(m_pOwner, m_pScene);
        effect->Attach(node);
        m_vpEffects.Append(effect);
        // Runs for a new effect only. A reused one keeps its runtimes, its copied timeline and the
        // loop flag from its creation.
        effect->Setup(m_pSettings, param.m_iLoopMode);
    }
    PlaceScheduledVfxNode(effect->GetNode(), param.m_rPosition, param.m_rRotation, param.m_rScale);
    effect->GetRuntimes().SetEffectsTransform(param.m_mTransform);
    // The visitor sees the runtimes after they are placed and before Start, so what it sets is
    // there when the blocs of time 0 begin.
    if (param.m_pVisitor)
        effect->TraverseRuntimes(*param.m_pVisitor);
    effect->Start();
    // Drops the key of an earlier user, so a caller that wants StopAllOwnedBy to find this effect
    // sets its key after Spawn returns.
    effect->SetOwnerKey(nullptr);
    return effect;
}

void qCScheduledVfxPool::DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& params)
{
    for (qCScheduledVfx* effect : m_vpEffects)
        effect->DebugDraw(renderer, params);
}

// Clears the link and nothing else: runtimes and the copied timeline stay, unlike in
// ReleaseRuntimes.
void qCScheduledVfx::DetachSettingsCallback(void*, qCScheduledVfx* effect)
{
    if (effect && effect->m_pSettings)
        effect->m_pSettings = nullptr;
}

void qCScheduledVfxPool::StopAll(bool immediate)
{
    // Goes by index and reads the count each turn, because Stop can run a finished listener that
    // spawns and so appends to the vector.
    for (u32 i = 0; i < m_vpEffects.GetCount(); ++i)
        m_vpEffects[i]->Stop(immediate);
}

// A null key selects the effects that have no owner key, which is how Spawn hands them out.
void qCScheduledVfxPool::StopAllOwnedBy(const void* ownerKey, bool immediate)
{
    for (u32 i = 0; i < m_vpEffects.GetCount(); ++i)
        if (m_vpEffects[i]->GetOwnerKey() == ownerKey)
            m_vpEffects[i]->Stop(immediate);
}

// Effects go before nodes, since their runtimes are attached to those nodes. Each effect is
// stopped, detached and stripped of its runtimes before it is deleted.
void qCScheduledVfxPool::ReleaseAll()
{
    for (qCScheduledVfx* effect : m_vpEffects)
    {
        effect->Stop(true);
        if (effect->GetNode())
        {
            if (effect->IsAttached())
                effect->Detach();
            effect->ReleaseRuntimes();
        }
        delete effect;
    }
    m_vpEffects.Clear();
    for (qCBasic3dGraphNode* node : m_vpNodes)
    {
        if (node->GetParent())
            node->RemoveFromParent();
        delete node;
    }
    m_vpNodes.Clear();
}

// With the root cleared, Spawn returns null until the next Bind.
void qCScheduledVfxPool::Reset()
{
    ReleaseAll();
    m_pSettings = nullptr;
    m_pRoot = nullptr;
    m_pOwner = nullptr;
    m_pScene = nullptr;
}
