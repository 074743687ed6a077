/*
 * Drives the reading of a stored object graph, leaving the format's own reads to virtual hooks.
 * SerializeRoot reads the tables, fills the table objects and then the root, runs post-load on
 * success and cleans up either way. SerializeObject reads one body and is entered again for
 * objects nested in it. Failures travel up as false, and comparing the report count before and
 * after a step shows whether someone has already explained them.
 */
#include "serialisation/ObjectLoader.h"

#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/Serializable.h"
#include "serialisation/ClassInfo.h"
#include "kernel/files/File.h"

#include <cinttypes>

namespace
{
const char* ClassName(const qISerializable& object)
{
    const qIMetaClass* meta = object.GetMetaClass();
    return meta ? meta->GetName().CStr() : "?";
}
} // namespace

bool qCObjectLoader::SerializeRoot(qISerializable* root, const char* rootName)
{
    if (!root)
    {
        ReportError("no object to load into");
        return false;
    }
    if (!HasStream())
    {
        ReportError("nothing to load from: the loader is not open");
        return false;
    }
    SetRoot(root);
    _ResetTableClaims();
    // The memo knows a class record only by index and table size, which another file's table could
    // share, so it must not outlive a load.
    m_oHarvestMemo = {};
    const u32 reports = GetReportCount();
    const u16 minor = GetVersion().m_u16Minor;
    // Minor version 0 has neither table, 5 has only the object table, and 10 has both.
    bool ok = (minor < 10 || ReadClassTable()) && (minor < 1 || ReadObjectTable());
    // Each body holds the references read into it; table objects are read with no name.
    for (u32 i = 0; ok && i < m_vObjects.GetCount(); ++i)
    {
        _SetClaimHolder(i);
        qISerializable& object = *m_vObjects[i];
        ok = MayFailAlone(object) ? ReadBodyFailingAlone(i, object) : SerializeObject(object, nullptr);
    }
    _SetClaimHolder(kRootHolder);
    ok = ok && SerializeObject(*root, rootName);
    // Post-load waits until the root is read, when all bodies and their references are in place.
    if (ok)
        _RunPostLoad();
    else if (GetReportCount() == reports)
        ReportError("the file could not be read into an object of class %s", ClassName(*root));
    // Must come before the object table is emptied, and runs after a failed load too, so objects
    // made before the failure are dealt with.
    _DestroyUnreachedTableObjects();
    _ClearObjectTable();
    _DeleteOwnedObjects();
    return ok;
}

bool qCObjectLoader::ReadObjectTable()
{
    u32 count = 0;
    if (!ReadObjectCount(count))
        return false;
    // Every entry takes input of its own; a count the rest of the input cannot hold is refused
    // before anything is made for it.
    const u64 remaining = GetBytesRemaining();
    // For example, 500 objects with 200 bytes left are refused. A stream of unknown size skips
    // this test and relies on the entry reads to fail.
    if (remaining != kUnknownSize && count > remaining)
    {
        ReportError("an object table of %u objects, where %" PRIu64 " bytes remain", count, remaining);
        return false;
    }
    const qIMetaClass* serializable = qISerializable::GetStaticMetaClass();
    // Objects are made as their entries are read: a count alone makes nothing.
    for (u32 i = 0; i < count; ++i)
    {
        SEntryClass entry;
        if (!ReadObjectClass(i, entry))
            return false;
        const qIMetaClass* meta = entry.m_pMeta;
        // Never an interface, whose construction stops the program, nor a class that is not stored.
        const char* refusal = nullptr;
        // The null test has to come first, since the others call through meta. The last one is
        // what makes the downcast below valid.
        if (!meta)
            refusal = "is not a registered class";
        else if (meta->IsAbstract())
            refusal = "is abstract";
        else if (!serializable || !meta->IsKindOf(serializable))
            refusal = "is not a stored class";
        void* object = refusal ? nullptr : meta->CreateInstance();
        if (!object)
        {
            ReportError("object %u of the object table: class %s [%u] %s", i,
                        meta ? meta->GetName().CStr() : entry.m_sName.CStr(), meta ? meta->GetTypeId() : entry.m_uId,
                        refusal ? refusal : "cannot be made");
            return false;
        }
        // The untyped pointer is taken back as qIBase before the cast down, which lets the
        // compiler adjust the address. Appending at once puts the object under SerializeRoot's
        // cleanup should a later entry fail.
        m_vObjects.Append(static_cast<qISerializable*>(static_cast<qIBase*>(object)));
    }
    return EndObjectTable();
}

