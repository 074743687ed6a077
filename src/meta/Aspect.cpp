/*
 * Implements how an aspect expands a value into subjects, and the shared base of the editing
 * aspects. The two free functions append to the caller's list: one repeats the value under
 * increasing indices, the other follows the records the aspect collects. The additional aspect
 * keeps its types, extra members and handle colours, and attaches adapters once it is given its
 * class. The custom aspect forwards both questions to callbacks.
 */
#include "meta/Aspect.h"

#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

namespace
{
u32 DefaultSubjectCount(const qCVariant&, qCTVector<qCSubject>&, u32)
{
    return 1;
}

void DefaultSubjectRecords(const qCVariant&, qCTVector<qSSubjectRecord>&, u32)
{
}

// A copy that keeps the value's ownership: owned values are duplicated, borrowed ones shared.
void AppendSubject(qCTVector<qCSubject>& subjects, const qCVariant& value, qIMetaAspect* aspect, u32 index)
{
    ::new (static_cast<void*>(subjects.InsertAt(subjects.GetCount()))) qCSubject(value, aspect, index);
}
} // namespace

u32 CollectAspectSubjects(const qIMetaAspect& aspect, const qCVariant& value, qCTVector<qCSubject>& subjects, u32 flags)
{
    const u32 count = aspect.GetSubjectCount(value, subjects, flags);
    // value may be a subject's value in this very list, which moves as the list grows.
    const qCVariant source(value);
    // A count of zero appends nothing. The cast is there because a subject holds a non-const
    // aspect pointer.
    for (u32 i = 0; i < count; ++i)
        AppendSubject(subjects, source, const_cast<qIMetaAspect*>(&aspect), i);
    return count;
}

u32 ExpandAspectSubjects(const qIMetaAspect& aspect, const qCVariant& value, qCTVector<qCSubject>& subjects, u32 flags)
{
    // The records go into a list of their own, so the aspect never sees the subjects being
    // appended.
    qCTVector<qSSubjectRecord> records;
    aspect.CollectSubjectRecords(value, records, flags);
    for (const qSSubjectRecord& record : records)
    {
        qIMetaAspect* recordAspect = record.m_pAspect;
        // A record with neither an aspect nor a typed value is still appended, with a null aspect,
        // so the returned count equals the number of records.
        if (!recordAspect && record.m_oValue.GetType())
            recordAspect = record.m_oValue.GetType()->GetDefaultAspect();
        AppendSubject(subjects, record.m_oValue, recordAspect, record.m_uIndex);
    }
    return records.GetCount();
}

// ---------------------------------------------------------------------------------------------

bool qIAdditionnalMetaAspect::AppliesTo(const qIMetaType* type) const
{
    // Only the listed types themselves match; base classes are not searched.
    return type && m_vTypes.Contains(type);
}

void qIAdditionnalMetaAspect::AddAppliedType(const qIMetaType* type)
{
    if (type && !m_vTypes.Contains(type))
        m_vTypes.Append(type);
}

bool qIAdditionnalMetaAspect::HandlesMember(const qIMetaMember* member) const
{
    return member && m_vExtraMembers.Contains(member);
}

void qIAdditionnalMetaAspect::AddExtraMember(const qIMetaMember* member)
{
    if (member && !m_vExtraMembers.Contains(member))
        m_vExtraMembers.Append(member);
}

const qCColor* qIAdditionnalMetaAspect::GetHandleColor(const qCSubject& subject, const qSDraw3dState& state,
                                                       void* user) const
{
    // The method returns a pointer, so the grey must outlive the call. The other results point
    // into this aspect or into the caller's state and last only as long as those do.
    static const qCColor kGrey(0.5f, 0.5f, 0.5f, 1.0f);
    // The order sets the priority: selection beats highlight, and the condition is read only when
    // neither is set. A selected handle is therefore not greyed even if its condition is false.
    if (state.m_uSelected)
        return m_abUseHandleColor[2] ? &m_aoHandleColors[2] : &state.m_oColor;
    if (state.m_uHighlighted)
        return m_abUseHandleColor[1] ? &m_aoHandleColors[1] : &state.m_oColor;
    if (!m_oCondition.Get(subject, user))
        return &kGrey;
    return m_abUseHandleColor[0] ? &m_aoHandleColors[0] : &state.m_oColor;
}

void qIAdditionnalMetaAspect::SetHandleColor(u32 which, const qCColor& colour)
{
    if (which >= 3)
        return;
    // Storing a colour also switches it on; an index above 2 has already been ignored.
    m_aoHandleColors[which] = colour;
    m_abUseHandleColor[which] = true;
}

void qIAdditionnalMetaAspect::SetOwnerAndAttach(qIMetaClass* owner, const qSAdapterMaker* makers, u32 count)
{
    // The owner is recorded even when no adapters follow. A null owner, or one that is not a
    // qCMetaClass, fails the cast and stops there.
    qIMetaAspect::SetOwner(owner);
    auto* meta = dynamic_cast<qCMetaClass*>(owner);
    if (!meta)
        return;
    for (u32 i = 0; i < count; ++i)
    {
        const u32 id = NextMemberId();
        meta->AddAdapter(makers[i].m_pfnMake(), this, id, qCTStringRef<qChar>(makers[i].m_pName));
    }
}

// The constructor and both setters put a default in place of null, so the callbacks can be called
// without a check.
qCCustomMetaAspect::qCCustomMetaAspect() : m_pfnCount(&DefaultSubjectCount), m_pfnRecords(&DefaultSubjectRecords)
{
}

u32 qCCustomMetaAspect::GetSubjectCount(const qCVariant& value, qCTVector<qCSubject>& subjects, u32 flags) const
{
    return m_pfnCount(value, subjects, flags);
}

void qCCustomMetaAspect::CollectSubjectRecords(const qCVariant& value, qCTVector<qSSubjectRecord>& records,
                                               u32 flags) const
{
    m_pfnRecords(value, records, flags);
}

void qCCustomMetaAspect::SetSubjectCountCallback(qFnSubjectCount callback)
{
    m_pfnCount = callback ? callback : &DefaultSubjectCount;
}

void qCCustomMetaAspect::SetSubjectRecordsCallback(qFnSubjectRecords callback)
{
    m_pfnRecords = callback ? callback : &DefaultSubjectRecords;
}
