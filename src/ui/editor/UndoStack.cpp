/*
 * Keeps the undo history as one vector of owned actions, oldest first, with stop points marking
 * where steps end. Push appends an action, runs it and may merge it with the one below;
 * AddStopPoint closes the step and then trims the history. Undo pops actions back to the previous
 * stop point. Removals are announced to the listeners before Drop deletes the action.
 */
#include "ui/editor/UndoStack.h"

namespace
{
const qCTString<>& StopPointClassName()
{
    static const qCTString<> name("qCStopPointUndoAction");
    return name;
}
} // namespace

qCTString<> qIUndoAction::GetIcon() const
{
    return qCTString<>(IsStopPoint() ? "Editor\\Icon\\16-square-red.png" : "Editor\\Icon\\info-16.png");
}

bool qIUndoAction::IsStopPoint() const
{
    return GetClassName() == StopPointClassName();
}

const qCTString<>& qCStopPointUndoAction::GetClassName() const
{
    return StopPointClassName();
}

qCUndoStack::~qCUndoStack()
{
    Clear();
}

template <class F>
void qCUndoStack::Notify(F&& call)
{
    // A listener may leave the list while it is told.
    for (qIUndoStackListener* listener = m_lListeners.GetFirst(); listener != m_lListeners.GetEnd();)
    {
        qIUndoStackListener* next = qCTNodeList<qIUndoStackListener>::Next(listener);
        call(*listener);
        listener = next;
    }
}

void qCUndoStack::NotifyAdded(qIUndoAction* action)
{
    Notify([&](qIUndoStackListener& l) { l.OnActionAdded(*this, action); });
}

void qCUndoStack::NotifyRemoved(qIUndoAction* action)
{
    Notify([&](qIUndoStackListener& l) { l.OnActionRemoved(*this, action); });
}

void qCUndoStack::NotifyDone(qIUndoAction* action)
{
    Notify([&](qIUndoStackListener& l) { l.OnActionDone(*this, action); });
}

void qCUndoStack::NotifyUndone(qIUndoAction* action)
{
    Notify([&](qIUndoStackListener& l) { l.OnActionUndone(*this, action); });
}

void qCUndoStack::NotifyMerged(qIUndoAction* action)
{
    Notify([&](qIUndoStackListener& l) { l.OnActionMerged(*this, action); });
}

void qCUndoStack::Append(qIUndoAction* action)
{
    if (!action)
        return;
    m_vActions.Append(action);
    NotifyAdded(action);
}

void qCUndoStack::Drop(u32 index)
{
    qIUndoAction* action = m_vActions[index];
    // Out of the vector before the delete, so the destructor never runs on an action the stack
    // still lists.
    m_vActions.RemoveAt(index);
    delete action;
}

bool qCUndoStack::Push(qIUndoAction* action)
{
    if (!action)
        return false;
    // Set before Do, so the running action can reach the stack through GetStack and push more
    // actions.
    action->m_pStack = this;
    // Also the index the new action gets. With 3 actions before, a failing action that pushed two
    // more leaves 6, and the loop below removes three, newest first.
    const u32 before = m_vActions.GetCount();
    Append(action);
    const bool done = action->Do();
    NotifyDone(action);
    if (done)
    {
        // No trim here: an open step may outgrow the limits, and the older steps stay until it closes.
        if (before != 0)
            TryMerge(before);
        return true;
    }
    while (m_vActions.GetCount() > before)
        RemoveTop();
    return false;
}

bool qCUndoStack::PushStep(qIUndoAction* action)
{
    m_bBusy = true;
    const bool done = Push(action);
    if (done)
        AddStopPoint();
    m_bBusy = false;
    return done;
}

void qCUndoStack::AddStopPoint()
{
    // Two stop points in a row would make an empty step, and an Undo that reverts nothing.
    const qIUndoAction* top = GetTop();
    if (!top || top->IsStopPoint())
        return;
    Push(new qCStopPointUndoAction());
    Trim();
}

void qCUndoStack::TryMerge(u32 index)
{
    if (index == 0 || index >= m_vActions.GetCount())
        return;
    qIUndoAction* action = m_vActions[index];
    qIUndoAction* previous = m_vActions[index - 1];
    // On true the previous action is deleted below, so MergeWith must have taken over whatever it
    // needs. The previous action may be a stop point; refusing it is up to MergeWith.
    if (!action->MergeWith(previous))
        return;
    NotifyRemoved(previous);
    Drop(index - 1);
    NotifyMerged(action);
}

void qCUndoStack::Undo()
{
    if (IsEmpty())
        return;
    // A stop point on top belongs to the step being undone, so it is popped too. From A, stop, B,
    // C, stop this leaves A, stop; from A, stop, B it leaves the same.
    const bool closed = GetTop()->IsStopPoint();
    bool first = true;
    while (!IsEmpty())
    {
        qIUndoAction* action = GetTop();
        if (action->IsStopPoint() && !(first && closed))
            break;
        first = false;
        action->Undo();
        // Listeners are told while the undone action is still on top; RemoveTop then announces and
        // deletes it.
        NotifyUndone(action);
        RemoveTop();
    }
}

void qCUndoStack::RemoveAt(u32 index)
{
    if (index >= m_vActions.GetCount())
        return;
    NotifyRemoved(m_vActions[index]);
    // A listener may have removed actions meanwhile: find it again.
    if (index < m_vActions.GetCount())
        Drop(index);
}

void qCUndoStack::RemoveTop()
{
    if (!IsEmpty())
        RemoveAt(m_vActions.GetCount() - 1);
}

void qCUndoStack::Remove(qIUndoAction* action)
{
    u32 index = 0;
    if (action && m_vActions.IndexOf(action, index))
        RemoveAt(index);
}

void qCUndoStack::Clear()
{
    while (!IsEmpty())
        RemoveTop();
}

void qCUndoStack::SetMaxSteps(u32 count)
{
    if (count == m_uMaxSteps)
        return;
    // Raising a limit cannot put the history over it, so only lowering trims.
    const bool lower = count < m_uMaxSteps;
    m_uMaxSteps = count;
    if (lower)
        Trim();
}

void qCUndoStack::SetMaxMemory(u64 bytes)
{
    if (bytes == m_uMaxMemory)
        return;
    const bool lower = bytes < m_uMaxMemory;
    m_uMaxMemory = bytes;
    if (lower)
        Trim();
}

// Walks from the newest action down, counting stop points and memory. With a limit of 2 steps, A,
// stop, B, stop, C, stop meets its third stop point at index 1 and keeps B, stop, C, stop.
void qCUndoStack::Trim()
{
    // Sizes are asked now: an action may account for more than when it was pushed.
    u64 memory = 0;
    u32 stops = 0;
    for (u32 i = m_vActions.GetCount(); i-- > 0;)
    {
        const qIUndoAction* action = m_vActions[i];
        memory += action->GetMemorySize();
        if (!action->IsStopPoint())
            continue;
        ++stops;
        // The sum covers the stop point and what lies above it, not the step it closes. A large
        // newest step therefore pushes out the older ones before itself.
        if (stops > m_uMaxSteps || memory > m_uMaxMemory)
        {
            // The stop point and everything older, oldest first.
            for (u32 n = i + 1; n > 0 && !IsEmpty(); --n)
                RemoveAt(0);
            return;
        }
    }
}
