/*
 * Hands out resources by path and decides when they are freed. A reference resolves through its
 * class's library, which answers with a resource already loaded, a new one read from an archive,
 * or the placeholder. Each library keeps file resources, dynamic ones and unused ones in separate
 * lists; releasing the last reference may move a resource to the unused list, and the purge frees
 * what nobody holds. The registry keeps the libraries in sorted order, and lookups find none until
 * RegisterLibraries has run. UnloadAllResources takes everything down again.
 */
#include "resources/Library.h"

#include "app/Application.h"
#include "kernel/system/Log.h"
#include "kernel/text/AsciiCase.h"
#include "meta/MetaClass.h"
#include "meta/MetaItem.h"
#include "meta/MetaRegistry.h"
#include "resources/ResourceDatabase.h"

#include <cstdlib>
#include <string>
#include <unordered_set>

namespace
{
constinit u32 gSharedDefaultLoadFlags = ResourceLoad_CreateApiObject;

// An override chain longer than this is a loop (A overrides B overrides A).
constexpr u32 kMaxFallbackChain = 64;

bool NameEndsWithSeparator(const qCTString<>& name)
{
    // The empty test comes first, since length 0 minus 1 would index outside the text.
    return !name.IsEmpty() && name.GetData()[name.GetLength() - 1] == '\\';
}

const char* ClassNameOf(const qIMetaClass* meta)
{
    return meta ? meta->GetName().CStr() : "(unregistered class)";
}

// True the first time an archive and resource name is asked about: the same one asked for every
// frame is named on one line.
bool FirstReportOf(const qCTString<>& folder, const qCTString<>& name)
{
    // The set lives until the program ends and is shared by the archive and file reports. Keys are
    // lower-cased, so Tex\A and tex\a count as one.
    static std::unordered_set<std::string> s_Reported;
    std::string key(folder.CStr());
    key += '\\';
    key += name.CStr();
    for (char& c : key)
        c = char(ToLowerAscii(c));
    return s_Reported.insert(key).second;
}

// A reference into an archive that does not exist (no folder of that name in the resource root).
void ReportMissingArchive(const qCTString<>& folder, const qCTString<>& name, const qIMetaClass* meta)
{
    if (!FirstReportOf(folder, name))
        return;
    qLogError("Resource %s\\%s of class %s: the resource root has no archive folder %s; the placeholder is used",
              folder.CStr(), name.CStr(), ClassNameOf(meta), folder.CStr());
}
} // namespace

const u32* GetSharedDefaultLoadFlags()
{
    return &gSharedDefaultLoadFlags;
}

// ---------------------------------------------------------------------------------------------
// Libraries

qILibrary::~qILibrary()
{
    // Resources still listed are left as they are: their owners may outlive the library.
    m_lFiles.UnlinkAll();
    m_lDynamic.UnlinkAll();
    m_lUnused.UnlinkAll();
    m_pDefaultResource = nullptr;
}

// A dynamic path gives a new resource each time; a file path is answered from the loaded ones
// first. When CreateResource returns null for a new resource, the slot keeps what it had.
void qILibrary::_GetResource(const qCResourceRef& path, const u32* flags, qCTResourcePtr<qIResource>& slot)
{
    if (!flags)
        flags = GetDefaultFlags();
    const u32 loadFlags = flags ? *flags : 0;

    if (path.IsDynamic())
    {
        qIResource* resource = CreateResource();
        if (!resource)
            return;
        resource->m_uLoadFlags = loadFlags;
        resource->m_uLoaded = 1;
        if ((loadFlags & ResourceLoad_CreateApiObject) != 0)
            resource->AcquireApiObject();
        m_lDynamic.Prepend(resource);
        slot = resource;
        return;
    }

    const qCTString<>& name = path.GetName();
    // A name ending in a separator names no file, so it goes straight to the placeholder without a
    // report.
    if (!NameEndsWithSeparator(name))
    {
        if (!IsSafeResourcePath(path.GetFolder(), name))
        {
            // Never read: the placeholder, which is missing, answers.
            qLogError("Resource %s\\%s of class %s leaves the resource folders: the placeholder is used",
                      path.GetFolder().CStr(), name.CStr(), ClassNameOf(GetResourceMetaClass()));
            slot = GetDefaultResource();
            return;
        }
        qCResourceRef request(path);
        if (request.m_sName.IndexOf('/') >= 0)
            request.m_sName.ReplaceChar('/', '\\');
        if (qIResource* loaded = FindLoaded(request, &loadFlags))
        {
            slot = loaded;
            return;
        }
        // With resolving switched off, resources already loaded are still handed out; only a new
        // load is replaced by the placeholder.
        if (!GetResourceDatabase().m_bResolveReferences)
        {
            slot = GetDefaultResource();
            return;
        }
        qCArchive* archive = FindArchive(path.GetFolder(), true);
        // The default archive is where the placeholder's entry lives, so nothing is loaded from
        // it: a reference into it gets the placeholder, without the missing archive report.
        if (archive && archive != GetDefaultArchive())
        {
            LoadFromArchive(archive, request, loadFlags, slot);
            return;
        }
        if (!archive)
            ReportMissingArchive(path.GetFolder(), request.m_sName, GetResourceMetaClass());
    }
    slot = GetDefaultResource();
}

