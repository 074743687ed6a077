// The editor's undo history: actions run when pushed, steps are the runs of actions between stop
// points, and one Undo reverts the newest step. The history is bounded by a number of steps and by
// the memory its actions account for; listeners follow every change (a history view).
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

class qCUndoStack;

class qIUndoAction
{
public:
    virtual ~qIUndoAction() = default;
    // A new text for display: the class name unless the action says better.
    virtual qCTString<> GetLabel() const { return GetClassName(); }
    virtual const qCTString<>& GetClassName() const = 0;
    // "Editor\Icon\16-square-red.png" for a stop point, "Editor\Icon\info-16.png" otherwise.
    virtual qCTString<> GetIcon() const;
    virtual u64 GetMemorySize() const { return 16; }
    // Runs the action; false when it could not (the stack drops it then).
    virtual bool Do() = 0;
    virtual void Undo() = 0;
    // Asked of a new action with the one just below it: true when it absorbed it.
    virtual bool MergeWith(qIUndoAction* previous)
    {
        (void)previous;
        return false;
    }

    // Stop points are told by their class name, not their type.
    bool IsStopPoint() const;
    qCUndoStack* GetStack() const { return m_pStack; }

private:
    friend class qCUndoStack;
    qCUndoStack* m_pStack = nullptr;
};

// The end of one step.
class qCStopPointUndoAction : public qIUndoAction
{
public:
    qCTString<> GetLabel() const override { return qCTString<>("StopPoint"); }
    const qCTString<>& GetClassName() const override;
    bool Do() override { return true; }
    void Undo() override {}
};

class qIUndoStackListener : public qCTNodeListNode<qIUndoStackListener>
{
public:
    virtual ~qIUndoStackListener() = default;
    virtual void OnActionAdded(qCUndoStack&, qIUndoAction*) {}
    // Sent while the action is still in the stack, just before it goes and is deleted.
    virtual void OnActionRemoved(qCUndoStack&, qIUndoAction*) {}
    virtual void OnActionDone(qCUndoStack&, qIUndoAction*) {}
    virtual void OnActionUndone(qCUndoStack&, qIUndoAction*) {}
    // With the newer action, which absorbed the one below it.
    virtual void OnActionMerged(qCUndoStack&, qIUndoAction*) {}
};

class qCUndoStack
{
public:
    qCUndoStack() = default;
    ~qCUndoStack();
    qCUndoStack(const qCUndoStack&) = delete;
    qCUndoStack& operator=(const qCUndoStack&) = delete;

    // Takes the action and runs it. A failed action is removed with anything pushed while it ran.
    bool Push(qIUndoAction* action);
    // Push, then a stop point when it succeeded.
    bool PushStep(qIUndoAction* action);
    // Closes the current step (nothing on an empty stack or after a stop point).
    void AddStopPoint();
    // Reverts and deletes the newest step; no redo history is kept.
    void Undo();
    // Adds the action on top without running it.
    void Append(qIUndoAction* action);
    void RemoveAt(u32 index);
    void RemoveTop();
    void Remove(qIUndoAction* action);
    void Clear();
    void SetMaxSteps(u32 count);
    void SetMaxMemory(u64 bytes);
    // Drops the oldest steps beyond the limits (limits are tested at stop points).
    void Trim();

    void AddListener(qIUndoStackListener* listener) { m_lListeners.Append(listener); }
    void RemoveListener(qIUndoStackListener* listener) { qCTNodeList<qIUndoStackListener>::Unlink(listener); }

    u32 GetCount() const { return m_vActions.GetCount(); }
    bool IsEmpty() const { return m_vActions.IsEmpty(); }
    qIUndoAction* GetAt(u32 index) const { return index < m_vActions.GetCount() ? m_vActions[index] : nullptr; }
    qIUndoAction* GetTop() const { return IsEmpty() ? nullptr : m_vActions[m_vActions.GetCount() - 1]; }
    u32 GetMaxSteps() const { return m_uMaxSteps; }
    u64 GetMaxMemory() const { return m_uMaxMemory; }
    bool IsBusy() const { return m_bBusy; }

    void NotifyAdded(qIUndoAction* action);
    void NotifyRemoved(qIUndoAction* action);
    void NotifyDone(qIUndoAction* action);
    void NotifyUndone(qIUndoAction* action);
    void NotifyMerged(qIUndoAction* action);

private:
    void TryMerge(u32 index);
    // Takes the action out of the vector and deletes it (already announced).
    void Drop(u32 index);
    template <class F>
    void Notify(F&& call);

    qCTNodeList<qIUndoStackListener> m_lListeners;
    qCTVector<qIUndoAction*> m_vActions;
    u32 m_uMaxSteps = 20;
    u64 m_uMaxMemory = 209715200;
    bool m_bBusy = false;
};
