// Resource libraries: one per resource class, a global that lives for the whole run. A library
// makes the resources of its class, finds the loaded ones, loads new ones from the resource
// database, hands out a placeholder for requests it cannot serve and keeps the resources nobody
// holds until they are deleted in bulk.
//
// Every resource is in exactly one list of its library: the file list (loaded from the database,
// cached while unreferenced, plus the default resource), the dynamic list (made through ">DYN"),
// or the unused list (waiting for deletion; never handed out again).
//
// The library registry lists every library (RegisterLibraries, at the engine start) and attaches
// each to its resource class so that references find it. Main thread only.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "kernel/memory/Pool.h"
#include "meta/MetaRegistry.h"
#include "resources/Resource.h"
#include "resources/ResourceRef.h"

#include <new>

class qCArchive;
class qCResourceDatabase;
struct qSLibraryMemoryStats;

class qILibrary : public qIRefCountOwner, public qCTGlobalListNode<qILibrary>
{
public:
    using ResourceList = qCTNodeList<qIResource>;

    qILibrary() = default;
    qILibrary(const qILibrary&) = delete;
    qILibrary& operator=(const qILibrary&) = delete;
    ~qILibrary() override;

    // A resource's count reached zero: a cached file resource stays; others go to the unused list.
    void OnLastReferenceReleased(qCRefCountObject* counter) override;

    virtual qIMetaClass* GetResourceMetaClass() const = 0;
    // Stores into slot the resource for path and flags (null flags: the default ones), releasing
    // what slot held.
    virtual void GetResource(const qCResourceRef& path, const u32* flags, qCTResourcePtr<qIResource>& slot,
                             void* reserved = nullptr) = 0;
    virtual const u32* GetDefaultFlags() const = 0;
    virtual qIResource* CreateResource() = 0;
    virtual void DestroyResource(qIResource* resource) = 0;

    // The shared body of GetResource.
    void _GetResource(const qCResourceRef& path, const u32* flags, qCTResourcePtr<qIResource>& slot);
    // The loaded resource of the file list for path and flags ("/" taken as "\", case ignored).
    qIResource* FindLoaded(const qCResourceRef& path, const u32* flags) const;
    // The placeholder, made on first need.
    qIResource* GetDefaultResource();
    // Destroys the deletable resources of the unused list, oldest first; the number destroyed.
    u32 DeleteUnusedResources();
    // Destroys the file resources nobody holds (the default resource too); the number destroyed.
    u32 ReleaseUnreferencedFileResources();
    // Destroys a resource nobody holds; false while it is held.
    bool RemoveResource(qIResource* resource);
    // Releases the API object and the content of every file and dynamic resource, keeping them
    // listed (engine teardown, before any library destroys its resources).
    void UnloadAll();
    // Destroys every file and dynamic resource (engine teardown).
    void DestroyAll();
    // Counts and bytes of the file and dynamic resources (ResourceMaintenance.h).
    void GetMemoryStats(qSLibraryMemoryStats& out) const;

    const ResourceList& GetFileList() const { return m_lFiles; }
    const ResourceList& GetDynamicList() const { return m_lDynamic; }
    const ResourceList& GetUnusedList() const { return m_lUnused; }
    qIResource* GetCurrentDefaultResource() const { return m_pDefaultResource; }
    const qCResourceRef& GetDefaultResourcePath() const { return m_oDefaultResourcePath; }

    // 1 for libraries whose resources own GPU objects.
    u32 m_uKind = 0;
    // The registry sorts its libraries by this, smallest first.
    i32 m_iOrder = 1;

protected:
    // Loads a resource of the database into slot (the file may be missing).
    void LoadFromArchive(qCArchive* archive, const qCResourceRef& path, u32 flags, qCTResourcePtr<qIResource>& slot);
    // Step 3 of destruction: API object, default resource, reset, owner, then DestroyResource.
    void Destroy(qIResource* resource);
    // A missing resource for a path that is refused or cannot be served.
    qIResource* MakeMissing(qSResourceDbEntry* entry, u32 flags);

    qCResourceRef m_oDefaultResourcePath;
    qIResource* m_pDefaultResource = nullptr;
    ResourceList m_lFiles;
    ResourceList m_lDynamic;
    ResourceList m_lUnused;
};

// Process-wide default load flags shared by most libraries.
const u32* GetSharedDefaultLoadFlags();

