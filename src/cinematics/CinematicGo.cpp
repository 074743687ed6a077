/*
 * Runs an embedded cinematic for a game object and connects its player to the scene's step list,
 * the class registry, versioned level data and save states. Script calls and game start lead to
 * Play, which starts the player and joins the step; _GameUpdate then advances it and leaves the
 * step once playback is over. The step list holds a plain pointer to the component, so stopping,
 * leaving the scene and destruction each give up the membership. On scene entry the scene, level
 * and transform must be set before the cinematic is activated. SaveState and LoadState pass
 * through FillState and ApplyState, where the component's options decide how much of the state
 * counts.
 */
#include "cinematics/CinematicGo.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"

#include <algorithm>
#include <cstddef>

namespace
{
// The play state is a nested struct, so each field is registered on the outer class at the offset
// of m_oState plus its own offset. The dotted names are the ones Serialize uses and should change
// together with them.
void FillCinematicGoState(qIMetaClass* meta)
{
    using C = qCCinematicGoState;
    using S = qSCinematicGoPlayState;
    static_cast<qCMetaClass*>(meta)->SetVersion(C::kVersionMajor, C::kVersionMinor);
    meta->SetLabel("Cinematic state"_qs);
    const u64 base = qMetaFieldDetail::MemberOffset(&C::m_oState);
    RegisterMetaAttributeAt<bool>(meta, 0, "m_oState.m_bHasEverPlayed"_qs, base + offsetof(S, m_bHasEverPlayed));
    RegisterMetaAttributeAt<bool>(meta, 0, "m_oState.m_bIsPlaying"_qs, base + offsetof(S, m_bIsPlaying));
    RegisterMetaAttributeAt<bool>(meta, 0, "m_oState.m_bIsPaused"_qs, base + offsetof(S, m_bIsPaused));
    RegisterMetaAttributeAt<bool>(meta, 0, "m_oState.m_bIsLooping"_qs, base + offsetof(S, m_bIsLooping));
    RegisterMetaAttributeAt<bool>(meta, 0, "m_oState.m_bIsStuck"_qs, base + offsetof(S, m_bIsStuck));
    RegisterMetaAttributeAt<f32>(meta, 0, "m_oState.m_fCurTime"_qs, base + offsetof(S, m_fCurTime));
}

void FillCinematicComponent(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCGoCptCinematic::kVersionMajor, qCGoCptCinematic::kVersionMinor);
    meta->SetLabel("Cinematic component"_qs);
}

// Builds a world transform from the object's rotation axes and position. Without an object it
// gives identity, so a component that has no owner places its cinematic at the origin.
qCMatrix4 TransformOf(const qCGameObject* object)
{
    qCMatrix4 transform = qCMatrix4::Identity;
    if (!object)
        return transform;
    qCVec3 x, y, z;
    object->GetRotation().GetAxes(x, y, z);
    transform.SetAxesAndTranslation(x, y, z, object->GetPosition());
    return transform;
}

// Writers store the layout their class is registered at (older ones only for test data).
u32 StoredMinor(qISerializer& s, const qIMetaClass* meta, u32 typeId)
{
    return s.IsSaving() ? meta->GetClassVersion().m_u16Minor : s.GetClassVersion(typeId).m_uMinor;
}

// Changes one recorded parent class and its id for older data. False means that the record did not
// hold the old name; the callers then hand the record to the parent's own upgrade.
bool RenameParent(qSClassInfoUpgrade& record, const qCTString<qChar>& from, const qCTString<qChar>& to, u32 toId)
{
    // The class the record becomes (at 1.0) is passed over: the old parent follows.
    if (!ReplaceLoadedClass(record, from, to, false))
        return false;
    record.m_uFileId = toId;
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCCinematicGoState, qIGoState, MetaClassOption_None, &FillCinematicGoState)
Q_META_CLASS_REGISTER(qCGoCptCinematic, qITransformedGoCpt, MetaClassOption_NoCopy, &FillCinematicComponent)
Q_META_CLASS_REGISTER(qCCinematicGo, qCPosRotGo, MetaClassOption_NoCopy, &qCCinematicGo::_RegisterMembers)

// ---------------------------------------------------------------------------------------------
// State

