// The base of every loadable asset. A resource is made, found, loaded and destroyed by the one
// library of its class (Library.h); holders keep it alive through counted pointers and never
// delete it. A resource whose file is absent or whose load failed is "missing": it exists with
// no content of its own so that callers need no error path.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/containers/RefCount.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"

class qILibrary;
class qCResourceRef;
struct qSResourceDbEntry;

// Load flags given to GetResource and kept on the resource.
enum EResourceLoadFlag : u32
{
    ResourceLoad_CreateApiObject = 0x1,
    ResourceLoad_NoCookedCopy = 0x8,
    ResourceLoad_SearchByFileName = 0x10,
};

// Event codes sent to a resource's listeners.
enum EResourceEvent : u32
{
    ResourceEvent_BeforeReload = 1,
    ResourceEvent_AfterReload = 3,
};

class qIResource;

// A listener of a resource: called with the resource and an event code.
struct qSResourceListener
{
    void* m_pObject = nullptr;
    void (*m_pCallback)(void* object, qIResource* resource, u32 event) = nullptr;
};
template <>
struct qSIsRelocatable<qSResourceListener> : std::true_type
{
};

class qIResource : public qIApiObject, public qCRefCountObject, public qCTNodeListNode<qIResource>
{
    Q_META_CLASS(qIResource, 0x000017B6u)

public:
    static constexpr u32 kVersionMajor = 1;
    static constexpr u32 kVersionMinor = 1;

    qIResource() = default;
    qIResource(const qIResource&) = delete;
    qIResource& operator=(const qIResource&) = delete;
    ~qIResource() override = default;

    // With a database entry its relative path; else "[dynamic " + class label + "]". Appends.
    void GetClassLabel(qCTString<>& out) const override;

    // Slots 8 to 11 bracket edits of the content.
    virtual void Lock() { m_bLocked = true; }
    // Called once new content is in place.
    virtual void Invalidate() {}
    // Resource classes that track changes override it; the base must not be asked.
    virtual void ClearChanges(u32 mask);
    virtual void Unlock() { m_bLocked = false; }
    // Adds the instance size of the class to ram.
    virtual void GetMemoryUsage(u64& ram, u64& vram) const;
    virtual void GetInfo(qCTString<>& out) const { out.Clear(); }
    virtual bool Restore()
    {
        m_bApiObjectReleased = false;
        return true;
    }
    // Called when the resource enters its library's unused list.
    virtual void OnUnused() {}
    virtual bool CanBeDeleted() { return true; }
    // With a database entry: {archive, relative path, own class}, unless out holds an equal one.
    virtual void CollectReferences(qCTVector<qCResourceRef>& out) const;
    virtual bool CreateApiObject() { return true; }
    virtual bool ReleaseApiObject() { return true; }
    // Loads the content from the file itself.
    virtual bool Load() { return false; }
    virtual void DiscardLocalData() {}
    virtual void MarkMissing() { m_bMissing = true; }
    virtual void MarkLoadCancelled() { m_bLoadCancelled = true; }
    virtual void Reset()
    {
        m_uLoaded = 0;
        m_bMissing = false;
    }
    // True for classes that read a cooked copy instead of the file.
    virtual bool LoadsCookedCopy() const { return false; }
    // Reads the reflected content from the object binary file at path.
    virtual bool LoadFile(const qCTString<>& path);

    // Loads the content (progress step, cached or cooked copy, or Load); Invalidate on success.
    bool LoadContent(bool useCookedCopy);
    // The path of the cooked copy of the resource's file (empty without an entry): the entry's
    // cooked name when it holds extension, else the file's path under "_Cooking" + "." + the class
    // name without its prefix + extension.
    void GetCookedCopyPath(qCTString<>& out, const qCTStringRef<>& extension = ".gen") const;
    // The file the resource reads as it is (its entry's read path; empty without an entry).
    void GetReadPath(qCTString<>& out) const;

    bool AcquireApiObject();
    bool DropApiObject(bool markReleased);
    void EnsureApiObject();

    // {archive name, relative path, own class} of the database entry; empty strings without one.
    void GetReference(qCResourceRef& out) const;

    // Listeners; one may remove itself while it is being called.
    void AddListener(void* object, void (*callback)(void*, qIResource*, u32));
    void RemoveListener(void* object, void (*callback)(void*, qIResource*, u32));
    void Dispatch(u32 event);

    // Reads the content again with the listeners told before (1) and after (3); the API object
    // is made again when there was one. ReloadFromDatabase looks the entry up again first.
    void Reload();
    void ReloadFromDatabase();

    // Reflected properties.
    qCTString<> Ui_GetName() const;
    bool Ui_GetLocked() const { return m_bLocked; }
    void Ui_SetLocked(bool locked);

    u32 GetLoadFlags() const { return m_uLoadFlags; }
    bool IsLocked() const { return m_bLocked; }
    bool IsMissing() const { return m_bMissing; }
    bool IsLoadCancelled() const { return m_bLoadCancelled; }
    bool IsLoaded() const { return m_uLoaded != 0; }
    bool HasApiObject() const { return m_iHasApiObject != 0; }
    qILibrary* GetLibrary() const { return m_pLibrary; }
    qSResourceDbEntry* GetDatabaseEntry() const { return m_pDatabaseEntry; }

    u32 m_uLoadFlags = 0;
    bool m_bLocked = false;
    bool m_bMissing = false;
    bool m_bLoadCancelled = false;
    bool m_bApiObjectReleased = false;
    u32 m_uLoaded = 0;
    i32 m_iHasApiObject = 0;
    u32 m_uReleaseWhenUnused = 0;
    qILibrary* m_pLibrary = nullptr;
    qSResourceDbEntry* m_pDatabaseEntry = nullptr;
    qCTVector<qSResourceListener> m_vListeners;
    i32 m_iDispatchCursor = -1;
};

// The API-side object a render back end makes for a resource. Once the API handles it names are
// gone (a lost context), it is marked lost so that releasing it frees no handle.
class qIResourceApiObject
{
public:
    qIResourceApiObject() = default;
    qIResourceApiObject(const qIResourceApiObject&) = delete;
    qIResourceApiObject& operator=(const qIResourceApiObject&) = delete;
    virtual ~qIResourceApiObject() = default;

    // Frees the API handles unless the object is lost, and forgets them.
    virtual void ReleaseApiObject() = 0;
    virtual void MarkApiLost() { m_bLost = true; }
    virtual void MarkApiRestored() { m_bLost = false; }

    bool IsApiLost() const { return m_bLost; }

protected:
    bool m_bLost = false;
};

// Unlocks a resource when the scope ends.
class qCResourceLock
{
public:
    explicit qCResourceLock(qIResource* resource = nullptr) : m_pResource(resource) {}
    qCResourceLock(const qCResourceLock&) = delete;
    qCResourceLock& operator=(const qCResourceLock&) = delete;
    ~qCResourceLock()
    {
        if (m_pResource)
            m_pResource->Unlock();
        m_pResource = nullptr;
    }

private:
    qIResource* m_pResource;
};
