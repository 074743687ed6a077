// The resource database: one archive per top-level folder of the resource root (a leading "@" is
// dropped from the name, folders beginning with "_Cooking" are never archives), each with the files
// it holds. Paths inside are engine paths ("\"-separated); the file layer turns them into system
// paths and matches their case. Lookups ignore case: an entry is found by the hash of its
// lower-cased relative path, confirmed by comparing the path itself.
//
// The database is built once by OpenResourceDatabase, from the folders on disk or from the list of
// used resources "UsedRscList.ot", and lives until CloseResourceDatabase. Main thread only.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "kernel/hashing/HashId.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"
#include "meta/Serializable.h"

class qCArchive;
class qCIniFile;
class qIMetaClass;

// One file of an archive.
struct qSResourceDbEntry : public qCTNodeListNode<qSResourceDbEntry>
{
    qCArchive* m_pArchive = nullptr;
    // Absolute path on disk; empty for an entry known only by its cooked copy.
    qCTString<> m_sFullPath;
    // Path relative to the archive's folder, with the hash of its lower-cased form.
    qCHashId m_oName;
    // Absolute path of the cooked copy (entries of "UsedRscList.ot" only); may hold "[RSCTYPE]".
    qCTString<> m_sCookedPath;

    const qCTString<>& GetRelativePath() const { return m_oName.m_sName; }
    // The cooked path with every "[RSCTYPE]" made the class name without its two-letter prefix;
    // empty when the entry has none.
    void GetCookedPath(const qIMetaClass& resourceClass, qCTString<>& out) const;
    // The full path is not empty and names an existing file.
    bool FileExists() const;
    // The file a reader opens as it is: the full path, else (an entry of the list of used
    // resources) the file's copy beside its cooked one below "_Cooking"; empty when neither.
    void GetReadPath(qCTString<>& out) const;
    // The read path is not empty and names an existing file.
    bool ReadPathExists() const;
};

// The entry of resources that have none (dynamic resources): no archive, empty paths, hash 0.
const qSResourceDbEntry& GetEmptyResourceDbEntry();

// "-override@A@B": archive A overrides archive B.
struct qSArchiveOverride
{
    qCTString<> m_sOverriding;
    qCTString<> m_sOverridden;
    qCArchive* m_pOverriding = nullptr;
    qCArchive* m_pOverridden = nullptr;
};
template <>
struct qSIsRelocatable<qSArchiveOverride> : std::true_type
{
};

struct qSResourceDbIndexItem
{
    u32 m_uHash;
    qSResourceDbEntry* m_pEntry;
};
template <>
struct qSIsRelocatable<qSResourceDbIndexItem> : std::true_type
{
};

class qCArchive : public qISerializable, public qCTNodeListNode<qCArchive>
{
    Q_META_CLASS(qCArchive, 5904u)

public:
    using EntryList = qCTNodeList<qSResourceDbEntry>;

    qCArchive() = default;
    qCArchive(const qCArchive&) = delete;
    qCArchive& operator=(const qCArchive&) = delete;
    ~qCArchive() override;

    // Stores nothing.
    bool Serialize(qISerializer&) override { return true; }

    // Sets the folder path (slashes made backslashes, a trailing backslash added), the short
    // folder name (its last component with the backslash) and the cooked folder.
    void SetFolder(const qCTStringRef<>& path);
    // Records the folder and, unless the archive loads on demand and is not loaded, scans it:
    // files whose relative path has no entry yet are added (earlier folders win).
    void AddFolder(const qCTStringRef<>& path);
    // Records a folder without scanning it (archives known only from the list of used resources).
    void RecordFolder(const qCTStringRef<>& path) { m_vFolders.AppendDefault()->Assign(path); }
    // Scans every recorded folder once (the first lookup of an on-demand archive).
    void LoadDeferred();
    // A new entry, inserted into the index after the entries of smaller or equal hash.
    qSResourceDbEntry* AddEntry(const qCTStringRef<>& fullPath, const qCTStringRef<>& relativePath);
    void RemoveEntry(qSResourceDbEntry* entry);
    // Every entry and the index.
    void Clear();

