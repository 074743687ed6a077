#include "app/Scheduler.h"

#include "kernel/system/StartHook.h"
#include "app/TaskScheduler.h"
#include "app/Thread.h"

#include <cassert>

qCScheduler::~qCScheduler()
{
    m_pCurrentStep = nullptr;
    while (qIScheduleStep* step = m_oSteps.PopFirst())
    {
        if (step->m_bDeleteWhenRemoved)
            delete step;
    }
}

void qCScheduler::AddStep(qIScheduleStep* step)
{
    if (!step)
        return;
    step->_OnAdded();
    qIScheduleStep* before = m_oSteps.GetFirst();
    while (before != StepList::GetEnd() && (before == step || before->m_iPriority >= step->m_iPriority))
        before = StepList::Next(before);
    m_oSteps.InsertBefore(step, before);
}

// Update walks the list by the links it finds after each Execute, so steps linked or unlinked
// meanwhile are honoured: a step added behind the running one runs in this pass, one added ahead
// of it waits for the next. When the running step itself is unlinked, the walk goes on with the
// step that followed it (UnlinkStep keeps that place up to date).
void qCScheduler::Update(const qSTime& time)
{
    qIScheduleStep* step = m_oSteps.GetFirst();
    while (step != StepList::GetEnd())
    {
        m_pCurrentStep = step;
        m_bResumeSet = false;
        step->m_bRunning = true;
        step->Execute(time);

        const bool linkedHere = m_oSteps.Contains(step);
        qIScheduleStep* next = linkedHere ? StepList::Next(step) : (m_bResumeSet ? m_pResumeStep : StepList::GetEnd());
        step->m_bRunning = false;
        m_bResumeSet = false;

        if (m_bRemoveCurrentStep)
        {
            m_bRemoveCurrentStep = false;
            m_pCurrentStep = nullptr;
            const bool deleteStep = m_bDeleteCurrentStep;
            m_bDeleteCurrentStep = false;
            if (linkedHere)
                UnlinkStep(step);
            if (deleteStep)
                delete step;
        }
        else if (linkedHere && step->IsFinished())
        {
            m_pCurrentStep = nullptr;
            UnlinkStep(step);
            if (step->m_bDeleteWhenRemoved)
                delete step;
        }
        step = next;
    }
    m_pCurrentStep = nullptr;
}

qIScheduleStep* qCScheduler::FindStep(i32 priority, u32 stepTypeId) const
{
    for (qIScheduleStep* step : m_oSteps)
    {
        if (step->m_iPriority == priority && step->m_uStepTypeId == stepTypeId)
            return step;
    }
    return nullptr;
}

qIScheduleStep* qCScheduler::FindStepByType(u32 stepTypeId) const
{
    for (qIScheduleStep* step : m_oSteps)
    {
        if (step->m_uStepTypeId == stepTypeId)
            return step;
    }
    return nullptr;
}

void qCScheduler::RemoveCurrentStep(bool deleteStep)
{
    if (!m_pCurrentStep)
        return;
    m_bRemoveCurrentStep = true;
    m_bDeleteCurrentStep = deleteStep;
}

void qCScheduler::UnlinkStep(qIScheduleStep* step)
{
    if (!step || !m_oSteps.Contains(step))
        return;
    if (m_bResumeSet && step == m_pResumeStep)
        m_pResumeStep = StepList::Next(step);
    if (step == m_pCurrentStep && step->m_bRunning)
    {
        m_pResumeStep = StepList::Next(step);
        m_bResumeSet = true;
    }
    StepList::Unlink(step);
    step->_OnRemoved();
}

qIArrayScheduleStep* qCScheduler::FindArrayStep(i32 priority, u32 stepTypeId) const
{
    for (qIScheduleStep* step : m_oSteps)
    {
        if (step->m_iPriority != priority || step->m_uStepTypeId != stepTypeId)
            continue;
        if (auto* arrayStep = dynamic_cast<qIArrayScheduleStep*>(step))
            return arrayStep;
    }
    return nullptr;
}

void qCScheduler::RemoveFromArrayStep(void* object, const qSScheduleStepKey& key)
{
    qIArrayScheduleStep* step = FindArrayStep(key.m_iPriority, key.m_uStepTypeId);
    if (!step)
        return;
    step->RemoveObject(object);
    // A step emptied during its own run is retired by Update once the run is over.
    if (!step->IsRunning() && step->IsEmpty())
    {
        UnlinkStep(step);
        if (step->IsDeletedWhenRemoved())
            delete step;
    }
}

