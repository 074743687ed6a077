// The list behind the style and animation managers: live objects in registration order, found by
// exact name (length, then bytes), first match winning. It owns none.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"

template <class T>
class qCTNamedRegistry
{
public:
    void Add(T* item)
    {
        if (item)
            m_vItems.Append(item);
    }
    // The first occurrence.
    void Remove(T* item)
    {
        for (u32 i = 0; i < m_vItems.GetCount(); ++i)
            if (m_vItems[i] == item)
            {
                m_vItems.RemoveAt(i);
                return;
            }
    }
    // The first item with exactly the name that accept also takes; null for none.
    template <class F>
    T* Find(const qCTString<>& name, F&& accept) const
    {
        for (T* item : m_vItems)
            if (item->m_sName.GetLength() == name.GetLength() && item->m_sName == name && accept(*item))
                return item;
        return nullptr;
    }
    u32 GetCount() const { return m_vItems.GetCount(); }

private:
    qCTVector<T*> m_vItems;
};
