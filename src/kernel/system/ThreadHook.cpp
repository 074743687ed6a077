/*
 * Keeps a doubly linked, process-wide list of callback nodes, newest at the front, and for each
 * thread the last value it passed to RunThreadHooks. The list only points at the nodes, which link
 * and unlink themselves. A set-up flag follows the count: the first link raises it and the last
 * unlink drops it.
 */
#include "kernel/system/ThreadHook.h"

namespace
{
// Constant-initialised, so static hooks of any unit may link before this unit's initialisers run.
constinit qSThreadHookList gThreadHooks;
constinit bool gThreadHooksSetUp = false;
thread_local u8 tThreadHookState = 0;
} // namespace

void qCThreadHook::NoCallback(u8)
{
}

qCThreadHook::qCThreadHook(Callback callback) : m_pCallback(callback)
{
    Link();
}

qCThreadHook::~qCThreadHook()
{
    Unlink();
}

void qCThreadHook::Link()
{
    if (m_pList)
        return;
    if (!gThreadHooksSetUp)
    {
        // Reached for the first node, and again for the first one after the list has emptied.
        gThreadHooks = qSThreadHookList();
        gThreadHooksSetUp = true;
    }
    qSThreadHookList& list = gThreadHooks;
    m_pList = &list;
    if (list.m_pFirst)
        list.m_pFirst->m_pPrevious = this;
    else
        list.m_pLast = this;
    m_pNext = list.m_pFirst;
    m_pPrevious = nullptr;
    list.m_pFirst = this;
    ++list.m_uCount;
}

bool qCThreadHook::Unlink()
{
    if (!m_pList)
        return gThreadHooksSetUp;
    qSThreadHookList& list = *m_pList;
    if (m_pPrevious)
        m_pPrevious->m_pNext = m_pNext;
    else
        list.m_pFirst = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrevious = m_pPrevious;
    else
        list.m_pLast = m_pPrevious;
    m_pNext = nullptr;
    m_pPrevious = nullptr;
    m_pList = nullptr;
    if (--list.m_uCount == 0)
        gThreadHooksSetUp = false;
    return gThreadHooksSetUp;
}

qSThreadHookList* GetThreadHookList()
{
    return &gThreadHooks;
}

qSThreadHookList* GetThreadHookListIfSetUp()
{
    return gThreadHooksSetUp ? &gThreadHooks : nullptr;
}

u32 RunThreadHooks(u8 start)
{
    // Stored before the early return, so the thread's state is right even with no hook linked, and
    // callbacks can already read it through GetThreadHookState.
    tThreadHookState = start;
    if (!gThreadHooksSetUp)
        return 0;
    u32 called = 0;
    for (qCThreadHook* hook = gThreadHooks.m_pFirst; hook; hook = hook->GetNext())
    {
        const qCThreadHook::Callback callback = hook->GetCallback();
        // The default callback is recognised by its address, so it is neither called nor counted.
        if (!callback || callback == &qCThreadHook::NoCallback)
            continue;
        callback(start);
        ++called;
    }
    return called;
}

u8 GetThreadHookState()
{
    return tThreadHookState;
}