// ---------------------------------------------------------------------------------------------

namespace
{
qCMainScheduler gMainScheduler;
qCSignalScheduleStep* gSignalStep = nullptr;
} // namespace

qCSignalScheduleStep* GetSignalScheduleStep()
{
    return gSignalStep;
}

void SignalStepHook(bool start)
{
    qCMainScheduler* mainScheduler = qCMainScheduler::GetInstance();
    if (start)
    {
        if (gSignalStep)
            return;
        gSignalStep = new qCSignalScheduleStep;
        if (mainScheduler)
            mainScheduler->AddStep(gSignalStep);
        return;
    }
    if (!gSignalStep)
        return;
    if (mainScheduler)
        mainScheduler->UnlinkStep(gSignalStep);
    delete gSignalStep; // leaves any other list by itself
    gSignalStep = nullptr;
}

namespace
{
qSInitHook gSignalStepHook(&SignalStepHook, 3000);
} // namespace

// ---------------------------------------------------------------------------------------------

class qIArrayScheduleStep::_qCTaskSet : public qITaskSet
{
public:
    _qCTaskSet(u32 count, i32 threshold, qIArrayScheduleStep* step, const qSTime& time)
        : qITaskSet(count, static_cast<u32>(threshold)), m_pStep(step), m_oTime(time)
    {
    }

    void Run(u32 first, u32 end, u32) override { m_pStep->_RunRange(first, end, m_oTime); }

private:
    qIArrayScheduleStep* m_pStep;
    qSTime m_oTime;
};

qIArrayScheduleStep::~qIArrayScheduleStep()
{
    delete m_pLock;
}

void qIArrayScheduleStep::SetMultithreaded(bool multithreaded)
{
    if (multithreaded == m_bMultithreaded)
        return;
    m_bMultithreaded = multithreaded;
    if (multithreaded)
    {
        m_pLock = new qCCriticalSection;
        m_bLockCreated = true;
    }
    else
    {
        delete m_pLock;
        m_pLock = nullptr;
        m_bLockCreated = false;
    }
}

void qIArrayScheduleStep::AddObject(void* object)
{
    assert(m_iPassState != kPassParallel && "objects cannot join an array step during its parallel pass");
    // A null object would be called.
    if (object)
        m_vpObjects.Append(object);
}

void qIArrayScheduleStep::RemoveObject(void* object)
{
    if (m_iPassState == kPassParallel)
    {
        // The workers are reading the array: the object leaves when the pass ends. Recording it
        // once, and only when the step holds it, keeps the emptiness test exact.
        qCCriticalSectionLock lock(*m_pLock);
        if (m_vpObjects.Contains(object) && !m_vpPendingRemovals.Contains(object))
            m_vpPendingRemovals.Append(object);
        return;
    }
    u32 index = 0;
    if (!m_vpObjects.IndexOf(object, index))
        return;
    // An object before the pass's next one: the pass steps back with it and skips no one.
    if (m_iPassState >= 0 && index < u32(m_iPassState))
        --m_iPassState;
    m_vpObjects.RemoveAt(index);
}

bool qIArrayScheduleStep::IsEmpty()
{
    if (m_iPassState == kPassParallel && IsRunning())
    {
        qCCriticalSectionLock lock(*m_pLock);
        return m_vpPendingRemovals.GetCount() == GetObjectCount();
    }
    return GetObjectCount() == 0;
}

bool qIArrayScheduleStep::UsesParallelPass() const
{
    return m_bMultithreaded && m_pLock && static_cast<i64>(GetObjectCount()) > m_iParallelThreshold;
}

void qIArrayScheduleStep::RunParallelPass(const qSTime& time)
{
    m_iPassState = kPassParallel;
    _qCTaskSet set(m_vpObjects.GetCount(), m_iParallelThreshold, this, time);
    qMainTaskScheduler.Submit(&set);
    qMainTaskScheduler.WaitAndHelp(&set);
    qCTVector<void*> removals;
    {
        qCCriticalSectionLock lock(*m_pLock);
        removals = std::move(m_vpPendingRemovals);
        m_vpPendingRemovals.Clear();
    }
    m_iPassState = kPassIdle;
    for (void* object : removals)
        RemoveObject(object);
}
