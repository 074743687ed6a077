// Resource references: the archive (a top-level folder of the resource root) and the path of a file
// inside it, "\"-separated. Equality is case-sensitive while database lookups are not. A typed
// reference also holds the loaded resource through a counted pointer.
#pragma once

#include "kernel/containers/RefCount.h"
#include "kernel/hashing/UniqueId.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"
#include "meta/ResourceRefMetaClass.h"

class qISerializer;
class qIMetaClass;
class qIResource;
class qILibrary;
class qIWriteTextStream;

// A counted pointer to a resource: holding it holds one count; the count's owner (the library) is
// told when the last one goes.
template <class T>
using qCTResourcePtr = qCTCountedRef<T>;

template <class T>
void ReleaseRange(qCTResourcePtr<T>* pointers, u32 n)
{
    for (u32 i = 0; i < n; ++i)
        pointers[i].Release();
}

// True when a "\\"- or "/"-separated path holds a ".." component: such a path could leave the roots.
bool HasDotDotComponent(const qCTStringRef<>& text);

class qCResourceRef
{
    Q_META_VALUE_CLASS(qCResourceRef, 0x0066E85Bu)

public:
    qCResourceRef() = default;
    qCResourceRef(const qCTStringRef<>& folder, const qCTStringRef<>& name, const qIMetaClass* resourceClass = nullptr)
        : m_sFolder(folder), m_sName(name), m_pResourceClass(resourceClass),
          m_bEmpty(folder.IsEmpty() && name.IsEmpty())
    {
    }

    // The constant references: dynamic {">DYN", ""}, default {">DEFARCHIVE", ">DEFRSC"}, empty.
    static const qCResourceRef& GetDynamicPath();
    static const qCResourceRef& GetDefaultResourcePath();
    static const qCResourceRef& GetEmptyReference();

    void Set(const qCTStringRef<>& folder, const qCTStringRef<>& name);
    void Set(const qCTStringRef<>& folder, const qCTStringRef<>& name, const qIMetaClass* resourceClass);
    void UpdateEmpty() { m_bEmpty = m_sFolder.IsEmpty() && m_sName.IsEmpty(); }
    // Both strings emptied; the resource class stays.
    void Clear();
    // A file path (below the resource root or "CommonResources", absolute and known to the
    // database, or "archive\file") made a reference. False for an empty path, an unknown absolute
    // path or ".." in the folder or name (reference cleared), and for a relative path without a
    // separator (reference unchanged).
    bool SetFromPath(const qCTStringRef<>& path);

    bool IsEmpty() const { return m_bEmpty; }
    bool IsDynamic() const;
    // Not empty, not the default archive, not beginning with "_".
    bool IsListedFolder() const;
    // Empty flags, folders and names equal (case-sensitive); the class is not compared.
    bool operator==(const qCResourceRef& other) const
    {
        return m_bEmpty == other.m_bEmpty && m_sFolder == other.m_sFolder && m_sName == other.m_sName;
    }
    bool operator!=(const qCResourceRef& other) const { return !(*this == other); }

    // The file on disk; empty when the reference would leave the resource folders (a warning
    // names it).
    void GetFullPath(qCTString<>& out) const;
    bool FileExists() const;
    // The file a reader opens as it is: the full path, or in cache mode the copy of the file
    // beside its cooked one (the full path of a listed entry is empty there).
    void GetReadPath(qCTString<>& out) const;
    bool ReadPathExists() const;
    // True for an empty folder, an empty full path or an existing file; else error is
    // "{class}Ref '{name}' not found".
    bool CheckFileExists(qCTString<>& error) const;
    // "(Empty)", or folder + "/" + name.
    void GetDisplayText(qCTString<>& out) const;
    // A view of the name after its last "\"; empty when there is none or the name ends with one.
    void GetFileName(qCTStringRef<>& out) const;
    // "[" + folder + "\" + name + "]", to a string or written to a text stream.
    void AppendBracketed(qCTString<>& out) const;
    void AppendBracketed(qIWriteTextStream& out) const;
    // Starts the program itself with "-ed=" + the full path as one argument (no shell); nothing
    // when headless or when the reference has no path. True when started.
    bool OpenInEditor() const;

