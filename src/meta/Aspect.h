// Aspects: the ways a value can be presented and edited. Every class tree has its "Default aspect"
// (a qCBasicMetaAspect made when its root class is finalised); additional aspects apply to listed
// types (the editor's position-and-rotation, angle and radius aspects derive from
// qIAdditionnalMetaAspect); custom aspects compute their subjects through callbacks.
//
// An aspect turns one value into the subjects a tool shows: CollectAspectSubjects gives n copies
// of the value under the aspect (n from GetSubjectCount), ExpandAspectSubjects one subject per
// record the aspect collects.
#pragma once

#include "kernel/color/Color.h"
#include "meta/Subject.h"
#include "meta/ValueLink.h"

struct qSDraw3dState;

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

// An aspect that applies to the types in its list (the editing aspects of the editor tools). It
// carries the condition under which its handles are live, the extra members it edits and the three
// colours of its handles.
class qIAdditionnalMetaAspect : public qIMetaAspect
{
public:
    bool AppliesTo(const qIMetaType* type) const override;
    void AddAppliedType(const qIMetaType* type);
    const qCTVector<const qIMetaType*>& GetAppliedTypes() const { return m_vTypes; }

    // True for the extra members; each editing aspect adds the fields of its own value links.
    bool HandlesMember(const qIMetaMember* member) const override;
    void AddExtraMember(const qIMetaMember* member);

    // A selected state: colour 2 (when used) else the state's; a highlighted state: colour 1 else the
    // state's; a false condition: grey; else colour 0 (when used) or the state's.
    const qCColor* GetHandleColor(const qCSubject& subject, const qSDraw3dState& state, void* user) const;
    void SetHandleColor(u32 which, const qCColor& colour);

    qSValueSource<bool> m_oCondition{true};
    qCTVector<const qIMetaMember*> m_vExtraMembers;
    qCColor m_aoHandleColors[3];
    bool m_abUseHandleColor[3] = {false, false, false};

    // Adapters an aspect makes when it is given its class, in order.
    struct qSAdapterMaker
    {
        qIMetaAdapter* (*m_pfnMake)();
        const char* m_pName;
    };

protected:
    // Records the class; with a class, makes each adapter (a fresh member id each) and attaches it
    // to the class under this aspect.
    void SetOwnerAndAttach(qIMetaClass* owner, const qSAdapterMaker* makers, u32 count);

private:
    qCTVector<const qIMetaType*> m_vTypes;
};

template <class A>
qIMetaAdapter* MakeAspectAdapter()
{
    return new A();
}

// The adapter of an editing aspect: its accesses reach the aspect through the adapter's aspect.
template <class TAspect>
TAspect* GetAdapterAspect(const qIMetaAdapter* adapter)
{
    return static_cast<TAspect*>(adapter->GetAspect());
}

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