// Flags are part of the match: a file loaded with flags 0 is not found by a request with flags 8,
// which then loads a second resource. Null flags mean 0 here, not the library's defaults. Only the
// file list is searched, so dynamic and unused resources are not found.
qIResource* qILibrary::FindLoaded(const qCResourceRef& path, const u32* flags) const
{
    const u32 loadFlags = flags ? *flags : 0;
    qCTString<> name(path.GetName());
    name.ReplaceChar('/', '\\');
    for (qIResource* resource : m_lFiles)
    {
        const qSResourceDbEntry* entry = resource->m_pDatabaseEntry;
        if (resource->m_uLoadFlags != loadFlags || !entry || !entry->m_pArchive)
            continue;
        if (EqualsIgnoringCase(entry->GetRelativePath(), name) &&
            EqualsIgnoringCase(entry->m_pArchive->GetName(), path.GetFolder()))
            return resource;
    }
    return nullptr;
}

qIResource* qILibrary::GetDefaultResource()
{
    if (m_pDefaultResource)
        return m_pDefaultResource;
    qCArchive* archive = GetDefaultArchive();
    // An entry added by an earlier call is reused, as happens when the placeholder was destroyed
    // and is asked for again.
    qSResourceDbEntry* entry = archive->FindEntry(">DEFRSC"_qs);
    if (!entry)
        entry = archive->AddEntry(">DEFRSC"_qs, ">DEFRSC"_qs);
    qIResource* resource = CreateResource();
    if (!resource)
        return nullptr;
    resource->m_pDatabaseEntry = entry;
    m_oDefaultResourcePath = qCResourceRef::GetDefaultResourcePath();
    // Stored before MarkMissing and the calls after it, so a request for the placeholder made
    // meanwhile gets this object and not a second one.
    m_pDefaultResource = resource;
    resource->MarkMissing();
    resource->Invalidate();
    resource->m_bMissing = true;
    if (resource->CreateApiObject())
        resource->m_iHasApiObject = 1;
    m_lFiles.Prepend(resource);
    return resource;
}

