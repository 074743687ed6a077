/*
 * Moves a time along a timeline and turns each step into start, update and stop calls on the blocs
 * whose spans it touches. An update walks the blocs in list order, then carries out a pending skip
 * or, without one, checks for the end, where it wraps or stops. A stop asked for during that work
 * only clears the playing flag, and the tail of the update completes it. The cinematic owns its
 * blocs as raw pointers, so loading, copying and taking over first delete the old ones and then
 * point each new bloc back at its cinematic. Start hooks sit in one list shared by all players.
 */
#include "game_framework/Cinematic.h"

#include "app/Scheduler.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
// The minor version set here decides what Serialize writes: at 1 the duration is added, at 2 the
// option flag as well.
void FillCinematic(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCCinematic::kVersionMajor, qCCinematic::kVersionMinor);
    meta->SetLabel("Cinematic"_qs);
}

struct SStartHook
{
    void* m_pObject;
    qFnCinematicStartHook m_pfnHook;
};

qCTVector<SStartHook>& StartHooks()
{
    // Built on the first call, so a hook can be added while other static objects are still being
    // constructed.
    static qCTVector<SStartHook> s_Hooks;
    return s_Hooks;
}

// Row key first (as a signed difference), then start time.
bool BlocBefore(const qICineBloc* a, const qICineBloc* b)
{
    // Null entries sort to the end, and two nulls count as equal.
    if (!a || !b)
        return a && !b;
    const i32 rows = i32(a->m_uRowKey - b->m_uRowKey);
    if (rows != 0)
        return rows < 0;
    return a->m_fStartTime < b->m_fStartTime;
}

qSTime Pair(f32 elapsed, f32 total)
{
    qSTime time;
    time.m_fElapsed = elapsed;
    time.m_fTotal = total;
    return time;
}
} // namespace

Q_META_CLASS_REGISTER(qCCinematic, qISerializable, MetaClassOption_NoCopy, &FillCinematic)

void AddCinematicStartHook(void* object, qFnCinematicStartHook hook)
{
    // Nothing checks for duplicates: a pair added twice is called twice and needs two removals.
    StartHooks().Append({object, hook});
}