bool qCCinematicGoState::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, GetStaticMetaClass(), kTypeId);
    qSCinematicGoPlayState& st = m_oState;
    if (!s.SerializeBool(st.m_bHasEverPlayed, "m_oState.m_bHasEverPlayed"))
        return false;
    // Data at 1.0 end after the first flag, so the other fields keep the values they had before
    // loading.
    if (minor < 1)
        return true;
    if (!s.SerializeBool(st.m_bIsPlaying, "m_oState.m_bIsPlaying"))
        return false;
    // Paused sits between playing and looping in the stream. A 1.1 record goes straight from
    // playing to looping, and reading the flag there would shift every later field.
    if (minor >= 2 && !s.SerializeBool(st.m_bIsPaused, "m_oState.m_bIsPaused"))
        return false;
    return s.SerializeBool(st.m_bIsLooping, "m_oState.m_bIsLooping") &&
           s.SerializeBool(st.m_bIsStuck, "m_oState.m_bIsStuck") && s.SerializeFloat(st.m_fCurTime, "m_oState.m_fCurTime");
}

// ---------------------------------------------------------------------------------------------
// Component

qCGoCptCinematic::~qCGoCptCinematic()
{
    // The step list still holds this pointer if the component dies while playing, and the next
    // step run would call into freed memory.
    LeaveStep();
}

bool qCGoCptCinematic::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, GetStaticMetaClass(), kTypeId);
    // The parent part depends on the version too: up to 1.5 the plain component part was stored.
    // Data at 1.3, for example, give that part, the cinematic and the two start flags; play only
    // once then copies play on start, and the save flag keeps its value.
    if (!(minor > 5 ? qITransformedGoCpt::Serialize(s) : qCGoComponent::Serialize(s)))
        return false;
    if (minor >= 1 && !s.SerializeObject(m_oCinematic, "m_oCinematic"))
        return false;
    if (minor >= 2 && !s.SerializeBool(m_bPlayOnStart, "m_bPlayOnStart"))
        return false;
    if (minor >= 3 && !s.SerializeBool(m_bLoopOnStart, "m_bLoopOnStart"))
        return false;
    if (minor >= 4)
    {
        if (!s.SerializeBool(m_bPlayOnlyOnce, "m_bPlayOnlyOnce"))
            return false;
    }
    else if (!s.IsSaving())
        m_bPlayOnlyOnce = m_bPlayOnStart;
    return minor < 5 || s.SerializeBool(m_bSavePlayState, "m_bSavePlayState");
}

bool qCGoCptCinematic::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return RenameParent(record, "qCGoComponent"_qs, "qITransformedGoCpt"_qs, qITransformedGoCpt::kTypeId) ||
           qITransformedGoCpt::UpgradeClassInfo(record);
}

// Joining twice does nothing, because m_pSteps doubles as the membership flag. Without a scene
// there is no step list, and the player is not advanced each frame.
void qCGoCptCinematic::JoinStep()
{
    if (m_pSteps || !GetScene())
        return;
    m_pSteps = &GetScene()->GetScaledSteps();
    Step::Join(*m_pSteps, this);
}

// Uses the remembered list rather than asking the scene again, so the component leaves exactly the
// list it joined. Calling it when not joined is harmless.
void qCGoCptCinematic::LeaveStep()
{
    if (!m_pSteps)
        return;
    qCScheduler* steps = m_pSteps;
    m_pSteps = nullptr;
    Step::Leave(*steps, this);
}

void qCGoCptCinematic::Play(bool loop, bool updateNow)
{
    qCCinematicPlayer& player = GetPlayer();
    if (player.m_bIsPlaying || (m_bPlayOnlyOnce && m_bHasEverPlayed))
        return;
    // A refusal here comes before m_bHasEverPlayed is set, so a play-only-once cinematic that the
    // scene turned down can still be started later.
    if (GetScene() && !GetScene()->MayPlayCinematic())
        return;
    // Set before the player starts, since Play may run a first update at once and whatever that
    // triggers should already see the cinematic as played.
    m_bHasEverPlayed = true;
    player.Play(loop, 0.0f, updateNow);
    // A timeline that ended in its first update leaves the step at the step's next run.
    JoinStep();
}

void qCGoCptCinematic::Stop()
{
    qCCinematicPlayer& player = GetPlayer();
    if (player.m_bIsPlaying)
        LeaveStep();
    player.Stop();
}

// Leaves the step either on entry, when playback ended outside this call, or right after the
// update that ended it. A paused player stays in the step without being updated.
void qCGoCptCinematic::_GameUpdate(const qSTime& time)
{
    qCCinematicPlayer& player = GetPlayer();
    if (!player.m_bIsPlaying)
    {
        LeaveStep();
        return;
    }
    // A stuck player is still updated, but with zero elapsed time, so its blocs keep running while
    // the timeline stands still. Pausing skips the update altogether.
    if (!player.m_bIsPaused)
        player.Update(player.m_bIsStuck ? 0.0f : time.m_fElapsed);
    if (!player.m_bIsPlaying)
        LeaveStep();
}