bool qCObjectLoader::SerializeObject(qISerializable& object, const char*)
{
    if (!OpenBody())
        return false;
    if (!_EnterLevel())
    {
        ReportError("an object of class %s nested more than %u levels deep", ClassName(object), kMaxLevels);
        return false;
    }
    const u32 reports = GetReportCount();
    bool ok = HarvestBody(object);
    if (!ok && GetReportCount() == reports)
        ReportBodyRefused(object, false);
    // Counted before Serialize runs, so ReadBodyFailingAlone can tell a refused class record from
    // refused values.
    m_uBodiesHarvested += ok ? 1 : 0;
    if (ok)
    {
        ok = object.Serialize(*this);
        // The innermost object whose Serialize refused a value nobody reported names it here.
        if (!ok && GetReportCount() == reports)
            ReportBodyRefused(object, true);
    }
    // Leaves the level on success and failure alike; the early returns above never entered one.
    _LeaveLevel();
    ok = ok && CloseBody();
    // Nested objects finish inside Serialize, so they are queued ahead of the object that holds
    // them.
    if (ok)
        _QueuePostLoad(&object);
    return ok;
}

bool qCObjectLoader::ReadBodyFailingAlone(u32 index, qISerializable& object)
{
    const u64 mark = MarkBody();
    const u32 harvested = m_uBodiesHarvested;
    const u32 claims = m_vClaims.GetCount();
    bool read = false;
    {
        // Reports are held for this scope only; AfterBodyFailingAlone runs outside it and can be
        // heard.
        qCQuietReports quiet(*this);
        read = SerializeObject(object, nullptr);
    }
    EBodyOutcome outcome = BodyOutcome_Read;
    if (!read)
    {
        // A damaged opening or class record is not the object's own damage, and an object reset
        // with references still held would leave them to nobody.
        bool holds = false;
        // Looks only at claims added since this body began, and among them at those held by this
        // object.
        for (u32 c = claims; c < m_vClaims.GetCount(); ++c)
            holds = holds || m_vClaims[c].m_uHolder == index;
        // With 7 bodies harvested before and still 7 after, the opening or class record failed and
        // the object is lost; 8 means its values were reached. SkipDamagedBody stands last because
        // it moves the read position.
        outcome = m_uBodiesHarvested != harvested && !holds && SkipDamagedBody(index, mark) ? BodyOutcome_Skipped
                                                                                             : BodyOutcome_Lost;
    }
    AfterBodyFailingAlone(index, object, outcome, mark);
    return outcome != BodyOutcome_Lost;
}

void qCObjectLoader::AfterBodyFailingAlone(u32 index, qISerializable& object, EBodyOutcome outcome, u64 mark)
{
    if (outcome == BodyOutcome_Skipped)
        ReportError("object %u (class %s, from byte %" PRIu64 ") refused its stored values; the read goes on after it",
                    index, ClassName(object), mark);
    else if (outcome == BodyOutcome_Lost)
        ReportError("object %u (class %s, from byte %" PRIu64 ") is damaged and the read cannot go on past it", index,
                    ClassName(object), mark);
}

bool qCObjectLoader::HarvestFromClassTable(qISerializable& object, u32 index)
{
    // The index comes from the input, so it is checked before it is used on the table.
    if (index >= m_vClassTable.GetCount())
    {
        ReportError("an object of class %s names class %u of a class table of %u", ClassName(object), index,
                    m_vClassTable.GetCount());
        return false;
    }
    const qIMetaClass* meta = object.GetMetaClass();
    const bool memoable = !IsVersionRecording() && meta;
    // Objects of one class that name the same entry skip the matching after the first.
    if (memoable && m_oHarvestMemo.m_pMeta == meta && m_oHarvestMemo.m_uIndex == index &&
        m_oHarvestMemo.m_uTableCount == m_vClassTable.GetCount())
        return true;
    qCClassInfoLoaderHarvester harvester(*this, object, m_vClassTable[index].m_uId);
    const bool ok = RunClassInfoHarvester(harvester, meta);
    // A harvest that was offered an upgrade is not remembered, so it runs again for each object.
    if (ok && memoable && !harvester.WasUpgradeOffered())
        m_oHarvestMemo = {index, m_vClassTable.GetCount(), meta};
    return ok;
}

void qCObjectLoader::ReportBodyRefused(const qISerializable& object, bool harvested)
{
    if (harvested)
        ReportError("an object of class %s refused its stored values", ClassName(object));
    else
        ReportError("the class record of an object of class %s is not accepted", ClassName(object));
}

void qCObjectLoader::ReportOpenFailure(const char* path)
{
    // Counted by hand because the message goes straight to the log under the path: no stream is
    // set at this point.
    ++m_uReports;
    qLogError("%s: cannot be opened for reading", path ? ToPosixPath(qCFilePath(path)).c_str() : "<no path>");
}
