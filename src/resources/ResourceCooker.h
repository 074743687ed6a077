// Cooking: a resource's source file turned into the form the program loads, kept below the
// resource root's "_Cooking" folder where the loader looks for it. A cooker chooses the cooked
// extension (import settings files, then "qCookingPlatforms.ini"), tells whether a cooked copy is
// up to date from file times, and cooks one job. The import settings files ("qImport.ini",
// "qImport_<platform>.ini" and per-file "<file>.ini") are collected from the resource's folder up
// to its archive, most specific first.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/files/IniFile.h"
#include "kernel/text/String.h"
#include "resources/ResourceRef.h"

class qIMetaClass;
struct qSResourceDbEntry;

// The platform cooking is for: "Editor" until set.
const qCTString<>& GetCookingPlatform();
void SetCookingPlatform(const qCTStringRef<>& name);

// A file of the cook besides the cooked copy.
struct qSCookOutput
{
    qCResourceRef m_oRef;
    void* m_pTag = nullptr;
};
template <>
struct qSIsRelocatable<qSCookOutput> : std::true_type
{
};

// One resource to cook. The settings and outputs lists belong to the caller.
struct qSCookJob
{
    qSResourceDbEntry* m_pEntry = nullptr;
    qCTString<> m_sOutputPath;
    qCTString<> m_sCookFolder;
    // Root + "_Temp\" + the cook folder without its "..\" and "\" + "\".
    qCTString<> m_sTempFolder;
    qCIniFileList* m_pImportSettings = nullptr;
    qCTVector<qSCookOutput>* m_pOutputs = nullptr;
    const qCTString<>* m_pPlatform = nullptr;

    // The latest time among the import settings files (nanoseconds, as GetCookFileTime gives; 0
    // without any): a cooked file older than it is cooked again.
    i64 GetReferenceTime() const;

    // Creates the temporary folder; path = it + "archive_relative_index" ("\" made "_") + suffix.
    // False when the folder cannot be made.
    bool MakeTempPath(qCTString<>& path, const qCTStringRef<>& suffix, int index) const;
    // Needs an outputs list.
    void AddOutput(const qCResourceRef& reference, void* tag);
};

class qIResourceCooker
{
public:
    explicit qIResourceCooker(const qIMetaClass* resourceClass = nullptr) : m_pResourceClass(resourceClass) {}
    virtual ~qIResourceCooker() = default;

    virtual const qIMetaClass* GetResourceClass() const { return m_pResourceClass; }
    // The cooked extension of resource on platform; true when it is the generic ".gen".
    virtual bool ChooseCookedExtension(const char* platform, const qCResourceRef& resource,
                                       const qCIniFileList& importSettings, qCTString<>& extension) const;
    virtual bool CanCook() const { return true; }
    virtual bool IsGenericExtension(const qCTStringRef<>& extension) const { return extension == ".gen"_qs; }
    // The job's source, output and settings (false when source or output is missing).
    virtual bool IsJobUpToDate(const qSCookJob& job) const;
    // Output no older than the source and than every settings file.
    virtual bool IsUpToDate(const qCTStringRef<>& source, const qCTStringRef<>& output,
                            const qCIniFileList& importSettings) const;
    virtual bool Cook(qSCookJob& job) = 0;
    virtual void BeginCooking() {}
    virtual void EndCooking() {}
    virtual bool CooksInBackground() const { return false; }

    void SetResourceClass(const qIMetaClass* resourceClass) { m_pResourceClass = resourceClass; }

protected:
    const qIMetaClass* m_pResourceClass;
};

// Copies the source file to the output path.
class qCCopyResourceCooker : public qIResourceCooker
{
public:
    using qIResourceCooker::qIResourceCooker;
    bool Cook(qSCookJob& job) override;
};

// For types that are never cooked: always up to date, cooking does nothing.
class qCNullResourceCooker : public qIResourceCooker
{
public:
    using qIResourceCooker::qIResourceCooker;
    bool IsJobUpToDate(const qSCookJob&) const override { return true; }
    bool Cook(qSCookJob&) override { return true; }
};

// Cooks a resource by creating it for its entry (cooked copy not asked for), loading it from its
// file and storing it as object binary at the output path, replaced whole. A failed load writes
// nothing and is reported.
class qCObjectResourceCooker : public qIResourceCooker
{
public:
    using qIResourceCooker::qIResourceCooker;
    bool Cook(qSCookJob& job) override;
};

// The later of the file's modification and creation times (nanoseconds since 1970: a source edited
// in the same second as its cook is still newer); false when it is missing.
bool GetCookFileTime(const qCTStringRef<>& path, i64& outNanoseconds);

// Import settings of the entry for platform (empty: the files for every platform), appended most
// specific first; the second form adds the current platform's, then the general ones.
void CollectImportSettings(const qSResourceDbEntry& entry, qCIniFileList& list, const qCTStringRef<>& platform);
void CollectAllImportSettings(const qSResourceDbEntry& entry, qCIniFileList& list);

// With an empty cook folder only the entry is set.
void MakeCookJob(qSCookJob& job, const qIMetaClass& resourceClass, qSResourceDbEntry& entry,
                 const qCTStringRef<>& extension, const qCTStringRef<>& cookFolder, qCIniFileList* importSettings);

// Copies source over output (a read-only output made writable first) and stamps output with the
// current time; false when source is missing or output cannot be written.
bool CopyFileForCook(const qCTStringRef<>& source, const qCTStringRef<>& output);
bool CopyJobSource(const qSCookJob& job);

// Case-insensitive substring tests on option texts.
bool Contains(const qCTStringRef<>& text, const qCTStringRef<>& a);
bool ContainsBoth(const qCTStringRef<>& text, const qCTStringRef<>& a, const qCTStringRef<>& b);

// ---- the project's cook of a resource root

struct qSCookReport
{
    u32 m_uCooked = 0;
    // Files copied as they are for the resource cache (with a list only).
    u32 m_uCopied = 0;
    u32 m_uUpToDate = 0;
    u32 m_uFailed = 0;
};

// The cooker of a resource class that loads cooked copies, for classes whose cooked copy is not
// the object loaded from its file (textures cook their images); null: the object cooker.
using qTResourceCookerChoice = qIResourceCooker* (*)(const qIMetaClass& resourceClass);

// Cooks every entry of each registered resource class that loads cooked copies (entries chosen by
// the class's file filter) from the database built from the root's folders. With writeList, for
// cache mode, every file of the archives also gets a copy as it is below "_Cooking" (the path
// BuildCookedPath gives, no suffix) and a record in "UsedRscList.ot": its cooked copy's when its
// class loads one, else that copy's. A file that could not be cooked or copied has no record (it is
// named, and the cook fails). The libraries must be registered and the root set; the database is
// closed afterwards, the root kept. False when something failed (each failure is reported).
bool CookResourceRoot(bool writeList, qSCookReport& report, qTResourceCookerChoice chooseCooker = nullptr);
