#include "meta/Aspect.h"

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
    for (u32 i = 0; i < count; ++i)
        AppendSubject(subjects, source, const_cast<qIMetaAspect*>(&aspect), i);
    return count;
}

u32 ExpandAspectSubjects(const qIMetaAspect& aspect, const qCVariant& value, qCTVector<qCSubject>& subjects, u32 flags)
{
    qCTVector<qSSubjectRecord> records;
    aspect.CollectSubjectRecords(value, records, flags);
    for (const qSSubjectRecord& record : records)
    {
        qIMetaAspect* recordAspect = record.m_pAspect;
        if (!recordAspect && record.m_oValue.GetType())
            recordAspect = record.m_oValue.GetType()->GetDefaultAspect();
        AppendSubject(subjects, record.m_oValue, recordAspect, record.m_uIndex);
    }
    return records.GetCount();
}

// ---------------------------------------------------------------------------------------------

bool qIAdditionnalMetaAspect::AppliesTo(const qIMetaType* type) const
{
    return type && m_vTypes.Contains(type);
}

void qIAdditionnalMetaAspect::AddAppliedType(const qIMetaType* type)
{
    if (type && !m_vTypes.Contains(type))
        m_vTypes.Append(type);
}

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
