#include "kernel/containers/TurnList.h"

void qSTurnNode::Remove()
{
    if (m_pList)
        m_pList->Remove(*this);
}

void qSTurnNode::MoveToBack()
{
    if (m_pList)
        m_pList->MoveToBack(*this);
}

bool qSTurnNode::TryUse()
{
    if (!m_bActive || !m_pList)
        return false;
    ++m_pList->m_uUsed;
    m_bExpire = true;
    return true;
}

void qCTurnList::Append(qSTurnNode& node)
{
    if (node.m_pList)
        node.m_pList->Remove(node);
    node.m_pPrevious = m_pLast;
    node.m_pNext = nullptr;
    if (m_pLast)
        m_pLast->m_pNext = &node;
    else
        m_pFirst = &node;
    m_pLast = &node;
    ++m_uCount;
    node.m_pList = this;
    node.m_uCounter = 0;
    node.m_bActive = false;
    node.m_bExpire = false;
    node.m_bLinked = true;
}

void qCTurnList::Remove(qSTurnNode& node)
{
    if (node.m_pList != this)
        return;
    if (node.m_pPrevious)
        node.m_pPrevious->m_pNext = node.m_pNext;
    else
        m_pFirst = node.m_pNext;
    if (node.m_pNext)
        node.m_pNext->m_pPrevious = node.m_pPrevious;
    else
        m_pLast = node.m_pPrevious;
    --m_uCount;
    node.m_pNext = nullptr;
    node.m_pPrevious = nullptr;
    node.m_pList = nullptr;
    node.m_bActive = false;
    node.m_bExpire = false;
    node.m_bLinked = false;
}

void qCTurnList::MoveToBack(qSTurnNode& node)
{
    if (node.m_pList != this)
        return;
    Remove(node);
    Append(node);
}

void qCTurnList::Clear()
{
    while (m_pFirst)
        Remove(*m_pFirst);
}

void qCTurnList::Rotate(u32 n)
{
    if (m_uCount == 0)
    {
        m_uUsed = 0;
        return;
    }
    // A single node keeps its turn whatever the limit.
    if (m_uCount == 1)
    {
        m_pFirst->m_bActive = true;
        m_pFirst->m_bExpire = false;
        ++m_pFirst->m_uCounter;
        return;
    }
    m_uUsed = 0;
    // A node past the limit, or whose turn was used, goes to the back with a fresh counter and
    // takes no turn there; the walk ends after the node that is last when it is visited, so a
    // node sent behind the one being visited can still get a turn in the same walk.
    u32 granted = 0;
    for (qSTurnNode* node = m_pFirst; node && granted < n;)
    {
        qSTurnNode* const next = node->m_pNext;
        const bool wasLast = node == m_pLast;
        if (node->m_uCounter > m_uLimit || node->m_bExpire)
            MoveToBack(*node);
        else
        {
            node->m_bActive = true;
            ++node->m_uCounter;
            ++granted;
        }
        if (wasLast)
            break;
        node = next;
    }
}

void qCTurnList::RotateBudgeted()
{
    if (m_uCount == 0)
        return;
    Rotate(m_uBudget == 0 || m_uCount < m_uBudget ? m_uCount : m_uBudget);
}
