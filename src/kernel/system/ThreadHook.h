// Thread hooks: callbacks that engine threads started with the hook option call with 1 when they
// start their function and with 0 when it has returned. Nodes are usually static objects that link
// themselves when constructed and unlink themselves when destroyed; newest runs first.
#pragma once

#include "platform/Types.h"

class qCThreadHook;

struct qSThreadHookList
{
    u32 m_uCount = 0;
    qCThreadHook* m_pFirst = nullptr; // the newest node
    qCThreadHook* m_pLast = nullptr;  // the oldest node
};

class qCThreadHook
{
public:
    using Callback = void (*)(u8 start);
    // The default callback: does nothing and is skipped.
    static void NoCallback(u8 start);

    // Links itself at the front of the list.
    explicit qCThreadHook(Callback callback = &NoCallback);
    qCThreadHook(const qCThreadHook&) = delete;
    qCThreadHook& operator=(const qCThreadHook&) = delete;
    // Unlinks itself; nothing for a node that is not linked.
    ~qCThreadHook();

    // Links the node at the front; a node already linked is left where it is.
    void Link();
    // Takes the node out; returns whether the list is still set up (false once it became empty).
    // Nothing (and the set-up state) for a node that is not linked.
    bool Unlink();

    qCThreadHook* GetNext() const { return m_pNext; }
    qCThreadHook* GetPrevious() const { return m_pPrevious; }
    bool IsLinked() const { return m_pList != nullptr; }
    Callback GetCallback() const { return m_pCallback; }

private:
    qCThreadHook* m_pNext = nullptr;     // the node linked before this one
    qCThreadHook* m_pPrevious = nullptr; // the node linked after this one
    qSThreadHookList* m_pList = nullptr;
    Callback m_pCallback;
};

// The process's list, set up or not.
qSThreadHookList* GetThreadHookList();
// The list while it holds a node (set up), else null.
qSThreadHookList* GetThreadHookListIfSetUp();
// Stores start as the calling thread's hook state, then calls every callback from the newest node
// to the oldest with it (null and default callbacks skipped); returns how many were called.
u32 RunThreadHooks(u8 start);
// The last value the calling thread gave RunThreadHooks (0 before any).
u8 GetThreadHookState();
