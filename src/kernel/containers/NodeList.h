// Intrusive lists: the object carries its own links, so joining or leaving a list never allocates.
//
// qCTNodeList<T, N> is doubly linked; T derives (publicly) from qCTNodeListNode<T, N>, and N tells
// apart the lists one object can be in at once. A chain ends with the all-ones pointer, never with
// null: null links mean "in no list". Iterators are plain T pointers and the end iterator is that
// marker, so a walk reads
//     for (T* p = list.GetFirst(); p != list.GetEnd(); p = List::Next(p))
// or simply `for (T* p : list)`. A walk that unlinks the node it stands on takes the next one first.
//
// The links hold node-part pointers rather than T pointers so that a node can link or unlink itself
// while its T is not (or no longer) alive: global list nodes do both from their constructor and
// destructor.
//
// qCTGlobalListNode<T> keeps every instance of T in one list; qCTTinyNode<T, N> is a singly linked
// chain with only a next link.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <new>

template <class T, int N = 0>
class qCTNodeList;

// The end marker of every node chain (the all-ones pointer value). Never dereferenced.
template <class P>
inline P* qNodeListEnd()
{
    return reinterpret_cast<P*>(~std::uintptr_t(0));
}

template <class T, int N = 0>
class qCTNodeListNode
{
public:
    using List = qCTNodeList<T, N>;

    qCTNodeListNode() = default;
    // A copy is in no list; assignment never touches the links.
    qCTNodeListNode(const qCTNodeListNode&) {}
    qCTNodeListNode& operator=(const qCTNodeListNode&) { return *this; }
    // A node that dies while linked leaves its list, so the list never holds a dangling node.
    ~qCTNodeListNode() { UnlinkSelf(); }

    bool IsLinked() const { return m_pNext != nullptr; }
    List* GetList() const { return m_pList; }
    // The following node, the end marker after the last one, null when not linked.
    T* GetNext() const { return ToObject(m_pNext); }
    // The preceding node; null for the first node and when not linked.
    T* GetPrevious() const { return ToObject(m_pPrevious); }

protected:
    // Works on the node part alone: safe while T is being constructed or destroyed.
    void UnlinkSelf();

private:
    friend class qCTNodeList<T, N>;

    qCTNodeListNode* m_pNext = nullptr;
    qCTNodeListNode* m_pPrevious = nullptr;
    List* m_pList = nullptr;

    static qCTNodeListNode* End() { return qNodeListEnd<qCTNodeListNode>(); }

    static T* ToObject(qCTNodeListNode* node)
    {
        return node == End() ? qNodeListEnd<T>() : static_cast<T*>(node);
    }

    static qCTNodeListNode* ToNode(T* object)
    {
        return object == qNodeListEnd<T>() ? End() : static_cast<qCTNodeListNode*>(object);
    }
};

template <class T, int N>
class qCTNodeList
{
    using Node = qCTNodeListNode<T, N>;

public:
    class Iterator
    {
    public:
        explicit Iterator(T* node) : m_pNode(node) {}
        T* operator*() const { return m_pNode; }
        Iterator& operator++()
        {
            m_pNode = Next(m_pNode);
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_pNode == other.m_pNode; }

    private:
        T* m_pNode;
    };

    qCTNodeList() = default;
    // Nodes point back at their list: a list can be neither copied nor moved.
    qCTNodeList(const qCTNodeList&) = delete;
    qCTNodeList& operator=(const qCTNodeList&) = delete;
    // Nodes still linked are detached (links cleared), never left pointing at a dead list.
    ~qCTNodeList() { UnlinkAll(); }

    u32 GetCount() const { return m_uCount; }
    bool IsEmpty() const { return m_uCount == 0; }

    // The head; the end marker when the list is empty.
    T* Begin() const { return Node::ToObject(m_pHead); }
    T* GetFirst() const { return Begin(); }
    static T* GetEnd() { return qNodeListEnd<T>(); }
    // The tail; null when the list is empty.
    T* GetLast() const { return m_pTail ? static_cast<T*>(m_pTail) : nullptr; }

    static T* Next(T* node) { return Link(node)->GetNext(); }
    static T* Previous(T* node) { return Link(node)->GetPrevious(); }
    bool Contains(const T* node) const { return node && Link(node)->m_pList == this; }

