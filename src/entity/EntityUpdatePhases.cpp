/*
 * Feeds entity components into the array steps of five schedulers and runs those schedulers phase
 * by phase. A component's priority and one shared type id form the step key, so adding and
 * removing must use the same priority. The step phase alone is cut into short slices, and the
 * caller's flush follows each scheduler run.
 */
#include "entity/EntityUpdatePhases.h"

#include <cmath>

void qCEntityUpdatePhases::AddCpnt(qCScheduler& scheduler, EEntityPhase phase, qIEntityCpnt* cpnt, i32 priority)
{
    const qSArrayScheduleStepKey key = MakeCpntKey(priority);
    switch (phase)
    {
    case EntityPhase_PreUpdate: scheduler.AddToArrayStep<qCEntityPreUpdateStep>(cpnt, key); break;
    case EntityPhase_Step: scheduler.AddToArrayStep<qCEntityStepUpdateStep>(cpnt, key); break;
    case EntityPhase_PostUpdate: scheduler.AddToArrayStep<qCEntityPostUpdateStep>(cpnt, key); break;
    case EntityPhase_Last: scheduler.AddToArrayStep<qCEntityLastUpdateStep>(cpnt, key); break;
    case EntityPhase_Unscaled: scheduler.AddToArrayStep<qCEntityUnscaledUpdateStep>(cpnt, key); break;
    // The count only sizes the scheduler array; a component given it joins nothing.
    case EntityPhase_Count: break;
    }
}

void qCEntityUpdatePhases::RemoveCpnt(qCScheduler& scheduler, qIEntityCpnt* cpnt, i32 priority)
{
    // No phase is asked for because the key does not hold one: the scheduler passed in decides it,
    // so it must be the one the component joined.
    scheduler.RemoveFromArrayStep(cpnt, qSScheduleStepKey{priority, qIEntityCpnt::kPhaseStepTypeId});
}

void qCEntityUpdatePhases::Run(EEntityPhase phase, const qSTime& time, const Flush& flush)
{
    m_aoSchedulers[phase].Update(time);
    flush();
}

bool qCEntityUpdatePhases::RunStepPhase(const qSTime& time, const Flush& flush)
{
    qCScheduler& scheduler = m_aoSchedulers[EntityPhase_Step];
    f32 remaining = time.m_fElapsed;
    bool whole = true;
    // Infinity never shrinks and NaN never compares: neither is time to run.
    if (!std::isfinite(remaining))
    {
        remaining = 0.0f;
        whole = false;
    }
    qSTime sub{kMaxSubStep, time.m_fTotal};
    u32 subSteps = 0;
    // Exactly 0.04 s left skips the loop and goes to the last run: 0.1 s gives two runs of 0.04
    // and one of about 0.02.
    while (remaining > kMaxSubStep)
    {
        // Past 2^20 s taking 0.04 away no longer changes the float; long before, the frame stalls.
        if (subSteps == kMaxSubSteps)
        {
            remaining = kMaxSubStep;
            whole = false;
            break;
        }
        scheduler.Update(sub);
        flush();
        sub.m_fTotal += kMaxSubStep;
        remaining -= kMaxSubStep;
        ++subSteps;
    }
    sub.m_fElapsed = remaining;
    scheduler.Update(sub);
    flush();
    return whole;
}
