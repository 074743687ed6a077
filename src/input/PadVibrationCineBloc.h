// The pad vibration cine bloc ("Input pad vibration along float ramp"): while it plays, the ramp
// scaled by the magnitude drives both motor amplitudes of the main pad (or of the shared neutral
// pad state when none is connected); stopping sets them to 0. With a step priority the ramp is
// applied by a schedule step of the scene's scaled steps instead of on each cinematic update.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/CineBloc.h"

class qCInputPadVibrationCineBloc;

class qCInputPadVibrationScheduleStep : public qIScheduleStep
{
public:
    qCInputPadVibrationScheduleStep(qCInputPadVibrationCineBloc* bloc, i32 priority)
        : qIScheduleStep(priority), m_pBloc(bloc)
    {
    }
    // Applies the bloc's ramp at the stored time.
    void Execute(const qSTime& time) override;

    qCInputPadVibrationCineBloc* m_pBloc;
    f32 m_fTime = 0.0f;
};

class qCInputPadVibrationCineBloc : public qIFloatRampCineBloc
{
    Q_META_CLASS(qCInputPadVibrationCineBloc, 0x0726B24Bu)

public:
    static constexpr i32 kNoStep = -2147483647 - 1;

    qCInputPadVibrationCineBloc() = default;
    // Copies the magnitude and the step priority; the copy has no running step.
    qCInputPadVibrationCineBloc(const qCInputPadVibrationCineBloc& other);
    ~qCInputPadVibrationCineBloc() override;

    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;
    // Both amplitudes: 0 when the scaled ramp is not above 0, else at most 1.
    void ApplyVibration(f32 time);
    // A playing bloc keeps the priority it started with (its step, if any, is already queued).
    void SetStepPriority(i32 priority)
    {
        if (!m_bPlaying)
            m_iStepPriority = priority;
    }

    // The ramp's bloc, the magnitude, then the step priority (read from version 1 on).
    bool Serialize(qISerializer& s) override;

    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fMagnitude = 1.0f;
    i32 m_iStepPriority = kNoStep;
    qCInputPadVibrationScheduleStep* m_pStep = nullptr;
};
