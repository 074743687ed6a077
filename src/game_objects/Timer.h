// The timer: a logic object that counts down a loop duration a number of times, firing one
// signal at the end of every loop and another when the last loop ends. It is in its class's
// per-frame step only while it runs; its run-time progress goes into its save state.
#pragma once

#include "game_framework/GameCall.h"
#include "game_objects/GameAtomStep.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoState.h"

class qCTimerGoState : public qIGoState
{
    Q_META_CLASS(qCTimerGoState, 0x08855C69u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The four fields in order; stops at the first that fails.
    bool Serialize(qISerializer& s) override;

    u32 m_uRunLoopsLeft = 0;
    u32 m_uRunLoopDone = 0;
    f32 m_fRunLoopsDuration = 0.0f;
    f32 m_fCurrentLoopTimeLeft = 0.0f;
};

class qCTimerGo : public qIImmaterialGo
{
    Q_META_CLASS(qCTimerGo, 0x00001FAEu)

public:
    static constexpr u16 kVersionMajor = 2;
    static constexpr u16 kVersionMinor = 0;
    static constexpr i32 kStepPriority = 30;

    qCTimerGo() = default;
    // A timer destroyed while it runs leaves its step.
    ~qCTimerGo() override;

    // The game-object part, loop duration, loops count, begin-on-start, log, then the one-loop and
    // all-loops signals.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    // Any run is dropped; a new one begins when the timer begins on start.
    void OnGameStart() override;
    void OnGameStop() override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    // A restored loop with time left resumes counting.
    void LoadState(qIGoState* state) override;

    // A run of count loops of duration seconds, restarting a run in progress; nothing for count 0.
    void BeginRun(u32 count, f32 duration);
    // Ends at most one loop per frame: the overshoot of a loop is not carried into the next.
    void _GameUpdate(const qSTime& time);

    bool Sc_IsRunning() const { return m_uRunLoopsLeft != 0; }
    void Sc_Begin() { BeginRun(m_uLoopsCount, m_fLoopDuration); }
    u32 Sc_GetRunLoopsTotal() const { return m_uRunLoopsLeft + m_uRunLoopDone; }
    u32 Sc_GetRunLoopsDone() const { return m_uRunLoopDone; }
    u32 Sc_GetRunLoopsLeft() const { return m_uRunLoopsLeft; }
    // Stops the run without firing; calls already queued stay queued.
    void Sc_End();
    // Adds to the loops left of a running timer (wrapping) and answers the new count; an idle timer
    // answers 0 and stays idle.
    u32 Sc_AddRunLoopsLeft(u32 count);

    bool IsInUpdate() const { return m_oStep.IsMember(); }
    f32 GetRunLoopsDuration() const { return m_fRunLoopsDuration; }
    f32 GetCurrentLoopTimeLeft() const { return m_fCurrentLoopTimeLeft; }
    qCGameCallSignal& GetOneLoopEndSignal() { return m_oOneLoopEndSignal; }
    qCGameCallSignal& GetAllLoopsEndSignal() { return m_oAllLoopsEndSignal; }

    using Step = qCTGameAtomArrayScheduleStep<qCTimerGo, &qCTimerGo::_GameUpdate, kStepPriority, kTypeId>;

    bool m_bBeginOnGameStart = false;
    bool m_bLog = false;
    f32 m_fLoopDuration = 5.0f;
    u32 m_uLoopsCount = 1;
    qCGameCallSignal m_oOneLoopEndSignal{this};
    qCGameCallSignal m_oAllLoopsEndSignal{this};

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void LeaveStep();
    void ResetRun();
    void LogRun(const char* what);

    u32 m_uRunLoopsLeft = 0;
    u32 m_uRunLoopDone = 0;
    f32 m_fRunLoopsDuration = -1.0f;
    f32 m_fCurrentLoopTimeLeft = 0.0f;
    qCGameAtomStepMembership m_oStep;
};
