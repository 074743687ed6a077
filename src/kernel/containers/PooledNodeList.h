// Node lists of values rather than objects: the list allocates its nodes from the fixed-size pool of
// the node's size, found on the first allocation. A node is the three list links followed by the
// payload at its natural alignment.
//
// qCTPooledNodeList<T> keeps payloads in insertion order; qCTSortedNodeList<T, &T::m_Key> keeps them
// in ascending order of an integer key member, equal keys in insertion order.
//
// Payloads are addressed by pointer; a walk reads
//     for (T* p = list.GetFirst(); p; p = list.GetNext(p))
// or `for (T& value : list)`. Nodes point back at the list, so a list is copied entry by entry and
// is never moved as bytes.
#pragma once

#include "kernel/memory/MemoryManager.h"
#include "kernel/containers/NodeList.h"
#include "kernel/memory/Pool.h"
#include "platform/Types.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class qCTPooledNodeList
{
protected:
    struct Node : qCTNodeListNode<Node>
    {
    };

    static constexpr u64 kPayloadOffset = AlignUp(sizeof(Node), alignof(T));
    static constexpr u64 kNodeAlign = alignof(T) > alignof(Node) ? alignof(T) : alignof(Node);
    static_assert(kNodeAlign <= 32, "pooled nodes are at most 32-byte aligned");

public:
    // Item size of the pool the nodes come from.
    static constexpr u32 kNodeSize = static_cast<u32>(AlignUp(kPayloadOffset + sizeof(T), kNodeAlign));

    class Iterator
    {
    public:
        explicit Iterator(T* payload) : m_pPayload(payload) {}
        T& operator*() const { return *m_pPayload; }
        T* operator->() const { return m_pPayload; }
        Iterator& operator++()
        {
            m_pPayload = GetNext(m_pPayload);
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_pPayload == other.m_pPayload; }

    private:
        T* m_pPayload;
    };

    qCTPooledNodeList() = default;
    // Nodes from the given pool instead of the shared one of their size (its item size is set
    // when it has none).
    explicit qCTPooledNodeList(qSFixedSizePool* pool)
        : m_oPool(pool ? qCTNodePool<Node>(BindPool(pool)) : qCTNodePool<Node>(kNodeSize))
    {
    }
    qCTPooledNodeList(const qCTPooledNodeList& other) { CopyFrom(other); }
    qCTPooledNodeList& operator=(const qCTPooledNodeList& other)
    {
        if (this != &other)
        {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }
    ~qCTPooledNodeList() { RemoveAll(); }

    u32 GetCount() const { return m_oNodes.GetCount(); }
    bool IsEmpty() const { return m_oNodes.IsEmpty(); }

    // First and last payloads; null when the list is empty.
    T* GetFirst() const { return IsEmpty() ? nullptr : PayloadOf(m_oNodes.GetFirst()); }
    T* GetLast() const { return IsEmpty() ? nullptr : PayloadOf(m_oNodes.GetLast()); }
    // Neighbours of a payload of this list; null past either end.
    static T* GetNext(const T* payload) { return PayloadOrNull(NodeOf(payload)->GetNext()); }
    static T* GetPrevious(const T* payload) { return PayloadOrNull(NodeOf(payload)->GetPrevious()); }

    bool Contains(const T* payload) const { return payload && NodeOf(payload)->GetList() == &m_oNodes; }

    Iterator begin() const { return Iterator(GetFirst()); }
    Iterator end() const { return Iterator(nullptr); }

    // A new zero-filled, value-initialised payload at the tail. Null only when the pool table is
    // full.
    T* AppendNew() { return NewNodeBefore(m_oNodes.GetEnd()); }

    // The same in front of the iterator's payload (null: at the tail); the iterator then points at
    // the new payload.
    T* InsertNewBefore(T*& iterator)
    {
        T* payload = NewNodeBefore(Contains(iterator) ? NodeOf(iterator) : m_oNodes.GetEnd());
        if (payload)
            iterator = payload;
        return payload;
    }

    // A copy of value at the tail.
    T* Append(const T& value)
    {
        Node* node = AllocNode();
        if (!node)
            return nullptr;
        T* payload = ::new (PayloadAddress(node)) T(value);
        m_oNodes.Append(node);
        return payload;
    }

    // Destroys the payload and gives its node back to the pool; false when it is not in this list.
    bool Remove(T* payload)
    {
        if (!Contains(payload))
            return false;
        Node* node = NodeOf(payload);
        qCTNodeList<Node>::Unlink(node);
        FreeNode(node);
        return true;
    }

    // Empties the list from the head; the nodes go back to the pool.
    void RemoveAll()
    {
        while (Node* node = m_oNodes.PopFirst())
            FreeNode(node);
    }

protected:
    qCTNodeList<Node> m_oNodes;
    qCTNodePool<Node> m_oPool{kNodeSize};

    static qSFixedSizePool* BindPool(qSFixedSizePool* pool)
    {
        if (pool && pool->m_uItemSize == 0)
            pool->m_uItemSize = kNodeSize;
        return pool;
    }

    static void* PayloadAddress(Node* node) { return reinterpret_cast<u8*>(node) + kPayloadOffset; }
    static T* PayloadOf(Node* node) { return std::launder(static_cast<T*>(PayloadAddress(node))); }
    static T* PayloadOrNull(Node* node) { return node == qNodeListEnd<Node>() || !node ? nullptr : PayloadOf(node); }
    static Node* NodeOf(const T* payload)
    {
        return reinterpret_cast<Node*>(const_cast<u8*>(reinterpret_cast<const u8*>(payload)) - kPayloadOffset);
    }

    // A zero-filled node with clear links and no payload yet.
    Node* AllocNode()
    {
        void* item = m_oPool.Alloc();
        if (!item)
            return nullptr;
        std::memset(item, 0, kNodeSize);
        return ::new (item) Node();
    }

    // Allocates a node, value-initialises its payload and links it before next (a node of this
    // list or the end marker).
    T* NewNodeBefore(Node* next)
    {
        Node* node = AllocNode();
        if (!node)
            return nullptr;
        T* payload = ::new (PayloadAddress(node)) T();
        m_oNodes.InsertBefore(node, next);
        return payload;
    }

    void FreeNode(Node* node)
    {
        PayloadOf(node)->~T();
        node->~Node();
        m_oPool.Free(node);
    }

    void CopyFrom(const qCTPooledNodeList& other)
    {
        for (const T& value : other)
            Append(value);
    }
};

// A pooled list kept in ascending order of the payload's integer key member TKey (e.g.
// &Record::m_uId); a new payload goes after every payload whose key is equal or smaller.
template <class T, auto TKey>
class qCTSortedNodeList : public qCTPooledNodeList<T>
{
    using Base = qCTPooledNodeList<T>;
    using Node = typename Base::Node;

public:
    using Key = std::remove_cvref_t<decltype(std::declval<T&>().*TKey)>;

    // A new value-initialised payload holding key, at its place in the order.
    T* Insert(Key key)
    {
        Node* next = this->m_oNodes.GetFirst();
        while (next != this->m_oNodes.GetEnd() && !(key < Base::PayloadOf(next)->*TKey))
            next = next->GetNext();
        T* payload = this->NewNodeBefore(next);
        if (payload)
            payload->*TKey = key;
        return payload;
    }

    // The first payload with that key, or null.
    T* Find(Key key) const
    {
        for (T& value : *this)
        {
            if (value.*TKey == key)
                return &value;
            if (key < value.*TKey)
                break;
        }
        return nullptr;
    }
};
