/*
 * Turns the files of the resource archives into cooked copies below "_Cooking" and can list them
 * in UsedRscList.ot. CookResourceRoot drives the work: it rebuilds the database from the folders,
 * pairs each class that loads cooked copies with a cooker, then gathers import settings for each
 * entry, builds a job, claims the job's output path and cooks what is out of date. A job points to
 * its entry, settings and platform name without owning them, so they must outlive it. Whether a
 * copy is current is judged by file times alone. The platform name is shared by all jobs.
 */
#include "resources/ResourceCooker.h"

#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "kernel/text/AsciiCase.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "resources/Resource.h"
#include "platform/FileSystem.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceImport.h"
#include "resources/ResourceMaintenance.h"
#include "serialisation/ObjectBinary.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
// Values of the import settings are at most this long.
constexpr u32 kImportValueMax = 1024;

// Built on first use, so it does not depend on the order of static initialisation. Jobs keep a
// pointer to this string, so a later SetCookingPlatform shows through in jobs already made.
qCTString<>& CookingPlatform()
{
    static qCTString<> s_Platform("Editor"_qs);
    return s_Platform;
}

// The class name without its two-letter prefix.
qCTStringRef<> ShortClassName(const qIMetaClass& meta)
{
    // "qCMesh" gives "Mesh"; a name of two characters or fewer gives an empty result. The result
    // points into the class's own name and holds no copy.
    const qCTString<>& name = meta.GetName();
    return name.GetLength() > 2 ? qCTStringRef<>(name.GetData() + 2, name.GetLength() - 2) : qCTStringRef<>();
}

bool ReadIniValue(const qCIniFile& ini, const qChar* section, const qChar* key, qCTString<>& out)
{
    qChar buffer[kImportValueMax + 2];
    // When the key cannot be read, out keeps its former value.
    if (!ini.ReadRaw(section, key, buffer, sizeof buffer))
        return false;
    out = buffer;
    return true;
}

// A path that is absent or cannot be opened is passed over silently, so callers can offer every
// candidate path without testing it first.
void AddIniIfExists(qCIniFileList& list, const qCTStringRef<>& path)
{
    qCIniFile ini;
    if (IsRegularFile(qCFilePath(path)) && ini.Open(path))
        list.m_Files.Append(ini);
}

// The later of the output's time and the newest settings file's time.
i64 LatestSettingsTime(const qCIniFileList& settings)
{
    // The output's own time takes no part here; IsUpToDate compares it with this result. An empty
    // list, or one whose files have no readable time, gives 0.
    i64 latest = 0;
    for (const qCIniFile& ini : settings.m_Files)
    {
        i64 t = 0;
        if (GetCookFileTime(ini.GetFileName(), t))
            latest = std::max(latest, t);
    }
    return latest;
}

// The parent folder of a folder path ending with "\" (with its "\"), or empty.
qCTString<> ParentFolder(const qCTString<>& folder)
{
    // For "C:\Data\Tex\" the last "\" is dropped before the search, which then finds index 7 and
    // keeps 8 characters: "C:\Data\". For "C:\" no "\" is left to find, and the empty result ends
    // the caller's walk upwards.
    if (folder.GetLength() < 2)
        return qCTString<>();
    const qCTStringRef<> inner(folder.GetData(), folder.GetLength() - 1);
    const i32 slash = inner.LastIndexOf('\\');
    if (slash < 0)
        return qCTString<>();
    return qCTString<>(qCTStringRef<>(folder.GetData(), u32(slash) + 1));
}
} // namespace

const qCTString<>& GetCookingPlatform()
{
    return CookingPlatform();
}

void SetCookingPlatform(const qCTStringRef<>& name)
{
    CookingPlatform().Assign(name);
}

// ---------------------------------------------------------------------------------------------
// File times and settings

