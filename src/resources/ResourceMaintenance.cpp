/*
 * Looks after resources that libraries already hold: reloads them, unloads and loads them again,
 * drops and restores their API objects, and reports on them. The reload functions end in
 * ReloadContent, which fixes the order of events, API object and content. Two pairs work across
 * calls: UnloadLoadedResources fills the list that LoadResources takes, and RestoreApiObjects
 * follows ReleaseApiObjects for the same library kind. The rest sorts, writes, parses and merges
 * reference lists, whose text form the writer and the parser must share, and keeps tool data on
 * resource classes.
 */
#include "resources/ResourceMaintenance.h"

#include "kernel/files/File.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "kernel/text/TextView.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaItem.h"
#include "meta/MetaRegistry.h"
#include "resources/ResourceDatabase.h"

#include <algorithm>
#include <cstring>

Q_META_CLASS_REGISTER(qIResourceAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIResourceAction, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCResourceDbInfo, qISerializable, MetaClassOption_None, nullptr)

bool qCResourceDbInfo::Serialize(qISerializer& s)
{
    // The chain stops at the first field that fails, so the fields after it are not processed.
    return s.SerializeString(m_sFirst, "First") && s.SerializeString(m_sSecond, "Second") &&
           s.SerializeUInt(m_aValues[0], "Value0") && s.SerializeUInt(m_aValues[1], "Value1") &&
           s.SerializeUInt(m_aPair[0], "PairA") && s.SerializeUInt(m_aPair[1], "PairB") &&
           s.SerializeUInt(m_aTriple[0], "Triple0") && s.SerializeUInt(m_aTriple[1], "Triple1") &&
           s.SerializeUInt(m_aTriple[2], "Triple2") && s.SerializeFloat(m_fValue, "Value");
}

// ---------------------------------------------------------------------------------------------
// Deletion and reloads

u32 DeleteAllUnusedResources(bool repeat)
{
    u32 total = 0;
    for (;;)
    {
        // Deleting one resource can leave another without users, which a later pass then finds.
        // Passes that delete 5, 2 and 0 return 7 with repeat, and 5 without it.
        const u32 pass = DeleteUnusedResourcesOfAllLibraries();
        total += pass;
        if (!repeat || pass == 0)
            return total;
    }
}

namespace
{
bool UsesCookedCopy(const qIResource& resource)
{
    // Both must agree: the load flags of this resource must not forbid the cooked copy, and the
    // resource itself must say that it loads one.
    return (resource.m_uLoadFlags & ResourceLoad_NoCookedCopy) == 0 && resource.LoadsCookedCopy();
}

// The shared body of a reload: API object dropped, content read again, API object made again,
// the listeners told before and after.
void ReloadContent(qIResource& resource)
{
    resource.Dispatch(ResourceEvent_BeforeReload);
    // Remembered before the drop, so that a resource that had no API object is not given one by
    // the reload.
    const bool hadApiObject = resource.m_iHasApiObject == 1;
    if (hadApiObject)
        resource.DropApiObject(false);
    // Content that was never loaded is not read here; such a resource still gets both events. A
    // missing one is tried again, so a file that has since appeared is picked up.
    if (resource.m_uLoaded == 1 || resource.m_bMissing)
    {
        resource.Reset();
        if (resource.LoadContent(UsesCookedCopy(resource)))
            resource.m_uLoaded = 1;
        else
            resource.MarkMissing();
    }
    if (hadApiObject)
        resource.AcquireApiObject();
    resource.Dispatch(ResourceEvent_AfterReload);
}

const qCTString<>& LabelOf(const qIMetaClass* meta)
{
    // The function returns a reference, so the empty answer for a null class needs storage that
    // outlives the call.
    static const qCTString<> s_None;
    if (!meta)
        return s_None;
    return meta->GetLabel().IsEmpty() ? meta->GetName() : meta->GetLabel();
}
} // namespace

