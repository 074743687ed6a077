// Work on every library at once through the library registry: the deletion passes, reloads of
// changed files, release and restore of the API objects of one kind of library, memory figures, the
// text dump of every loaded resource, and the reference lists the tools keep. Also the small
// reflected types the tools attach to resource classes. Main thread only.
#pragma once

#include "meta/RootClasses.h"
#include "resources/Library.h"

// Per library: the resource class's type id, then counts and bytes of its file and dynamic
// resources.
struct qSLibraryMemoryStats
{
    u32 m_uTypeId = 0;
    i32 m_iFileCount = 0;
    u64 m_uFileRam = 0;
    i32 m_iDynamicCount = 0;
    u64 m_uDynamicRam = 0;
    u64 m_uVram = 0;
};
// What a resource library reports of its resource class.
using qSResourceTypeStats = qSLibraryMemoryStats;

// An editor the tools attach to a resource class; no class of the program registers one.
class qIResourceEditor
{
public:
    virtual ~qIResourceEditor() = default;
    virtual bool AppliesTo(const qIResource*) const { return false; }
    virtual void Edit(qIResource*) {}
};

// The tools' reflection access to resources.
class qIResourceAccess : public qIAccess
{
    Q_META_CLASS(qIResourceAccess, 0x0000235Du)

public:
    virtual qIResource* GetResource(void* object) const = 0;
    virtual void SetResource(void* object, qIResource* resource) = 0;
};

// Registered for the tools; nothing derives from it.
class qIResourceAction
{
    Q_META_CLASS(qIResourceAction, 0x06F05897u)

public:
    virtual ~qIResourceAction() = default;
};

// A database information record; nothing reads its fields after loading.
class qCResourceDbInfo : public qISerializable
{
    Q_META_CLASS(qCResourceDbInfo, 0x1123463Fu)

public:
    // First string, second string, the two values, the pair, the three values, the float.
    bool Serialize(qISerializer& s) override;

    qCTString<> m_sFirst;
    u32 m_aValues[2] = {};
    u32 m_aPair[2] = {};
    u32 m_aTriple[3] = {};
    float m_fValue = 0.0f;
    qCTString<> m_sSecond;
};

// Passes of DeleteUnusedResources over every library; with repeat, until a pass deletes nothing.
// The total.
u32 DeleteAllUnusedResources(bool repeat);

// In every library, the first file resource whose entry has the reference's archive and relative
// path (case ignored) is reloaded; false when none is.
bool ReloadResource(const qCResourceRef& path);
// Reloads every file resource of the library but the default one, with the listeners told.
void ReloadLibrary(qILibrary& library);
// Loads each resource again (after UnloadLoadedResources) and makes its API object.
void LoadResources(const qCTVector<qIResource*>& resources);
// Unloads every loaded file resource of the library that is not missing and appends it to out.
void UnloadLoadedResources(qILibrary& library, qCTVector<qIResource*>& out);
// The API objects of every library of that kind (1: GPU objects): released, marked for restore;
// restored (the default resources excepted).
void ReleaseApiObjects(u32 kind);
void RestoreApiObjects(u32 kind);

u32 CountFileResources();
u32 CountDynamicResources();
// A header line, then one line per file and dynamic resource of every library:
// "FILE;label;archive\path;refs;ram;vram;info;;".
void DumpLibraries(qCTString<>& out);
// The load flags of the first file resource of the class's library with the reference's archive
// and relative path (exact bytes); false when none.
bool FindLoadedFlags(const qCResourceRef& path, const qIMetaClass& resourceClass, u32& flags);

// ---- reference lists: text files of "folder|name|class" lines

struct qSReferenceListItem
{
    qCResourceRef m_oRef;
    const qIMetaClass* m_pClass = nullptr;
};
template <>
struct qSIsRelocatable<qSReferenceListItem> : std::true_type
{
};
using qTReferenceList = qCTVector<qSReferenceListItem>;

// Sorts the list (folder, name, class name) and replaces the file atomically; empty references
// are left out. False when the file cannot be written.
bool WriteReferenceList(qTReferenceList& list, const qCTStringRef<>& path);
// Reads until the end or the first line without two "|"; false when the file cannot be opened or
// read.
bool ReadReferenceList(qTReferenceList& list, const qCTStringRef<>& path);
// The same from text already in memory (the whole content of a list file).
void ParseReferenceList(qTReferenceList& list, const qCTStringRef<>& text);
// Appends the items of other whose reference list does not hold yet.
void AddReferences(qTReferenceList& list, const qTReferenceList& other);

// ---- tool data attached to resource classes

void SetResourceEditor(qIMetaClass& resourceClass, qIResourceEditor* editor);
qIResourceEditor* GetResourceEditor(const qIMetaClass& resourceClass);
void RemoveResourceEditor(qIMetaClass& resourceClass, qIResourceEditor* editor);
void AddFileFilter(qIMetaClass& resourceClass, const qCTStringRef<>& text);
const qCTString<>* GetFileFilter(const qIMetaClass& resourceClass);
