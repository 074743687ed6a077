// Start and stop hooks: static nodes holding a callback and an unsigned priority. At application
// start the hooks are sorted (higher priority first, equal priorities in registration order) and
// every callback runs once with start = true; at shutdown the callbacks of the hooks that started
// run with start = false in exactly the reverse order.
#pragma once

#include "platform/Types.h"

struct qSInitHookList;

using qInitHookCallback = void (*)(bool start);

struct qSInitHook
{
    // Links of the hook list; the last node's next is the end marker, null when not linked.
    qSInitHook* m_pNext = nullptr;
    qSInitHook* m_pPrevious = nullptr;
    qSInitHookList* m_pList = nullptr;
    qInitHookCallback m_pCallback = nullptr; // null: a placeholder that only holds its place
    u32 m_uPriority = 0;
    bool m_bStarted = false; // the start callback ran and the stop callback has not

    constexpr qSInitHook() = default;
    // Registers the hook with the global list.
    qSInitHook(qInitHookCallback callback, u32 priority);
    // Leaves the list at static destruction.
    ~qSInitHook();

    qSInitHook(const qSInitHook&) = delete;
    qSInitHook& operator=(const qSInitHook&) = delete;

    bool IsLinked() const { return m_pNext != nullptr; }
};

// The end marker of the hook list (the value -1 as a pointer).
inline qSInitHook* InitHookEnd()
{
    return reinterpret_cast<qSInitHook*>(~std::uintptr_t(0));
}

struct qSInitHookList
{
    u32 m_uCount = 0;
    qSInitHook* m_pFirst = InitHookEnd();
    qSInitHook* m_pLast = nullptr;
    bool m_bCreated = false; // set by the first link, cleared when the last hook leaves
    bool m_bRunning = false; // true while Run is walking the list

    // Links the hook (a hook already in a list is taken out first); while the hooks run, the hook
    // goes straight to its sorted place, ahead of the hooks of equal priority.
    void Register(qSInitHook* hook, qInitHookCallback callback, u32 priority);
    void Link(qSInitHook* hook);
    // A hook that is not linked is left alone.
    void Unlink(qSInitHook* hook);
    // Sorts by priority, highest first; equal priorities keep registration order. Sorting again
    // changes nothing.
    void Sort();
    // Start pass (sorts first, then calls every hook not yet started) or stop pass (calls every
    // started hook, last to first). Returns the number of hooks that have a callback.
    u32 Run(bool start);

private:
    void InsertSorted(qSInitHook* hook);
    void InsertBefore(qSInitHook* hook, qSInitHook* before);
};

void RegisterInitHook(qSInitHook* hook, qInitHookCallback callback, u32 priority);
void LinkInitHook(qSInitHook* hook);
void UnlinkInitHook(qSInitHook* hook);
void SortInitHooks();
u32 RunInitHooks(bool start);

// The global list when it has been created, else null; the second form always returns it.
qSInitHookList* GetInitHookList();
qSInitHookList* GetInitHookListAlways();
