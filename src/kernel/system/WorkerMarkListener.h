// Worker-mark listeners: every listener is told each change of a thread's worker mark, on that
// thread. The mark itself is SetWorkerMark / IsWorkerMarked (app/Thread.h), which tells the
// listeners. Listeners are made and destroyed while no marked thread runs.
#pragma once

#include "kernel/containers/NodeList.h"
#include "platform/Types.h"

class qCWorkerMarkListener : public qCTGlobalListNode<qCWorkerMarkListener>
{
public:
    using Callback = void (*)(bool marked);

    explicit qCWorkerMarkListener(Callback callback = nullptr) : m_pCallback(callback) {}

    Callback m_pCallback;
};
// Calls every listener that has a callback; returns how many were called.
u32 NotifyWorkerMarkListeners(bool marked);
