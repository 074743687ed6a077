/*
 * Runs a countdown of several equal loops and fires signals as they end. BeginRun fills the four
 * run values and joins the per-frame step; _GameUpdate then counts down, and after the last loop
 * leaves the step and resets the values. A nonzero m_uRunLoopsLeft is what marks a run as active,
 * for the update as well as for the script methods. Game start, game stop and Sc_End drop a run
 * without firing. Saving copies the four values, and loading rejoins the step if a loop still has
 * time left.
 */
#include "game_objects/Timer.h"

#include "game_objects/GameObjectClasses.h"
#include "game_objects/LogicSignals.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"

namespace
{
void FillTimerState(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCTimerGoState::kVersionMajor, qCTimerGoState::kVersionMinor);
    meta->SetLabel("Timer save state"_qs);
    Q_META_ATTRIBUTE(meta, qCTimerGoState, m_uRunLoopsLeft, 0);
    Q_META_ATTRIBUTE(meta, qCTimerGoState, m_uRunLoopDone, 0);
    Q_META_ATTRIBUTE(meta, qCTimerGoState, m_fRunLoopsDuration, 0);
    Q_META_ATTRIBUTE(meta, qCTimerGoState, m_fCurrentLoopTimeLeft, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qCTimerGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCTimerGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCTimerGoState, qIGoState, MetaClassOption_None, &FillTimerState)

void qCTimerGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Timer"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    SetClassCategory(meta, GetScriptAndStructureCategory());
    if (auto* a = Q_META_ATTRIBUTE(meta, qCTimerGo, m_fLoopDuration, 0x1FAF))
    {
        a->SetLabel("Loop duration"_qs);
        // The lower bound keeps the duration above zero, so a new loop has time left when it
        // starts.
        a->AddConstraint(new qCTClampMetaConstraint<f32>(0.0001f, 1000.0f));
    }
    if (auto* a = Q_META_ATTRIBUTE(meta, qCTimerGo, m_uLoopsCount, 0x1FB0))
    {
        a->SetLabel("Loops count"_qs);
        // Starts at 1 because BeginRun ignores a count of 0.
        a->AddConstraint(new qCTClampMetaConstraint<u32>(1u, 4294967294u));
    }
    if (auto* a = Q_META_ATTRIBUTE(meta, qCTimerGo, m_bBeginOnGameStart, 0x1FB1))
        a->SetLabel("Begin on start"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCTimerGo, m_bLog, 0x1FBF))
        a->SetLabel("Log"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCTimerGo, m_oOneLoopEndSignal, 0x1FBD))
        a->SetLabel("One loop end event"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, qCTimerGo, m_oAllLoopsEndSignal, 0x1FBE))
        a->SetLabel("All loops end event"_qs);

    // The same method is registered again below under 0x1FBD; this entry is the one that gets a
    // label.
    if (auto* m = RegisterMetaMethod<qCTimerGo>(meta, 0x1FB2, "Sc_IsRunning"_qs, &qCTimerGo::Sc_IsRunning))
        m->SetLabel("Is running"_qs);
    if (auto* m = RegisterMetaMethod<qCTimerGo>(meta, 0x1FB3, "Sc_Begin"_qs, &qCTimerGo::Sc_Begin))
        m->SetLabel("Begin running"_qs);
    using T = qCTimerGo;
    // The three count getters share this return label: ResetRun clears both counters, so an idle
    // timer answers 0 to each of them.
    const auto describeCount = [](qIMetaCall* method) {
        if (method)
            method->GetReturnArgument().SetLabel("0 if not running"_qs);
    };
    describeCount(RegisterMetaMethod<T>(meta, 0x1FB6, "Sc_GetRunLoopsTotal"_qs, &T::Sc_GetRunLoopsTotal));
    describeCount(RegisterMetaMethod<T>(meta, 0x1FB7, "Sc_GetRunLoopsDone"_qs, &T::Sc_GetRunLoopsDone));
    describeCount(RegisterMetaMethod<T>(meta, 0x1FBB, "Sc_GetRunLoopsLeft"_qs, &T::Sc_GetRunLoopsLeft));
    // Stored ids, shared as first registered: 0x1FBC by two methods, 0x1FBD by a signal and a method.
    RegisterMetaMethod<qCTimerGo>(meta, 0x1FBC, "Sc_End"_qs, &qCTimerGo::Sc_End);
    RegisterMetaMethod<qCTimerGo>(meta, 0x1FBD, "Sc_IsRunning"_qs, &qCTimerGo::Sc_IsRunning);
    if (auto* m = RegisterMetaMethod<qCTimerGo>(meta, 0x1FBC, "Sc_AddRunLoopsLeft"_qs, &qCTimerGo::Sc_AddRunLoopsLeft,
                                                {"Count"_qs}))
        m->GetArgument(0)->SetLabel("Count of loops to add to current remaining loops count"_qs);
}