bool GetCookFileTime(const qCTStringRef<>& path, i64& outNanoseconds)
{
    const std::string posix = ToPosixPath(qCFilePath(path));
    qSPlatformFileInfo info;
    // A folder or a missing file has no cook time; outNanoseconds is not written in that case.
    if (posix.empty() || !GetPlatformFileInfo(posix.c_str(), info) || !info.m_bRegular)
        return false;
    // Creation time counts: a file copied in with an old modification time is still new here.
    i64 birth = 0;
    outNanoseconds = info.m_iModificationNanoseconds;
    if (GetPlatformFileBirthTimeNanoseconds(posix.c_str(), birth))
        outNanoseconds = std::max(outNanoseconds, birth);
    return true;
}

// Files are added from the most specific to the most general: the resource's own, then one per
// folder going up, then the resource root's. For "D:\Res\Tex\a.png" and platform "Editor" the
// first two candidates are "D:\Res\Tex\a.png_Editor.ini" and "D:\Res\Tex\qImport_Editor.ini"; with
// an empty platform they are "a.png.ini" and "qImport.ini" in the same folder.
void CollectImportSettings(const qSResourceDbEntry& entry, qCIniFileList& list, const qCTStringRef<>& platform)
{
    qCTString<> name("qImport"_qs);
    qCTString<> own(entry.m_sFullPath);
    if (!platform.IsEmpty())
    {
        name.AppendChar('_');
        name.Append(platform);
        own.AppendChar('_');
        own.Append(platform);
    }
    name.Append(".ini"_qs);
    own.Append(".ini"_qs);
    if (!entry.m_sFullPath.IsEmpty())
        AddIniIfExists(list, own);

    const i32 slash = entry.m_sFullPath.LastIndexOf('\\');
    qCTString<> folder;
    if (slash >= 0)
        folder.Assign(qCTStringRef<>(entry.m_sFullPath.GetData(), u32(slash) + 1));
    while (!folder.IsEmpty())
    {
        AddIniIfExists(list, folder + name);
        bool archiveFolder = false;
        if (entry.m_pArchive)
            for (const qCTString<>& recorded : entry.m_pArchive->GetFolders())
                archiveFolder = archiveFolder || EqualsIgnoringCase(recorded, folder);
        // The archive's folder is the last one looked at, its own settings having been added
        // above. An entry without an archive walks on until no parent is left.
        if (archiveFolder)
            break;
        folder = ParentFolder(folder);
    }
    AddIniIfExists(list, GetResourceRoot() + name);
}

void CollectAllImportSettings(const qSResourceDbEntry& entry, qCIniFileList& list)
{
    // The platform's files go in ahead of the general ones. Both sets land in one list, so a
    // change to either makes a cooked copy stale.
    CollectImportSettings(entry, list, GetCookingPlatform());
    CollectImportSettings(entry, list, qCTStringRef<>());
}

// ---------------------------------------------------------------------------------------------
// Jobs

void MakeCookJob(qSCookJob& job, const qIMetaClass& resourceClass, qSResourceDbEntry& entry,
                 const qCTStringRef<>& extension, const qCTStringRef<>& cookFolder, qCIniFileList* importSettings)
{
    // State from an earlier use is dropped first. With an empty cookFolder the job holds just its
    // entry, and its output path stays empty, which qCObjectResourceCooker::Cook refuses.
    job = qSCookJob();
    job.m_pEntry = &entry;
    if (cookFolder.IsEmpty())
        return;
    job.m_sCookFolder.Assign(cookFolder);
    // Borrowed, not copied: IsJobUpToDate and GetReferenceTime read the settings through this
    // pointer later.
    job.m_pImportSettings = importSettings;
    job.m_pPlatform = &GetCookingPlatform();
    // A cooked path recorded in the entry wins when it contains the extension. Otherwise the path
    // is built from the archive, ending for example in ".Mesh.gen" for a class "qCMesh". Without
    // either, the output path stays empty.
    if (!entry.m_sCookedPath.IsEmpty() && entry.m_sCookedPath.IndexOf(extension) >= 0)
        entry.GetCookedPath(resourceClass, job.m_sOutputPath);
    else if (entry.m_pArchive)
    {
        BuildCookedPath(*entry.m_pArchive, entry.GetRelativePath(), cookFolder, job.m_sOutputPath);
        job.m_sOutputPath.AppendChar('.');
        job.m_sOutputPath.Append(ShortClassName(resourceClass));
        job.m_sOutputPath.Append(extension);
    }
    qCTString<> folder(cookFolder);
    // "..\" has to go before the single "\", or its dots would remain in the name. "..\Out\PC"
    // becomes "Out\PC" and then "OutPC", so the temporary folder is "_Temp\OutPC\" below the root.
    folder.ReplaceAll("..\\"_qs, qCTStringRef<>());
    folder.ReplaceAll("\\"_qs, qCTStringRef<>());
    job.m_sTempFolder.AssignConcat2(GetResourceRoot(), "_Temp\\"_qs);
    job.m_sTempFolder.Append(folder);
    job.m_sTempFolder.AppendChar('\\');
}

