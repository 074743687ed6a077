#include "kernel/containers/Delegate.h"

qCDelegateListBase& qCDelegateListBase::operator=(const qCDelegateListBase& other)
{
    // The cursor stays: a running dispatch goes on over the new entries and stops at their end.
    m_vDelegates = other.m_vDelegates;
    return *this;
}

bool qCDelegateListBase::Remove(const qSDelegate& delegate)
{
    u32 index;
    if (!m_vDelegates.IndexOf(delegate, index))
        return false;
    // index is 0-based, the cursor 1-based: the entry being called and those before it.
    if (m_iCursor != -1 && static_cast<i64>(index) < m_iCursor)
        --m_iCursor;
    m_vDelegates.RemoveAt(index);
    return true;
}

void qCDelegateListBase::RemoveAll()
{
    m_vDelegates.Clear();
    if (m_iCursor != -1)
        m_iCursor = 0;
}

bool qCDelegateListBase::AppendDelegate(const qSDelegate& delegate)
{
    if (!delegate.IsBound())
        return false;
    m_vDelegates.Append(delegate);
    return true;
}

const qSDelegate& qCDelegateListBase::AppendEntry(const qSDelegate& delegate)
{
    static const qSDelegate s_oUnbound;
    if (!AppendDelegate(delegate))
        return s_oUnbound;
    return m_vDelegates[m_vDelegates.GetCount() - 1];
}

void qCDelegateLinkBase::Disconnect()
{
    if (!m_pList)
        return;
    m_pList->Remove(m_oDelegate);
    m_pList = nullptr;
}
