/*
 * Answers questions about class chains by following GetBaseClass or IsKindOf, and passes the
 * searches over registered classes on to the meta registry's functions. The chain queries accept
 * null classes and answer false or null. AddToCategoryGroup is called once per class and builds up
 * the caller's group list.
 */
#include "serialisation/ClassQueries.h"

#include <cstring>

bool InheritsFrom(const qIMetaClass* meta, const qIMetaClass* base)
{
    if (!meta || !base)
        return false;
    // Starts at the first base, which is what keeps meta itself from counting.
    for (const qIMetaClass* c = meta->GetBaseClass(); c; c = c->GetBaseClass())
        if (c == base)
            return true;
    return false;
}

const qIMetaClass* GetRootClass(const qIMetaClass* meta)
{
    return meta ? meta->GetRootClass() : nullptr;
}

const qIMetaClass* FindCommonBase(const qIMetaClass* a, const qIMetaClass* b)
{
    // Walks a's chain from a itself: the first class that b is a kind of is the nearest common
    // base. The same answer as climbing both chains in turn, without the recursion.
    if (!a || !b)
        return nullptr;
    if (a->IsKindOf(b))
        return b;
    // With chains D, B, A and E, B, A the walk tries D, which E is not a kind of, then B, which it
    // is, and returns B before reaching A.
    for (const qIMetaClass* c = a; c; c = c->GetBaseClass())
        if (b->IsKindOf(c))
            return c;
    return nullptr;
}

qIMetaItemUserData* FindUserDataInChain(const qIMetaClass* meta, u32 userDataId)
{
    return FindUserDataInBases(meta, userDataId);
}

void CollectClassesOfKind(const qIMetaClass* base, qCTVector<qIMetaClass*>& out)
{
    CollectMetaClassesOfKind(base, out, true);
}

void CollectConcreteClassesOfKind(const qIMetaClass* base, qCTVector<qIMetaClass*>& out)
{
    CollectMetaClassesOfKind(base, out, false);
}

void ForEachClassOfKind(const qIMetaClass* base, qFnMetaClassVisit visit, void* userData)
{
    ForEachMetaClassOfKind(base, visit, userData);
}

void AddToCategoryGroup(qCTVector<qSMetaClassCategoryGroup>& groups, qIMetaClass* meta)
{
    if (!meta)
        return;
    const qCMetaClassCategory& category = GetCategory(meta);
    // Categories are compared by name, so two category objects with equal names share a group.
    for (qSMetaClassCategoryGroup& group : groups)
        if (group.m_pCategory && group.m_pCategory->GetName() == category.GetName())
        {
            group.m_vClasses.Append(meta);
            return;
        }
    qSMetaClassCategoryGroup* group = groups.AppendDefault();
    // Only the address is kept, so the category must outlive the groups.
    group->m_pCategory = &category;
    group->m_vClasses.Append(meta);
}

i32 CompareClassNames(const qIMetaItem* a, const qIMetaItem* b)
{
    const qCTString<qChar>& left = a->GetName();
    const qCTString<qChar>& right = b->GetName();
    const u32 common = left.GetLength() < right.GetLength() ? left.GetLength() : right.GetLength();
    // The shared length is compared first and length breaks a tie, so "Ab" sorts before "Abc". An
    // empty name skips memcmp and is ordered by length alone.
    if (common)
        if (const int order = std::memcmp(left.GetData(), right.GetData(), common))
            return order < 0 ? -1 : 1;
    if (left.GetLength() == right.GetLength())
        return 0;
    return left.GetLength() < right.GetLength() ? -1 : 1;
}