void qCGoCptCinematic::SetCurrentTime(f32 time)
{
    const f32 clamped = time <= 0.0f ? 0.0f : std::min(time, m_oCinematic.GetDuration());
    const f32 step = GetScene() ? GetScene()->GetSceneTime().m_fElapsed : 0.0f;
    qCCinematicPlayer& player = GetPlayer();
    // Starts one frame step before the goal and lets Update cover that step. With a duration of
    // 10, a request for 12 and a step of 0.02, the time is set to 9.98 and the update brings it to
    // 10. A request of 0 or less starts at minus one step.
    player.m_fCurTime = clamped - step;
    player.Update(step);
}

// With m_bSavePlayState the whole player state is restored; otherwise the saved playing, paused,
// looping, stuck and time values are ignored and only the has-ever-played flag matters.
void qCGoCptCinematic::ApplyState(const qSCinematicGoPlayState& state)
{
    m_bHasEverPlayed = state.m_bHasEverPlayed;
    qCCinematicPlayer& player = GetPlayer();
    if (m_bSavePlayState)
    {
        qSCinematicPlayState play;
        play.m_bIsPlaying = state.m_bIsPlaying;
        play.m_bIsPaused = state.m_bIsPaused;
        play.m_bIsLooping = state.m_bIsLooping;
        play.m_bIsStuck = state.m_bIsStuck;
        play.m_fCurTime = state.m_fCurTime;
        player.RestoreState(play);
        // Restoring may switch playback on or off without going through Play or Stop, so the step
        // membership has to be matched to the result here.
        if (player.m_bIsPlaying)
            JoinStep();
        else
            LeaveStep();
        return;
    }
    // Game start may already have begun a play-only-once cinematic that the save says was played,
    // so it is stopped again. If the save says it never played, it runs on.
    if (state.m_bHasEverPlayed && m_bPlayOnlyOnce && player.m_bIsPlaying)
        Stop();
}

void qCGoCptCinematic::FillState(qSCinematicGoPlayState& state) const
{
    const qSCinematicPlayState play = m_oCinematic.GetPlayer().GetState();
    state.m_bIsPlaying = play.m_bIsPlaying;
    state.m_bIsPaused = play.m_bIsPaused;
    state.m_bIsLooping = play.m_bIsLooping;
    state.m_bIsStuck = play.m_bIsStuck;
    // The time is stored only when the play state is to be saved; otherwise the field gets the
    // same value as its default in the struct. The flags are written in both cases.
    state.m_fCurTime = m_bSavePlayState ? play.m_fCurTime : -3.4028235e38f;
    state.m_bHasEverPlayed = m_bHasEverPlayed;
}

void qCGoCptCinematic::PlaceCinematic()
{
    m_oCinematic.m_mTransform = TransformOf(GetOwnerGo());
}

void qCGoCptCinematic::OnEnterScene()
{
    qITransformedGoCpt::OnEnterScene();
    const qCGameObject* owner = GetOwnerGo();
    m_oCinematic.m_pScene = GetScene();
    m_oCinematic.m_pLevel = owner ? owner->GetLevel() : nullptr;
    // Scene, level and transform come before Activate because activation lets the blocs bind to
    // the scene through the cinematic.
    PlaceCinematic();
    m_oCinematic.Activate();
}

void qCGoCptCinematic::OnSceneChanged()
{
    qITransformedGoCpt::OnSceneChanged();
    m_oCinematic.OnSceneChanged();
}

void qCGoCptCinematic::OnExitScene()
{
    // Reverse of entry: no more updates first, then the blocs are released while the cinematic
    // still has its scene, and the base part goes last.
    LeaveStep();
    m_oCinematic.Deactivate();
    qITransformedGoCpt::OnExitScene();
}

void qCGoCptCinematic::OnOwnerTransformChanged(u32, bool)
{
    PlaceCinematic();
}

void qCGoCptCinematic::OnGameStart()
{
    qITransformedGoCpt::OnGameStart();
    // Cleared before Play, or a play-only-once cinematic that ran in an earlier game would refuse
    // to start.
    m_bHasEverPlayed = false;
    if (m_bPlayOnStart)
        Play(m_bLoopOnStart, false);
}

void qCGoCptCinematic::OnGameStop()
{
    Stop();
    m_bHasEverPlayed = false;
    qITransformedGoCpt::OnGameStop();
}