    Iterator begin() const { return Iterator(Begin()); }
    Iterator end() const { return Iterator(GetEnd()); }

    // Links node in front of before: the end marker appends at the tail, the head prepends.
    // A node already in a list leaves it first; a before that is not in this list appends.
    void InsertBefore(T* node, T* before)
    {
        if (node == before)
            return;
        LinkBefore(Link(node), Node::ToNode(before));
    }

    // Inserts in front of the iterator's node; the iterator then points at node.
    void InsertAt(T* node, T*& iterator)
    {
        InsertBefore(node, iterator);
        iterator = node;
    }

    void Append(T* node) { InsertBefore(node, GetEnd()); }
    void Prepend(T* node) { InsertBefore(node, Begin()); }

    // A node in no list is left alone. The node leaves the list it is in (recorded in its links).
    static void Unlink(T* node) { Link(node)->UnlinkSelf(); }

    // Unlinks and returns the head; null when the list is empty.
    T* PopFirst()
    {
        if (m_uCount == 0)
            return nullptr;
        T* first = static_cast<T*>(m_pHead);
        Unlink(first);
        return first;
    }

    // A u32 version (0), then the nodes through the serializer's SerializeNodeList; true only when
    // both succeed. A template so that containers need not know the serializer.
    template <class TSerializer>
    bool Serialize(TSerializer& s)
    {
        u32 version = 0;
        return s.SerializeUInt(version, nullptr) && s.SerializeNodeList(*this);
    }

    // Empties the list, clearing every node's links; the nodes themselves are untouched.
    void UnlinkAll()
    {
        while (T* node = PopFirst())
            (void)node;
    }

    // Empties the list and deletes every node with `delete` (nodes made by `new`).
    void DeleteAll()
    {
        DeleteAll([](T* node) { delete node; });
    }

    // The same with the caller's way of destroying and freeing a node.
    template <class TDeleter>
    void DeleteAll(TDeleter&& deleter)
    {
        while (T* node = PopFirst())
            deleter(node);
    }

private:
    friend class qCTNodeListNode<T, N>;
    template <class>
    friend class qCTGlobalListNode;

    u32 m_uCount = 0;
    Node* m_pHead = Node::End();
    Node* m_pTail = nullptr;

    static Node* Link(T* node) { return static_cast<Node*>(node); }
    static const Node* Link(const T* node) { return static_cast<const Node*>(node); }

    // Node-level insertion: never needs the T around the node.
    void LinkBefore(Node* link, Node* next)
    {
        link->UnlinkSelf();
        if (next != Node::End() && next->m_pList != this)
            next = Node::End();
        Node* previous = next == Node::End() ? m_pTail : next->m_pPrevious;
        link->m_pNext = next;
        link->m_pPrevious = previous;
        link->m_pList = this;
        if (previous)
            previous->m_pNext = link;
        else
            m_pHead = link;
        if (next != Node::End())
            next->m_pPrevious = link;
        else
            m_pTail = link;
        ++m_uCount;
    }
};

template <class T, int N>
void qCTNodeListNode<T, N>::UnlinkSelf()
{
    if (m_pNext == nullptr)
        return;
    List* list = m_pList;
    if (m_pPrevious)
        m_pPrevious->m_pNext = m_pNext;
    else if (list)
        list->m_pHead = m_pNext;
    if (m_pNext != End())
        m_pNext->m_pPrevious = m_pPrevious;
    else if (list)
        list->m_pTail = m_pPrevious;
    if (list)
        --list->m_uCount;
    m_pNext = nullptr;
    m_pPrevious = nullptr;
    m_pList = nullptr;
}

// The list index that global list nodes use, apart from every ordinary N.
inline constexpr int kGlobalNodeListIndex = -1;

// Every instance of T in one process-wide list: a node links itself at the head when constructed
// and unlinks itself when destroyed. The list is created by the first link and forgotten when its
// last node leaves. Its storage is zero-initialised static memory, so nodes may be built by static
// initialisers in any order.
template <class T>
class qCTGlobalListNode : public qCTNodeListNode<T, kGlobalNodeListIndex>
{
    using Node = qCTNodeListNode<T, kGlobalNodeListIndex>;

public:
    using GlobalList = qCTNodeList<T, kGlobalNodeListIndex>;

