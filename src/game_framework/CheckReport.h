// The check report: what the data checks of game objects, levels and scene contexts find, entry by
// entry, with a severity (information, warning, error) and a report category that tools use to
// sort and filter the findings.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

class qIBase;
class qIMetaClass;

struct qSCheckSeverity
{
    enum EType : u32
    {
        Info = 0,
        Warn = 1,
        Error = 2,
        Count = 3, // also the answer for "no severity" (unknown name, empty report)
    };
};

// "Info", "Warn", "Error"; empty for a value out of range.
qCTStringRef<qChar> GetSeverityName(u32 severity);
// The editor icon of a severity; empty for a value out of range.
qCTStringRef<qChar> GetSeverityIcon(u32 severity);
// The severity whose name is exactly name (length and bytes); qSCheckSeverity::Count when none.
u32 FindSeverity(const qCTStringRef<qChar>& name);

// Check passes handed to Check (pass, report).
enum : u32
{
    kCheckPassData = 0, // data checks
    kCheckPassSave = 2, // before a state save
};

// A report category: the records live for the whole run. Their names are set at static
// initialisation, their icons by the categories' start hook (priority 0).
struct qSCheckReportCategory
{
    u32 m_uId = 0;
    qCTStringRef<qChar> m_sName;
    qCTStringRef<qChar> m_sIcon;
};

enum : u32
{
    kCheckCategoryOthers = 0,
    kCheckCategoryLevelArt = 0x11A9192B,
    kCheckCategoryVfx = 0x11A9192C,
    kCheckCategoryLevelBuilding = 0x11A9192D,
    kCheckCategoryCinematics = 0x11A9192E,
    kCheckCategoryLocalization = 0x11A9192F,
    kCheckCategorySounds = 0x11A91930,
    kCheckCategoryObsolete = 0x11AC13C1,
};

inline constexpr u32 kCheckReportCategoryCount = 8;
// The categories in the order above; null beyond the count.
const qSCheckReportCategory* GetCheckReportCategory(u32 index);
// The category of that id, null when none.
const qSCheckReportCategory* FindCheckReportCategory(u32 id);
// The start hook's work: sets the icons (start) or clears them (stop).
void CheckReportCategoriesHook(bool start);

class qCCheckReport;

struct qSCheckReportEntry
{
    u32 m_uSeverity = qSCheckSeverity::Info;
    qCTString<qChar> m_sMessage;
    void* m_pData = nullptr;
    const qIBase* m_pSubject = nullptr; // the object the finding is about
    const qCCheckReport* m_pOwner = nullptr; // the report that holds it
    const qSCheckReportCategory* m_pCategory = nullptr; // never null in a report
};

// Told of each new entry, before an entry leaves a report and before a report is cleared.
class qICheckReportListener
{
public:
    virtual ~qICheckReportListener() = default;
    virtual void OnEntryAdded(qCCheckReport& report, const qSCheckReportEntry& entry) = 0;
    virtual void OnEntryRemoving(qCCheckReport& report, const qSCheckReportEntry& entry) = 0;
    virtual void OnReportClearing(qCCheckReport& report) = 0;
};

class qCCheckReport
{
public:
    using Filter = qCTDelegate<bool(const qSCheckReportEntry&)>;

    qCCheckReport() = default;
    qCCheckReport(const qCCheckReport&) = delete;
    qCCheckReport& operator=(const qCCheckReport&) = delete;
    // Frees the entries without telling the listener.
    ~qCCheckReport();

    // Appends an entry owned by this report and tells the listener; a null category means
    // "Others". A severity out of range is refused (null).
    qSCheckReportEntry* AddEntry(u32 severity, const qCTStringRef<qChar>& message, const qIBase* subject,
                                 void* data = nullptr, const qSCheckReportCategory* category = nullptr);
    qSCheckReportEntry* AddInfo(const qCTStringRef<qChar>& message, const qIBase* subject = nullptr)
    {
        return AddEntry(qSCheckSeverity::Info, message, subject);
    }
    qSCheckReportEntry* AddWarning(const qCTStringRef<qChar>& message, const qIBase* subject = nullptr)
    {
        return AddEntry(qSCheckSeverity::Warn, message, subject);
    }
    qSCheckReportEntry* AddError(const qCTStringRef<qChar>& message, const qIBase* subject = nullptr)
    {
        return AddEntry(qSCheckSeverity::Error, message, subject);
    }

    u32 GetEntryCount() const { return m_vpEntries.GetCount(); }
    const qSCheckReportEntry* GetEntry(u32 index) const { return index < GetEntryCount() ? m_vpEntries[index] : nullptr; }
    u32 GetCount(u32 severity) const { return severity < qSCheckSeverity::Count ? m_auCounts[severity] : 0; }

    // True when the report holds an entry of that severity or a worse one.
    bool HasSeverity(u32 severity) const;
    // The mildest severity present; qSCheckSeverity::Count for an empty report.
    u32 GetLowestSeverity() const;

    // Counts the entries the filter accepts (all when it is unbound) per severity into counts,
    // collects over all entries the distinct categories and the distinct classes of the subjects
    // (each list optional), and answers the worst severity among the accepted entries
    // (qSCheckSeverity::Count when none).
    u32 Summarize(const Filter& filter, u32 (*counts)[qSCheckSeverity::Count],
                  qCTVector<const qSCheckReportCategory*>* categories, qCTVector<const qIMetaClass*>* classes) const;

    // Tells the listener, then removes and frees the entry; false when it is not in the report.
    bool RemoveEntry(const qSCheckReportEntry* entry);
    // Tells the listener, frees every entry and zeroes the counters.
    void Clear();

    void SetListener(qICheckReportListener* listener) { m_pListener = listener; }
    qICheckReportListener* GetListener() const { return m_pListener; }

private:
    qCTVector<qSCheckReportEntry*> m_vpEntries;
    u32 m_auCounts[qSCheckSeverity::Count] = {};
    qICheckReportListener* m_pListener = nullptr;
};
