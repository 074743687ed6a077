// The entity update phases: five schedulers of array steps (pre-update, step, post-update, last,
// unscaled) that the entity scene context runs from its scene's step lists. Components of every
// class that join one phase at one priority share one step keyed {priority, qIEntityCpnt's type
// id}; steps run by descending priority and their objects in joining order. The step phase is cut
// into sub-steps of at most kMaxSubStep seconds, each followed by the caller's flush; one frame
// runs at most kMaxSubSteps full sub-steps, so a huge time scale cannot hold the frame forever.
#pragma once

#include "app/Scheduler.h"
#include "entity/EntityCpnt.h"
#include "entity/EntitySceneHost.h"
#include "kernel/containers/Delegate.h"

// The array steps of the five component phases: each runs the base's phase method, which hands the
// scaled time to the component's own handler.
using qCEntityPreUpdateStep = qCTArrayScheduleStep<qIEntityCpnt, &qIEntityCpnt::_PreUpdate>;
using qCEntityStepUpdateStep = qCTArrayScheduleStep<qIEntityCpnt, &qIEntityCpnt::_StepUpdate>;
using qCEntityPostUpdateStep = qCTArrayScheduleStep<qIEntityCpnt, &qIEntityCpnt::_PostUpdate>;
using qCEntityLastUpdateStep = qCTArrayScheduleStep<qIEntityCpnt, &qIEntityCpnt::_LastUpdate>;
using qCEntityUnscaledUpdateStep = qCTArrayScheduleStep<qIEntityCpnt, &qIEntityCpnt::_UnscaledUpdate>;

class qCEntityUpdatePhases
{
public:
    using Flush = qCTDelegate<void()>;

    static constexpr f32 kMaxSubStep = 0.04f;
    // Ten seconds of game time per frame; time beyond it is dropped.
    static constexpr u32 kMaxSubSteps = 250;

    qCEntityUpdatePhases() = default;
    qCEntityUpdatePhases(const qCEntityUpdatePhases&) = delete;
    qCEntityUpdatePhases& operator=(const qCEntityUpdatePhases&) = delete;

    qCScheduler& GetScheduler(EEntityPhase phase) { return m_aoSchedulers[phase]; }

    // The key every component joins a phase with: single-threaded, split threshold 1.
    static constexpr qSArrayScheduleStepKey MakeCpntKey(i32 priority)
    {
        return {priority, qIEntityCpnt::kPhaseStepTypeId, false, 1};
    }
    // Appends the component to the phase's step of that priority (made when missing). A component
    // added twice runs twice: callers join once per activation.
    static void AddCpnt(qCScheduler& scheduler, EEntityPhase phase, qIEntityCpnt* cpnt, i32 priority);
    // Takes the component out of the step of that priority; another priority changes nothing.
    static void RemoveCpnt(qCScheduler& scheduler, qIEntityCpnt* cpnt, i32 priority);

    // One run of a phase, then the flush.
    void Run(EEntityPhase phase, const qSTime& time, const Flush& flush);
    // The step phase: while more than kMaxSubStep remains, a run of kMaxSubStep (the total moving
    // on by as much after each), each followed by the flush; then one run of the remainder and a
    // flush. An elapsed time of 0 still gives one run. After kMaxSubSteps full sub-steps the last
    // run gets kMaxSubStep and the rest is dropped; a non-finite elapsed time runs as 0. False when
    // time was dropped either way.
    bool RunStepPhase(const qSTime& time, const Flush& flush);

private:
    qCScheduler m_aoSchedulers[EntityPhase_Count];
};