bool qSCookJob::MakeTempPath(qCTString<>& path, const qCTStringRef<>& suffix, int index) const
{
    path.Clear();
    // A failed creation is accepted when the folder is there anyway. On a real failure path stays
    // empty.
    if (!CreateFolderWithParents(qCFilePath(m_sTempFolder), false) && !FolderExists(qCFilePath(m_sTempFolder)))
    {
        qLogError("Cook: the temporary folder %s cannot be made", m_sTempFolder.CStr());
        return false;
    }
    qCTString<> name;
    const qCTString<> archive(m_pEntry && m_pEntry->m_pArchive ? m_pEntry->m_pArchive->GetName() : qCTString<>());
    const qCTString<> relative(m_pEntry ? m_pEntry->GetRelativePath() : qCTString<>());
    // The index keeps several temporary files of one job apart. Archive "Base", relative path
    // "Tex\a.png", index 2 and suffix ".tmp" give "Base_Tex_a.png_2.tmp"; replacing "\" keeps the
    // file directly in the temporary folder. The file itself is not created here.
    FormatText(name, "{0}_{1}_{2}", archive, relative, index);
    name.ReplaceChar('\\', '_');
    path.AssignConcat2(m_sTempFolder, name);
    path.Append(suffix);
    return true;
}

void qSCookJob::AddOutput(const qCResourceRef& reference, void* tag)
{
    // Without an output list the call does nothing, so a cooker may report its outputs
    // unconditionally.
    if (!m_pOutputs)
        return;
    qSCookOutput* output = m_pOutputs->AppendDefault();
    output->m_oRef = reference;
    output->m_pTag = tag;
}

// ---------------------------------------------------------------------------------------------
// Cookers

bool qIResourceCooker::ChooseCookedExtension(const char* platform, const qCResourceRef& resource,
                                             const qCIniFileList& importSettings, qCTString<>& extension) const
{
    // The import settings are asked first, under the platform and then under "Default"; after them
    // the platforms file, in the same order. ".gen" remains when none of them names the class.
    extension.Assign(".gen"_qs);
    const char* className = m_pResourceClass ? m_pResourceClass->GetName().CStr() : "";
    qCTString<> value;
    if (importSettings.GetString(platform, className, value) || importSettings.GetString("Default", className, value))
        extension = value;
    else
    {
        qCIniFile platforms;
        if (!platforms.Open(GetCookingPlatformsIniPath()))
            return true;
        qCTString<> genKey{qCTStringRef<>(className)};
        genKey.Append("_gen"_qs);
        qCTString<> list;
        // The key "<class>_gen" lists resources that keep ".gen" whatever the class-wide key says,
        // which is why it is read before that key. An item must equal the folder, "\" and the name
        // together.
        if (ReadIniValue(platforms, platform, genKey.CStr(), list) && !list.IsEmpty())
        {
            qCTString<> wanted(resource.GetFolder());
            wanted.AppendChar('\\');
            wanted.Append(resource.GetName());
            qCTVector<qCTString<>> items;
            list.Split(',', items, false);
            for (const qCTString<>& item : items)
                if (item == wanted)
                    return true;
        }
        if (ReadIniValue(platforms, platform, className, value) || ReadIniValue(platforms, "Default", className, value))
            extension = value;
    }
    // A value taken from a settings file is checked here as well, so false means that the chosen
    // extension is not usable as a generic one.
    return extension.IndexOf('.') >= 0 && IsGenericExtension(extension);
}