void qIResource::Reload()
{
    ReloadContent(*this);
}

void qIResource::ReloadFromDatabase()
{
    // Resources without an archive, such as those on the empty entry, have no file to look up and
    // are not reloaded at all.
    if (!m_pDatabaseEntry || !m_pDatabaseEntry->m_pArchive)
        return;
    // The database may have been built again since the resource was loaded.
    if (qCArchive* archive = FindArchive(m_pDatabaseEntry->m_pArchive->GetName(), false))
        if (qSResourceDbEntry* entry = archive->FindEntry(m_pDatabaseEntry->GetRelativePath()))
            m_pDatabaseEntry = entry;
    // Runs even when no newer entry was found, in which case the old one is kept. The archive was
    // looked up without following overrides, so the resource stays with the archive of its own
    // entry.
    Reload();
}

bool ReloadResource(const qCResourceRef& path)
{
    bool reloaded = false;
    for (qILibrary* library : GetLibraries())
        for (qIResource* resource : library->GetFileList())
        {
            const qSResourceDbEntry* entry = resource->GetDatabaseEntry();
            if (entry && entry->m_pArchive && EqualsIgnoringCase(entry->GetRelativePath(), path.GetName()) &&
                EqualsIgnoringCase(entry->m_pArchive->GetName(), path.GetFolder()))
            {
                resource->Reload();
                reloaded = true;
                // Ends the search in this library only. Another library may hold a resource for
                // the same file, and that one is reloaded too.
                break;
            }
        }
    return reloaded;
}

void ReloadLibrary(qILibrary& library)
{
    for (qIResource* resource = library.GetFileList().GetFirst(); resource != library.GetFileList().GetEnd();)
    {
        // A listener may not move the resource, but read the next one first all the same.
        qIResource* next = resource->GetNext();
        // The current default resource is left as it is, and the dynamic list is not walked.
        if (resource != library.GetCurrentDefaultResource())
            ReloadContent(*resource);
        resource = next;
    }
}

void LoadResources(const qCTVector<qIResource*>& resources)
{
    for (qIResource* resource : resources)
    {
        // A failure is logged and the loop goes on, so one unreadable file does not keep the rest
        // from loading.
        if (!resource->LoadContent(UsesCookedCopy(*resource)))
            qLogWarn("Resource %s could not be loaded again", resource->Ui_GetName().CStr());
        resource->m_uLoaded = 1;
        resource->AcquireApiObject();
    }
}

void UnloadLoadedResources(qILibrary& library, qCTVector<qIResource*>& out)
{
    for (qIResource* resource : library.GetFileList())
    {
        // Missing resources are skipped and do not reach out, so LoadResources will not try them
        // again.
        if (resource->m_uLoaded != 1 || resource->m_bMissing)
            continue;
        // The API object goes before the content is reset, the same order as in a reload.
        if (resource->m_iHasApiObject == 1)
            resource->DropApiObject(false);
        resource->Reset();
        resource->m_uLoaded = 0;
        // The resource stays in its library and out holds a plain pointer to it, so it must not be
        // deleted before the list is handed to LoadResources.
        out.Append(resource);
    }
}

void ReleaseApiObjects(u32 kind)
{
    for (qILibrary* library : GetLibraries())
    {
        if (library->m_uKind != kind)
            continue;
        // File and dynamic resources are treated alike here, whereas RestoreApiObjects has extra
        // conditions for file resources.
        for (const qILibrary::ResourceList* list : {&library->GetFileList(), &library->GetDynamicList()})
            for (qIResource* resource : *list)
                if (resource->m_iHasApiObject == 1)
                    resource->DropApiObject(true);
    }
}