    // The entry of relativePath ("/" or "\" separators, any case); null when there is none.
    qSResourceDbEntry* FindEntry(const qCTStringRef<>& relativePath);
    // A walk of the entries comparing relative paths without case (no index).
    qSResourceDbEntry* FindEntryIgnoringCase(const qCTStringRef<>& relativePath) const;
    // The first entry whose relative path begins with prefix, ends with name, holds name first at
    // its start or after a separator, and whose file exists (all ignoring case).
    qSResourceDbEntry* FindEntryByName(const qCTStringRef<>& name, const qCTStringRef<>& prefix);
    // The entries, after the deferred scan.
    const EntryList& GetEntries();

    const qCTString<>& GetName() const { return m_sName; }
    void SetName(const qCTStringRef<>& name) { m_sName.Assign(name); }
    const qCTString<>& GetFolderPath() const { return m_sFolderPath; }
    const qCTString<>& GetShortFolderName() const { return m_sShortFolderName; }
    const qCTString<>& GetCookedFolder() const { return m_sCookedFolder; }
    const qCTVector<qCTString<>>& GetFolders() const { return m_vFolders; }
    const qCTVector<qSResourceDbIndexItem>& GetIndex() const { return m_vIndex; }
    u32 GetEntryCount() const { return m_lEntries.GetCount(); }
    qCArchive* GetFallback() const { return m_pFallback; }
    qCArchive* GetRedirect() const { return m_pRedirect; }
    // An override pair: the overriding archive falls back to the overridden one, which redirects
    // its lookups to the overriding one.
    void SetFallback(qCArchive* overridden) { m_pFallback = overridden; }
    void SetRedirect(qCArchive* overriding) { m_pRedirect = overriding; }
    // Inside one of the archive's recorded folders or its own folder (a plain prefix test on
    // normalised paths, case ignored).
    bool ContainsPath(const qCTStringRef<>& path) const;

    bool m_bLoadOnDemand = false;
    bool m_bWatchUpdates = false;
    bool m_bLoaded = false;
    bool m_bAtFolder = false;

private:
    friend class qCResourceDatabase;

    void ScanFolder(const qCTString<>& folder);
    // The entry of the path among the first count index items (sorted by hash).
    qSResourceDbEntry* FindIndexed(const qCTStringRef<>& relativePath, u32 hash, u32 count) const;

    EntryList m_lEntries;
    qCTVector<qSResourceDbIndexItem> m_vIndex;
    qCTString<> m_sName;
    qCTString<> m_sUnused1;
    qCArchive* m_pFallback = nullptr;
    qCArchive* m_pRedirect = nullptr;
    qCTString<> m_sUnused2;
    qCTVector<qCTString<>> m_vFolders;
    qCTString<> m_sFolderPath;
    qCTString<> m_sShortFolderName;
    qCTString<> m_sCookedFolder;
};

class qCResourceDatabase
{
public:
    using ArchiveList = qCTNodeList<qCArchive>;

    qCResourceDatabase() = default;
    qCResourceDatabase(const qCResourceDatabase&) = delete;
    qCResourceDatabase& operator=(const qCResourceDatabase&) = delete;
    ~qCResourceDatabase();

    ArchiveList m_lArchives;
    qCTVector<qSArchiveOverride> m_vOverrides;
    bool m_bUseCookEntries = false;
    bool m_bUseCache = false;
    bool m_bLoadNotCooked = false;
    // Cleared by a tool that only writes data: its references keep their names and nothing is
    // loaded through them (such a process has no resource libraries, and the archives it writes
    // may not exist yet), so asking for a resource answers the placeholder without a word.
    bool m_bResolveReferences = true;
};

qCResourceDatabase& GetResourceDatabase();

// ---- roots (set once at start-up by SetUpResourceRoots)

// The resource root, ending with a backslash; empty until set.
const qCTString<>& GetResourceRoot();
// The folder "CommonResources" beside the resource root.
const qCTString<>& GetCommonRoot();
bool HasResourceRoot();
// Whether the root holds the other product line's root folder name ("Vantor1Resources" or
// "Vantor3Resources"): a few older stored forms of its data differ.
bool IsOtherProductLineRoot(const qCTString<>& root);

