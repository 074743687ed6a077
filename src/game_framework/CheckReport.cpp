/*
 * Collects check findings as heap entries that the report owns, and answers questions about their
 * number and severity. AddEntry files an entry and raises the counter of its severity; RemoveEntry
 * and Clear undo both, so the counters mirror the list and the severity queries need not walk it.
 * Summarize does walk it, because the filter and the collected categories and classes need the
 * entries themselves. Entries point at static category records, whose icons a start hook fills in.
 */
#include "game_framework/CheckReport.h"

#include "kernel/system/StartHook.h"
#include "meta/Serializable.h"

namespace
{
struct SSeverityText
{
    qCTStringRef<qChar> m_sName;
    qCTStringRef<qChar> m_sIcon;
};

// Indexed by severity, so the rows must keep the order of qSCheckSeverity: Info 0, Warn 1, Error
// 2.
constexpr SSeverityText kSeverities[qSCheckSeverity::Count] = {
    {"Info"_qs, "Editor\\Icon\\icon_info_32.png"_qs},
    {"Warn"_qs, "Editor\\Icon\\icon_warn_32.png"_qs},
    {"Error"_qs, "Editor\\Icon\\icon_error_32.png"_qs},
};

// Names are here from static initialisation; icons only once the start hook ran.
qSCheckReportCategory gaCategories[kCheckReportCategoryCount] = {
    {kCheckCategoryOthers, "Others"_qs, {}},
    {kCheckCategoryLevelArt, "Level art"_qs, {}},
    {kCheckCategoryVfx, "VFX"_qs, {}},
    {kCheckCategoryLevelBuilding, "Level building"_qs, {}},
    {kCheckCategoryCinematics, "Cinematics"_qs, {}},
    {kCheckCategoryLocalization, "Localization"_qs, {}},
    {kCheckCategorySounds, "Sounds"_qs, {}},
    {kCheckCategoryObsolete, "Obsolete"_qs, {}},
};

// Matched to gaCategories by index, not by id: a category added or moved there needs the same
// change here.
constexpr qCTStringRef<qChar> kCategoryIcons[kCheckReportCategoryCount] = {
    "Editor\\Icon\\16-gameobject.png"_qs, "Editor\\Icon\\texture-16.png"_qs,
    "Editor\\Icon\\icon_vfx.png"_qs,      "Editor\\Icon\\icon_level_16.png"_qs,
    "Editor\\Icon\\cine-go.png"_qs,       "Editor\\Icon\\icon_loc_32.png"_qs,
    "Editor\\Icon\\speaker-yellow.png"_qs, "Editor\\Icon\\icon_cone_16.png"_qs,
};

qSInitHook gCheckReportCategoriesHook(&CheckReportCategoriesHook, 0);
} // namespace

qCTStringRef<qChar> GetSeverityName(u32 severity)
{
    return severity < qSCheckSeverity::Count ? kSeverities[severity].m_sName : qCTStringRef<qChar>();
}

qCTStringRef<qChar> GetSeverityIcon(u32 severity)
{
    return severity < qSCheckSeverity::Count ? kSeverities[severity].m_sIcon : qCTStringRef<qChar>();
}

u32 FindSeverity(const qCTStringRef<qChar>& name)
{
    // The names double as lookup keys, and the comparison is exact: "Warn" gives 1, while
    // "Warning" gives Count (3).
    for (u32 i = 0; i < qSCheckSeverity::Count; ++i)
        if (kSeverities[i].m_sName == name)
            return i;
    return qSCheckSeverity::Count;
}

const qSCheckReportCategory* GetCheckReportCategory(u32 index)
{
    return index < kCheckReportCategoryCount ? &gaCategories[index] : nullptr;
}

const qSCheckReportCategory* FindCheckReportCategory(u32 id)
{
    for (const qSCheckReportCategory& category : gaCategories)
        if (category.m_uId == id)
            return &category;
    return nullptr;
}

void CheckReportCategoriesHook(bool start)
{
    for (u32 i = 0; i < kCheckReportCategoryCount; ++i)
        gaCategories[i].m_sIcon = start ? kCategoryIcons[i] : qCTStringRef<qChar>();
}