void RestoreApiObjects(u32 kind)
{
    for (qILibrary* library : GetLibraries())
    {
        if (library->m_uKind != kind)
            continue;
        for (qIResource* resource : library->GetFileList())
        {
            const qSResourceDbEntry* entry = resource->GetDatabaseEntry();
            // A resource with no entry or no archive does not count as part of the default
            // archive, so it can still be restored.
            const bool defaultArchive = entry && entry->m_pArchive && IsDefaultArchiveName(entry->m_pArchive->GetName());
            if (!defaultArchive && resource != library->GetCurrentDefaultResource() && resource->m_bApiObjectReleased)
                resource->Restore();
        }
        // Dynamic resources need only the released flag; the tests for default archive and default
        // resource do not apply to them.
        for (qIResource* resource : library->GetDynamicList())
            if (resource->m_bApiObjectReleased)
                resource->Restore();
    }
}

// ---------------------------------------------------------------------------------------------
// Reports

void qILibrary::GetMemoryStats(qSLibraryMemoryStats& out) const
{
    // Cleared first because the loops below add to the totals; a reused struct would otherwise
    // keep the sums of the previous call.
    out = qSLibraryMemoryStats();
    if (const qIMetaClass* meta = GetResourceMetaClass())
        out.m_uTypeId = meta->GetTypeId();
    for (const qIResource* resource : m_lFiles)
    {
        u64 ram = 0, vram = 0;
        resource->GetMemoryUsage(ram, vram);
        out.m_uFileRam += ram;
        out.m_uVram += vram;
        ++out.m_iFileCount;
    }
    for (const qIResource* resource : m_lDynamic)
    {
        u64 ram = 0, vram = 0;
        resource->GetMemoryUsage(ram, vram);
        out.m_uDynamicRam += ram;
        // Video memory goes into one total for both lists, while RAM is kept apart for file and
        // dynamic resources.
        out.m_uVram += vram;
        ++out.m_iDynamicCount;
    }
}

u32 CountFileResources()
{
    u32 count = 0;
    for (const qILibrary* library : GetLibraries())
        count += library->GetFileList().GetCount();
    return count;
}

u32 CountDynamicResources()
{
    u32 count = 0;
    for (const qILibrary* library : GetLibraries())
        count += library->GetDynamicList().GetCount();
    return count;
}

namespace
{
void DumpResource(qCTString<>& out, const char* kind, const qIResource& resource)
{
    u64 ram = 0, vram = 0;
    resource.GetMemoryUsage(ram, vram);
    // Stays empty for a resource without an archive, which leaves the Path column blank but keeps
    // the column count.
    qCTString<> path;
    const qSResourceDbEntry* entry = resource.GetDatabaseEntry();
    if (entry && entry->m_pArchive)
    {
        path.Append(entry->m_pArchive->GetName());
        path.AppendChar('\\');
        path.Append(entry->GetRelativePath());
    }
    qCTString<> info;
    resource.GetInfo(info);
    const u32 refs = resource.GetReferenceCount();
    out.Append(qCTStringRef<>(kind));
    // A row reads like "FILE;Image;Base\rock.img;2;1024;4096;info;;", where the last two
    // semicolons enclose the empty debug name.
    FormatText(out, ";{0};{1};{2};{3};{4};{5};", LabelOf(resource.GetMetaClass()), path, refs, ram, vram, info);
    // The debug-name column stays empty.
    out.Append(";\n"_qs);
}
} // namespace

void DumpLibraries(qCTString<>& out)
{
    // The column order here must match what DumpResource writes.
    out.Append("F/D;Type;Path;Refs;Ram;VRam;Info;DbgName;\n"_qs);
    for (const qILibrary* library : GetLibraries())
    {
        for (const qIResource* resource : library->GetFileList())
            DumpResource(out, "FILE", *resource);
        for (const qIResource* resource : library->GetDynamicList())
            DumpResource(out, "DYNA", *resource);
    }
}