bool qIResourceCooker::IsUpToDate(const qCTStringRef<>& source, const qCTStringRef<>& output,
                                  const qCIniFileList& importSettings) const
{
    i64 sourceTime = 0, outputTime = 0;
    // A missing source also counts as out of date, so the cook is attempted and its failure gets
    // counted instead of being passed over.
    if (!GetCookFileTime(source, sourceTime) || !GetCookFileTime(output, outputTime))
        return false;
    // Equal times count as current. With the source at 100 and the newest settings file at 150, an
    // output at 120 is cooked again and one at 150 is kept.
    return outputTime >= sourceTime && outputTime >= LatestSettingsTime(importSettings);
}

i64 qSCookJob::GetReferenceTime() const
{
    return m_pImportSettings ? LatestSettingsTime(*m_pImportSettings) : 0;
}

bool qIResourceCooker::IsJobUpToDate(const qSCookJob& job) const
{
    if (!job.m_pEntry)
        return false;
    // IsUpToDate takes its settings by reference, so a job without any needs this empty list; its
    // latest time of 0 leaves the source to decide.
    static const qCIniFileList s_NoSettings;
    return IsUpToDate(job.m_pEntry->m_sFullPath, job.m_sOutputPath,
                      job.m_pImportSettings ? *job.m_pImportSettings : s_NoSettings);
}

namespace
{
// The folder of a cooked copy, made with its parents when missing.
bool MakeOutputFolder(const qCTString<>& output)
{
    const i32 slash = output.LastIndexOf('\\');
    const qCTString<> folder(qCTStringRef<>(output.GetData(), u32(slash + 1)));
    return FolderExists(qCFilePath(folder)) || CreateFolderWithParents(qCFilePath(folder), false);
}
} // namespace

bool CopyFileForCook(const qCTStringRef<>& source, const qCTStringRef<>& output)
{
    if (!IsRegularFile(qCFilePath(source)))
        return false;
    const qCFilePath target(output);
    // A read-only copy left by an earlier cook would block the overwrite, so the attribute is
    // cleared first.
    if (FileExists(target) && IsReadOnly(target) && !ClearReadOnly(target))
    {
        qLogError("Cook: %s is read-only and cannot be made writable", qCTString<>(output).CStr());
        return false;
    }
    if (!CopyFile(qCFilePath(source), target, true))
    {
        qLogError("Cook: %s cannot be copied to %s", qCTString<>(source).CStr(), qCTString<>(output).CStr());
        return false;
    }
    // The copy needs a fresh time: one still carrying the source's time would be older than a
    // settings file changed since, and IsUpToDate would ask for it again on every run.
    return TouchFile(target);
}

bool CopyJobSource(const qSCookJob& job)
{
    // The source is tested before the output's folder is made: a cook without one writes nothing.
    return job.m_pEntry && IsRegularFile(qCFilePath(job.m_pEntry->m_sFullPath)) &&
           MakeOutputFolder(job.m_sOutputPath) && CopyFileForCook(job.m_pEntry->m_sFullPath, job.m_sOutputPath);
}

bool qCCopyResourceCooker::Cook(qSCookJob& job)
{
    return CopyJobSource(job);
}

