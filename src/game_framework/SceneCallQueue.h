// The scene's message queue: member calls deferred to a later point of the frame, run first in first
// out by the scene's queue step. A call holds its target, the member function and a copy of its
// arguments; its node comes from the queue's pool (blocks of 64 nodes).
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "platform/Types.h"

#include <cstring>
#include <mutex>
#include <tuple>
#include <type_traits>

class qCMessageQueue
{
public:
    static constexpr u32 kArgumentBytes = 48;
    static constexpr u32 kBlockNodes = 64;

    qCMessageQueue() = default;
    qCMessageQueue(const qCMessageQueue&) = delete;
    qCMessageQueue& operator=(const qCMessageQueue&) = delete;
    // Drops the queued calls (without running them) and frees the pool.
    ~qCMessageQueue();

    // Queues TMethod on target with copies of args. Arguments are plain values (trivially
    // copyable) that fit in kArgumentBytes. A null target queues nothing (false).
    template <auto TMethod, class... A>
    bool Queue(qTMethodClass<TMethod>* target, const A&... args)
    {
        using C = qTMethodClass<TMethod>;
        using Args = std::tuple<std::decay_t<A>...>;
        static_assert((std::is_trivially_copyable_v<std::decay_t<A>> && ...), "queued arguments are plain values");
        static_assert(sizeof(Args) <= kArgumentBytes && alignof(Args) <= 16, "queued arguments do not fit");
        static_assert(std::is_invocable_v<decltype(TMethod), C*, const std::decay_t<A>&...>,
                      "the method cannot be called with these arguments");
        if (!target)
            return false;
        SNode* node = NewNode();
        node->m_pTarget = MostDerived(target);
        node->m_pObject = target;
        node->m_pfnCall = &CallThunk<TMethod, C, Args>;
        ::new (static_cast<void*>(node->m_aArguments)) Args(args...);
        Append(node);
        return true;
    }

    // Queues a bound delegate; its object is the target that RemoveTarget matches (give the same
    // pointer). An unbound delegate queues nothing (false).
    bool QueueDelegate(const qCTDelegate<void()>& call);

    // Runs the queued calls in order, those queued meanwhile included. Each call is taken off the
    // queue before it runs, so a call may queue or drop others (its own target's included).
    void Flush();
    // Drops every queued call whose target is object (compared as the whole object, whatever base
    // it was queued or is given through); returns how many.
    template <class T>
    u32 RemoveTarget(const T* object)
    {
        return RemoveWholeObject(MostDerived(object));
    }
    // Drops every queued call without running it.
    void Clear();

    u32 GetCount() const { return m_uCount; }
    bool IsEmpty() const { return m_uCount == 0; }

    // A thread-safe pool takes its lock while nodes are taken from it and given back.
    void SetThreadSafe(bool threadSafe) { m_bThreadSafe = threadSafe; }
    bool IsThreadSafe() const { return m_bThreadSafe; }
    // Nodes in the pool's blocks, and those free.
    u32 GetPoolNodeCount() const { return m_vpBlocks.GetCount() * kBlockNodes; }
    u32 GetFreeNodeCount() const { return m_uFreeCount; }

private:
    struct SNode
    {
        SNode* m_pNext = nullptr;
        const void* m_pTarget = nullptr; // the whole object, for removals
        void* m_pObject = nullptr;       // as the method's class
        void (*m_pfnCall)(void* object, void* arguments) = nullptr;
        alignas(16) unsigned char m_aArguments[kArgumentBytes];
    };

    template <class T>
    static const void* MostDerived(const T* object)
    {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<const void*>(object);
        else
            return object;
    }

    template <auto TMethod, class C, class Args>
    static void CallThunk(void* object, void* arguments)
    {
        Args& values = *static_cast<Args*>(arguments);
        std::apply([object](auto&... a) { (static_cast<C*>(object)->*TMethod)(a...); }, values);
    }

    SNode* NewNode();
    void FreeNode(SNode* node);
    void Append(SNode* node);
    u32 RemoveWholeObject(const void* target);

    SNode* m_pHead = nullptr;
    SNode* m_pTail = nullptr;
    u32 m_uCount = 0;

    qCTVector<SNode*> m_vpBlocks;
    SNode* m_pFree = nullptr;
    u32 m_uFreeCount = 0;
    bool m_bThreadSafe = false;
    std::mutex m_oPoolLock;
};
