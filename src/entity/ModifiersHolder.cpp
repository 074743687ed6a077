/*
 * Holds permanent and temporary modifiers and folds both into a computer on request. Each
 * temporary modifier sits in a heap-allocated entry that the holder owns, while the modifiers
 * themselves belong to the callers and must stay alive as long as they are held. The first
 * temporary entry joins the scheduler's array step, which calls _TempModUpdate; removing the last
 * one leaves it. Changes to either list end in a call to the listeners.
 */
#include "entity/ModifiersHolder.h"

#include "app/Scheduler.h"
#include "entity/EntityModifier.h"

namespace
{
using qCTempModStep = qCTArrayScheduleStep<qCEntityModifiersHolder, &qCEntityModifiersHolder::_TempModUpdate>;
} // namespace

Q_META_CLASS_REGISTER(qCEntityTempModifier, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCEntityModifiersHolder, qCNullClass, MetaClassOption_ValueType, nullptr)

qCEntityModifiersHolder::qCEntityModifiersHolder(const qCEntityModifiersHolder& other)
    : m_sName(other.m_sName),
      m_pScheduler(other.m_pScheduler),
      m_iPriority(other.m_iPriority),
      m_oListeners(other.m_oListeners),
      m_vpModifiers(other.m_vpModifiers)
{
}

qCEntityModifiersHolder::~qCEntityModifiersHolder()
{
    for (qCEntityTempModifier* entry : m_vpTempModifiers)
        delete entry;
}

void qCEntityModifiersHolder::Setup(const qCTStringRef<qChar>& name, qCScheduler* scheduler, i32 priority)
{
    m_sName.Assign(name);
    // Joining and leaving the step both use this scheduler and priority, so they must not change
    // while the holder is in the step.
    m_pScheduler = scheduler;
    m_iPriority = priority;
}

void qCEntityModifiersHolder::AddModifier(qIEntityModifier* modifier)
{
    m_vpModifiers.Append(modifier);
    _Notify();
}

void qCEntityModifiersHolder::RemoveModifier(qIEntityModifier* modifier)
{
    m_vpModifiers.Remove(modifier);
    _Notify();
}

void qCEntityModifiersHolder::AddTempModifier(qIEntityModifier* modifier, float duration)
{
    auto* entry = new qCEntityTempModifier;
    entry->m_pModifier = modifier;
    entry->m_fTimeLeft = duration;
    m_vpTempModifiers.Append(entry);
    // The count is read before it is raised, so only the entry that ends an empty state joins the
    // step. Adding the same modifier again makes a second entry with its own time.
    if (m_iTempCount == 0)
        _JoinStep();
    ++m_iTempCount;
    _Notify();
}

void qCEntityModifiersHolder::RemoveTempModifier(qIEntityModifier* modifier)
{
    const i32 index = _FindTemp(modifier);
    if (index >= 0)
        _RemoveTempAt(static_cast<u32>(index));
}

float qCEntityModifiersHolder::GetTempRemaining(const qIEntityModifier* modifier) const
{
    const i32 index = _FindTemp(modifier);
    return index >= 0 ? m_vpTempModifiers[static_cast<u32>(index)]->m_fTimeLeft : 0.0f;
}

void qCEntityModifiersHolder::Apply(qIEntityModifierComputer& computer) const
{
    for (const qIEntityModifier* modifier : m_vpModifiers)
        computer.Accumulate(*modifier);
    for (const qCEntityTempModifier* entry : m_vpTempModifiers)
        computer.Accumulate(*entry->m_pModifier);
}

void qCEntityModifiersHolder::Clear()
{
    while (!m_vpTempModifiers.IsEmpty())
    {
        // Last gives the address of the slot, hence the dereference to reach the entry.
        delete *m_vpTempModifiers.Last();
        m_vpTempModifiers.RemoveAt(m_vpTempModifiers.GetCount() - 1);
        --m_iTempCount;
    }
    m_vpTempModifiers.Clear();
    _Notify();
    if (m_bStepRegistered)
        _LeaveStep();
}

void qCEntityModifiersHolder::_TempModUpdate(const qSTime& time)
{
    // Last to first: expiring entries are removed in place.
    for (u32 i = m_vpTempModifiers.GetCount(); i-- > 0;)
    {
        if (i >= m_vpTempModifiers.GetCount())
            continue; // a listener removed entries
        qCEntityTempModifier* entry = m_vpTempModifiers[i];
        // With 0.5 seconds left and updates of 0.2, the entry goes to 0.3, 0.1, then -0.1 and is
        // dropped on the third. A duration of 0 or less ends at the first update.
        entry->m_fTimeLeft -= time.m_fElapsed;
        if (entry->m_fTimeLeft <= 0.0f)
            _RemoveTempAt(i);
    }
}

i32 qCEntityModifiersHolder::_FindTemp(const qIEntityModifier* modifier) const
{
    for (u32 i = 0; i < m_vpTempModifiers.GetCount(); ++i)
        if (m_vpTempModifiers[i]->m_pModifier == modifier)
            return static_cast<i32>(i);
    return -1;
}

void qCEntityModifiersHolder::_RemoveTempAt(u32 index)
{
    // The entry is freed, unlinked and no longer counted before the listeners run, so a listener
    // that calls Apply gets the result without it. Callers must not touch the entry afterwards.
    delete m_vpTempModifiers[index];
    m_vpTempModifiers.RemoveAt(index);
    --m_iTempCount;
    _Notify();
    if (m_iTempCount == 0)
    {
        m_vpTempModifiers.Clear();
        _LeaveStep();
    }
}

void qCEntityModifiersHolder::_JoinStep()
{
    // The flag is set even without a scheduler; the entries then join no step to count them down
    // and stay until removed or cleared.
    m_bStepRegistered = true;
    if (m_pScheduler)
        m_pScheduler->AddToArrayStep<qCTempModStep>(this, {m_iPriority, kTypeId, false, 1});
}

void qCEntityModifiersHolder::_LeaveStep()
{
    if (!m_bStepRegistered)
        return;
    m_bStepRegistered = false;
    // The priority and type id are the key given on joining; both must match for the holder to be
    // found.
    if (m_pScheduler)
        m_pScheduler->RemoveFromArrayStep(this, {m_iPriority, kTypeId});
}
