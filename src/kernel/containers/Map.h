// qCTMap<K, V>: the engine's ordered map, a pooled node list of {key, value} entries kept in
// ascending key order. Lookups walk from the head (the maps of the engine are small). Inserting a
// key that is already present adds a second entry after the first; Find returns the first.
//
// The map holds no memory until its first insertion; nodes come from the fixed-size pool of the
// node's size and go back to it on removal.
#pragma once

#include "kernel/containers/PooledNodeList.h"
#include "platform/Types.h"

#include <functional>

// Order and equality of map keys. Text keys (anything with GetData/GetLength, such as qCTString)
// are ordered by their characters and compared by length and characters; other keys use std::less
// and ==. Specialise for a key type that has neither.
template <class K>
struct qSMapKeyTraits
{
    static bool Less(const K& a, const K& b)
    {
        if constexpr (requires { a.GetData()[0]; a.GetLength(); })
        {
            const u32 lengthA = a.GetLength();
            const u32 lengthB = b.GetLength();
            const auto* textA = a.GetData();
            const auto* textB = b.GetData();
            const u32 common = lengthA < lengthB ? lengthA : lengthB;
            for (u32 i = 0; i < common; ++i)
            {
                // Characters compare as unsigned code units.
                const auto ca = static_cast<std::make_unsigned_t<std::remove_cvref_t<decltype(textA[i])>>>(textA[i]);
                const auto cb = static_cast<std::make_unsigned_t<std::remove_cvref_t<decltype(textB[i])>>>(textB[i]);
                if (ca != cb)
                    return ca < cb;
            }
            return lengthA < lengthB;
        }
        else
        {
            return std::less<K>{}(a, b);
        }
    }

    static bool Equal(const K& a, const K& b) { return a == b; }
};

template <class K, class V>
struct qSMapEntry
{
    K m_Key;
    V m_Value;
};

template <class K, class V>
class qCTMap
{
public:
    using Entry = qSMapEntry<K, V>;
    using Traits = qSMapKeyTraits<K>;
    using Iterator = typename qCTPooledNodeList<Entry>::Iterator;

    // Item size of the pool the nodes come from: three links, the key, the value.
    static constexpr u32 kNodeSize = qCTPooledNodeList<Entry>::kNodeSize;

    qCTMap() = default;
    // Nodes from the given pool (see qCTPooledNodeList).
    explicit qCTMap(qSFixedSizePool* pool) : m_oEntries(pool) {}
    // The source's entries in the same order.
    qCTMap(const qCTMap& other) = default;
    qCTMap& operator=(const qCTMap& other) = default;
    virtual ~qCTMap() = default;

    u32 GetCount() const { return m_oEntries.GetCount(); }
    bool IsEmpty() const { return m_oEntries.IsEmpty(); }

    // Entries in key order: `for (auto& [key, value] : map)`. Keys must not be changed in place.
    Iterator Begin() const { return m_oEntries.begin(); }
    Iterator End() const { return m_oEntries.end(); }
    Iterator begin() const { return m_oEntries.begin(); }
    Iterator end() const { return m_oEntries.end(); }
    Entry* GetFirst() const { return m_oEntries.GetFirst(); }
    Entry* GetLast() const { return m_oEntries.GetLast(); }
    static Entry* GetNext(const Entry* entry) { return qCTPooledNodeList<Entry>::GetNext(entry); }

    // A new entry for key after every entry whose key it does not precede; returns its
    // value-initialised value for the caller to fill. Null only when the pool table is full.
    V* InsertKey(const K& key)
    {
        Entry* next = m_oEntries.GetFirst();
        while (next && !Traits::Less(key, next->m_Key))
            next = GetNext(next);
        return Place(key, next);
    }

    // A new entry for key at the tail whatever its key (readers of stored order).
    V* AppendNew(const K& key) { return Place(key, nullptr); }

    // InsertKey, then the value is stored.
    V* Set(const K& key, const V& value)
    {
        V* slot = InsertKey(key);
        if (slot)
            *slot = value;
        return slot;
    }

    // The value of the first entry with that key, or null.
    V* Find(const K& key) const
    {
        Entry* entry = FindEntry(key);
        return entry ? &entry->m_Value : nullptr;
    }

    bool Contains(const K& key) const { return FindEntry(key) != nullptr; }

    // Removes the first entry with that key; false (nothing changed) when there is none.
    bool Remove(const K& key) { return m_oEntries.Remove(FindEntry(key)); }

    // Removes the entry whose key lives at that address; false when it is not an entry of this map.
    bool RemoveEntry(const K* keyAddress)
    {
        // The key is the entry's first member.
        return keyAddress && m_oEntries.Remove(reinterpret_cast<Entry*>(const_cast<K*>(keyAddress)));
    }

    void RemoveAll() { m_oEntries.RemoveAll(); }

private:
    qCTPooledNodeList<Entry> m_oEntries;

    Entry* FindEntry(const K& key) const
    {
        for (Entry& entry : m_oEntries)
        {
            if (Traits::Equal(entry.m_Key, key))
                return &entry;
        }
        return nullptr;
    }

    V* Place(const K& key, Entry* before)
    {
        Entry* entry = m_oEntries.InsertNewBefore(before);
        if (!entry)
            return nullptr;
        entry->m_Key = key;
        return &entry->m_Value;
    }
};