// Searches the archive, then its fallback chain, and stops at the first hit. A name found nowhere
// still gets a resource, marked missing, so that the caller has an object to hold. Nothing here
// looks for a copy already loaded; _GetResource does that with FindLoaded beforehand.
void qILibrary::LoadFromArchive(qCArchive* archive, const qCResourceRef& path, u32 flags,
                                qCTResourcePtr<qIResource>& slot)
{
    const qCTString<>& name = path.GetName();
    qSResourceDbEntry* entry = archive->FindEntry(name);
    qCArchive* last = archive;
    u32 steps = 0;
    for (qCArchive* fallback = archive->GetFallback(); !entry && fallback; fallback = fallback->GetFallback())
    {
        // The first test catches a chain that returns to its start, such as A, B, A. A loop that
        // leaves the start out, such as A, B, C, B, never meets it, and the step count ends that
        // one after 64 fallbacks.
        if (fallback == archive || ++steps > kMaxFallbackChain)
        {
            qLogError("Archive %s: its override chain loops; the lookup of %s stops there", archive->GetName().CStr(),
                      name.CStr());
            break;
        }
        entry = fallback->FindEntry(name);
        last = fallback;
    }

    bool missing = false;
    if (!entry)
    {
        if ((flags & ResourceLoad_SearchByFileName) != 0)
        {
            // For a\b.png the separator is at 1, so the name starts at 2 and has 7 - 2 = 5
            // characters: b.png.
            const i32 slash = name.LastIndexOf('\\');
            const qCTStringRef<> fileName(name.GetData() + (slash + 1), name.GetLength() - u32(slash + 1));
            if (qSResourceDbEntry* found = FindEntryBySuffix(fileName); found && found->m_pArchive)
            {
                const qCResourceRef redirected(found->m_pArchive->GetName(), found->GetRelativePath(),
                                               path.GetResourceClass());
                // The redirected path carries the found entry's own archive and relative path. The
                // inner call creates the resource and fills the slot, so this one must return
                // without making another.
                LoadFromArchive(found->m_pArchive, redirected, flags, slot);
                return;
            }
        }
        qCTString<> fullPath;
        fullPath.AssignConcat2(archive->GetFolderPath(), name);
        entry = last->AddEntry(fullPath, name);
        missing = true;
        if (FirstReportOf(archive->GetName(), name))
            qLogWarn("Resource %s\\%s of class %s has no file in the resource folders: it stays empty",
                     archive->GetName().CStr(), name.CStr(), ClassNameOf(GetResourceMetaClass()));
    }

    qIResource* resource = CreateResource();
    if (!resource)
        return;
    resource->m_pDatabaseEntry = entry;
    resource->m_uLoadFlags = flags;
    bool failed = false;
    if (missing)
    {
        // The lock lasts until the API object has been tried. The Unlock near the end pairs with
        // this one and with the one for a failed load, so its condition must cover both cases.
        resource->Lock();
        resource->MarkMissing();
        resource->Invalidate();
    }
    else
    {
        const bool useCookedCopy = (flags & ResourceLoad_NoCookedCopy) == 0 && resource->LoadsCookedCopy();
        failed = !resource->LoadContent(useCookedCopy);
        // Set even when the load failed, so that a later Unload resets whatever was read.
        resource->m_uLoaded = 1;
        if (failed)
        {
            resource->Lock();
            resource->MarkMissing();
            resource->Invalidate();
        }
    }
    m_lFiles.Prepend(resource);
    if ((flags & ResourceLoad_CreateApiObject) != 0 && resource->CreateApiObject())
        resource->m_iHasApiObject = 1;
    if (missing || failed)
        resource->Unlock();
    slot = resource;
}

// A file resource normally stays in its list at zero references, where FindLoaded can hand it out
// again without a new load; ReleaseUnreferencedFileResources frees it later. One with
// m_uReleaseWhenUnused at 1, or one outside the file list, moves to the unused list and waits for
// DeleteUnusedResources.
void qILibrary::OnLastReferenceReleased(qCRefCountObject* counter)
{
    auto* resource = static_cast<qIResource*>(counter);
    if (m_lFiles.Contains(resource) && resource->m_uReleaseWhenUnused != 1)
        return;
    ResourceList::Unlink(resource);
    m_lUnused.Prepend(resource);
    resource->OnUnused();
}

namespace
{
void Unload(qIResource* resource)
{
    // The mark stays 1 when ReleaseApiObject returns false, so a later Unload tries again.
    if (resource->m_iHasApiObject == 1)
    {
        resource->m_bApiObjectReleased = false;
        if (resource->ReleaseApiObject())
            resource->m_iHasApiObject = 0;
    }
    // The second test covers the placeholder, which is marked missing without m_uLoaded being set.
    if (resource->m_uLoaded == 1 || resource->m_bMissing)
        resource->Reset();
}
} // namespace

// The resource must already be off its list. Forgetting the placeholder here makes the next
// GetDefaultResource build a new one instead of returning a dead pointer.
void qILibrary::Destroy(qIResource* resource)
{
    if (resource == m_pDefaultResource)
        m_pDefaultResource = nullptr;
    Unload(resource);
    resource->SetOwner(nullptr);
    DestroyResource(resource);
}

// Empties the resources but keeps them listed and allocated, so pointers between them stay valid
// until DestroyAll.
void qILibrary::UnloadAll()
{
    // A reset may take an unheld resource of another library with it (a font its page), never
    // one of this library's.
    for (qIResource* resource : m_lFiles)
        Unload(resource);
    for (qIResource* resource : m_lDynamic)
        Unload(resource);
}