// The text after the first "-ord=", computed once per process; else the application's default
// root folder name ("" without a resource application).
const qCTString<>& GetResourceRootName();
// The first existing candidate of: exe folder + name, working folder + name, exe folder +
// "..\..\", "..\..\..\", "..\..\..\..\" + name (each normalised); the last one when none exists.
qCTString<> FindResourceRootFolder(const qCTStringRef<>& name);
// Root search, roots, default archive name, flags, then the override switches.
void SetUpResourceRoots(const qCTStringRef<>& rootName);
// Sets the roots directly (tools and tests); the common root follows.
void SetResourceRoots(const qCTStringRef<>& root);
// Appends one pair per valid "-override@A@B" argument.
void ParseOverrideSwitches();
// The "-override@" rule for one argument; false when it is ignored.
bool ParseOverrideSwitch(const char* argument, qCTString<>& outOverriding, qCTString<>& outOverridden);

// ---- build and teardown

// Reads the switches and settings (engineSettings may be null: no file), then builds from the
// list or the folders. True when an archive was set up, the list read or cooked entries found.
bool OpenResourceDatabase(const qCIniFile* engineSettings);
bool OpenResourceDatabase(const qCIniFile& engineSettings);
void CloseResourceDatabase();
// The build steps on their own.
bool BuildDatabaseFromList(const qCTStringRef<>& listPath);
bool BuildDatabaseFromFolders();
bool RegisterCookedFiles();

// ---- archives

qCArchive* GetDefaultArchive();
qCArchive* CreateArchive(const qCTStringRef<>& name, bool atFolder);
// ">DEFARCHIVE" gives the default archive; else the first archive of that name (any case),
// following redirects when asked. Null when none.
qCArchive* FindArchive(const qCTStringRef<>& name, bool followOverrides);
bool IsListedArchiveName(const qCTStringRef<>& name);
bool IsDefaultArchiveName(const qCTStringRef<>& name);

// ---- lookups

qSResourceDbEntry* FindEntryForReference(const qCTStringRef<>& folder, const qCTStringRef<>& file);
qSResourceDbEntry* FindEntryByFullPath(const qCTStringRef<>& path);
qSResourceDbEntry* FindEntryBySuffix(const qCTStringRef<>& tail);

class qCResourceRef;
// The last folder and file name of filePath, then the file name alone, in the archive.
bool FindResourceByFileName(const qCTStringRef<>& archiveName, const qCTStringRef<>& filePath, qCResourceRef& out,
                            const qCTStringRef<>& prefix);
// The folder of base's file, then each parent up to the archive: fileName, then subFolder\fileName.
bool FindFileNearResource(const qCResourceRef& base, const qCTStringRef<>& fileName, const qCTStringRef<>& subFolder,
                          qCResourceRef& out);

// ---- paths

// Archive names and relative paths compare this way: A to Z folded, nothing else.
bool EqualsIgnoringCase(const qCTStringRef<>& a, const qCTStringRef<>& b);

// The path on disk of a reference (empty when the reference would leave the resource folders).
void GetResourceFullPath(const qCTStringRef<>& folder, const qCTStringRef<>& file, qCTString<>& out);
// The same with the entry's read path: the file a reader opens as it is, in cache mode too.
void GetResourceReadPath(const qCTStringRef<>& folder, const qCTStringRef<>& file, qCTString<>& out);
// A folder and file name that stay inside their archive: no ".." component, no leading
// separator, no drive colon (in either part).
bool IsSafeResourcePath(const qCTStringRef<>& folder, const qCTStringRef<>& file);
// Inside the resource root, the common root or a folder of an archive (normalised, case ignored).
bool IsInsideResourceFolders(const qCTStringRef<>& fullPath);

qCTString<> GetCookingPlatformsIniPath();
qCTString<> GetUsedRscCachePath();
void BuildCookedPath(const qCArchive& archive, const qCTStringRef<>& relativePath, const qCTStringRef<>& cookFolder,
                     qCTString<>& out);
void CookedNameToResourcePath(qCTString<>& name);