qCCheckReport::~qCCheckReport()
{
    for (qSCheckReportEntry* entry : m_vpEntries)
        delete entry;
}

qSCheckReportEntry* qCCheckReport::AddEntry(u32 severity, const qCTStringRef<qChar>& message, const qIBase* subject,
                                            void* data, const qSCheckReportCategory* category)
{
    // Refused before anything is allocated, since the severity is used below as an index into the
    // counters.
    if (severity >= qSCheckSeverity::Count)
        return nullptr;
    auto* entry = new qSCheckReportEntry;
    entry->m_uSeverity = severity;
    entry->m_sMessage = message;
    entry->m_pData = data;
    entry->m_pSubject = subject;
    entry->m_pOwner = this;
    // Index 0 is "Others". The fallback keeps the category non-null, which Summarize relies on
    // when it collects categories unchecked.
    entry->m_pCategory = category ? category : &gaCategories[0];
    m_vpEntries.Append(entry);
    ++m_auCounts[severity];
    // Told last, so the listener finds the entry already listed and counted.
    if (m_pListener)
        m_pListener->OnEntryAdded(*this, *entry);
    return entry;
}

bool qCCheckReport::HasSeverity(u32 severity) const
{
    // Counts of two infos and one error answer true for Warn, because the scan goes on to Error. A
    // severity of Count or above skips the loop and gives false.
    for (u32 s = severity; s < qSCheckSeverity::Count; ++s)
        if (m_auCounts[s] != 0)
            return true;
    return false;
}

u32 qCCheckReport::GetLowestSeverity() const
{
    for (u32 s = 0; s < qSCheckSeverity::Count; ++s)
        if (m_auCounts[s] != 0)
            return s;
    return qSCheckSeverity::Count;
}

u32 qCCheckReport::Summarize(const Filter& filter, u32 (*counts)[qSCheckSeverity::Count],
                             qCTVector<const qSCheckReportCategory*>* categories,
                             qCTVector<const qIMetaClass*>* classes) const
{
    // Tallied locally so that the worst severity can be answered even when the caller passes no
    // counts.
    u32 accepted[qSCheckSeverity::Count] = {};
    for (const qSCheckReportEntry* entry : m_vpEntries)
    {
        // The filter decides only what is counted; a rejected entry still adds its category and
        // class below.
        if (!filter.IsBound() || filter(*entry))
            ++accepted[entry->m_uSeverity];
        if (categories && !categories->Contains(entry->m_pCategory))
            categories->Append(entry->m_pCategory);
        if (classes && entry->m_pSubject)
        {
            const qIMetaClass* meta = entry->m_pSubject->GetMetaClass();
            if (meta && !classes->Contains(meta))
                classes->Append(meta);
        }
    }
    if (counts)
        for (u32 s = 0; s < qSCheckSeverity::Count; ++s)
            (*counts)[s] = accepted[s];
    // The test runs before the decrement, so the body sees 2, 1, 0 and the unsigned index stops
    // without wrapping. Accepted counts of {4, 1, 0} give 1, Warn.
    for (u32 s = qSCheckSeverity::Count; s-- > 0;)
        if (accepted[s] != 0)
            return s;
    return qSCheckSeverity::Count;
}

bool qCCheckReport::RemoveEntry(const qSCheckReportEntry* entry)
{
    u32 index = 0;
    if (!entry || !m_vpEntries.IndexOf(const_cast<qSCheckReportEntry*>(entry), index))
        return false;
    if (m_pListener)
        m_pListener->OnEntryRemoving(*this, *entry);
    // The listener may have changed the report: look the entry up again.
    if (!m_vpEntries.IndexOf(const_cast<qSCheckReportEntry*>(entry), index))
        return false;
    // Uses the severity the entry has now, so it must still be the one AddEntry counted. Read
    // before the entry is freed.
    --m_auCounts[entry->m_uSeverity];
    m_vpEntries.RemoveAt(index);
    delete entry;
    return true;
}

void qCCheckReport::Clear()
{
    // Told first, while the entries are still alive to be read.
    if (m_pListener)
        m_pListener->OnReportClearing(*this);
    for (qSCheckReportEntry* entry : m_vpEntries)
        delete entry;
    m_vpEntries.Clear();
    for (u32& count : m_auCounts)
        count = 0;
}
