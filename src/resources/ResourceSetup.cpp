// resources/ResourceDatabase.h: the roots at start-up, the override switches, and the build of the
// database from the list of used resources or from the folders.
#include "resources/ResourceDatabase.h"

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Engine.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "resources/GlobalResourceRef.h"
#include "resources/Library.h"
#include "resources/UsedResourceList.h"

#include <cstdio>
#include <cstring>

namespace
{
bool HasSwitch(const char* name)
{
    return HasCommandLineSwitch(qSApplicationArgs::GetInstance(), name);
}

// An ini value read as "%d" reads it; false (out unchanged) when the key is missing or holds no
// number. A value that is there but no number is reported.
bool ReadIniInt(const qCIniFile* ini, const char* section, const char* key, i32& out)
{
    // A null or unopened file counts as a missing key, so callers can pass whatever settings they
    // have.
    if (!ini || !ini->IsOpen())
        return false;
    qCTString<> text;
    if (!ini->GetText(section, key, text))
        return false;
    int value = 0;
    // Reading stops at the first character that is no digit, so "12abc" gives 12 without a
    // warning, while "yes" is reported.
    if (std::sscanf(text.CStr(), "%d", &value) != 1)
    {
        qLogWarn("%s: [%s] %s=%s is not a number", ToPosixPath(ini->GetFileName()).c_str(), section, key, text.CStr());
        return false;
    }
    // Written only on success: callers put their default in out first and may ignore the result.
    out = value;
    return true;
}

qCArchive* FindArchiveByName(const qCTStringRef<>& name)
{
    return FindArchive(name, false);
}

void LinkOverrides()
{
    // Runs after each archive folder is set up. A pair stays unlinked until both of its archives
    // exist, and linking it again only stores the same pointers. For "-override@Mods@Base", Mods
    // gets Base as its fallback and Base gets Mods as its redirect.
    for (qSArchiveOverride& pair : GetResourceDatabase().m_vOverrides)
    {
        // An archive that overrides itself would send every lookup round in a circle.
        if (!pair.m_pOverriding || !pair.m_pOverridden || pair.m_pOverriding == pair.m_pOverridden)
            continue;
        pair.m_pOverriding->SetFallback(pair.m_pOverridden);
        pair.m_pOverridden->SetRedirect(pair.m_pOverriding);
    }
}

// The first pair naming the archive records it, as the overridden or else the overriding one.
void AttachToOverride(qCArchive* archive)
{
    // The search stops at the first match. With "-override@A@B" followed by "-override@B@C",
    // archive B is recorded in the first pair only, and the second stays without its overriding
    // archive.
    for (qSArchiveOverride& pair : GetResourceDatabase().m_vOverrides)
    {
        if (EqualsIgnoringCase(pair.m_sOverridden, archive->GetName()))
        {
            pair.m_pOverridden = archive;
            return;
        }
        if (EqualsIgnoringCase(pair.m_sOverriding, archive->GetName()))
        {
            pair.m_pOverriding = archive;
            return;
        }
    }
}

// Folders an Archive.ini may include: the root's parent and below (the root, "CommonResources" and
// their neighbours), never a path that climbs further.
bool IsIncludableFolder(const qCTStringRef<>& normalFolder)
{
    // With the root "C:\Game\Data\" the parent is "C:\Game\", so "C:\Game\Shared\" can be included
    // and "C:\Other\" cannot.
    qCTString<> parent(GetResourceRoot());
    parent.Append("..\\"_qs);
    NormalisePath(parent, true);
    // A relative root can leave no parent to compare with, or one that itself climbs. The folder
    // must then pass the path test as a whole.
    if (parent.IsEmpty() || parent == "..\\"_qs || parent.IndexOf("..\\"_qs) == 0)
        return IsSafeResourcePath(qCTStringRef<>(), normalFolder);
    // The prefix is compared byte for byte, and what follows it must pass the path test too.
    return normalFolder.GetLength() >= parent.GetLength() &&
           std::memcmp(normalFolder.GetData(), parent.GetData(), parent.GetLength()) == 0 &&
           IsSafeResourcePath(qCTStringRef<>(), qCTStringRef<>(normalFolder.GetData() + parent.GetLength(),
                                                                normalFolder.GetLength() - parent.GetLength()));
}

void AddIncludedFolders(qCArchive* archive, const qCIniFile& ini)
{
    // Keys are read as Include0, Include1 and so on until one is missing, so a gap in the
    // numbering ends the list. A refused or absent folder does not: the next key is still read.
    for (u32 i = 0;; ++i)
    {
        char key[32];
        std::snprintf(key, sizeof key, "Include%u", i);
        qCTString<> value;
        if (!ini.GetText("Include", key, value))
            return;
        value.ReplaceChar('/', '\\');
        qCTString<> folder(GetResourceRoot());
        folder.Append(value);
        if (!folder.EndsWith('\\'))
            folder.AppendChar('\\');
        // Normalised before the test, so that ".." parts are resolved and the prefix comparison
        // sees the folder really meant.
        NormalisePath(folder, true);
        if (!IsIncludableFolder(folder))
        {
            qLogWarn("%s: [Include] %s=%s leaves the resource folders: not included", ToPosixPath(ini.GetFileName()).c_str(), key,
                     value.CStr());
            continue;
        }
        if (FolderExists(folder))
            archive->AddFolder(folder);
    }
}

void SetUpArchiveFolder(const qSFileListEntry& folderEntry)
{
    // The name on disk is kept whole for the path, while the archive is named without its "@":
    // "@Chars" becomes archive "Chars" with the folder "@Chars\" below the root.
    const qCTString<>& folderName = folderEntry.m_Name;
    const bool atFolder = !folderName.IsEmpty() && folderName[0] == '@';
    const qCTStringRef<> name = atFolder ? qCTStringRef<>(folderName.GetData() + 1, folderName.GetLength() - 1)
                                         : qCTStringRef<>(folderName);
    qCArchive* archive = IsDefaultArchiveName(name) ? GetDefaultArchive() : FindArchiveByName(name);
    if (!archive)
    {
        archive = CreateArchive(name, atFolder);
        AttachToOverride(archive);
    }
    // An archive that already has folders is left alone, so of "Chars" and "@Chars" the one listed
    // first provides the contents and the settings.
    if (!archive->GetFolders().IsEmpty())
        return;

    qCTString<> folder(GetResourceRoot());
    folder.Append(folderName);
    folder.AppendChar('\\');
    // Both settings are on unless Archive.ini says otherwise; a missing file, key or number leaves
    // them so.
    i32 watchUpdates = 1;
    i32 loadOnDemand = 1;
    qCIniFile ini;
    const bool hasIni = ini.Open(folder + "Archive.ini"_qs);
    if (hasIni)
    {
        ReadIniInt(&ini, "Updates", "WatchUpdates", watchUpdates);
        ReadIniInt(&ini, "Updates", "LoadOnDemand", loadOnDemand);
    }
    archive->SetFolder(folder);
    // The next two flags are opposites here: LoadOnDemand=0 clears m_bLoadOnDemand and sets
    // m_bLoaded.
    archive->m_bLoadOnDemand = loadOnDemand != 0;
    archive->m_bLoaded = loadOnDemand == 0;
    archive->m_bWatchUpdates = watchUpdates != 0;
    // The archive's own folder is added ahead of the included ones. It also makes the folder list
    // non-empty, which the early return above relies on.
    archive->AddFolder(archive->GetFolderPath());
    if (hasIni)
        AddIncludedFolders(archive, ini);
    LinkOverrides();
}

qCTString<>& StoredRootName()
{
    static qCTString<> s_Name;
    return s_Name;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Roots

const qCTString<>& GetResourceRootName()
{
    // Worked out on the first call only, so the arguments and the application object must be in
    // place by then. The "-ord=" switch wins over the application's folder; with neither, the name
    // stays empty.
    static const bool s_bComputed = [] {
        if (const char* value = FindArgumentValue(qSApplicationArgs::GetInstance(), "-ord="))
            StoredRootName().Assign(qCTStringRef<>(value));
        else if (auto* application = dynamic_cast<qCResourceApplication*>(qIApplication::GetInstance()))
            StoredRootName().Assign(application->GetResourceFolder());
        return true;
    }();
    (void)s_bComputed;
    return StoredRootName();
}

qCTString<> FindResourceRootFolder(const qCTStringRef<>& name)
{
    qCTString<> exeFolder;
    AppendExecutableFolder(exeFolder);
    qCTString<> workingFolder;
    // Without a working folder the executable's folder simply takes its place and is tried twice.
    if (!GetWorkingFolder(workingFolder))
        workingFolder = exeFolder;
    const qCTStringRef<> bases[] = {exeFolder, workingFolder, "..\\..\\"_qs, "..\\..\\..\\"_qs, "..\\..\\..\\..\\"_qs};
    qCTString<> candidate;
    // The first two bases stand alone and the last three are climbed from the executable's folder.
    // For "Data" and an executable in "C:\Game\Bin\x64\", the third try is "C:\Game\Data\".
    for (u32 i = 0; i < 5; ++i)
    {
        candidate.Clear();
        if (i >= 2)
            candidate.Append(exeFolder);
        candidate.Append(bases[i]);
        candidate.Append(name);
        NormalisePath(candidate, true);
        if (FolderExists(candidate))
            break;
    }
    // When no candidate exists the last one is returned, not an empty string; OpenResourceDatabase
    // tests the folder again and reports it by name.
    return candidate;
}

void SetUpResourceRoots(const qCTStringRef<>& rootName)
{
    SetResourceRoots(FindResourceRootFolder(rootName));
    qCArchive* defaultArchive = GetDefaultArchive();
    defaultArchive->SetName(">DEFARCHIVE"_qs);
    defaultArchive->m_bAtFolder = false;
    qCResourceDatabase& database = GetResourceDatabase();
    // Starting values until OpenResourceDatabase reads the settings. In cache mode that function
    // leaves the two cooking flags as they are set here.
    database.m_bUseCookEntries = false;
    database.m_bUseCache = false;
    database.m_bLoadNotCooked = true;
    // Set up once per run: a second set-up reads the switches afresh rather than doubling them.
    database.m_vOverrides.Clear();
    ParseOverrideSwitches();
}

bool ParseOverrideSwitch(const char* argument, qCTString<>& outOverriding, qCTString<>& outOverridden)
{
    static constexpr char kPrefix[] = "-override@";
    // sizeof counts the closing zero, so one is taken off to compare just the ten characters of
    // the prefix.
    if (!argument || std::strncmp(argument, kPrefix, sizeof kPrefix - 1) != 0)
        return false;
    const char* names = argument + sizeof kPrefix - 1;
    const char* at = std::strchr(names, '@');
    // Both names must be non-empty, so "-override@@Base" and "-override@Mods@" are refused. The
    // outputs are written only after this test.
    if (!at || at == names || at[1] == 0)
        return false;
    outOverriding.Assign(qCTStringRef<>(names, u32(at - names)));
    // Everything after the second "@" belongs to the overridden name: "-override@A@B@C" gives "A"
    // and "B@C".
    outOverridden.Assign(qCTStringRef<>(at + 1));
    return true;
}

void ParseOverrideSwitches()
{
    const qSApplicationArgs* args = qSApplicationArgs::GetInstance();
    if (!args)
        return;
    // Pairs are appended in argument order, which matters because AttachToOverride takes the first
    // match. They hold names only; the archive pointers are filled in as archives are created.
    for (u32 i = 0; i < args->m_uCount; ++i)
    {
        qSArchiveOverride pair;
        if (ParseOverrideSwitch(args->GetArgument(i), pair.m_sOverriding, pair.m_sOverridden))
            GetResourceDatabase().m_vOverrides.Append(pair);
    }
}

// ---------------------------------------------------------------------------------------------
// Build

bool OpenResourceDatabase(const qCIniFile& engineSettings)
{
    // Taking the address picks the pointer overload; passing the reference on would call this
    // function again.
    return OpenResourceDatabase(&engineSettings);
}

bool OpenResourceDatabase(const qCIniFile* engineSettings)
{
    // The "Resources" application settings section (none yet) is read here once it exists.
    qCResourceDatabase& database = GetResourceDatabase();
    // The cache is on by default, the ini value replaces that, and the switches replace the ini
    // value. "-usenocache" is tested last and wins when both are given.
    i32 useCache = 1;
    ReadIniInt(engineSettings, "Debug", "UseRscCache", useCache);
    bool cache = useCache != 0;
    if (HasSwitch("-usecache"))
        cache = true;
    if (HasSwitch("-usenocache"))
        cache = false;
    database.m_bUseCache = cache;
    if (!cache)
    {
        i32 loadCooking = 1;
        ReadIniInt(engineSettings, "Resource", "LoadCooking", loadCooking);
        // "-UseCookEntries" wins over "-UseNoCookEntries", and either one wins over the ini value.
        database.m_bUseCookEntries =
            HasSwitch("-UseCookEntries") || (!HasSwitch("-UseNoCookEntries") && loadCooking != 0);
        database.m_bLoadNotCooked = !HasSwitch("-DoNotLoadNotCooked");
    }
    const qCTString<>& root = GetResourceRoot();
    if (root.IsEmpty() || !FolderExists(root))
    {
        qLogError("Resource folder %s not found: no resources can be loaded", root.IsEmpty() ? "(none)" : ToPosixPath(root).c_str());
        return false;
    }
    if (cache)
        return BuildDatabaseFromList(root + "UsedRscList.ot"_qs);
    return BuildDatabaseFromFolders();
}

bool BuildDatabaseFromList(const qCTStringRef<>& listPath)
{
    // Copied because the log call below needs a zero-terminated string, which a view does not
    // promise.
    const qCTString<> path(listPath);
    qCTString<> text;
    if (!FileExists(path) || !ReadTextFile(path, text))
    {
        qLogError("%s cannot be read: the resource cache needs it (run with -usenocache, or set UseRscCache=0 in "
                  "[Debug] of EngineSettings.ini, to use the resource folders)",
                  path.CStr());
        return false;
    }
    qCTVector<qSUsedResourceRecord> records;
    ReadUsedResourceList(text, path, records);
    ApplyUsedResourceRecords(records);
    return true;
}

bool BuildDatabaseFromFolders()
{
    const qCTString<>& root = GetResourceRoot();
    if (!FolderExists(root))
        return false;
    // Becomes true once a folder has been set up or a cooked file registered, so a root with
    // neither answers false.
    bool result = false;
    if (GetResourceDatabase().m_bLoadNotCooked)
    {
        qCFileList folders;
        ListFolder(root, folders, "*"_qs, true, true);
        for (const qSFileListEntry& folder : folders)
        {
            // The cooked files are registered separately below. Any folder whose name begins with
            // these eight characters is passed over, and the length is tested first so that memcmp
            // stays inside the name.
            if (folder.m_Name.GetLength() >= 8 && std::memcmp(folder.m_Name.GetData(), "_Cooking", 8) == 0)
                continue;
            SetUpArchiveFolder(folder);
            result = true;
        }
    }
    // Done after the folders, so that archives set up from them are found by name and reused.
    if (GetResourceDatabase().m_bUseCookEntries && RegisterCookedFiles())
        result = true;
    return result;
}

bool RegisterCookedFiles()
{
    qCTString<> cooking(GetResourceRoot());
    cooking.Append("_Cooking\\"_qs);
    if (!FolderExists(cooking))
        return false;
    bool added = false;
    qCFileList subFolders;
    ListFolder(cooking, subFolders, "*"_qs, true, true);
    for (const qSFileListEntry& sub : subFolders)
    {
        const bool atFolder = !sub.m_Name.IsEmpty() && sub.m_Name[0] == '@';
        const qCTStringRef<> name = atFolder ? qCTStringRef<>(sub.m_Name.GetData() + 1, sub.m_Name.GetLength() - 1)
                                             : qCTStringRef<>(sub.m_Name);
        // Each folder below "_Cooking" stands for one archive and is named by the same "@" rule as
        // in SetUpArchiveFolder.
        qCArchive* archive = IsDefaultArchiveName(name) ? GetDefaultArchive() : FindArchiveByName(name);
        if (!archive)
        {
            archive = CreateArchive(name, atFolder);
            // An archive known only from cooked files still gets its place below the root as its
            // folder, not the one below "_Cooking".
            archive->SetFolder(GetResourceRoot() + sub.m_Name + "\\"_qs);
        }
        qCFileList files;
        ListFolderRecursive(sub.m_Path, files, "*"_qs, true);
        // File paths begin with the path of their sub-folder, so cutting this many characters
        // leaves the part inside the archive.
        const u32 cut = sub.m_Path.GetLength();
        for (const qSFileListEntry& file : files)
        {
            qCTString<> relative(qCTStringRef<>(file.m_Path.GetData() + cut, file.m_Path.GetLength() - cut));
            CookedNameToResourcePath(relative);
            if (relative.IsEmpty() || archive->FindEntry(relative))
                continue;
            relative.ReplaceChar(',', '\\');
            archive->AddEntry(qCTStringRef<>(), relative);
            added = true;
        }
    }
    return added;
}

// ---------------------------------------------------------------------------------------------
// Start and stop

namespace
{
void OpenResourceSystemCall(const qCIniFile& ini)
{
    // References get their classes before the libraries are attached to those classes.
    BindAllGlobalReferences();
    RegisterLibraries();
    // On failure only the log line is skipped; the bound references and registered libraries stay.
    if (!OpenResourceDatabase(ini))
        return;
    const qCResourceDatabase& database = GetResourceDatabase();
    qLogInfo("Resource database of %s: %s, %u archives", ToPosixPath(GetResourceRoot()).c_str(),
             database.m_bUseCache ? "UsedRscList.ot" : "folders", database.m_lArchives.GetCount());
}

// Engine teardown: the global references let go first, then every resource goes, then the
// archives and the roots.
void UnloadAllResourcesCall()
{
    // Global references can hold counts on resources, so they are released while the libraries
    // still have those resources.
    ReleaseAllGlobalReferences();
    UnloadAllResources();
    CloseResourceDatabase();
}

bool UsesResources()
{
    // No application object also answers no, and ResourceRootsHook then leaves the engine's calls
    // untouched.
    const qIApplication* application = qIApplication::GetInstance();
    return application && application->HasLevel(1);
}

// Chooses the roots and reads the overrides, when starting only; the engine start opens the
// database with its settings file and its teardown closes it.
void ResourceRootsHook(bool start)
{
    // Nothing is undone on the stop call; closing goes through the unload call installed below.
    if (!start || !UsesResources())
        return;
    SetUpResourceRoots(GetResourceRootName());
    // The current calls are copied, three are replaced and the set is handed back, so calls
    // installed by others survive.
    qSEngineServiceCalls calls = GetEngineServiceCalls();
    calls.m_pOpenResourceSystem = &OpenResourceSystemCall;
    calls.m_pDeleteUnreferencedResources = &DeleteUnusedResourcesOfAllLibraries;
    calls.m_pUnloadAllResources = &UnloadAllResourcesCall;
    SetEngineServiceCalls(&calls);
}

// Does nothing at start or stop; it only gives gResourceEmptyHook a function to carry.
void EmptyResourceHook(bool) {}

// Nothing else here calls ResourceRootsHook, so without this object the roots would not be chosen
// nor the engine calls installed.
qSInitHook gResourceRootsHook(&ResourceRootsHook, 9600);
// Places in the start order held for the resource system.
qSInitHook gResourcePlace1000(nullptr, 1000);
qSInitHook gResourcePlace601(nullptr, 601);
qSInitHook gResourcePlace600(nullptr, 600);
qSInitHook gResourcePlace0(nullptr, 0);
qSInitHook gResourceEmptyHook(&EmptyResourceHook, 600);
} // namespace
