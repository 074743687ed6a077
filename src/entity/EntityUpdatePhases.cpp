#include "entity/EntityUpdatePhases.h"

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
    case EntityPhase_Count: break;
    }
}

void qCEntityUpdatePhases::RemoveCpnt(qCScheduler& scheduler, qIEntityCpnt* cpnt, i32 priority)
{
    scheduler.RemoveFromArrayStep(cpnt, qSScheduleStepKey{priority, qIEntityCpnt::kPhaseStepTypeId});
}

void qCEntityUpdatePhases::Run(EEntityPhase phase, const qSTime& time, const Flush& flush)
{
    m_aoSchedulers[phase].Update(time);
    flush();
}

void qCEntityUpdatePhases::RunStepPhase(const qSTime& time, const Flush& flush)
{
    qCScheduler& scheduler = m_aoSchedulers[EntityPhase_Step];
    f32 remaining = time.m_fElapsed;
    qSTime sub{kMaxSubStep, time.m_fTotal};
    while (remaining > kMaxSubStep)
    {
        scheduler.Update(sub);
        flush();
        sub.m_fTotal += kMaxSubStep;
        remaining -= kMaxSubStep;
    }
    sub.m_fElapsed = remaining;
    scheduler.Update(sub);
    flush();
}
