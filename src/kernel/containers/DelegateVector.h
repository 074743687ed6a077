// Listener vectors that hold plain delegates (no dispatch cursor): removing one listener.
#pragma once

#include "kernel/containers/Delegate.h"

// Removes the first entry equal to listener; false when none is.
template <class TList, class TListener>
bool RemoveFirstDelegate(TList& listeners, const TListener& listener)
{
    const qSDelegate entry = listener;
    for (u32 i = 0; i < listeners.GetCount(); ++i)
        if (listeners[i] == entry)
        {
            listeners.RemoveAt(i);
            return true;
        }
    return false;
}
