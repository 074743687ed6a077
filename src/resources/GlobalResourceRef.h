// Global resource references: fixed resources named in code (shaders of the render passes, menu
// level streams, the system font...). Each is a global object that joins one process-wide list when
// it is constructed, so that the engine can give every reference its resource class at start-up,
// release everything at teardown, and load or release the references of one group at a time.
// Main thread only.
#pragma once

#include "kernel/containers/NodeList.h"
#include "resources/ResourceRef.h"

class qIGlobalResourceRef : public qCResourceRef, public qCTGlobalListNode<qIGlobalResourceRef>
{
public:
    qIGlobalResourceRef(const qCTStringRef<>& folder, const qCTStringRef<>& name, u32 group, const u32* flags)
        : qCResourceRef(folder, name), m_uGroup(group), m_pFlags(flags)
    {
    }
    // The other's class and group with the given flags; no path.
    qIGlobalResourceRef(const qIGlobalResourceRef& other, const u32* flags)
        : qCResourceRef(qCTStringRef<>(), qCTStringRef<>(), other.GetResourceClass()),
          qCTGlobalListNode<qIGlobalResourceRef>(), m_uGroup(other.m_uGroup), m_pFlags(flags)
    {
    }
    qIGlobalResourceRef& operator=(const qIGlobalResourceRef&) = delete;
    virtual ~qIGlobalResourceRef() = default;

    // The resource class becomes the one the reference was declared with.
    virtual void BindClass() = 0;
    virtual void Unload() = 0;
    // Null flags: the library's default flags.
    virtual void Load(const u32* flags) = 0;
    virtual void LoadOwn() = 0;
    virtual void Release() = 0;
    virtual qIResource* GetResource() const = 0;

    u32 GetGroup() const { return m_uGroup; }
    const u32* GetFlags() const { return m_pFlags; }

    u32 m_uGroup;
    const u32* m_pFlags;
};

template <class T, u32 G = 0>
class qCTGlobalResourceRef : public qIGlobalResourceRef
{
public:
    qCTGlobalResourceRef(const qCTStringRef<>& folder, const qCTStringRef<>& name, const u32* flags = nullptr)
        : qIGlobalResourceRef(folder, name, G, flags)
    {
    }
    ~qCTGlobalResourceRef() override { m_pResource.Release(); }

    void BindClass() override { SetResourceClass(T::s_pMetaClass); }
    void Unload() override { Release(); }
    void Load(const u32* flags) override
    {
        qCTResourcePtr<qIResource> slot(m_pResource.Get());
        Resolve(T::s_pMetaClass, slot, flags);
        m_pResource = static_cast<T*>(slot.Get());
    }
    void LoadOwn() override { Load(m_pFlags); }
    void Release() override { m_pResource.Release(); }
    qIResource* GetResource() const override { return m_pResource.Get(); }

    T* Get() const { return m_pResource.Get(); }

private:
    qCTResourcePtr<T> m_pResource;
};

using qTGlobalResourceRefList = qCTNodeList<qIGlobalResourceRef, kGlobalNodeListIndex>;

// The list of every global reference, last constructed first; null while there is none.
qTGlobalResourceRefList* GetGlobalReferenceList();
// Each reference gets its resource class (engine start, before the libraries are registered).
void BindAllGlobalReferences();
// Every held resource is released (engine teardown, before the libraries are emptied).
void ReleaseAllGlobalReferences();
// Loads the non-empty references of the group, each with its own flags when it has them, else
// with flags.
void LoadGlobalReferences(u32 group, const u32* flags);
void UnloadGlobalReferences(u32 group);
