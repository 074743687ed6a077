/*
 * Maps a resource reference, an archive name plus a relative path, to a database entry and from
 * there to a file on disk. An archive scans its folders into pooled entries held twice: in the
 * list that owns them and in an index sorted by path hash, which lookups search. A scan can be put
 * off until the first lookup or walk of the entries. Loaded resources point back at their entries,
 * so the code that frees an entry clears those pointers first. The resource root must be set
 * before an archive gets its folder, because the cooked folder is built from the root at that
 * moment.
 */
#include "resources/ResourceDatabase.h"

#include "app/Application.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/memory/Pool.h"
#include "kernel/text/AsciiCase.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "resources/Library.h"
#include "resources/ResourceRef.h"

#include <algorithm>
#include <cstring>
#include <new>

Q_META_CLASS_REGISTER(qCArchive, qISerializable, MetaClassOption_None, nullptr)

bool EqualsIgnoringCase(const qCTStringRef<>& a, const qCTStringRef<>& b)
{
    const u32 n = a.GetLength();
    // Comparing lengths first also keeps b[i] in range below, since the loop runs to the length of
    // a.
    if (n != b.GetLength())
        return false;
    for (u32 i = 0; i < n; ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    return true;
}

namespace
{
// One pool per type, built on first use.
template <class T>
qCTNodePool<T>& PoolOf()
{
    static qCTNodePool<T> s_Pool;
    return s_Pool;
}

// Running out of memory is fatal here, so callers use the result without a null test. The object
// must go back through DeletePooled with the same T: the pool is chosen by type, and plain delete
// would hand the memory to the wrong allocator.
template <class T>
T* NewPooled()
{
    void* item = PoolOf<T>().Alloc();
    if (!item)
        qFatalOutOfMemory(sizeof(T), alignof(T));
    return ::new (item) T();
}

template <class T>
void DeletePooled(T* object)
{
    object->~T();
    PoolOf<T>().Free(object);
}

// The length test must come first, since the prefix view is cut from text without any check of its
// own. An empty prefix matches every text.
bool StartsWithNoCase(const qCTStringRef<>& text, const qCTStringRef<>& prefix)
{
    return text.GetLength() >= prefix.GetLength() &&
           EqualsIgnoringCase(qCTStringRef<>(text.GetData(), prefix.GetLength()), prefix);
}

// Relative paths compare as the hash sees them: case ignored, "/" read as "\".
bool SameRelativePath(const qCTStringRef<>& a, const qCTStringRef<>& b)
{
    const u32 n = a.GetLength();
    if (n != b.GetLength())
        return false;
    for (u32 i = 0; i < n; ++i)
    {
        const char x = a[i] == '/' ? '\\' : ToLowerAscii(a[i]);
        const char y = b[i] == '/' ? '\\' : ToLowerAscii(b[i]);
        if (x != y)
            return false;
    }
    return true;
}

struct qSEmptyEntryHolder
{
    qSResourceDbEntry m_oEntry;
};

// Created on first use by GetDefaultArchive and kept out of the database's archive list. Code that
// walks the list misses it and has to handle it separately, as IsInsideResourceFolders and
// CloseResourceDatabase do.
qCArchive* gDefaultArchive = nullptr;
// constinit has it initialised at compile time, so it can be used before any dynamic initialiser
// has run.
constinit qCTString<> gCommonRoot;
} // namespace

const qSResourceDbEntry& GetEmptyResourceDbEntry()
{
    static const qSEmptyEntryHolder s_Empty;
    return s_Empty.m_oEntry;
}

qCResourceDatabase& GetResourceDatabase()
{
    static qCResourceDatabase s_Database;
    return s_Database;
}

// Archives come from the pool, so the list needs this deleter. Each archive's destructor in turn
// clears its entries.
qCResourceDatabase::~qCResourceDatabase()
{
    m_lArchives.DeleteAll([](qCArchive* archive) { DeletePooled(archive); });
}

// ---------------------------------------------------------------------------------------------
// Entries

void qSResourceDbEntry::GetCookedPath(const qIMetaClass& resourceClass, qCTString<>& out) const
{
    out.Clear();
    if (m_sCookedPath.IsEmpty())
        return;
    out.Assign(m_sCookedPath);
    const qCTString<>& name = resourceClass.GetName();
    // The type is the class name without its first two characters: a class "qCImage" turns
    // "stone.tga.[RSCTYPE].gen" into "stone.tga.Image.gen". A name of two characters or fewer
    // gives an empty type.
    const qCTStringRef<> type = name.GetLength() > 2 ? qCTStringRef<>(name.GetData() + 2, name.GetLength() - 2)
                                                     : qCTStringRef<>();
    out.ReplaceAll("[RSCTYPE]"_qs, type);
}

// Looks at the source file only; ReadPathExists also accepts the copy kept beside the cooked one.
bool qSResourceDbEntry::FileExists() const
{
    return !m_sFullPath.IsEmpty() && ::FileExists(m_sFullPath);
}

// The source path wins whenever the entry has one, whether or not the file is there. The result is
// empty only when the entry has neither a source nor a cooked path.
void qSResourceDbEntry::GetReadPath(qCTString<>& out) const
{
    out.Assign(m_sFullPath);
    if (!out.IsEmpty() || m_sCookedPath.IsEmpty())
        return;
    // The cook copies the file beside its cooked copy: the cooked path as it is for a plain
    // copy, without ".<class>.gen" for a cooked one.
    out.Assign(m_sCookedPath);
    if (out.EndsWithNoCase(".gen"_qs))
    {
        out.TruncateBy(4);
        // With ".gen" gone, the class part is the last extension: "Rocks\stone.tga.Image" becomes
        // "Rocks\stone.tga". A "[RSCTYPE]" still in the path holds no dot, so it goes as one piece
        // too. The comparison with the last backslash keeps a dot in a folder name from cutting
        // the path there.
        const i32 dot = out.LastIndexOf('.');
        const i32 slash = out.LastIndexOf('\\');
        if (dot > slash)
            out.TruncateBy(out.GetLength() - u32(dot));
    }
}

bool qSResourceDbEntry::ReadPathExists() const
{
    qCTString<> path;
    GetReadPath(path);
    return !path.IsEmpty() && ::FileExists(path);
}

// ---------------------------------------------------------------------------------------------
// Archives

namespace
{
// Resources loaded from entries that go (one entry, or all of an archive) forget them: a database
// built again has entries of its own, and the old ones' texts are freed.
void ForgetDatabaseEntries(const qCArchive* archive, const qSResourceDbEntry* entry)
{
    const auto forget = [&](qIResource* resource) {
        if (const qSResourceDbEntry* held = resource ? resource->m_pDatabaseEntry : nullptr;
            held && (held == entry || (archive && held->m_pArchive == archive)))
            resource->m_pDatabaseEntry = nullptr;
    };
    // Every library, registered or not: a library keeps its resources whether or not it is.
    qILibrary::GlobalList* libraries = qILibrary::GetGlobalList();
    if (!libraries)
        return;
    for (qILibrary* library : *libraries)
    {
        // The placeholder of missing resources holds an entry of the default archive.
        forget(library->GetCurrentDefaultResource());
        for (qIResource* resource : library->GetFileList())
            forget(resource);
    }
}
} // namespace

qCArchive::~qCArchive()
{
    Clear();
}

// "D:/Res/Textures" is stored as "D:\Res\Textures\", with the short name "Textures\" and the
// cooked folder root + "_Cooking\Textures\". The short name keeps its backslash, and
// BuildCookedPath relies on that when it appends the relative path. The cooked folder is a copy: a
// root set later does not change it.
void qCArchive::SetFolder(const qCTStringRef<>& path)
{
    m_sFolderPath.Assign(path);
    m_sFolderPath.ReplaceChar('/', '\\');
    if (!m_sFolderPath.EndsWith('\\'))
        m_sFolderPath.AppendChar('\\');
    // The search leaves out the closing backslash, or it would find that one and give an empty
    // short name. Without any other backslash the result is -1, and slash + 1 = 0 takes the whole
    // path.
    const qCTStringRef<> withoutLast(m_sFolderPath.GetData(), m_sFolderPath.GetLength() - 1);
    const i32 slash = withoutLast.LastIndexOf('\\');
    m_sShortFolderName.Assign(qCTStringRef<>(m_sFolderPath.GetData() + (slash + 1),
                                             m_sFolderPath.GetLength() - u32(slash + 1)));
    m_sCookedFolder.AssignConcat2(GetResourceRoot(), "_Cooking\\"_qs);
    m_sCookedFolder.Append(m_sShortFolderName);
}

// While the archive waits to be loaded on demand, the folder is only noted and LoadDeferred scans
// it later. Otherwise it is scanned at once. The order of calls matters: for a path present in two
// folders, the folder added first supplies the entry.
void qCArchive::AddFolder(const qCTStringRef<>& path)
{
    qCTString<>* folder = m_vFolders.AppendDefault();
    folder->Assign(path);
    if (m_bLoadOnDemand && !m_bLoaded)
        return;
    ScanFolder(*folder);
}

void qCArchive::LoadDeferred()
{
    // Both flags are set before scanning, so a lookup or an added folder from here on treats the
    // archive as loaded and does not start the deferred load again.
    m_bLoadOnDemand = false;
    m_bLoaded = true;
    // A copy: nothing may add folders while they are scanned, but the vector must stay put.
    const qCTVector<qCTString<>> folders(m_vFolders);
    for (const qCTString<>& folder : folders)
        ScanFolder(folder);
}

void qCArchive::ScanFolder(const qCTString<>& folder)
{
    qCFileList files;
    ListFolderRecursive(folder, files, "*"_qs, true);
    if (files.IsEmpty())
        return;
    // Relative names are cut by length, so the folder should end in a backslash: "D:\Res\Tex\" (11
    // characters) cut from "D:\Res\Tex\Rocks\a.tga" leaves "Rocks\a.tga". Without it each name
    // would begin with a backslash and lookups would miss it.
    const u32 cut = folder.GetLength();
    // Index items below firstNew are sorted and searchable during the scan; those from firstNew on
    // are in listing order until the sort below. That is why FindIndexed takes a count.
    const u32 firstNew = m_vIndex.GetCount();
    m_vIndex.Reserve(firstNew + files.GetCount());
    // New entries are appended to the index and sorted in once: the same order as inserting them
    // one by one after their equal hashes, without moving the index for each file.
    for (qSFileListEntry& file : files)
    {
        if (file.m_Path.GetLength() <= cut)
            continue;
        const qCTStringRef<> relative(file.m_Path.GetData() + cut, file.m_Path.GetLength() - cut);
        const u32 hash = MakeHashId(relative, HashId_LowerCase);
        if (firstNew > 0 && FindIndexed(relative, hash, firstNew))
            continue; // an earlier folder has it
        qSResourceDbEntry* entry = NewPooled<qSResourceDbEntry>();
        entry->m_pArchive = this;
        entry->m_oName.m_uId = hash;
        // The name has to be copied before the next line moves the path away, because relative is
        // a view into that path's text.
        entry->m_oName.m_sName.Assign(relative);
        entry->m_sFullPath = static_cast<qCTString<>&&>(file.m_Path);
        m_lEntries.Append(entry);
        m_vIndex.Append({hash, entry});
    }
    // Taken only after the loop, when the appends that could move the index are done.
    qSResourceDbIndexItem* begin = m_vIndex.GetData();
    // The sort must be stable: items of equal hash stay in listing order, and the duplicate check
    // below depends on it to keep the first one listed.
    std::stable_sort(begin + firstNew, begin + m_vIndex.GetCount(),
                     [](const qSResourceDbIndexItem& a, const qSResourceDbIndexItem& b) { return a.m_uHash < b.m_uHash; });
    // Two names of one folder tree that differ only in case: the first one listed wins.
    u32 kept = firstNew;
    const u32 count = m_vIndex.GetCount();
    // Compacts the new items in place. Each is compared backwards with the kept new items of the
    // same hash only: for hashes 5, 7, 7 the second 7 is checked against the first and the walk
    // stops at 5. Different paths that share a hash are both kept.
    for (u32 i = firstNew; i < count; ++i)
    {
        qSResourceDbEntry* entry = begin[i].m_pEntry;
        bool duplicate = false;
        for (u32 j = kept; j > firstNew && begin[j - 1].m_uHash == begin[i].m_uHash; --j)
        {
            if (SameRelativePath(begin[j - 1].m_pEntry->GetRelativePath(), entry->GetRelativePath()))
            {
                duplicate = true;
                break;
            }
        }
        if (duplicate)
        {
            // The index slot needs no removal, since kept does not advance and the slot is
            // overwritten or cut off. The entry itself must leave the list before it goes back to
            // the pool.
            m_lEntries.Unlink(entry);
            ForgetDatabaseEntries(nullptr, entry);
            DeletePooled(entry);
            continue;
        }
        begin[kept++] = begin[i];
    }
    // Cuts the slots left over from dropped duplicates.
    m_vIndex.SetCountGrow(kept);
    // Both halves are sorted by now, as the merge requires. It is stable, so older entries stay
    // ahead of new ones with the same hash.
    std::inplace_merge(begin, begin + firstNew, begin + kept,
                       [](const qSResourceDbIndexItem& a, const qSResourceDbIndexItem& b) { return a.m_uHash < b.m_uHash; });
}

// Adds without looking for an existing entry of the same path. A folder scanned later skips files
// whose path was added here.
qSResourceDbEntry* qCArchive::AddEntry(const qCTStringRef<>& fullPath, const qCTStringRef<>& relativePath)
{
    qSResourceDbEntry* entry = NewPooled<qSResourceDbEntry>();
    entry->m_pArchive = this;
    entry->m_sFullPath.Assign(fullPath);
    entry->m_oName.Assign(relativePath, HashId_LowerCase);
    // Lookups read "/" as "\": a name stored with "/" would never be found again.
    if (relativePath.IndexOf('/') >= 0)
    {
        entry->m_oName.m_sName.ReplaceChar('/', '\\');
        // Assign hashed the name while it still had "/", so the id has to be computed again from
        // the changed text.
        entry->m_oName.m_uId = MakeHashId(entry->m_oName.m_sName, HashId_LowerCase);
    }
    m_lEntries.Append(entry);
    const u32 hash = entry->m_oName.m_uId;
    const qSResourceDbIndexItem* begin = m_vIndex.GetData();
    // upper_bound puts the new item behind those of equal hash: adding 5 to 3, 5, 5, 9 inserts at
    // position 3. If a path is added twice, FindEntry therefore keeps returning the first entry.
    const qSResourceDbIndexItem* at = std::upper_bound(
        begin, begin + m_vIndex.GetCount(), hash,
        [](u32 h, const qSResourceDbIndexItem& item) { return h < item.m_uHash; });
    *m_vIndex.InsertAt(u32(at - begin)) = {hash, entry};
    return entry;
}

// Null and entries of another archive are ignored. The entry is freed here, so the caller's
// pointer is invalid afterwards.
void qCArchive::RemoveEntry(qSResourceDbEntry* entry)
{
    if (!entry || entry->m_pArchive != this)
        return;
    // Searched by pointer, as several items may share a hash. RemoveAt keeps the others in order,
    // which the binary search needs.
    for (u32 i = 0; i < m_vIndex.GetCount(); ++i)
    {
        if (m_vIndex[i].m_pEntry == entry)
        {
            m_vIndex.RemoveAt(i);
            break;
        }
    }
    m_lEntries.Unlink(entry);
    ForgetDatabaseEntries(nullptr, entry);
    DeletePooled(entry);
}

void qCArchive::Clear()
{
    // Has to come before the entries are deleted, since it reads the archive pointer of each entry
    // a resource holds. With no entries there is nothing to forget, and the walk over all
    // libraries is saved.
    if (!m_lEntries.IsEmpty())
        ForgetDatabaseEntries(this, nullptr);
    m_vIndex.Clear();
    m_lEntries.DeleteAll([](qSResourceDbEntry* entry) { DeletePooled(entry); });
}

qSResourceDbEntry* qCArchive::FindEntry(const qCTStringRef<>& relativePath)
{
    if (m_bLoadOnDemand && !m_bLoaded)
        LoadDeferred();
    const u32 count = m_vIndex.GetCount();
    if (count == 0)
        return nullptr;
    // The index holds names with "\" only, so the path is converted before it is hashed. The copy
    // has no "/" left, so the call repeats just once.
    if (relativePath.IndexOf('/') >= 0)
    {
        qCTString<> backslashed(relativePath);
        backslashed.ReplaceChar('/', '\\');
        return FindEntry(backslashed);
    }
    return FindIndexed(relativePath, MakeHashId(relativePath, HashId_LowerCase), count);
}

// Searches the first count items, which must be sorted by hash; ScanFolder passes the count from
// before its own appends.
qSResourceDbEntry* qCArchive::FindIndexed(const qCTStringRef<>& relativePath, u32 hash, u32 count) const
{
    const qSResourceDbIndexItem* begin = m_vIndex.GetData();
    // Hashes outside the range of the index are turned away without a search. The count test must
    // stay first, because begin[0] and begin[count - 1] need at least one item.
    if (count == 0 || hash < begin[0].m_uHash || hash > begin[count - 1].m_uHash)
        return nullptr;
    const qSResourceDbIndexItem* at = std::lower_bound(
        begin, begin + count, hash, [](const qSResourceDbIndexItem& item, u32 h) { return item.m_uHash < h; });
    // A hash names no file on its own: the path confirms it among the entries of equal hash.
    for (; at != begin + count && at->m_uHash == hash; ++at)
        if (SameRelativePath(at->m_pEntry->GetRelativePath(), relativePath))
            return at->m_pEntry;
    return nullptr;
}

// A linear walk that leaves a deferred archive unloaded: it sees only the entries present so far.
// Unlike FindEntry, it treats "/" and "\" as different characters.
qSResourceDbEntry* qCArchive::FindEntryIgnoringCase(const qCTStringRef<>& relativePath) const
{
    for (qSResourceDbEntry* entry : m_lEntries)
        if (EqualsIgnoringCase(entry->GetRelativePath(), relativePath))
            return entry;
    return nullptr;
}

// Finds an entry by the end of its path, below prefix if one is given. The disk is asked last,
// after the text tests, and an entry whose source file is missing is passed over.
qSResourceDbEntry* qCArchive::FindEntryByName(const qCTStringRef<>& name, const qCTStringRef<>& prefix)
{
    if (name.IsEmpty())
        return nullptr;
    for (qSResourceDbEntry* entry : GetEntries())
    {
        const qCTString<>& path = entry->GetRelativePath();
        if (!StartsWithNoCase(path, prefix) || !path.EndsWithNoCase(name))
            continue;
        // The match must begin at a path component: "stone.tga" fits "Rocks\stone.tga" but not
        // "Rocks\bluestone.tga", where the character before it is "e".
        const i32 first = path.IndexOfNoCase(name);
        if (first < 0 || (first > 0 && path[u32(first) - 1] != '\\' && path[u32(first) - 1] != '/'))
            continue;
        if (entry->FileExists())
            return entry;
    }
    return nullptr;
}

// Walks over the entries should go through here rather than the list itself, or a deferred archive
// looks empty.
const qCArchive::EntryList& qCArchive::GetEntries()
{
    if (m_bLoadOnDemand && !m_bLoaded)
        LoadDeferred();
    return m_lEntries;
}

namespace
{
// Normalised, with the trailing backslash of a folder kept.
qCTString<> NormalisedFolder(const qCTStringRef<>& path)
{
    qCTString<> normal(path);
    normal.ReplaceChar('/', '\\');
    NormalisePath(normal, false);
    if (!normal.IsEmpty() && !normal.EndsWith('\\'))
        normal.AppendChar('\\');
    return normal;
}

// The folder itself (with or without its backslash) or anything below it.
bool IsInsideFolder(const qCTStringRef<>& normalPath, const qCTStringRef<>& folder)
{
    // An archive without a folder, such as the default one, contains nothing through this test; an
    // empty prefix would otherwise match every path.
    if (folder.IsEmpty())
        return false;
    const qCTString<> normalFolder = NormalisedFolder(folder);
    // The folder's closing backslash keeps "D:\Res2\a.tga" from counting as inside "D:\Res".
    if (StartsWithNoCase(normalPath, normalFolder))
        return true;
    // Covers the folder written without its backslash: "D:\Res" is one character shorter than
    // "D:\Res\" and is its beginning.
    return normalPath.GetLength() + 1 == normalFolder.GetLength() && StartsWithNoCase(normalFolder, normalPath);
}
} // namespace

bool qCArchive::ContainsPath(const qCTStringRef<>& path) const
{
    qCTString<> normal(path);
    normal.ReplaceChar('/', '\\');
    NormalisePath(normal, false);
    if (IsInsideFolder(normal, m_sFolderPath))
        return true;
    for (const qCTString<>& folder : m_vFolders)
        if (IsInsideFolder(normal, folder))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Archive list

qCArchive* GetDefaultArchive()
{
    if (!gDefaultArchive)
    {
        gDefaultArchive = NewPooled<qCArchive>();
        gDefaultArchive->SetName(">DEFARCHIVE"_qs);
    }
    return gDefaultArchive;
}

qCArchive* CreateArchive(const qCTStringRef<>& name, bool atFolder)
{
    qCArchive* archive = NewPooled<qCArchive>();
    archive->SetName(name);
    archive->m_bAtFolder = atFolder;
    // Prepended, so searches of the list meet the newest archive first, and FindArchive returns
    // the newest of several with the same name.
    GetResourceDatabase().m_lArchives.Prepend(archive);
    return archive;
}

bool IsDefaultArchiveName(const qCTStringRef<>& name)
{
    return name == ">DEFARCHIVE"_qs;
}

bool IsListedArchiveName(const qCTStringRef<>& name)
{
    // The empty test must come before name[0] is read. Names starting with "_" count as unlisted.
    return !name.IsEmpty() && !IsDefaultArchiveName(name) && name[0] != '_';
}

// The default archive is returned before overrides are considered, and asking for it by name
// creates it if needed. At most 64 redirects are followed, so the loop ends even on a circular
// chain.
qCArchive* FindArchive(const qCTStringRef<>& name, bool followOverrides)
{
    if (IsDefaultArchiveName(name))
        return GetDefaultArchive();
    qCArchive* found = nullptr;
    for (qCArchive* archive : GetResourceDatabase().m_lArchives)
    {
        if (EqualsIgnoringCase(archive->GetName(), name))
        {
            found = archive;
            break;
        }
    }
    if (!found || !followOverrides)
        return found;
    // A redirect chain that comes back on itself stops where it started.
    for (u32 steps = 0; found->GetRedirect() && steps < 64; ++steps)
        found = found->GetRedirect();
    return found;
}

// ---------------------------------------------------------------------------------------------
// Lookups

qSResourceDbEntry* FindEntryForReference(const qCTStringRef<>& folder, const qCTStringRef<>& file)
{
    qCArchive* archive = FindArchive(folder, true);
    return archive ? archive->FindEntry(file) : nullptr;
}

// Walks every entry of the listed archives until one matches, loading deferred archives on the
// way; the default archive is not searched.
qSResourceDbEntry* FindEntryByFullPath(const qCTStringRef<>& path)
{
    for (qCArchive* archive : GetResourceDatabase().m_lArchives)
        for (qSResourceDbEntry* entry : archive->GetEntries())
            if (EqualsIgnoringCase(entry->m_sFullPath, path))
                return entry;
    return nullptr;
}

// A plain text suffix, with no regard for component borders: "stone.tga" also finds
// "bluestone.tga". FindEntryByName is the stricter test.
qSResourceDbEntry* FindEntryBySuffix(const qCTStringRef<>& tail)
{
    for (qCArchive* archive : GetResourceDatabase().m_lArchives)
        for (qSResourceDbEntry* entry : archive->GetEntries())
            if (entry->GetRelativePath().EndsWithNoCase(tail))
                return entry;
    return nullptr;
}

bool FindResourceByFileName(const qCTStringRef<>& archiveName, const qCTStringRef<>& filePath, qCResourceRef& out,
                            const qCTStringRef<>& prefix)
{
    qCArchive* archive = FindArchive(archiveName, true);
    if (archive)
    {
        qCTString<> path(filePath);
        path.ReplaceChar('/', '\\');
        const i32 last = path.LastIndexOf('\\');
        const qCTStringRef<> fileName(path.GetData() + (last + 1), path.GetLength() - u32(last + 1));
        // Tries the name with its parent folder first, then alone: "D:\Work\Rocks\stone.tga" is
        // looked for as "Rocks\stone.tga", then as "stone.tga". This prefers the right file when
        // several folders hold the same name.
        qCTStringRef<> withFolder = fileName;
        if (last > 0)
        {
            const qCTStringRef<> before(path.GetData(), u32(last));
            const i32 previous = before.LastIndexOf('\\');
            withFolder = qCTStringRef<>(path.GetData() + (previous + 1), path.GetLength() - u32(previous + 1));
        }
        qSResourceDbEntry* entry = archive->FindEntryByName(withFolder, prefix);
        if (!entry)
            entry = archive->FindEntryByName(fileName, prefix);
        if (entry)
        {
            // The reference keeps the archive name the caller gave, even when the entry came from
            // the archive it redirects to.
            out.Set(archiveName, entry->GetRelativePath());
            return true;
        }
    }
    out.Clear();
    return false;
}

bool FindFileNearResource(const qCResourceRef& base, const qCTStringRef<>& fileName, const qCTStringRef<>& subFolder,
                          qCResourceRef& out)
{
    qCTString<> folder;
    GetFolder(folder, base.m_sName);
    // For a base "A\B\c.mat" the order is "A\B\", "A\B\" + subFolder, "A\", "A\" + subFolder. Then
    // the folder is empty and the search ends, so the archive's top level is not tried.
    for (;;)
    {
        if (folder.IsEmpty())
            return false;
        qCResourceRef candidate;
        qCTString<> name(folder);
        name.Append(fileName);
        candidate.Set(base.m_sFolder, name);
        if (candidate.FileExists())
        {
            out = candidate;
            return true;
        }
        name.Assign(folder);
        name.Append(subFolder);
        name.AppendChar('\\');
        name.Append(fileName);
        candidate.Set(base.m_sFolder, name);
        if (candidate.FileExists())
        {
            out = candidate;
            return true;
        }
        // Up one folder: drop the last component and its backslash.
        folder.TruncateBy(1);
        const i32 slash = folder.LastIndexOf('\\');
        folder.TruncateTo(slash < 0 ? 0 : u32(slash) + 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Paths

bool IsSafeResourcePath(const qCTStringRef<>& folder, const qCTStringRef<>& file)
{
    // Judges the text alone, without the disk. A colon anywhere is refused, which covers
    // drive-relative forms such as "C:a.tga" as well as full paths.
    for (const qCTStringRef<>* part : {&folder, &file})
    {
        const qCTStringRef<>& text = *part;
        if (text.IsEmpty())
            continue;
        if (text[0] == '\\' || text[0] == '/' || text.IndexOf(':') >= 0 || HasDotDotComponent(text))
            return false;
    }
    return true;
}

bool IsInsideResourceFolders(const qCTStringRef<>& fullPath)
{
    qCTString<> normal(fullPath);
    normal.ReplaceChar('/', '\\');
    NormalisePath(normal, false);
    if (IsInsideFolder(normal, GetResourceRoot()) || IsInsideFolder(normal, GetCommonRoot()))
        return true;
    for (qCArchive* archive : GetResourceDatabase().m_lArchives)
        if (archive->ContainsPath(normal))
            return true;
    // Reads the pointer directly, because GetDefaultArchive would create the archive just for this
    // check.
    return gDefaultArchive && gDefaultArchive->ContainsPath(normal);
}

namespace
{
// An empty result means the reference has no file it may use; both refusals log a warning. A file
// without an entry still gets a path, built from the archive's folder or, for an unknown archive,
// root + folder + "\" + file, so the result does not show that the file exists.
void GetResourcePath(const qCTStringRef<>& folder, const qCTStringRef<>& file, bool forReading, qCTString<>& out)
{
    out.Clear();
    if (!IsSafeResourcePath(folder, file))
    {
        qLogWarn("Resource %.*s/%.*s leaves the resource folders: it has no file", int(folder.GetLength()),
                 folder.GetData(), int(file.GetLength()), file.GetData());
        return;
    }
    qCArchive* archive = FindArchive(folder, true);
    if (archive)
    {
        if (const qSResourceDbEntry* entry = archive->FindEntry(file))
        {
            if (forReading)
                entry->GetReadPath(out);
            else
                out.Assign(entry->m_sFullPath);
        }
        else
            out.AssignConcat2(archive->GetFolderPath(), file);
    }
    else
    {
        out.AssignConcat2(GetResourceRoot(), folder);
        out.AppendChar('\\');
        out.Append(file);
    }
    // Entries added by hand and archives without a folder (the default archive) could still
    // name a file elsewhere, such as one relative to the working folder.
    if (!out.IsEmpty() && !IsInsideResourceFolders(out))
    {
        qLogWarn("Resource %.*s/%.*s has no file inside the resource folders (%s)", int(folder.GetLength()),
                 folder.GetData(), int(file.GetLength()), file.GetData(), out.CStr());
        out.Clear();
    }
}
} // namespace

void GetResourceFullPath(const qCTStringRef<>& folder, const qCTStringRef<>& file, qCTString<>& out)
{
    GetResourcePath(folder, file, false, out);
}

void GetResourceReadPath(const qCTStringRef<>& folder, const qCTStringRef<>& file, qCTString<>& out)
{
    GetResourcePath(folder, file, true, out);
}

qCTString<> GetCookingPlatformsIniPath()
{
    // The name is appended directly, so the root has to end in a backslash.
    return GetResourceRoot() + "qCookingPlatforms.ini"_qs;
}

qCTString<> GetUsedRscCachePath()
{
    return GetResourceRoot() + "UsedRscCache.ot"_qs;
}

void BuildCookedPath(const qCArchive& archive, const qCTStringRef<>& relativePath, const qCTStringRef<>& cookFolder,
                     qCTString<>& out)
{
    out.AssignConcat2(GetResourceRoot(), cookFolder);
    out.AppendChar('\\');
    out.Append(archive.GetShortFolderName());
    // Only the first folder level stays a real folder; deeper backslashes become "!".
    // "Level\Rock\a.tga" in an archive with the short name "Textures\" gives root + cookFolder +
    // "\Textures\Level\Rock!a.tga". The relative path must already use "\", since "/" is not
    // recognised as a separator here.
    const i32 slash = relativePath.IndexOf('\\');
    if (slash >= 0)
    {
        out.AppendSub(relativePath, 0, u32(slash) + 1);
        qCTString<> rest(qCTStringRef<>(relativePath.GetData() + slash + 1, relativePath.GetLength() - u32(slash) - 1));
        rest.ReplaceChar('\\', '!');
        out.Append(rest);
    }
    else
    {
        out.Append(relativePath);
    }
    out.ReplaceChar('#', '_');
    NormalisePath(out, true);
}

// Undoes the flattening of BuildCookedPath: "Level\Rock!a.tga.Image.gen" becomes
// "Level\Rock\a.tga". A name without ".gen" loses no extension and only has its "!" turned back.
// The "_" written for "#" stays.
void CookedNameToResourcePath(qCTString<>& name)
{
    if (name.EndsWith(".gen"_qs))
    {
        name.TruncateBy(4);
        const i32 dot = name.LastIndexOf('.');
        if (dot >= 0)
            name.TruncateTo(u32(dot));
    }
    name.ReplaceChar('!', '\\');
}

// ---------------------------------------------------------------------------------------------
// Roots

const qCTString<>& GetResourceRoot()
{
    return GetResourceRootPath();
}

bool IsOtherProductLineRoot(const qCTString<>& root)
{
    const qCTStringRef<> text(root);
    return !text.Find(qCTStringRef<>("Vantor3Resources")).IsEmpty() ||
           !text.Find(qCTStringRef<>("Vantor1Resources")).IsEmpty();
}

const qCTString<>& GetCommonRoot()
{
    return gCommonRoot;
}

bool HasResourceRoot()
{
    return !GetResourceRootPath().IsEmpty();
}

// The common root is the folder "CommonResources" beside the resource root, not below it.
void SetResourceRoots(const qCTStringRef<>& root)
{
    SetResourceRootPath(root);
    gCommonRoot.AssignConcat2(root, "\\..\\CommonResources"_qs);
    NormalisePath(gCommonRoot, true);
}

void CloseResourceDatabase()
{
    // Emptied separately because it is not in the archive list. The object itself stays, so
    // pointers to the default archive remain valid.
    if (gDefaultArchive)
        gDefaultArchive->Clear();
    SetResourceRootPath(qCTStringRef<>());
    gCommonRoot.Clear();
    qCResourceDatabase& database = GetResourceDatabase();
    database.m_lArchives.DeleteAll([](qCArchive* archive) { DeletePooled(archive); });
    // The override records outlive the archives just freed, so both pointers are cleared rather
    // than left dangling.
    for (qSArchiveOverride& pair : database.m_vOverrides)
        pair.m_pOverriding = pair.m_pOverridden = nullptr;
}
