// Singly linked lists whose link sits in the first word of each node (the pools' free lists).
// A list is the pointer to its first node. A link of null or of all bits set ends a list (both
// conventions are in use); a detached node is marked with all bits set. Operations that empty a
// list leave it null. No locking: the pools lock around these.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <cstring>

// The link word is read and written as bytes: nodes are raw memory of other types.
inline void* SListNext(const void* node)
{
    void* next;
    std::memcpy(&next, node, sizeof(next));
    return next;
}

inline void SListSetNext(void* node, void* next)
{
    std::memcpy(node, &next, sizeof(next));
}

inline void* SListDetachedMark()
{
    return reinterpret_cast<void*>(~std::uintptr_t(0));
}

inline bool SListIsEnd(const void* link)
{
    return link == nullptr || link == SListDetachedMark();
}

// The last node; null for an empty list.
inline void* SListLast(void* list)
{
    if (SListIsEnd(list))
        return nullptr;
    void* node = list;
    for (void* next = SListNext(node); !SListIsEnd(next); next = SListNext(node))
        node = next;
    return node;
}

inline u32 SListCount(const void* list)
{
    u32 n = 0;
    for (const void* node = list; !SListIsEnd(node); node = SListNext(node))
        ++n;
    return n;
}

// Insertion sort of the nodes by their own addresses; the list keeps its end link.
inline void SortListByAddress(void*& list, bool descending)
{
    if (SListIsEnd(list))
        return;
    void* const end = SListNext(SListLast(list));
    void* sorted = end;
    void* node = list;
    while (!SListIsEnd(node))
    {
        void* const next = SListNext(node);
        const auto before = [descending](const void* a, const void* b) {
            return descending ? std::uintptr_t(a) > std::uintptr_t(b) : std::uintptr_t(a) < std::uintptr_t(b);
        };
        if (SListIsEnd(sorted) || before(node, sorted))
        {
            SListSetNext(node, sorted);
            sorted = node;
        }
        else
        {
            void* at = sorted;
            while (!SListIsEnd(SListNext(at)) && !before(node, SListNext(at)))
                at = SListNext(at);
            SListSetNext(node, SListNext(at));
            SListSetNext(at, node);
        }
        node = next;
    }
    list = sorted;
}

// Attaches list from at the end of list to; from becomes empty.
inline void AppendList(void*& from, void*& to)
{
    if (!SListIsEnd(from))
    {
        if (void* last = SListLast(to))
            SListSetNext(last, from);
        else
            to = from;
    }
    from = nullptr;
}

// Attaches list to behind the last node of from and makes the result the new to; from becomes
// empty.
inline void PrependList(void*& from, void*& to)
{
    if (void* last = SListLast(from))
    {
        if (!SListIsEnd(to))
            SListSetNext(last, to);
        to = from;
    }
    from = nullptr;
}

// Detaches and returns the last node (its link then has all bits set); null for an empty list.
// The node before it takes over its end link.
inline void* PopLast(void*& list)
{
    if (SListIsEnd(list))
        return nullptr;
    void* previous = nullptr;
    void* node = list;
    for (void* next = SListNext(node); !SListIsEnd(next); next = SListNext(node))
    {
        previous = node;
        node = next;
    }
    if (previous)
        SListSetNext(previous, SListNext(node));
    else
        list = nullptr;
    SListSetNext(node, SListDetachedMark());
    return node;
}