bool qCObjectResourceCooker::Cook(qSCookJob& job)
{
    if (!job.m_pEntry || job.m_sOutputPath.IsEmpty() || !m_pResourceClass)
        return false;
    qILibrary* library = FindLibrary(m_pResourceClass);
    if (!library)
        return false;
    // The resource exists for this cook alone: it is filled from the source, written out as an
    // object binary and destroyed below, whether or not the cook succeeded.
    qIResource* resource = library->CreateResource();
    if (!resource)
        return false;
    // Load takes no path, so the entry is what ties the new resource to its file.
    resource->m_pDatabaseEntry = job.m_pEntry;
    resource->m_uLoadFlags = 0;
    qCTVector<u8> bytes;
    // Load is called directly, not through LoadContent, which could read an existing cooked or
    // cached copy in place of the source. The base Load returns false, so a class that does not
    // override it cannot be cooked this way.
    bool cooked = resource->Load() && SaveObjectToBinaryBuffer(resource, bytes);
    if (!cooked)
        qLogError("Cook: %s cannot be loaded; no cooked copy is written", job.m_pEntry->m_sFullPath.CStr());
    else
    {
        const qCFilePath target(job.m_sOutputPath);
        // The copy is written whole beside its place and renamed over it.
        cooked = MakeOutputFolder(job.m_sOutputPath) &&
                 !(FileExists(target) && IsReadOnly(target) && !ClearReadOnly(target)) &&
                 WriteBinaryFile(target, bytes.GetData(), bytes.GetCount());
        if (!cooked)
            qLogError("Cook: the cooked copy %s cannot be written", job.m_sOutputPath.CStr());
    }
    resource->Reset();
    resource->SetOwner(nullptr);
    library->DestroyResource(resource);
    return cooked;
}

bool Contains(const qCTStringRef<>& text, const qCTStringRef<>& a)
{
    return text.IndexOfNoCase(a) >= 0;
}

bool ContainsBoth(const qCTStringRef<>& text, const qCTStringRef<>& a, const qCTStringRef<>& b)
{
    // The two matches may overlap: "abc" contains both "ab" and "bc".
    return Contains(text, a) && Contains(text, b);
}

// ---------------------------------------------------------------------------------------------
// Cooking a root

namespace
{
bool LoadsCookedCopies(qILibrary& library)
{
    // LoadsCookedCopy is a virtual method of the resource, not a property of its class, so an
    // instance must be made to ask it. A library that returns none is taken as not loading cooked
    // copies.
    qIResource* probe = library.CreateResource();
    if (!probe)
        return false;
    const bool cooked = probe->LoadsCookedCopy();
    probe->SetOwner(nullptr);
    library.DestroyResource(probe);
    return cooked;
}

// The cooked path below "_Cooking\" as the list of used resources records it.
void AppendListRecord(qCTString<>& list, const qSResourceDbEntry& entry, const qCTString<>& output)
{
    const qCTString<> prefix(GetResourceRoot() + "_Cooking\\"_qs);
    list.Append(entry.m_pArchive->GetName());
    list.Append("\r\n"_qs);
    list.Append(entry.GetRelativePath());
    list.Append("\r\n"_qs);
    // Cutting by the prefix length is valid because output has passed TakeOutputPath, which
    // requires that prefix. Each record is three lines: archive name, relative path and this
    // remainder.
    list.Append(qCTStringRef<>(output.GetData() + prefix.GetLength(), output.GetLength() - prefix.GetLength()));
    list.Append("\r\n"_qs);
}
} // namespace

