/*
 * Stores deferred calls in a linked list and runs them in the order they were queued. Nodes come
 * from a free list that grows by whole blocks: NewNode takes one, Append links it at the tail,
 * Flush runs it and FreeNode gives it back. Blocks are kept until the queue is destroyed.
 */
#include "game_framework/SceneCallQueue.h"

qCMessageQueue::~qCMessageQueue()
{
    Clear();
    // Nodes are elements of these arrays, so memory is returned by block and not by node.
    for (SNode* block : m_vpBlocks)
        delete[] block;
}

qCMessageQueue::SNode* qCMessageQueue::NewNode()
{
    std::unique_lock<std::mutex> lock(m_oPoolLock, std::defer_lock);
    if (m_bThreadSafe)
        lock.lock();
    if (!m_pFree)
    {
        SNode* block = new SNode[kBlockNodes];
        m_vpBlocks.Append(block);
        // Pushed from the last node to the first, so block[0] ends on top of the free list and a
        // new block is handed out in address order.
        for (u32 i = kBlockNodes; i-- > 0;)
        {
            block[i].m_pNext = m_pFree;
            m_pFree = &block[i];
        }
        m_uFreeCount += kBlockNodes;
    }
    SNode* node = m_pFree;
    m_pFree = node->m_pNext;
    --m_uFreeCount;
    node->m_pNext = nullptr;
    return node;
}

void qCMessageQueue::FreeNode(SNode* node)
{
    std::unique_lock<std::mutex> lock(m_oPoolLock, std::defer_lock);
    if (m_bThreadSafe)
        lock.lock();
    // The argument bytes are left as they are. No destructor runs for them, which is why Queue
    // accepts trivially copyable arguments only.
    node->m_pTarget = nullptr;
    node->m_pObject = nullptr;
    node->m_pfnCall = nullptr;
    node->m_pNext = m_pFree;
    m_pFree = node;
    ++m_uFreeCount;
}

void qCMessageQueue::Append(SNode* node)
{
    node->m_pNext = nullptr;
    if (m_pTail)
        m_pTail->m_pNext = node;
    else
        m_pHead = node;
    m_pTail = node;
    ++m_uCount;
}

namespace
{
void CallQueuedDelegate(void*, void* arguments)
{
    // The delegate was copied into the node's argument bytes, so the object parameter is not
    // needed here.
    qCTDelegate<void()>::Call(*static_cast<const qSDelegate*>(arguments));
}
} // namespace

bool qCMessageQueue::QueueDelegate(const qCTDelegate<void()>& call)
{
    if (!call.IsBound())
        return false;
    SNode* node = NewNode();
    node->m_pTarget = call.m_pObject;
    node->m_pObject = call.m_pObject;
    node->m_pfnCall = &CallQueuedDelegate;
    ::new (static_cast<void*>(node->m_aArguments)) qSDelegate(call);
    Append(node);
    return true;
}

void qCMessageQueue::Flush()
{
    while (SNode* node = m_pHead)
    {
        // The node is unlinked before its call runs. A call that removes its own target or clears
        // the queue therefore cannot free the node being run, and one that queues more finds a
        // consistent tail.
        m_pHead = node->m_pNext;
        if (!m_pHead)
            m_pTail = nullptr;
        --m_uCount;
        node->m_pfnCall(node->m_pObject, node->m_aArguments);
        FreeNode(node);
    }
}

u32 qCMessageQueue::RemoveWholeObject(const void* target)
{
    u32 removed = 0;
    SNode* previous = nullptr;
    for (SNode* node = m_pHead; node;)
    {
        SNode* next = node->m_pNext;
        if (node->m_pTarget == target)
        {
            if (previous)
                previous->m_pNext = next;
            else
                m_pHead = next;
            // Removing the tail makes the node before it the new tail, or null when the list is
            // now empty; Append relies on that null to set the head.
            if (m_pTail == node)
                m_pTail = previous;
            --m_uCount;
            FreeNode(node);
            ++removed;
        }
        else
            previous = node;
        node = next;
    }
    return removed;
}

void qCMessageQueue::Clear()
{
    while (SNode* node = m_pHead)
    {
        m_pHead = node->m_pNext;
        FreeNode(node);
    }
    m_pTail = nullptr;
    m_uCount = 0;
}
