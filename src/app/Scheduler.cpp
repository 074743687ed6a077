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

namespace
{
u32 SlotHash(const void* object, u32 mask)
{
    const u64 bits = u64(reinterpret_cast<uintptr_t>(object)) * 0x9E3779B97F4A7C15ull;
    return u32(bits >> 32) & mask;
}
} // namespace

qIArrayScheduleStep::_qSSlotIndexEntry* qIArrayScheduleStep::_FindSlotEntry(const void* object) const
{
    const u32 capacity = m_voSlotIndex.GetCount();
    if (capacity == 0)
        return nullptr;
    const u32 mask = capacity - 1;
    _qSSlotIndexEntry* entries = const_cast<_qSSlotIndexEntry*>(m_voSlotIndex.GetData());
    for (u32 i = SlotHash(object, mask);; i = (i + 1) & mask)
    {
        if (entries[i].m_pObject == object)
            return &entries[i];
        if (!entries[i].m_pObject)
            return nullptr;
    }
}

void qIArrayScheduleStep::_InsertSlotEntry(void* object, u32 slot)
{
    const u32 mask = m_voSlotIndex.GetCount() - 1;
    _qSSlotIndexEntry* entries = m_voSlotIndex.GetData();
    u32 i = SlotHash(object, mask);
    while (entries[i].m_pObject)
        i = (i + 1) & mask;
    entries[i] = {object, slot};
    ++m_uSlotIndexCount;
}

void qIArrayScheduleStep::_EraseSlotEntry(_qSSlotIndexEntry* entry)
{
    // Backward shift: entries further along the probe run move into the gap unless that would put
    // them before their home slot, so lookups never meet a false end of run.
    const u32 mask = m_voSlotIndex.GetCount() - 1;
    _qSSlotIndexEntry* entries = m_voSlotIndex.GetData();
    u32 gap = u32(entry - entries);
    for (u32 j = (gap + 1) & mask; entries[j].m_pObject; j = (j + 1) & mask)
    {
        const u32 home = SlotHash(entries[j].m_pObject, mask);
        const bool homeInGapToJ = gap < j ? (home > gap && home <= j) : (home > gap || home <= j);
        if (homeInGapToJ)
            continue;
        entries[gap] = entries[j];
        gap = j;
    }
    entries[gap] = {};
    --m_uSlotIndexCount;
}

void qIArrayScheduleStep::_RebuildSlotIndex()
{
    const u32 live = GetObjectCount();
    u32 capacity = 8;
    while (capacity < 2 * live + 2)
        capacity *= 2;
    m_voSlotIndex.Clear();
    m_voSlotIndex.Resize(capacity);
    m_uSlotIndexCount = 0;
    m_uDuplicates = 0;
    for (u32 slot = 0; slot < m_vpObjects.GetCount(); ++slot)
    {
        void* object = m_vpObjects[slot];
        if (!object)
            continue;
        if (_FindSlotEntry(object))
            ++m_uDuplicates;
        else
            _InsertSlotEntry(object, slot);
    }
}

void qIArrayScheduleStep::CloseHoles()
{
    if (m_uHoles == 0)
        return;
    assert(m_iPassState != kPassParallel && "the workers read the slots during a parallel pass");
    const u32 count = m_vpObjects.GetCount();
    u32 write = 0;
    for (u32 read = 0; read < count; ++read)
    {
        void* object = m_vpObjects[read];
        if (!object)
            continue;
        if (read != write)
        {
            m_vpObjects[write] = object;
            // Only an object's first entry is indexed, and it is met first.
            _qSSlotIndexEntry* entry = _FindSlotEntry(object);
            if (entry->m_uSlot == read)
                entry->m_uSlot = write;
        }
        ++write;
    }
    m_vpObjects.Shrink(write);
    m_uHoles = 0;
    // The pass state counts the objects already called, which now lie just before the cursor.
    if (m_iPassState >= 0)
        m_uCursor = u32(m_iPassState);
    if (m_voSlotIndex.GetCount() > 8 && write * 8 < m_voSlotIndex.GetCount())
        _RebuildSlotIndex();
}

void qIArrayScheduleStep::_RemoveFromSlots(void* object)
{
    _qSSlotIndexEntry* entry = _FindSlotEntry(object);
    if (!entry)
        return;
    const u32 slot = entry->m_uSlot;
    m_vpObjects[slot] = nullptr;
    ++m_uHoles;
    if (m_iPassState >= 0 && slot < m_uCursor)
        --m_iPassState; // one fewer object before the cursor: the pass skips no one
    bool another = false;
    if (m_uDuplicates > 0)
    {
        for (u32 next = slot + 1; next < m_vpObjects.GetCount() && !another; ++next)
        {
            if (m_vpObjects[next] == object)
            {
                entry->m_uSlot = next;
                --m_uDuplicates;
                another = true;
            }
        }
    }
    if (!another)
        _EraseSlotEntry(entry);

    if (m_uHoles == m_vpObjects.GetCount())
    {
        m_vpObjects.Clear();
        m_voSlotIndex.Clear();
        m_uSlotIndexCount = 0;
        m_uDuplicates = 0;
        m_uHoles = 0;
        m_uCursor = 0;
    }
    else if (m_uHoles * 4 >= m_vpObjects.GetCount())
    {
        CloseHoles();
    }
}

void qIArrayScheduleStep::AddObject(void* object)
{
    assert(m_iPassState != kPassParallel && "objects cannot join an array step during its parallel pass");
    // A null slot is a hole: a null object would be neither called nor counted.
    if (!object)
        return;
    const u32 slot = m_vpObjects.GetCount();
    m_vpObjects.Append(object);
    if (_FindSlotEntry(object))
        ++m_uDuplicates;
    else if ((m_uSlotIndexCount + 1) * 2 > m_voSlotIndex.GetCount())
        _RebuildSlotIndex();
    else
        _InsertSlotEntry(object, slot);
}

void qIArrayScheduleStep::RemoveObject(void* object)
{
    if (m_iPassState == kPassParallel)
    {
        // The workers are reading the array: the object leaves when the pass ends. Recording it
        // once, and only when the step holds it, keeps the emptiness test exact.
        qCCriticalSectionLock lock(*m_pLock);
        if (_FindSlotEntry(object) && !m_vpPendingRemovals.Contains(object))
            m_vpPendingRemovals.Append(object);
        return;
    }
    _RemoveFromSlots(object);
}

void* qIArrayScheduleStep::GetObject(u32 index)
{
    CloseHoles();
    return m_vpObjects[index];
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
    CloseHoles();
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
        _RemoveFromSlots(object);
}