namespace
{
// The output path of a job: inside the "_Cooking" folder, and no other entry's (two names can
// flatten to one: "A\\B!C" and "A\\B\\C"); false, reported, otherwise.
bool TakeOutputPath(const qCTString<>& output, const qSResourceDbEntry& entry, std::unordered_set<std::string>& taken)
{
    const qCTString<> prefix(GetResourceRoot() + "_Cooking\\"_qs);
    // The length test runs first so that the prefix comparison stays within the string. It also
    // refuses an empty path and one that names just the folder.
    if (output.GetLength() <= prefix.GetLength() ||
        !EqualsIgnoringCase(qCTStringRef<>(output.GetData(), prefix.GetLength()), prefix))
    {
        qLogError("Cook: the cooked copy of %s would leave the _Cooking folder", entry.m_sFullPath.CStr());
        return false;
    }
    // Lower case makes paths that differ only in case collide. The path stays claimed even if the
    // cook that follows fails.
    std::string key(output.CStr());
    for (char& c : key)
        c = char(ToLowerAscii(c));
    if (!taken.insert(key).second)
    {
        qLogError("Cook: the cooked copy of %s would be %s, which another resource's copy takes",
                  entry.m_sFullPath.CStr(), output.CStr());
        return false;
    }
    return true;
}

// A folder whose name a cooked class's files take is no file the scan lists: the cook would pass
// over it and leave its stale cooked copy in play. Each such folder is named; their count.
u32 ReportFoldersInSourcesPlace(const qCTStringRef<>& folder, const std::vector<const qCTString<>*>& filters)
{
    qCFileList subFolders;
    ListSubFoldersRecursive(qCFilePath(folder), subFolders);
    u32 found = 0;
    // A folder counts once, however many filters it matches.
    for (const qSFileListEntry& sub : subFolders)
        if (std::any_of(filters.begin(), filters.end(),
                        [&sub](const qCTString<>* filter) { return MatchesFilePatterns(sub.m_Name, *filter); }))
        {
            qLogError("Cook: %s is a folder, not a file: it cannot be cooked", sub.m_Path.CStr());
            ++found;
        }
    return found;
}

// Cooks the job unless it is up to date, counted in the report (done: cooked or copied).
bool RunCookJob(qIResourceCooker& cooker, qSCookJob& job, u32& done, qSCookReport& report)
{
    // The caller passes one of the report's own counters as done, so cooked and copied files are
    // told apart. An up-to-date job succeeds without adding to it.
    if (cooker.IsJobUpToDate(job))
        ++report.m_uUpToDate;
    else if (cooker.Cook(job))
        ++done;
    else
    {
        ++report.m_uFailed;
        return false;
    }
    return true;
}
} // namespace