bool qCTimerGoState::Serialize(qISerializer& s)
{
    return s.SerializeUInt(m_uRunLoopsLeft, "m_uRunLoopsLeft") && s.SerializeUInt(m_uRunLoopDone, "m_uRunLoopDone") &&
           s.SerializeFloat(m_fRunLoopsDuration, "m_fRunLoopsDuration") &&
           s.SerializeFloat(m_fCurrentLoopTimeLeft, "m_fCurrentLoopTimeLeft");
}

qCTimerGo::~qCTimerGo()
{
    LeaveStep();
}

bool qCTimerGo::Serialize(qISerializer& s)
{
    // One chain serves reading and writing, so moving a field changes both. It stops at the first
    // failure, leaving the later fields as they were.
    return qIImmaterialGo::Serialize(s) && s.SerializeFloat(m_fLoopDuration, "m_fLoopDuration") &&
           s.SerializeUInt(m_uLoopsCount, "m_uLoopsCount") && s.SerializeBool(m_bBeginOnGameStart, "m_bBeginOnGameStart") &&
           s.SerializeBool(m_bLog, "m_bLog") && SerializeGameCallSignal(s, m_oOneLoopEndSignal) &&
           SerializeGameCallSignal(s, m_oAllLoopsEndSignal);
}

void qCTimerGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    // The signals start after the base has entered the scene and stop before it exits, so they are
    // active only inside that span.
    StartSignals(GetScene(), {&m_oOneLoopEndSignal, &m_oAllLoopsEndSignal});
}

void qCTimerGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    SignalsSceneChanged({&m_oOneLoopEndSignal, &m_oAllLoopsEndSignal});
}

void qCTimerGo::OnExitScene()
{
    StopSignals({&m_oOneLoopEndSignal, &m_oAllLoopsEndSignal});
    qIImmaterialGo::OnExitScene();
}

void qCTimerGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    // Clears whatever run is left before a new one may begin, so a timer that does not begin on
    // start is idle even if it was running before.
    LeaveStep();
    ResetRun();
    if (m_bBeginOnGameStart)
        BeginRun(m_uLoopsCount, m_fLoopDuration);
}

void qCTimerGo::OnGameStop()
{
    LeaveStep();
    ResetRun();
    qIImmaterialGo::OnGameStop();
}

qIMetaClass* qCTimerGo::GetSaveStateClass() const
{
    return qCTimerGoState::GetStaticMetaClass();
}

void qCTimerGo::SaveState(qIGoState* state)
{
    // The cast relies on the state being of the class that GetSaveStateClass names. LoadState
    // relies on the same.
    auto* timerState = static_cast<qCTimerGoState*>(state);
    timerState->m_uRunLoopsLeft = m_uRunLoopsLeft;
    timerState->m_uRunLoopDone = m_uRunLoopDone;
    timerState->m_fRunLoopsDuration = m_fRunLoopsDuration;
    timerState->m_fCurrentLoopTimeLeft = m_fCurrentLoopTimeLeft;
}