    qCTGlobalListNode() { LinkSelf(); }
    // Every instance is in the list, copies included.
    qCTGlobalListNode(const qCTGlobalListNode& other) : Node(other) { LinkSelf(); }
    qCTGlobalListNode& operator=(const qCTGlobalListNode&) { return *this; }
    ~qCTGlobalListNode() { UnlinkIfLinked(); }

    // The list of all live instances, or null while there is none.
    static GlobalList* GetGlobalList() { return s_bExists ? ListStorage() : nullptr; }

protected:
    // Leaves the global list when in it (the destructor then does nothing); the list is
    // forgotten with its last node.
    void UnlinkIfLinked()
    {
        if (!this->IsLinked())
            return;
        this->UnlinkSelf();
        if (s_bExists && ListStorage()->IsEmpty())
        {
            ListStorage()->~GlobalList();
            s_bExists = false;
        }
    }

private:
    alignas(GlobalList) static inline unsigned char s_aStorage[sizeof(GlobalList)] = {};
    static inline bool s_bExists = false;

    static GlobalList* ListStorage() { return std::launder(reinterpret_cast<GlobalList*>(s_aStorage)); }

    void LinkSelf()
    {
        if (!s_bExists)
        {
            ::new (static_cast<void*>(s_aStorage)) GlobalList();
            s_bExists = true;
        }
        GlobalList* list = ListStorage();
        list->LinkBefore(this, list->m_pHead);
    }
};

template <class T, int N = 0>
class qCTTinyNodeList;

// A link in a singly linked chain: the next node, null after the last, all ones when detached.
template <class T, int N = 0>
class qCTTinyNode
{
public:
    qCTTinyNode() = default;
    qCTTinyNode(const qCTTinyNode&) {}
    qCTTinyNode& operator=(const qCTTinyNode&) { return *this; }

    bool IsLinked() const { return m_pTinyNext != Detached(); }
    // The following node; null at the end of the chain and when detached.
    T* GetNext() const { return IsLinked() && m_pTinyNext ? static_cast<T*>(m_pTinyNext) : nullptr; }

private:
    friend class qCTTinyNodeList<T, N>;

    qCTTinyNode* m_pTinyNext = Detached();

    static qCTTinyNode* Detached() { return qNodeListEnd<qCTTinyNode>(); }
};

// The head of a chain of tiny nodes (null when empty). Nodes are pushed at the head; removal walks
// from the head to the predecessor.
template <class T, int N>
class qCTTinyNodeList
{
    using Node = qCTTinyNode<T, N>;

public:
    qCTTinyNodeList() = default;
    qCTTinyNodeList(const qCTTinyNodeList&) = delete;
    qCTTinyNodeList& operator=(const qCTTinyNodeList&) = delete;

    T* GetFirst() const { return m_pHead ? static_cast<T*>(m_pHead) : nullptr; }
    bool IsEmpty() const { return m_pHead == nullptr; }

    u32 GetCount() const
    {
        u32 count = 0;
        for (const Node* node = m_pHead; node; node = node->m_pTinyNext)
            ++count;
        return count;
    }

    // A node already linked somewhere is refused.
    bool PushFront(T* object)
    {
        Node* node = static_cast<Node*>(object);
        if (node->IsLinked())
            return false;
        node->m_pTinyNext = m_pHead;
        m_pHead = node;
        return true;
    }

    // Unlinks the head and returns it (detached); null when empty.
    T* PopFront()
    {
        Node* node = m_pHead;
        if (!node)
            return nullptr;
        m_pHead = node->m_pTinyNext;
        node->m_pTinyNext = Node::Detached();
        return static_cast<T*>(node);
    }

    // Takes the node off the head or links around it; false when it is not in this chain.
    bool Remove(T* object)
    {
        Node* node = static_cast<Node*>(object);
        for (Node** link = &m_pHead; *link; link = &(*link)->m_pTinyNext)
        {
            if (*link == node)
            {
                *link = node->m_pTinyNext;
                node->m_pTinyNext = Node::Detached();
                return true;
            }
        }
        return false;
    }

    bool Contains(const T* object) const
    {
        const Node* node = static_cast<const Node*>(object);
        for (const Node* n = m_pHead; n; n = n->m_pTinyNext)
        {
            if (n == node)
                return true;
        }
        return false;
    }

    // Detaches every node.
    void Clear()
    {
        while (PopFront())
        {
        }
    }

private:
    Node* m_pHead = nullptr;
};