// The library of resource class T: its resources come from one fixed-size pool, made on the first
// creation.
template <class T>
class qCTLibrary : public qILibrary
{
public:
    // defaultFlags: a process-wide word (null: the shared word holding 0x1).
    explicit qCTLibrary(const u32* defaultFlags = nullptr) : m_pDefaultFlags(defaultFlags) {}

    // Before the registry is made the class pointer is only marked pending: no class yet.
    qIMetaClass* GetResourceMetaClass() const override
    {
        return IsMetaClassReady(T::s_pMetaClass) ? T::s_pMetaClass : nullptr;
    }
    void GetResource(const qCResourceRef& path, const u32* flags, qCTResourcePtr<qIResource>& slot,
                     void* = nullptr) override
    {
        _GetResource(path, flags, slot);
    }
    const u32* GetDefaultFlags() const override
    {
        return m_pDefaultFlags ? m_pDefaultFlags : GetSharedDefaultLoadFlags();
    }
    qIResource* CreateResource() override
    {
        if (!m_pPool)
        {
            m_pPool = GetFixedSizePool(u32(sizeof(T)));
            if (!m_pPool)
                return nullptr;
        }
        void* memory = m_pPool->Alloc();
        if (!memory)
            return nullptr;
        T* resource = ::new (memory) T();
        resource->m_pLibrary = this;
        resource->SetOwner(this);
        return resource;
    }
    void DestroyResource(qIResource* resource) override
    {
        if (!resource)
            return;
        T* typed = static_cast<T*>(resource);
        typed->~T();
        m_pPool->Free(typed);
    }

    // A typed request.
    void GetResource(const qCResourceRef& path, const u32* flags, qCTResourcePtr<T>& slot)
    {
        qCTResourcePtr<qIResource> untyped;
        _GetResource(path, flags, untyped);
        slot = static_cast<T*>(untyped.Get());
    }

    // A new unnamed resource (the dynamic path), empty when the library cannot make one.
    qCTResourcePtr<T> CreateDynamic()
    {
        qCTResourcePtr<T> slot;
        GetResource(qCResourceRef::GetDynamicPath(), nullptr, slot);
        return slot;
    }

    // The same from a file path, made a resource reference first (qCResourceRef::SetFromPath).
    // A path that names no resource releases the slot and answers false.
    bool GetResourceByPath(qCTResourcePtr<T>& slot, const qCTStringRef<>& filePath, const u32* flags)
    {
        qCResourceRef ref;
        if (!ref.SetFromPath(filePath))
        {
            slot.Release();
            return false;
        }
        GetResource(ref, flags, slot);
        return slot.Get() != nullptr;
    }

    u32 GetElementSize() const { return u32(sizeof(T)); }

private:
    static_assert(alignof(T) <= 32, "pooled resources are at most 32-byte aligned");

    const u32* m_pDefaultFlags;
    qSFixedSizePool* m_pPool = nullptr;
};

// ---- the library registry

struct qSLibraryRegistry
{
    // Sorted by order, smallest first.
    qCTVector<qILibrary*> m_vLibraries;
    // Kept empty.
    qCTVector<qILibrary*> m_vOther;
    qCResourceDatabase* m_pDatabase = nullptr;
};

// The registry while it exists (between RegisterLibraries and UnloadAllResources), else null.
qSLibraryRegistry* GetLibraryRegistry();

// Fills the registry from the global list of libraries (front first), attaches each library to
// its resource class and sorts by order. A second call starts the list again.
void RegisterLibraries();
// Empty while no registry exists.
const qCTVector<qILibrary*>& GetLibraries();
// The first registered library of the class; null (with an error naming the class) when none.
qILibrary* FindLibrary(const qIMetaClass* resourceClass);
// Passes over the libraries in order (unreferenced file resources, then unused ones) until a pass
// deletes nothing; the total.
u32 PurgeUnusedResources();
// One deletion pass over the libraries; the number deleted.
u32 DeleteUnusedResourcesOfAllLibraries();
// Engine teardown: purge, destroy everything, purge, then the registry goes.
void UnloadAllResources();

// The library list helpers: sort by order (the C library's quicksort), insert at an index.
void SortLibraries(qCTVector<qILibrary*>& libraries);
void InsertLibrary(qCTVector<qILibrary*>& libraries, u32 index, qILibrary* library);