void qCGoCptCinematic::Check(u32 pass, qCCheckReport& report)
{
    qITransformedGoCpt::Check(pass, report);
    qCGameObject* owner = GetOwnerGo();
    m_oCinematic.Check(pass, report, owner);
    for (qICineBloc* bloc : m_oCinematic.m_vpBlocs)
        if (bloc)
            bloc->Check(pass, report, owner);
    // The remaining warnings concern options that need a save state, so they are given in pass 2
    // alone and only for an owner that is not added for saving.
    if (pass != 2 || !owner || owner->IsAddedForSave())
        return;
    if (m_bSavePlayState)
        report.AddWarning("Cinematic component is 'save play state' but is not saved"_qs, owner);
    if (m_bPlayOnlyOnce)
        report.AddWarning("Cinematic component is 'play only once' but is not saved"_qs, owner);
}

// ---------------------------------------------------------------------------------------------
// Game object

void qCCinematicGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCinematicGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Cinematic"_qs);
    // Ids follow the order of registration, and kIsPlayingMethodId relies on Sc_IsPlayingCinematic
    // being the fourth, at first id plus 3. Inserting or reordering methods changes the ids after
    // that point.
    u32 id = kFirstMethodId;
    RegisterMetaMethod<C>(meta, id++, "Sc_PlayCinematic"_qs, &C::Sc_PlayCinematic);
    RegisterMetaMethod<C>(meta, id++, "Sc_PlayCinematicLoop"_qs, &C::Sc_PlayCinematicLoop);
    RegisterMetaMethod<C>(meta, id++, "Sc_StopCinematic"_qs, &C::Sc_StopCinematic);
    RegisterMetaMethod<C>(meta, id++, "Sc_IsPlayingCinematic"_qs, &C::Sc_IsPlayingCinematic);
    RegisterMetaMethod<C>(meta, id++, "Sc_HasEverPlayed"_qs, &C::Sc_HasEverPlayed);
    RegisterMetaMethod<C>(meta, id++, "Sc_GetCinematicCurrentTime"_qs, &C::Sc_GetCinematicCurrentTime);
    RegisterMetaMethod<C>(meta, id++, "Sc_Stick"_qs, &C::Sc_Stick);
    RegisterMetaMethod<C>(meta, id++, "Sc_Unstick"_qs, &C::Sc_Unstick);
    RegisterMetaMethod<C>(meta, id, "Sc_Pause"_qs, &C::Sc_Pause);
}

qCCinematicGo::qCCinematicGo()
{
    AddComponent(&m_oComponent, ""_qs);
}

qCCinematicGo::~qCCinematicGo()
{
    // The component is a member and is destroyed before the base class, so it must be taken off
    // the object's component list here.
    RemoveComponent(&m_oComponent);
}

bool qCCinematicGo::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, GetStaticMetaClass(), kTypeId);
    if (!(minor >= 1 ? qCPosRotGo::Serialize(s) : qCGameObject::Serialize(s)))
        return false;
    return s.SerializeObject(m_oComponent, "m_oComponent");
}

bool qCCinematicGo::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return RenameParent(record, "qCGameObject"_qs, "qCPosRotGo"_qs, qCPosRotGo::kTypeId) ||
           qCPosRotGo::UpgradeClassInfo(record);
}

void qCCinematicGo::GetDebugBox(qCOBox3& out) const
{
    out = qCOBox3(TransformOf(this), qCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f));
}

qIMetaClass* qCCinematicGo::GetSaveStateClass() const
{
    return qCCinematicGoState::GetStaticMetaClass();
}

void qCCinematicGo::SaveState(qIGoState* state)
{
    // A state of another class makes the cast give null, and nothing is written. LoadState ignores
    // a foreign state in the same way.
    if (auto* cinematicState = dynamic_cast<qCCinematicGoState*>(state))
        m_oComponent.FillState(cinematicState->m_oState);
}

void qCCinematicGo::LoadState(qIGoState* state)
{
    if (const auto* cinematicState = dynamic_cast<const qCCinematicGoState*>(state))
        m_oComponent.ApplyState(cinematicState->m_oState);
}

void qCCinematicGo::SetPosition(const qCVec3& position)
{
    // Measured before the base call overwrites the old position; afterwards the difference would
    // be zero. Moving from x = 1 to x = 4 shifts the blocs by 3.
    const qCVec3 delta = position - GetPosition();
    qCPosRotGo::SetPosition(position);
    m_oComponent.GetCinematic().MoveBy(delta);
}

void qCCinematicGo::OnNamedEvent(const qCGameNamedEvent& event)
{
    m_oComponent.GetCinematic().SendNamedEvent(event);
}

f32 qCCinematicGo::Sc_GetCinematicCurrentTime()
{
    const qCCinematicPlayer& player = m_oComponent.GetPlayer();
    return player.m_bIsPlaying ? player.m_fCurTime : -1.0f;
}