u32 qILibrary::DeleteUnusedResources()
{
    u32 destroyed = 0;
    for (qIResource* resource = m_lUnused.GetLast(); resource;)
    {
        // Read before the resource can be destroyed. Resources released by a Destroy are put at
        // the front, so this walk from back to front can still reach them: with A, B listed,
        // destroying B may give C, A, and C follows A.
        qIResource* previous = resource->GetPrevious();
        if (resource->CanBeDeleted())
        {
            ResourceList::Unlink(resource);
            Destroy(resource);
            ++destroyed;
        }
        resource = previous;
    }
    return destroyed;
}

u32 qILibrary::ReleaseUnreferencedFileResources()
{
    u32 destroyed = 0;
    for (qIResource* resource = m_lFiles.GetFirst(); resource != m_lFiles.GetEnd();)
    {
        // Destroying a resource may drop the last reference to the next one and send it to the
        // unused list. Following its links from there would leave the file list, so the walk
        // restarts at the first resource.
        qIResource* next = resource->GetNext();
        if (resource->GetReferenceCount() == 0 && m_lFiles.GetCount() != 0)
        {
            ResourceList::Unlink(resource);
            Destroy(resource);
            ++destroyed;
            // Destroying may have moved the next resource to another list.
            if (next != m_lFiles.GetEnd() && !m_lFiles.Contains(next))
                next = m_lFiles.GetFirst();
        }
        resource = next;
    }
    return destroyed;
}

bool qILibrary::RemoveResource(qIResource* resource)
{
    // Null and anything still referenced are refused, so no holder is left with a dead pointer.
    if (!resource || resource->GetReferenceCount() != 0)
        return false;
    ResourceList::Unlink(resource);
    Destroy(resource);
    return true;
}

// Reference counts are ignored, which is why UnloadAll has to run first. Taking the head each time
// keeps the loop right when a Destroy moves other resources off the list. Unused resources are
// left to the purge.
void qILibrary::DestroyAll()
{
    while (qIResource* resource = m_lFiles.PopFirst())
        Destroy(resource);
    while (qIResource* resource = m_lDynamic.PopFirst())
        Destroy(resource);
}

// ---------------------------------------------------------------------------------------------
// References