// Once archives are found, a failure does not stop the run: the remaining entries are still
// cooked, and the result is false at the end. One run therefore reports as many problems as it
// can.
bool CookResourceRoot(bool writeList, qSCookReport& report, qTResourceCookerChoice chooseCooker)
{
    report = qSCookReport();
    // A fresh database of the folders alone; the root stays set afterwards.
    const qCTString<> root(GetResourceRoot());
    CloseResourceDatabase();
    SetResourceRoots(root);
    qCResourceDatabase& database = GetResourceDatabase();
    // With the cache off, LoadContent skips its cached-copy branch for as long as this database is
    // in use.
    database.m_bUseCache = false;
    database.m_bUseCookEntries = false;
    database.m_bLoadNotCooked = true;
    if (!BuildDatabaseFromFolders())
    {
        qLogError("Cook: no archive found in %s", GetResourceRoot().CStr());
        return false;
    }
    // The classes that load cooked copies, each with its cooker.
    struct SCookedClass
    {
        const qIMetaClass* m_pMeta;
        const qCTString<>* m_pFilter;
        qIResourceCooker* m_pCooker;
    };
    // Owns the cookers made here, while SCookedClass holds plain pointers to them. Each is
    // allocated separately, so its address survives the vector's growth. Cookers returned by
    // chooseCooker are not owned.
    std::vector<std::unique_ptr<qCObjectResourceCooker>> objectCookers;
    std::vector<SCookedClass> classes;
    for (qILibrary* library : GetLibraries())
    {
        qIMetaClass* meta = library->GetResourceMetaClass();
        const qCTString<>* filter = meta ? GetFileFilter(*meta) : nullptr;
        if (!meta || !filter || !LoadsCookedCopies(*library))
            continue;
        qIResourceCooker* cooker = chooseCooker ? chooseCooker(*meta) : nullptr;
        if (!cooker)
        {
            objectCookers.push_back(std::make_unique<qCObjectResourceCooker>(meta));
            cooker = objectCookers.back().get();
        }
        classes.push_back({meta, filter, cooker});
    }
    // In cache mode no folder is read: every file of the archives needs a copy of its own below
    // "_Cooking" (the file as it is, for the classes that read their file and for the files read
    // beside them), and a record, the cooked copy's when its class loads one.
    qCCopyResourceCooker copier;
    // One set serves all archives, and both the cooked and the plain copies, so a clash between
    // any two of them is found.
    std::unordered_set<std::string> taken;
    qCTString<> list;
    bool ok = true;
    std::vector<const qCTString<>*> filters;
    for (const SCookedClass& cooked : classes)
        filters.push_back(cooked.m_pFilter);
    for (qCArchive* archive : database.m_lArchives)
        for (const qCTString<>& folder : archive->GetFolders())
            if (const u32 folders = ReportFoldersInSourcesPlace(folder, filters))
            {
                report.m_uFailed += folders;
                ok = false;
            }
    for (qCArchive* archive : database.m_lArchives)
        for (qSResourceDbEntry* entry : archive->GetEntries())
        {
            if (entry->m_sFullPath.IsEmpty())
                continue;
            qCIniFileList settings;
            CollectAllImportSettings(*entry, settings);
            qCTString<> recorded;
            bool cookedAll = true;
            for (const SCookedClass& cooked : classes)
            {
                // A file may match several classes and is then cooked once for each. The first
                // copy that succeeds or is already current, in library order, becomes the recorded
                // one.
                if (!MatchesFilePatterns(entry->GetRelativePath(), *cooked.m_pFilter))
                    continue;
                qSCookJob job;
                MakeCookJob(job, *cooked.m_pMeta, *entry, ".gen"_qs, "_Cooking"_qs, &settings);
                // The path is claimed before the job runs, so a second job with the same output is
                // refused before it can overwrite the first one's copy.
                if (!TakeOutputPath(job.m_sOutputPath, *entry, taken))
                    ++report.m_uFailed;
                else if (RunCookJob(*cooked.m_pCooker, job, report.m_uCooked, report))
                {
                    if (recorded.IsEmpty())
                        recorded = job.m_sOutputPath;
                    continue;
                }
                cookedAll = false;
            }
            // A file whose cook failed has no record: the cache has nothing to load for it.
            ok = ok && cookedAll;
            if (!writeList || !cookedAll)
                continue;
            qSCookJob copy;
            MakeCookJob(copy, *qIResource::GetStaticMetaClass(), *entry, ".gen"_qs, "_Cooking"_qs, &settings);
            // Replaces the output path MakeCookJob has just set, which is the entry's recorded
            // cooked path or a name ending in ".Resource.gen", because the plain copy carries
            // neither class name nor extension.
            BuildCookedPath(*archive, entry->GetRelativePath(), "_Cooking"_qs, copy.m_sOutputPath);
            const bool placed = TakeOutputPath(copy.m_sOutputPath, *entry, taken);
            if (!placed || !RunCookJob(copier, copy, report.m_uCopied, report))
            {
                qLogError("Cook: %s has no copy below _Cooking: it cannot be listed for the resource cache",
                          entry->m_sFullPath.CStr());
                // RunCookJob has already counted a failed copy, so only a refused path is added
                // here.
                report.m_uFailed += placed ? 0 : 1;
                ok = false;
                continue;
            }
            // No class cooked this file, so its record points to the plain copy.
            if (recorded.IsEmpty())
                recorded = copy.m_sOutputPath;
            AppendListRecord(list, *entry, recorded);
        }
    if (writeList)
    {
        // Written with what could be listed; the failures above are reported and fail the cook.
        const qCTString<> path(GetResourceRoot() + "UsedRscList.ot"_qs);
        if (!WriteTextFile(qCFilePath(path), list))
        {
            qLogError("Cook: %s cannot be written", path.CStr());
            ok = false;
        }
    }
    // The database built for the cook is closed with its special flags, and the root is set again
    // from the copy taken at the start.
    CloseResourceDatabase();
    SetResourceRoots(root);
    return ok;
}
