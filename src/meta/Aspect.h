// Aspects: the ways a value can be presented and edited. Every class tree has its "Default aspect"
// (a qCBasicMetaAspect made when its root class is finalised); additional aspects apply to listed
// types (the editor's position-and-rotation, angle and radius aspects derive from
// qIAdditionnalMetaAspect); custom aspects compute their subjects through callbacks.
//
// An aspect turns one value into the subjects a tool shows: CollectAspectSubjects gives n copies
// of the value under the aspect (n from GetSubjectCount), ExpandAspectSubjects one subject per
// record the aspect collects.
#pragma once

#include "meta/Subject.h"

// One subject an aspect expands a value into.
struct qSSubjectRecord
{
    qCVariant m_oValue;
    qIMetaAspect* m_pAspect = nullptr; // null: the value type's default aspect
    u32 m_uIndex = 0;
};

template <>
struct qSIsRelocatable<qSSubjectRecord> : std::true_type
{
};

// Appends GetSubjectCount(value) subjects, each a copy of the value (owned when the value is owned,
// borrowed otherwise), this aspect and its index 0 to n-1. Returns how many were appended.
u32 CollectAspectSubjects(const qIMetaAspect& aspect, const qCVariant& value, qCTVector<qCSubject>& subjects,
                          u32 flags);
// Appends one subject per record of CollectSubjectRecords: the record's value, index and aspect
// (the value type's default aspect when the record names none). Returns how many were appended.
u32 ExpandAspectSubjects(const qIMetaAspect& aspect, const qCVariant& value, qCTVector<qCSubject>& subjects,
                         u32 flags);

// An aspect that applies to the types in its list (the editing aspects of the editor tools).
class qIAdditionnalMetaAspect : public qIMetaAspect
{
public:
    bool AppliesTo(const qIMetaType* type) const override;
    void AddAppliedType(const qIMetaType* type);
    const qCTVector<const qIMetaType*>& GetAppliedTypes() const { return m_vTypes; }

private:
    qCTVector<const qIMetaType*> m_vTypes;
};

// An aspect whose subjects come from two callbacks: the count (1 by default) and the records
// (none by default).
class qCCustomMetaAspect : public qIMetaAspect
{
public:
    using qFnSubjectCount = u32 (*)(const qCVariant& value, qCTVector<qCSubject>& subjects, u32 flags);
    using qFnSubjectRecords = void (*)(const qCVariant& value, qCTVector<qSSubjectRecord>& records, u32 flags);

    qCCustomMetaAspect();

    u32 GetSubjectCount(const qCVariant& value, qCTVector<qCSubject>& subjects, u32 flags) const override;
    void CollectSubjectRecords(const qCVariant& value, qCTVector<qSSubjectRecord>& records, u32 flags) const override;

    // Null restores the default callback.
    void SetSubjectCountCallback(qFnSubjectCount callback);
    void SetSubjectRecordsCallback(qFnSubjectRecords callback);
    qFnSubjectCount GetSubjectCountCallback() const { return m_pfnCount; }
    qFnSubjectRecords GetSubjectRecordsCallback() const { return m_pfnRecords; }

private:
    qFnSubjectCount m_pfnCount;
    qFnSubjectRecords m_pfnRecords;
};
