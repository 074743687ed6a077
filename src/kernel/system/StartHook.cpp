#include "kernel/system/StartHook.h"

qSInitHook::qSInitHook(qInitHookCallback callback, u32 priority)
{
    RegisterInitHook(this, callback, priority);
}

qSInitHook::~qSInitHook()
{
    UnlinkInitHook(this);
}

void qSInitHookList::Link(qSInitHook* hook)
{
    if (hook->IsLinked())
        hook->m_pList->Unlink(hook);
    // Linked at the tail, so the list holds the hooks in registration order and a stable sort
    // keeps that order among equal priorities however often it runs.
    InsertBefore(hook, InitHookEnd());
}

void qSInitHookList::Register(qSInitHook* hook, qInitHookCallback callback, u32 priority)
{
    Link(hook);
    hook->m_pCallback = callback;
    hook->m_uPriority = priority;
    hook->m_bStarted = false;
    if (m_bRunning)
    {
        Unlink(hook);
        InsertSorted(hook);
    }
}

void qSInitHookList::Unlink(qSInitHook* hook)
{
    if (!hook->IsLinked() || hook->m_pList != this)
        return;
    if (hook->m_pPrevious)
        hook->m_pPrevious->m_pNext = hook->m_pNext;
    else
        m_pFirst = hook->m_pNext;
    if (hook->m_pNext != InitHookEnd())
        hook->m_pNext->m_pPrevious = hook->m_pPrevious;
    else
        m_pLast = hook->m_pPrevious;
    hook->m_pNext = nullptr;
    hook->m_pPrevious = nullptr;
    hook->m_pList = nullptr;
    --m_uCount;
    if (m_uCount == 0)
        m_bCreated = false;
}

void qSInitHookList::InsertBefore(qSInitHook* hook, qSInitHook* before)
{
    if (!m_bCreated)
    {
        m_uCount = 0;
        m_pFirst = InitHookEnd();
        m_pLast = nullptr;
        m_bCreated = true;
        before = InitHookEnd();
    }
    hook->m_pList = this;
    hook->m_pNext = before;
    if (before == InitHookEnd())
    {
        hook->m_pPrevious = m_pLast;
        if (m_pLast)
            m_pLast->m_pNext = hook;
        else
            m_pFirst = hook;
        m_pLast = hook;
    }
    else
    {
        hook->m_pPrevious = before->m_pPrevious;
        if (before->m_pPrevious)
            before->m_pPrevious->m_pNext = hook;
        else
            m_pFirst = hook;
        before->m_pPrevious = hook;
    }
    ++m_uCount;
}

// Before the first hook whose priority is lower than or equal to its own (ahead of its equals),
// else at the tail.
void qSInitHookList::InsertSorted(qSInitHook* hook)
{
    qSInitHook* before = m_bCreated ? m_pFirst : InitHookEnd();
    while (before != InitHookEnd() && before->m_uPriority > hook->m_uPriority)
        before = before->m_pNext;
    InsertBefore(hook, before);
}

void qSInitHookList::Sort()
{
    if (!m_bCreated || m_uCount < 2)
        return;
    // Stable insertion sort: each hook goes behind every hook of higher or equal priority
    // already placed, so equal priorities keep their current (registration) order.
    qSInitHook* node = m_pFirst;
    m_uCount = 0;
    m_pFirst = InitHookEnd();
    m_pLast = nullptr;
    while (node != InitHookEnd())
    {
        qSInitHook* next = node->m_pNext;
        qSInitHook* before = m_pFirst;
        while (before != InitHookEnd() && before->m_uPriority >= node->m_uPriority)
            before = before->m_pNext;
        InsertBefore(node, before);
        node = next;
    }
}

u32 qSInitHookList::Run(bool start)
{
    if (!m_bCreated || m_uCount == 0)
        return 0;
    const bool wasRunning = m_bRunning;
    m_bRunning = true;
    u32 count = 0;
    if (start)
    {
        Sort();
        qSInitHook* node = m_pFirst;
        while (node != InitHookEnd())
        {
            qSInitHook* previous = node->m_pPrevious;
            if (node->m_pCallback)
            {
                ++count;
                if (!node->m_bStarted)
                {
                    node->m_pCallback(true);
                    node->m_bStarted = true;
                }
            }
            // Read after the callback: a hook it registered just behind this one runs in this pass.
            if (node->IsLinked())
                node = node->m_pNext;
            else // the callback unlinked its own hook
                node = previous && previous->IsLinked() ? previous->m_pNext : (m_bCreated ? m_pFirst : InitHookEnd());
        }
    }
    else
    {
        qSInitHook* node = m_bCreated ? m_pLast : nullptr;
        while (node)
        {
            qSInitHook* previous = node->m_pPrevious;
            if (node->m_pCallback)
            {
                ++count;
                if (node->m_bStarted)
                {
                    node->m_pCallback(false);
                    node->m_bStarted = false;
                }
            }
            node = previous;
        }
    }
    m_bRunning = wasRunning;
    return count;
}

namespace
{
// Built on first use, never destroyed: hooks unlink themselves during static destruction.
qSInitHookList& HookList()
{
    static qSInitHookList list;
    return list;
}
} // namespace

void RegisterInitHook(qSInitHook* hook, qInitHookCallback callback, u32 priority)
{
    HookList().Register(hook, callback, priority);
}

void LinkInitHook(qSInitHook* hook)
{
    HookList().Link(hook);
}

void UnlinkInitHook(qSInitHook* hook)
{
    if (hook->m_pList)
        hook->m_pList->Unlink(hook);
}

void SortInitHooks()
{
    HookList().Sort();
}

u32 RunInitHooks(bool start)
{
    return HookList().Run(start);
}

qSInitHookList* GetInitHookList()
{
    qSInitHookList& list = HookList();
    return list.m_bCreated ? &list : nullptr;
}

qSInitHookList* GetInitHookListAlways()
{
    return &HookList();
}
