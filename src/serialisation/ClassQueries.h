// Queries over class chains and over the registered classes, for the tool menus that offer classes
// by category and the editors' class lists: derivation, root and nearest common base, user data
// along a chain, the registered classes derived from a class, and grouping by category.
#pragma once

#include "meta/MetaRegistry.h"

// True when base is one of meta's bases (meta itself excluded, unlike IsKindOf).
bool InheritsFrom(const qIMetaClass* meta, const qIMetaClass* base);
// The last class of meta's base chain (meta itself when it has none); null for null.
const qIMetaClass* GetRootClass(const qIMetaClass* meta);
// The nearest class both a and b are kinds of; null when their chains never meet.
const qIMetaClass* FindCommonBase(const qIMetaClass* a, const qIMetaClass* b);
// The first user data with the id on meta, then on each base in turn (FindUserDataInBases).
qIMetaItemUserData* FindUserDataInChain(const qIMetaClass* meta, u32 userDataId);
// Every registered class other than base that is a kind of it, in registry order; the first form
// abstract classes included, the second without them.
void CollectClassesOfKind(const qIMetaClass* base, qCTVector<qIMetaClass*>& out);
void CollectConcreteClassesOfKind(const qIMetaClass* base, qCTVector<qIMetaClass*>& out);
// ForEachMetaClassOfKind under the name the tools use.
void ForEachClassOfKind(const qIMetaClass* base, qFnMetaClassVisit visit, void* userData);

// Classes of one category, in the order they were added; the category is the one of the class
// that opened the group.
struct qSMetaClassCategoryGroup
{
    qCTVector<qIMetaClass*> m_vClasses;
    const qCMetaClassCategory* m_pCategory = nullptr;
};

template <>
struct qSIsRelocatable<qSMetaClassCategoryGroup> : std::true_type
{
};

// Appends meta to the first group whose category has the same name as meta's (the "Default"
// category without one), else to a new group at the end.
void AddToCategoryGroup(qCTVector<qSMetaClassCategoryGroup>& groups, qIMetaClass* meta);
// Byte-wise order of the two items' names: negative, 0 or positive.
i32 CompareClassNames(const qIMetaItem* a, const qIMetaItem* b);