void qCTimerGo::LoadState(qIGoState* state)
{
    const auto* timerState = static_cast<const qCTimerGoState*>(state);
    m_uRunLoopsLeft = timerState->m_uRunLoopsLeft;
    m_uRunLoopDone = timerState->m_uRunLoopDone;
    m_fRunLoopsDuration = timerState->m_fRunLoopsDuration;
    m_fCurrentLoopTimeLeft = timerState->m_fCurrentLoopTimeLeft;
    // An idle state leaves an existing membership alone: the next update finds nothing to do.
    if (m_fCurrentLoopTimeLeft > 0.0f)
        m_oStep.Join<Step>(this);
}

void qCTimerGo::BeginRun(u32 count, f32 duration)
{
    if (count == 0)
        return;
    // On a running timer everything below is overwritten: the old progress is lost and no end
    // signal is fired for it.
    m_oStep.Join<Step>(this);
    m_fRunLoopsDuration = duration;
    m_fCurrentLoopTimeLeft = duration;
    m_uRunLoopsLeft = count;
    m_uRunLoopDone = 0;
    LogRun("begins");
}

void qCTimerGo::_GameUpdate(const qSTime& time)
{
    // Covers a timer that is still in the step with no run, as can follow from loading an idle
    // state.
    if (m_uRunLoopsLeft == 0)
        return;
    m_fCurrentLoopTimeLeft -= time.m_fElapsed;
    if (m_fCurrentLoopTimeLeft > 0.0f)
        return;
    // Both counters move before the signal is fired, so their sum stays the total: a run of 3 goes
    // from 0 done and 3 left to 1 and 2.
    ++m_uRunLoopDone;
    --m_uRunLoopsLeft;
    LogRun("ends a loop");
    FireSignal(m_oOneLoopEndSignal, this);
    if (m_uRunLoopsLeft != 0)
    {
        // Set to the full duration, not added to the remainder. With 0.01 s left and a frame of
        // 0.03 s, the 0.02 s over is dropped, and a frame longer than several loops still ends
        // just one.
        m_fCurrentLoopTimeLeft = m_fRunLoopsDuration;
        return;
    }
    // Fired after the one-loop signal of the same frame and before the reset, so at this point the
    // timer is no longer running but still counts all its loops as done.
    FireSignal(m_oAllLoopsEndSignal, this);
    LeaveStep();
    ResetRun();
}

void qCTimerGo::Sc_End()
{
    LeaveStep();
    ResetRun();
}

u32 qCTimerGo::Sc_AddRunLoopsLeft(u32 count)
{
    // Without this test an idle timer would get loops to run but no duration and no place in the
    // step.
    if (m_uRunLoopsLeft == 0)
        return 0;
    // The current loop goes on undisturbed. With 1 done and 2 left, adding 3 gives 5 left and a
    // total of 6.
    m_uRunLoopsLeft += count;
    return m_uRunLoopsLeft;
}

void qCTimerGo::LeaveStep()
{
    m_oStep.Leave<Step>(this);
}

void qCTimerGo::ResetRun()
{
    // The negative duration belongs to an idle timer and is never counted down, because the update
    // returns on zero loops left; BeginRun replaces it.
    m_fRunLoopsDuration = -1.0f;
    m_uRunLoopsLeft = 0;
    m_uRunLoopDone = 0;
    m_fCurrentLoopTimeLeft = 0.0f;
}

void qCTimerGo::LogRun(const char* what)
{
    // Tested first so that the debug name is built only when logging is on.
    if (!m_bLog)
        return;
    qCTString<qChar> name;
    GetDebugName(name);
    qLogInfo("Timer '%s' %s (%u done, %u left)", name.CStr(), what, m_uRunLoopDone, m_uRunLoopsLeft);
}