void qCResourceRef::Resolve(const qIMetaClass* resourceClass, qCTResourcePtr<qIResource>& slot,
                            const u32* flags) const
{
    // An empty reference or switched-off resolving clears the slot, so the resource held before is
    // let go and not kept.
    if (IsEmpty() || !GetResourceDatabase().m_bResolveReferences)
    {
        slot.Release();
        return;
    }
    qILibrary* library = FindLibrary(resourceClass);
    if (!library)
    {
        slot.Release();
        return;
    }
    library->GetResource(*this, flags ? flags : library->GetDefaultFlags(), slot, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The registry

namespace
{
qSLibraryRegistry* gLibraryRegistry = nullptr;

// The array holds pointers, so each argument is a pointer to a library pointer. Comparing instead
// of subtracting avoids overflow with orders far apart, such as -2147483648 and 1.
int CompareLibraryOrder(const void* a, const void* b)
{
    const i32 left = (*static_cast<qILibrary* const*>(a))->m_iOrder;
    const i32 right = (*static_cast<qILibrary* const*>(b))->m_iOrder;
    return left < right ? -1 : (left > right ? 1 : 0);
}

// Takes every library entry off the class the library serves.
void DetachLibraryEntries(qILibrary* library)
{
    // Each call removes one entry and the loop ends when none is left. Entries of other libraries
    // serving the same class go too.
    if (qIMetaClass* meta = library->GetResourceMetaClass(); IsMetaClassReady(meta))
        while (meta->RemoveUserData(MetaUserData_Library))
        {
        }
}

u32 PurgeCall()
{
    return PurgeUnusedResources();
}

// The resource application's purge slot runs the registry's purge.
[[maybe_unused]] const bool gPurgeCallInstalled = [] {
    // Set during static initialisation. A purge that runs before RegisterLibraries walks an empty
    // list and returns 0.
    SetResourcePurgeCall(&PurgeCall);
    return true;
}();
} // namespace

// The standard qsort does not keep the order of equal elements, so libraries with the same
// m_iOrder may end up either way round.
void SortLibraries(qCTVector<qILibrary*>& libraries)
{
    if (libraries.GetCount() > 1)
        std::qsort(libraries.GetData(), libraries.GetCount(), sizeof(qILibrary*), &CompareLibraryOrder);
}

void InsertLibrary(qCTVector<qILibrary*>& libraries, u32 index, qILibrary* library)
{
    *libraries.InsertAt(index) = library;
}

qSLibraryRegistry* GetLibraryRegistry()
{
    return gLibraryRegistry;
}

void RegisterLibraries()
{
    if (!gLibraryRegistry)
        gLibraryRegistry = new qSLibraryRegistry;
    qSLibraryRegistry& registry = *gLibraryRegistry;
    registry.m_vLibraries.Clear();
    registry.m_pDatabase = &GetResourceDatabase();
    if (qILibrary::GlobalList* list = qILibrary::GetGlobalList())
    {
        // Tools and tests register again: each run starts from classes without library entries,
        // so the entries stay one per library.
        for (qILibrary* library : *list)
            DetachLibraryEntries(library);
        // Attaching needs its own loop: detaching in the same one would take away the entry of an
        // earlier library that serves the same class.
        for (qILibrary* library : *list)
        {
            registry.m_vLibraries.Append(library);
            qIMetaClass* meta = library->GetResourceMetaClass();
            // Such a library is already in the registry, so purges and teardown still reach it;
            // only the entry on its class is left out.
            if (!IsMetaClassReady(meta))
            {
                qLogError("A resource library's class is not registered: its references stay unresolved");
                continue;
            }
            // Appended: of two libraries serving one class, the one nearer the front of the list
            // is found.
            meta->AttachUserData<qILibrary*>(MetaUserData_Library, library);
        }
    }
    SortLibraries(registry.m_vLibraries);
}

const qCTVector<qILibrary*>& GetLibraries()
{
    static const qCTVector<qILibrary*> s_None;
    return gLibraryRegistry ? gLibraryRegistry->m_vLibraries : s_None;
}

// Compares class pointers exactly, so a derived class does not find its base's library. Of two
// libraries for one class, the first in sorted order answers.
qILibrary* FindLibrary(const qIMetaClass* resourceClass)
{
    for (qILibrary* library : GetLibraries())
        if (library->GetResourceMetaClass() == resourceClass)
            return library;
    qLogError("Resource class %s has no library", ClassNameOf(resourceClass));
    return nullptr;
}

u32 DeleteUnusedResourcesOfAllLibraries()
{
    u32 deleted = 0;
    for (qILibrary* library : GetLibraries())
        deleted += library->DeleteUnusedResources();
    return deleted;
}

// Repeats until a pass destroys nothing, since freeing one resource may release another in a
// library already visited. If a texture's library comes before its material's, pass one frees the
// material, pass two the texture, and pass three finds nothing: the total is 2.
u32 PurgeUnusedResources()
{
    u32 total = 0;
    for (;;)
    {
        u32 pass = 0;
        for (qILibrary* library : GetLibraries())
        {
            pass += library->ReleaseUnreferencedFileResources();
            pass += library->DeleteUnusedResources();
        }
        total += pass;
        if (pass == 0)
            return total;
    }
}

// Does nothing without a registry, so a second call is harmless. The first purge leaves only held
// resources for the forced teardown below.
void UnloadAllResources()
{
    if (!gLibraryRegistry)
        return;
    PurgeUnusedResources();
    // Resources still held hold others (a font its page texture, a material its textures): every
    // one lets go of its content first, so that none releases one that is already destroyed.
    for (qILibrary* library : GetLibraries())
        library->UnloadAll();
    for (qILibrary* library : GetLibraries())
        library->DestroyAll();
    // Destroying held resources may have put others on the unused lists, which DestroyAll does not
    // visit.
    PurgeUnusedResources();
    // References no longer reach the libraries once the registry is gone.
    for (qILibrary* library : GetLibraries())
        DetachLibraryEntries(library);
    // The libraries are not owned by the registry and live on, so RegisterLibraries can list them
    // again. The pointer must become null, as GetLibraries tests it.
    delete gLibraryRegistry;
    gLibraryRegistry = nullptr;
}