void RemoveCinematicStartHook(void* object, qFnCinematicStartHook hook)
{
    qCTVector<SStartHook>& hooks = StartHooks();
    for (u32 i = 0; i < hooks.GetCount(); ++i)
        if (hooks[i].m_pObject == object && hooks[i].m_pfnHook == hook)
        {
            hooks.RemoveAt(i);
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// qCCinematicPlayer

void qCCinematicPlayer::AnnounceStart()
{
    // A hook may add or remove hooks: walk a copy.
    const qCTVector<SStartHook> hooks = StartHooks();
    // A hook removed by an earlier one in this walk is still called this time, so its object has
    // to outlive the walk.
    for (const SStartHook& hook : hooks)
        hook.m_pfnHook(hook.m_pObject, m_pCinematic);
}

void qCCinematicPlayer::NotifyFirstPlay()
{
    if (m_pCinematic)
        AnnounceStartOnceIn(m_pCinematic->m_pScene);
}

void qCCinematicPlayer::AnnounceStartOnceIn(const qIGameScene* scene)
{
    if (m_bAnnounced)
        return;
    // Scenes built with another parameter (previews, tools) keep their timelines to themselves.
    const auto* gameScene = dynamic_cast<const qCGameScene*>(scene);
    // The cast also gives null for a null scene. The announced flag stays clear on this path, so a
    // later play in a fitting scene can still announce.
    if (!gameScene || gameScene->GetSceneParameter() != 0)
        return;
    AnnounceStart();
    m_bAnnounced = true;
}

void qCCinematicPlayer::RestoreState(const qSCinematicPlayState& state)
{
    // Playing blocs are stopped before the saved time replaces the one they ran at.
    if (m_bIsPlaying)
        Stop();
    if (state.m_bIsPlaying)
    {
        // No bloc starts here. The next update starts those whose span holds the restored time,
        // unless the player is stuck.
        NotifyFirstPlay();
        m_fCurTime = state.m_fCurTime;
        m_bIsPlaying = true;
        m_bIsPaused = false;
    }
    // Set after Stop, which clears the stuck flag.
    m_bIsLooping = state.m_bIsLooping;
    m_bIsStuck = state.m_bIsStuck;
}

void qCCinematicPlayer::TellEndListeners()
{
    // A copy, so a listener can add or remove listeners while it is being called.
    const qCTVector<SEndListener> listeners = m_vEndListeners;
    for (const SEndListener& listener : listeners)
        if (listener.m_pfnCall)
            listener.m_pfnCall(listener.m_pObject, this);
}

// Works in two passes: it first collects what each bloc has to be told, then sorts this by time
// and makes the calls, so that starts and stops of different blocs interleave as in normal
// playback.
void qCCinematicPlayer::RunSkip()
{
    const f32 target = m_fSkipTarget;
    // Written as a negated comparison so that a target that is not a number is dropped too. The
    // playing flag is tested because a bloc may have stopped the player during the walk before
    // this.
    if (!(target > m_fCurTime) || !m_pCinematic || !m_bIsPlaying)
        return;
    const f32 duration = m_pCinematic->m_fDuration;
    const bool reachesEnd = target >= duration;
    struct SEvent
    {
        f32 m_fTime;
        bool m_bStart;
        bool m_bFinished;
        qICineBloc* m_pBloc;
    };
    // Example: a skip from 2 to 6 with a duration of 10, one bloc playing over 1 to 4 and another
    // waiting over 3 to 8. The second starts at 3, the first finishes at 4, and the second is
    // updated at 6 with a total of 3 and goes on playing.
    qCTVector<SEvent> events;
    for (qICineBloc* bloc : m_pCinematic->m_vpBlocs)
    {
        if (!bloc || !bloc->m_bEnabled)
            continue;
        const f32 start = bloc->m_fStartTime;
        const f32 end = start + bloc->GetDuration();
        // A bloc that ends exactly at the target is not finished and stays playing, as in Update.
        // When the skip reaches the timeline's end, every bloc it collects finishes, even one
        // whose span runs past the duration.
        const bool finished = reachesEnd || target > end;
        const f32 stopAt = finished ? end : target;
        if (bloc->IsPlaying())
            events.Append({stopAt, false, finished, bloc});
        else if (m_fCurTime <= start && start <= target && !bloc->IsIgnoredOnSkip())
        {
            events.Append({start, true, false, bloc});
            events.Append({stopAt, false, finished, bloc});
        }
    }
    // In time order, then by row, then starts before stops; ties keep the list order.
    std::stable_sort(events.begin(), events.end(), [](const SEvent& a, const SEvent& b) {
        if (a.m_fTime != b.m_fTime)
            return a.m_fTime < b.m_fTime;
        if (a.m_pBloc->m_uRowKey != b.m_pBloc->m_uRowKey)
            return a.m_pBloc->m_uRowKey < b.m_pBloc->m_uRowKey;
        // Without this a bloc of zero length, whose two events share time and row, could be
        // stopped before it is started.
        return a.m_bStart && !b.m_bStart;
    });
    for (const SEvent& event : events)
    {
        qICineBloc* bloc = event.m_pBloc;
        if (event.m_bStart)
        {
            bloc->OnStart(Pair(0.0f, 0.0f));
            continue;
        }
        const f32 duration = bloc->GetDuration();
        // A finished bloc is first brought to its full duration, so it reaches its last state
        // before OnStop. An unfinished one gets only the part up to the target.
        bloc->OnUpdate(Pair(0.0f, event.m_bFinished ? duration : target - bloc->m_fStartTime));
        if (event.m_bFinished)
        {
            bloc->OnStop(Pair(0.0f, duration));
            bloc->OnSkipped();
        }
    }
    if (reachesEnd)
    {
        // This runs inside Update, so Stop only clears the flag here. The listeners are called
        // before the tail of Update stops the remaining blocs and resets the time.
        Stop();
        TellEndListeners();
    }
    else
        m_fCurTime = target;
}

void qCCinematicPlayer::Play(bool loop, f32 startTime, bool updateNow)
{
    NotifyFirstPlay();
    // Has to come before the fields below are set, because a full Stop puts the time back to 0.
    if (m_bIsPlaying)
        Stop();
    m_fCurTime = startTime;
    m_bIsPlaying = true;
    m_bIsPaused = false;
    m_bIsLooping = loop;
    // A step of 0 is enough to start the blocs whose span holds startTime, since the span test
    // includes both ends.
    if (updateNow)
        Update(0.0f);
}

void qCCinematicPlayer::Stop()
{
    // Stopping the blocs now would interfere with the walk in progress, so the tail of Update
    // calls Stop again once the flag is down.
    if (m_bInUpdate)
    {
        m_bIsPlaying = false;
        return;
    }
    if (m_pCinematic)
    {
        const qSTime time = Pair(m_fCurTime, 0.0f);
        // Disabled blocs are included: one switched off while playing is passed over by Update but
        // still gets its OnStop here.
        for (u32 i = 0; i < m_pCinematic->m_vpBlocs.GetCount(); ++i)
            if (qICineBloc* bloc = m_pCinematic->m_vpBlocs[i]; bloc && bloc->IsPlaying())
                bloc->OnStop(time);
    }
    m_bIsStuck = false;
    m_fCurTime = 0.0f;
    m_bIsPlaying = false;
}

void qCCinematicPlayer::SendNamedEvent(const qCGameNamedEvent& event)
{
    if (m_pCinematic)
        m_pCinematic->SendNamedEvent(event);
}

void qCCinematicPlayer::Tick(const qSTime& time)
{
    Advance(time.m_fElapsed);
}

void qCCinematicPlayer::Update(f32 dt)
{
    // Such a step would stay in the current time and spoil every later comparison with it.
    if (!std::isfinite(dt))
    {
        qLogWarn("Cinematic player: a time step that is not a number is ignored");
        return;
    }
    if (!m_pCinematic)
    {
        m_fCurTime += dt;
        return;
    }
    // A duration of 0 holds the time at 0 or below and is not taken as the end, so playback goes
    // on until a stop or a skip.
    const f32 duration = m_pCinematic->m_fDuration;
    const f32 previous = m_fCurTime;
    // Kept without the clamp, since the part beyond the duration is what a looping timeline
    // carries into its next turn.
    const f32 target = previous + dt;
    // Read once before the walk: a bloc that sticks the player partway does not keep later blocs
    // in the list from starting in this step.
    const bool stuckAtStart = m_bIsStuck;
    m_bInUpdate = true;
    m_fCurTime = std::min(duration, target);
    if (m_bUpdateBlocs)
        for (u32 i = 0; i < m_pCinematic->m_vpBlocs.GetCount(); ++i)
        {
            qICineBloc* bloc = m_pCinematic->m_vpBlocs[i];
            if (!bloc || !bloc->m_bEnabled)
                continue;
            const f32 start = bloc->m_fStartTime;
            const f32 span = bloc->GetDuration();
            const f32 end = start + span;
            // Both ends of the step are clamped to the span, so b - a is the part of the step the
            // bloc covers. With a span of 2 to 5, a step from 1.5 to 2.5 gives 0.5 elapsed and 0.5
            // total; one from 4.5 to 5.5 gives 0.5 and 3.
            const f32 a = start >= previous ? start : std::min(end, previous);
            const f32 b = start >= m_fCurTime ? start : std::min(end, m_fCurTime);
            const qSTime time = Pair(b - a, std::min(b - start, span));
            // Tests overlap with the whole step and not just the new time. A step from 1 to 9 over
            // a span of 2 to 5 therefore starts, updates and stops the bloc in one pass.
            if (m_fCurTime >= start && end >= previous && !bloc->IsPlaying() && !stuckAtStart)
                bloc->OnStart(time);
            if (bloc->IsPlaying())
                bloc->OnUpdate(time);
            // The comparison is strict, so a bloc that ends exactly at the current time plays on
            // until a later step or the end of the timeline. One that spans the whole timeline
            // thus carries on through a wrap without a new start.
            if ((m_fCurTime < start || m_fCurTime > end) && bloc->IsPlaying())
            {
                // While the player is stuck the bloc stays playing, so this call comes again on
                // each step until OnStop is allowed.
                bloc->OnLeaveSpan();
                // A hook may have stuck or unstuck the player: read it again.
                if (!m_bIsStuck)
                    bloc->OnStop(time);
            }
        }
    // A skip takes the place of the end check for this step, since RunSkip ends playback itself,
    // even when looping. The flag is cleared afterwards, so a skip asked for while RunSkip is at
    // work is dropped.
    if (m_bSkipPending)
    {
        RunSkip();
        m_bSkipPending = false;
    }
    else if (duration != 0.0f && m_fCurTime >= duration)
    {
        // A timeline of negative length (bad data) cannot wrap: it ends as if not looping.
        if (m_bIsLooping && duration > 0.0f)
        {
            // The overflow is brought into (0, duration] in one step: subtracting a tiny duration
            // from a huge step would never end. A whole number of turns leaves one full turn.
            f32 overflow = target - duration;
            // With a duration of 5, a target of 17 leaves 12, which becomes 2. A target of 15
            // leaves 10, which becomes 5: the nested update reaches the end again and wraps once
            // more with 0.
            if (overflow > duration)
            {
                overflow = std::fmod(overflow, duration);
                if (overflow == 0.0f)
                    overflow = duration;
            }
            m_fCurTime = 0.0f;
            // The nested update raises the flag itself and lowers it at its end, where it
            // completes a stop asked for during its own step.
            m_bInUpdate = false;
            Update(overflow);
            m_bInUpdate = true;
        }
        else
        {
            // A listener that calls Play sets the playing flag again, and the check at the tail
            // then leaves the player running.
            Stop();
            TellEndListeners();
        }
    }
    m_bInUpdate = false;
    if (!m_bIsPlaying)
        Stop();
}

// ---------------------------------------------------------------------------------------------
// qCCinematic

bool qCCinematic::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Written at the layout the class is registered at (older ones only for test data).
    const u32 minor = saving ? GetStaticMetaClass()->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    // A releasing walk only hands back the blocs the loader made: nothing is deleted.
    if (!saving && !s.IsReleasing())
        ClearBlocs();
    else if (saving)
        SortBlocs();
    // A failure is not returned at once, because the blocs already read still need their ownership
    // settled and their cinematic set.
    const bool read = SerializeVector(s, m_vpBlocs);
    // Data may list one bloc twice: owned once, it is kept once (read or not, the list is freed).
    if (!saving && !s.IsReleasing() && RemoveRepeatedPointers(m_vpBlocs) != 0)
        qLogWarn("Cinematic: a bloc listed more than once in the data is kept once");
    // A bloc another object of the file owns (a level's owned objects) stays with that owner.
    const bool taken = TakeOwnedReferences(s, m_vpBlocs, "a cinematic's blocs");
    for (qICineBloc* bloc : m_vpBlocs)
        if (bloc)
            bloc->SetCinematic(this);
    if (!read || !taken)
        return false;
    // Data older than this field leaves the present duration untouched; the option flag below
    // works the same way.
    if (minor >= 1 && !s.SerializeFloat(m_fDuration, ""))
        return false;
    return minor < 2 || s.SerializeBool(m_bFollowing, "");
}

void qCCinematic::ClearBlocs()
{
    // The blocs get neither OnStop nor Deactivate here, so a caller that needs those calls makes
    // them first.
    for (qICineBloc* bloc : m_vpBlocs)
        delete bloc;
    m_vpBlocs.Clear();
}

void qCCinematic::TakeBlocsFrom(qCCinematic& source)
{
    // Taking from itself would delete the very blocs that are to be moved.
    if (&source == this)
        return;
    ClearBlocs();
    for (qICineBloc* bloc : source.m_vpBlocs)
        AddBloc(bloc);
    // Only the list is emptied: the blocs now belong to this cinematic, and the source must not
    // delete them.
    source.m_vpBlocs.Clear();
    m_fDuration = source.m_fDuration;
    m_bFollowing = source.m_bFollowing;
}

void qCCinematic::Activate()
{
    if (m_bActive)
        return;
    for (qICineBloc* bloc : m_vpBlocs)
        if (bloc)
            bloc->Activate();
    m_bActive = true;
}

void qCCinematic::Deactivate()
{
    if (!m_bActive)
        return;
    for (qICineBloc* bloc : m_vpBlocs)
        if (bloc)
            bloc->Deactivate();
    m_bActive = false;
}

void qCCinematic::SendNamedEvent(const qCGameNamedEvent& event)
{
    // A bloc may act on the cinematic: read the count again each time.
    for (u32 i = 0; i < m_vpBlocs.GetCount(); ++i)
        if (qICineBloc* bloc = m_vpBlocs[i])
            bloc->OnNamedEvent(event);
}

void qCCinematic::AddBloc(qICineBloc* bloc)
{
    if (!bloc)
        return;
    bloc->SetCinematic(this);
    m_vpBlocs.Append(bloc);
    // An inactive cinematic keeps the order of adding. Its list is sorted when it is saved or when
    // a bloc changes row.
    if (m_bActive)
    {
        bloc->Activate();
        SortBlocs();
    }
}

qICineBloc* qCCinematic::FindMoveAnimBloc() const
{
    for (qICineBloc* bloc : m_vpBlocs)
        if (bloc && bloc->m_sBlocName == "MOVE_ANIM"_qs)
            return bloc;
    return nullptr;
}

void* qCCinematic::FindOwnerOfKind(const qIMetaClass* meta) const
{
    if (!meta)
        return nullptr;
    // The pointer is returned as AddOwner received it, with no adjustment to the class asked for.
    for (const SOwner& owner : m_vOwners)
        if (owner.m_pObject && owner.m_pMeta && owner.m_pMeta->IsKindOf(meta))
            return owner.m_pObject;
    return nullptr;
}

void qCCinematic::RemoveOwner(void* object)
{
    for (u32 i = 0; i < m_vOwners.GetCount(); ++i)
        if (m_vOwners[i].m_pObject == object)
        {
            m_vOwners.RemoveAt(i);
            return;
        }
}

void qCCinematic::CopyFrom(const qCCinematic& source)
{
    if (&source == this)
        return;
    ClearBlocs();
    for (const qICineBloc* bloc : source.m_vpBlocs)
    {
        if (!bloc)
            continue;
        qISerializable* copy = nullptr;
        if (!bloc->DuplicateOne(copy) || !dynamic_cast<qICineBloc*>(copy))
        {
            // Covers both failures: no copy, where deleting null does nothing, and a copy that is
            // not a bloc.
            delete copy;
            qCTString<qChar> label;
            bloc->GetLabel(label);
            qLogWarn("Cinematic: the bloc '%s' could not be copied and is left out", label.CStr());
            continue;
        }
        auto* duplicate = static_cast<qICineBloc*>(copy);
        duplicate->SetCinematic(this);
        // Appended directly and not through AddBloc, so the source's order is kept, which
        // RestoreTimingsFrom pairs by, and no copy is activated here.
        m_vpBlocs.Append(duplicate);
    }
    m_fDuration = source.m_fDuration;
    m_bFollowing = source.m_bFollowing;
}

bool qCCinematic::ScaleDuration(f32 newDuration)
{
    if (m_fDuration == 0.0f || !std::isfinite(m_fDuration) || !std::isfinite(newDuration))
    {
        qLogWarn("Cinematic: a timeline of %g s cannot be scaled to %g s", double(m_fDuration), double(newDuration));
        return false;
    }
    // Going from 5 to 10 gives 2: a bloc at 1 lasting 2 moves to 4 seconds of length starting at
    // 2. A new duration of 0 collapses all times, and the timeline then cannot be scaled back.
    const f32 factor = newDuration / m_fDuration;
    for (qICineBloc* bloc : m_vpBlocs)
    {
        if (!bloc)
            continue;
        bloc->m_fStartTime *= factor;
        if (bloc->HasDuration())
            bloc->SetDuration(bloc->GetDuration() * factor);
    }
    m_fDuration = newDuration;
    return true;
}

void qCCinematic::RestoreTimingsFrom(const qCCinematic& source)
{
    // The cursor only moves forward. If the source holds classes A, B, A and this list A, A, the
    // second A passes over B and takes its times from the third entry.
    u32 next = 0;
    for (qICineBloc* bloc : m_vpBlocs)
    {
        if (!bloc)
            continue;
        while (next < source.m_vpBlocs.GetCount() &&
               (!source.m_vpBlocs[next] || source.m_vpBlocs[next]->GetTypeId() != bloc->GetTypeId()))
            ++next;
        // With the source used up, the remaining blocs keep their timings, but the duration below
        // is still restored.
        if (next == source.m_vpBlocs.GetCount())
            break;
        const qICineBloc* original = source.m_vpBlocs[next++];
        bloc->m_fStartTime = original->m_fStartTime;
        if (bloc->HasDuration())
            bloc->SetDuration(original->GetDuration());
    }
    m_fDuration = source.m_fDuration;
}

u32 qCCinematic::CountBlocsOfType(u32 typeId) const
{
    u32 count = 0;
    // Compares the exact type id, so a bloc of a derived class with its own id is not counted.
    for (const qICineBloc* bloc : m_vpBlocs)
        if (bloc && bloc->GetTypeId() == typeId)
            ++count;
    return count;
}

void qCCinematic::OnSceneChanged()
{
    for (u32 i = 0; i < m_vpBlocs.GetCount(); ++i)
        if (qICineBloc* bloc = m_vpBlocs[i])
            bloc->OnSceneChanged();
}

void qCCinematic::MoveBy(const qCVec3& delta)
{
    for (qICineBloc* bloc : m_vpBlocs)
        if (bloc)
            bloc->MoveBy(delta);
}

bool qCCinematic::RemoveBloc(qICineBloc* bloc)
{
    // The list may hold null entries, so a null argument is kept from matching one.
    for (u32 i = 0; i < m_vpBlocs.GetCount(); ++i)
        if (m_vpBlocs[i] == bloc && bloc)
        {
            if (bloc->IsPlaying())
                bloc->OnStop(Pair(0.0f, 0.0f));
            bloc->Deactivate();
            m_vpBlocs.RemoveAt(i);
            return true;
        }
    return false;
}

u32 qCCinematic::GetMaxRowKey() const
{
    u32 largest = 0;
    for (const qICineBloc* bloc : m_vpBlocs)
        if (bloc)
            largest = std::max(largest, bloc->m_uRowKey);
    return largest;
}

void qCCinematic::SortBlocs()
{
    // Stable, so blocs with the same row and start keep their order. List order is also the order
    // in which Update drives them.
    std::stable_sort(m_vpBlocs.begin(), m_vpBlocs.end(), &BlocBefore);
}

void qCCinematic::MoveBlocToNextRow(qICineBloc* bloc)
{
    if (!bloc)
        return;
    ++bloc->m_uRowKey;
    SortBlocs();
}

void qCCinematic::MoveBlocToPreviousRow(qICineBloc* bloc)
{
    // The key is unsigned: lowering 0 would wrap to the largest value.
    if (!bloc || bloc->m_uRowKey == 0)
        return;
    --bloc->m_uRowKey;
    SortBlocs();
}
