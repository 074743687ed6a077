/*
 * Finds an object's table position by binary search over pairs of address and index, sorted by
 * Build.
 */
#include "serialisation/ObjectIndex.h"

#include <algorithm>
#include <functional>

namespace
{
// Uses std::less because the built-in comparison of pointers to unrelated objects has no
// guaranteed order. The Key overloads let an entry be compared with a bare pointer.
struct SLess
{
    template <class A, class B>
    bool operator()(const A& a, const B& b) const
    {
        return std::less<const qISerializable*>()(Key(a), Key(b));
    }
    template <class E>
    static const qISerializable* Key(const E& e)
    {
        return e.m_pObject;
    }
    static const qISerializable* Key(const qISerializable* object) { return object; }
};
} // namespace

void qCObjectIndex::Build(const qCTVector<qISerializable*>& table)
{
    m_vEntries.Clear();
    m_vEntries.Reserve(table.GetCount());
    for (u32 i = 0; i < table.GetCount(); ++i)
        m_vEntries.Append(SEntry{table[i], i});
    // Stable: of two equal entries the first index comes first.
    std::stable_sort(m_vEntries.begin(), m_vEntries.end(), SLess());
}

bool qCObjectIndex::Find(const qISerializable* object, u32& index) const
{
    const SEntry* end = m_vEntries.end();
    const SEntry* found = std::lower_bound(m_vEntries.begin(), end, object, SLess());
    // lower_bound gives the first entry not below object, which may belong to another one. For an
    // object at 2 and 7 it yields 2.
    if (found == end || found->m_pObject != object)
        return false;
    index = found->m_uIndex;
    return true;
}