bool FindLoadedFlags(const qCResourceRef& path, const qIMetaClass& resourceClass, u32& flags)
{
    const qILibrary* library = nullptr;
    // The class must be the very one the library serves; a class derived from it does not match.
    // When nothing is found, flags is left untouched.
    for (const qILibrary* candidate : GetLibraries())
        if (candidate->GetResourceMetaClass() == &resourceClass)
        {
            library = candidate;
            break;
        }
    if (!library)
        return false;
    for (const qIResource* resource : library->GetFileList())
    {
        const qSResourceDbEntry* entry = resource->GetDatabaseEntry();
        // Compares with plain ==, where ReloadResource ignores case, so pass the names as the
        // database spells them.
        if (entry && entry->m_pArchive && entry->m_pArchive->GetName() == path.GetFolder() &&
            entry->GetRelativePath() == path.GetName())
        {
            flags = resource->GetLoadFlags();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Reference lists

namespace
{
// Counted without the line feed but with a carriage return: a line of 1024 characters is still
// read, one of 1025 ends the list.
constexpr u32 kMaxReferenceLine = 1024;

const char* ClassNameOrEmpty(const qIMetaClass* meta)
{
    // strcmp must not be given null, and the empty name sorts items without a class before those
    // with one.
    return meta ? meta->GetName().CStr() : "";
}

bool ReferenceItemLess(const qSReferenceListItem& a, const qSReferenceListItem& b)
{
    // Sorts by folder, then name, then class name. A later key counts only when the earlier ones
    // are equal, which gives the consistent order that the sort requires.
    if (const i32 c = CompareText(a.m_oRef.GetFolder().CStr(), b.m_oRef.GetFolder().CStr()); c != 0)
        return c < 0;
    if (const i32 c = CompareText(a.m_oRef.GetName().CStr(), b.m_oRef.GetName().CStr()); c != 0)
        return c < 0;
    return std::strcmp(ClassNameOrEmpty(a.m_pClass), ClassNameOrEmpty(b.m_pClass)) < 0;
}
} // namespace

bool WriteReferenceList(qTReferenceList& list, const qCTStringRef<>& path)
{
    const qCFilePath file(path);
    // Done before the sort, so a file that cannot be made writable leaves the caller's list in its
    // old order.
    if (FileExists(file) && IsReadOnly(file) && !ClearReadOnly(file))
    {
        qLogError("Reference list %s is read-only and cannot be made writable", qCTString<>(path).CStr());
        return false;
    }
    // Sorts the caller's own list, not a copy. Items equal in folder, name and class keep their
    // relative order.
    std::stable_sort(list.begin(), list.end(), &ReferenceItemLess);
    qCTString<> text;
    for (const qSReferenceListItem& item : list)
    {
        // Empty references are left out of the text but stay in the list.
        if (item.m_oRef.IsEmpty())
            continue;
        text.Append(item.m_oRef.GetFolder());
        text.AppendChar('|');
        text.Append(item.m_oRef.GetName());
        text.AppendChar('|');
        text.Append(item.m_pClass ? qCTStringRef<>(item.m_pClass->GetName()) : "NONE"_qs);
        text.AppendChar('\n');
    }
    // The file is replaced whole, so a failed write keeps the previous list.
    if (!WriteTextFile(file, text))
    {
        qLogError("Reference list %s cannot be written", qCTString<>(path).CStr());
        return false;
    }
    return true;
}

void ParseReferenceList(qTReferenceList& list, const qCTStringRef<>& text)
{
    // Old items are dropped first. Parsing stops at the first malformed line, and the items read
    // before it are kept.
    list.Clear();
    const qChar* at = text.GetData();
    const qChar* const end = at + text.GetLength();
    while (at < end)
    {
        const qChar* lineEnd = static_cast<const qChar*>(std::memchr(at, '\n', size_t(end - at)));
        // The last line may lack its line feed; it then runs to the end of the text, and the step
        // past lineEnd ends the loop.
        if (!lineEnd)
            lineEnd = end;
        // A carriage return or a NUL ends the text of the line.
        const qChar* textEnd = at;
        while (textEnd < lineEnd && *textEnd != '\r' && *textEnd != '\0')
            ++textEnd;
        // A line too long for the reader ends the list like a malformed one: never split it.
        if (u32(lineEnd - at) > kMaxReferenceLine)
            return;
        const qCTStringRef<> line(at, u32(textEnd - at));
        const i32 first = line.IndexOf('|');
        // A blank line has no separator either, so it ends the list as well.
        if (first < 0)
            return;
        const qCTStringRef<> rest(at + first + 1, line.GetLength() - u32(first) - 1);
        const i32 second = rest.IndexOf('|');
        if (second < 0)
            return;
        // For "Base|rock.img|NONE", first is 4, rest is "rock.img|NONE" with 13 characters, and
        // second is 8, which leaves 4 characters for the class. A further "|" would become part of
        // the class name.
        const qCTString<> className(qCTStringRef<>(rest.GetData() + second + 1, rest.GetLength() - u32(second) - 1));
        qSReferenceListItem* item = list.AppendDefault();
        item->m_oRef.Set(qCTStringRef<>(at, u32(first)), qCTStringRef<>(rest.GetData(), u32(second)));
        item->m_oRef.UpdateEmpty();
        // "NONE" is what WriteReferenceList puts for a null class, so such an item reads back with
        // a null class.
        item->m_pClass = className == "NONE"_qs ? nullptr : FindMetaClassByName(className.CStr(), false);
        at = lineEnd + 1;
    }
}

bool ReadReferenceList(qTReferenceList& list, const qCTStringRef<>& path)
{
    list.Clear();
    qCTString<> text;
    if (!ReadTextFile(qCFilePath(path), text))
        return false;
    ParseReferenceList(list, text);
    // True means that the file could be read, not that every line was understood. After a failed
    // read the list is empty.
    return true;
}

void AddReferences(qTReferenceList& list, const qTReferenceList& other)
{
    for (const qSReferenceListItem& item : other)
    {
        bool held = false;
        // Only the reference is compared, not the class: an item already held keeps its class. The
        // search covers items appended during this call, so duplicates within other are added
        // once.
        for (const qSReferenceListItem& mine : list)
            if (mine.m_oRef == item.m_oRef)
            {
                held = true;
                break;
            }
        if (!held)
            list.Append(item);
    }
}

// ---------------------------------------------------------------------------------------------
// Tool data of resource classes

void SetResourceEditor(qIMetaClass& resourceClass, qIResourceEditor* editor)
{
    // Just the pointer is stored, so the editor must outlive its registration;
    // RemoveResourceEditor takes it off again.
    resourceClass.SetUserData<qIResourceEditor*>(MetaUserData_ResourceEditor, editor);
}

qIResourceEditor* GetResourceEditor(const qIMetaClass& resourceClass)
{
    qIResourceEditor* const* editor = resourceClass.FindUserDataValue<qIResourceEditor*>(MetaUserData_ResourceEditor);
    // Null can mean that no editor was set or that a null one was stored.
    return editor ? *editor : nullptr;
}

void RemoveResourceEditor(qIMetaClass& resourceClass, qIResourceEditor* editor)
{
    // An editor can remove only itself, not one that has replaced it. The second test matters when
    // editor is null: the first then also holds for a class with no stored value, where there is
    // nothing to remove.
    if (GetResourceEditor(resourceClass) == editor &&
        resourceClass.FindUserDataValue<qIResourceEditor*>(MetaUserData_ResourceEditor))
        resourceClass.RemoveUserData(MetaUserData_ResourceEditor);
}

void AddFileFilter(qIMetaClass& resourceClass, const qCTStringRef<>& text)
{
    resourceClass.AddFileFilter(text);
}

const qCTString<>* GetFileFilter(const qIMetaClass& resourceClass)
{
    return resourceClass.FindFileFilter();
}
