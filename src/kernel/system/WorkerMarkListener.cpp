#include "kernel/system/WorkerMarkListener.h"

u32 NotifyWorkerMarkListeners(bool marked)
{
    auto* list = qCWorkerMarkListener::GetGlobalList();
    if (!list)
        return 0;
    u32 called = 0;
    for (qCWorkerMarkListener* listener : *list)
    {
        if (listener->m_pCallback)
        {
            listener->m_pCallback(marked);
            ++called;
        }
    }
    return called;
}
