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
    if (n == 0)
        return;
    // Nodes that lose their turn are gathered in order on a side chain, put behind the last node
    // in one splice: relinking each one at the back would touch three nodes per move. A walk that
    // reaches the old last node after moving some goes on through them (counter 0: each is granted
    // while turns remain); with turns for every node each moved node is granted there and then.
    const bool everyNode = n >= m_uCount;
    qSTurnNode* const last = m_pLast;
    qSTurnNode* kept = nullptr; // the last node kept in place so far
    qSTurnNode* sideFirst = nullptr;
    qSTurnNode* sideLast = nullptr;
    qSTurnNode* tail = last; // the node the side chain goes behind
    u32 granted = 0;
    bool goOn = false;
    for (qSTurnNode* node = m_pFirst;;)
    {
        qSTurnNode* const next = node->m_pNext;
        if (node->m_uCounter <= m_uLimit && !node->m_bExpire)
        {
            node->m_bActive = true;
            node->m_bExpire = false;
            ++node->m_uCounter;
            ++granted;
            node->m_pPrevious = kept;
            if (kept)
                kept->m_pNext = node;
            else
                m_pFirst = node;
            kept = node;
            if (granted >= n && node != last)
                break; // the rest stays as it was, behind this node
        }
        else
        {
            // The old last node is last when visited unless a node was moved before it.
            const bool visitedAgain = node != last || sideFirst;
            const bool grantedAgain = everyNode && visitedAgain;
            node->m_uCounter = grantedAgain ? 1 : 0;
            node->m_bActive = grantedAgain;
            node->m_bExpire = false;
            node->m_pPrevious = sideLast;
            if (sideLast)
                sideLast->m_pNext = node;
            else
                sideFirst = node;
            sideLast = node;
        }
        if (node == last)
        {
            tail = kept;
            goOn = !everyNode && sideFirst && sideFirst != node;
            break;
        }
        node = next;
    }
    if (!sideFirst)
    {
        m_pLast->m_pNext = nullptr;
        return;
    }
    sideFirst->m_pPrevious = tail;
    if (tail)
        tail->m_pNext = sideFirst;
    else
        m_pFirst = sideFirst;
    sideLast->m_pNext = nullptr;
    m_pLast = sideLast;
    for (qSTurnNode* node = goOn ? sideFirst : nullptr; node && granted < n; node = node->m_pNext, ++granted)
    {
        node->m_bActive = true;
        node->m_uCounter = 1;
    }
}

void qCTurnList::RotateBudgeted()
{
    if (m_uCount == 0)
        return;
    Rotate(m_uBudget == 0 || m_uCount < m_uBudget ? m_uCount : m_uBudget);
}