    // The folder and the name, as two unnamed strings; empty recomputed when reading.
    bool Serialize(qISerializer& s);

    // The library of a resource class (its user data); null, with an error naming the class,
    // when it has none.
    static qILibrary* FindLibrary(const qIMetaClass* resourceClass);
    // Resolution through the class's library into slot (the library's GetResource); an empty
    // reference releases slot. Defined with the libraries.
    void Resolve(const qIMetaClass* resourceClass, qCTResourcePtr<qIResource>& slot, const u32* flags) const;

    const qCTString<>& GetFolder() const { return m_sFolder; }
    const qCTString<>& GetName() const { return m_sName; }
    const qIMetaClass* GetResourceClass() const { return m_pResourceClass; }
    void SetResourceClass(const qIMetaClass* resourceClass) { m_pResourceClass = resourceClass; }

    qCTString<> m_sFolder;
    qCTString<> m_sName;
    const qIMetaClass* m_pResourceClass = nullptr;
    bool m_bEmpty = true;
};

using qSResourcePath = qCResourceRef;

template <>
struct qSIsRelocatable<qCResourceRef> : std::true_type
{
};

// A reference holding the resource it names once loaded. T is a resource class with kTypeId.
template <class T>
class qCTResourceRef : public qCResourceRef
{
public:
    static constexpr u32 kResourceTypeId = T::kTypeId;

    qCTResourceRef() = default;
    using qCResourceRef::qCResourceRef;
    // The copy shares the resource (one more count).
    qCTResourceRef(const qCTResourceRef& other) : qCResourceRef(other), m_pResource(other.m_pResource) {}
    // The target is not resolved: the owner loads it again.
    qCTResourceRef& operator=(const qCTResourceRef& other)
    {
        if (this != &other)
            AssignReference(other);
        return *this;
    }
    qCTResourceRef& operator=(const qCResourceRef& other)
    {
        AssignReference(other);
        return *this;
    }

    // False for an empty reference; otherwise resolves and answers true, found or not.
    bool Load(const u32* flags = nullptr)
    {
        if (IsEmpty())
            return false;
        Resolve(flags);
        return true;
    }
    void Resolve(const u32* flags = nullptr)
    {
        if (IsEmpty())
        {
            m_pResource.Release();
            return;
        }
        qCTResourcePtr<qIResource> slot;
        qCResourceRef::Resolve(T::s_pMetaClass, slot, flags);
        m_pResource = static_cast<T*>(slot.Get());
    }
    void Release() { m_pResource.Release(); }
    T* Get() const { return m_pResource.Get(); }
    // The slot a library fills.
    qCTResourcePtr<T>& GetPointer() { return m_pResource; }
    const qCTResourcePtr<T>& GetPointer() const { return m_pResource; }

private:
    void AssignReference(const qCResourceRef& other)
    {
        m_pResource.Release();
        qCResourceRef::operator=(other);
    }

    qCTResourcePtr<T> m_pResource;
};

template <class T>
struct qSTIsResourceRef<qCTResourceRef<T>> : std::true_type
{
};
template <class T>
struct qSIsRelocatable<qCTResourceRef<T>> : std::true_type
{
};

// A reference with a unique id (level identifiers store theirs this way).
class qCResourceUniqueId
{
    Q_META_VALUE_CLASS(qCResourceUniqueId, 0x06494799u)

public:
    qCResourceRef m_oRef;
    qCUniqueId m_oId;

    void Clear()
    {
        m_oId.Clear();
        m_oRef.Clear();
    }
    // An unlabelled u32 1 (read and ignored), the reference, the four id words.
    bool Serialize(qISerializer& s);
    // A new id, then a copy of ref.
    void Assign(const qCResourceRef& ref);
};

template <>
struct qSIsRelocatable<qCResourceUniqueId> : std::true_type
{
};
