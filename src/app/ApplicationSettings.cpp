/*
 * Keeps the process's settings sections in two parallel lists, reads and writes them as one
 * reflected object, and applies them to the engine at start. Loading always empties the lists
 * first, then reads the file and repairs entries whose ids and sections disagree. Whatever a load
 * leaves out can be filled in by AddDefaultSection, which makes a section through its meta class,
 * and ApplyAll then lets each section push its values. The lists own the sections, and
 * DeleteAllSections is the one place that frees them, so section pointers do not outlive a load or
 * a shutdown.
 */
#include "app/ApplicationSettings.h"

#include "app/Application.h"
#include "kernel/files/File.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

// Its destruction does not free the sections; the resource application's Shutdown does that
// through DeleteAllSections.
qCApplicationSettings qGlApplicationSettings;

// ---------------------------------------------------------------------------------------------
// Sections

bool qIApplicationSettingsSection::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    return SerializeTypedReference(s, m_poSettings, "m_poSettings") && s.SerializeString(m_sName, "m_sName");
}

// ---------------------------------------------------------------------------------------------
// The settings

bool qCApplicationSettings::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // The order of the two lists is part of the stored form. A failure in the second leaves the
    // first already filled, which is why LoadFrom clears both after a failed read.
    return SerializeVector(s, m_vuSectionIds) && SerializeVector(s, m_vpSections);
}

void qCApplicationSettings::AddSection(u32 typeId, qIApplicationSettingsSection* section)
{
    if (!section)
        return;
    section->m_poSettings = this;
    // Both lists grow together, which keeps them parallel. Duplicates are not checked: a second
    // section with the same id is kept, but FindSection goes on returning the first.
    m_vuSectionIds.Append(typeId);
    m_vpSections.Append(section);
}

qIApplicationSettingsSection* qCApplicationSettings::FindSection(u32 typeId) const
{
    u32 index = 0;
    // The second test covers lists of unequal length, as a file can produce before the repair.
    // With 3 ids and 2 sections, an id found at index 2 gives null instead of a read past the end.
    if (!m_vuSectionIds.IndexOf(typeId, index) || index >= m_vpSections.GetCount())
        return nullptr;
    return m_vpSections[index];
}

void qCApplicationSettings::DeleteAllSections()
{
    // Deleting a null pointer does nothing, so empty entries need no test. Each object must be
    // listed only once, though, or it would be freed twice.
    for (qIApplicationSettingsSection* section : m_vpSections)
        delete section;
    m_vpSections.Clear();
    m_vuSectionIds.Clear();
}

qIApplicationSettingsSection* qCApplicationSettings::AddDefaultSection(u32 typeId, const char* name)
{
    // An existing section wins and keeps its name and values, so a default never replaces what the
    // file supplied.
    if (qIApplicationSettingsSection* present = FindSection(typeId))
        return present;
    qIMetaClass* meta = FindMetaClassById(typeId, false);
    const qIMetaClass* sectionClass = qIApplicationSettingsSection::GetStaticMetaClass();
    // The kind test is what makes the static cast further down valid: an id that belongs to some
    // other class is refused before an object is made.
    if (!meta || !sectionClass || !meta->IsKindOf(sectionClass))
    {
        qLogError("Application settings: no settings section class has the type id 0x%08X", typeId);
        return nullptr;
    }
    void* instance = meta->CreateInstance();
    if (!instance)
        return nullptr; // reported by the meta class
    // The untyped pointer is read as a qIBase first, so the step down to the section class can
    // apply any offset between the two. This relies on CreateInstance returning the address of the
    // qIBase part.
    auto* section = static_cast<qIApplicationSettingsSection*>(static_cast<qIBase*>(instance));
    AddSection(typeId, section);
    if (name)
        section->m_sName.Assign(qCTStringRef<qChar>(name));
    else
        section->m_sName.Assign(meta->GetDisplayName());
    return section;
}

// The count is read again on each pass, so a section added while another applies is still reached
// in the same run.
void qCApplicationSettings::ApplyAll()
{
    // By index: a section may look others up while it applies.
    for (u32 i = 0; i < m_vpSections.GetCount(); ++i)
        if (m_vpSections[i])
            m_vpSections[i]->Apply();
}

qCTString<qChar> qCApplicationSettings::GetFilePath(bool binary)
{
    // No separator is added, so the root must end in one: "data/" gives
    // "data/ApplicationSettings.ot" for the text form.
    qCTString<qChar> path(GetResourceRootPath());
    path.Append("ApplicationSettings");
    path.Append(binary ? ".ob" : ".ot");
    return path;
}

bool qCApplicationSettings::Load()
{
    return LoadFrom(GetFilePath(false));
}

namespace
{
// Lookups cast a section to the class its id names: the ids must be the sections' own classes,
// and no entry may be empty or listed twice, whatever the file said.
void RepairSectionIds(qCApplicationSettings& settings, const qCTString<qChar>& path)
{
    qCTVector<u32>& ids = settings.m_vuSectionIds;
    qCTVector<qIApplicationSettingsSection*>& sections = settings.m_vpSections;
    // Extra ids at the end are caught only here. With 3 ids and 2 matching sections, the loop
    // below visits just the 2 sections and finds nothing wrong.
    bool repaired = ids.GetCount() != sections.GetCount();
    qCTVector<u32> fixedIds;
    qCTVector<qIApplicationSettingsSection*> fixedSections;
    for (u32 i = 0; i < sections.GetCount(); ++i)
    {
        qIApplicationSettingsSection* section = sections[i];
        // A file may list one object twice: it would be freed twice.
        if (!section || fixedSections.Contains(section))
        {
            // Nothing is deleted for a dropped entry: it is either null or an object that is
            // already in the new list.
            repaired = true;
            continue;
        }
        const u32 id = section->GetTypeId();
        // The section's own class decides. With ids 5 and 9 but sections of classes 5 and 7, the
        // second pair differs and the ids become 5 and 7.
        if (i >= ids.GetCount() || ids[i] != id)
            repaired = true;
        // The owner is set for each section kept, even when no repair is needed, so it does not
        // depend on the reference stored in the file.
        section->m_poSettings = &settings;
        fixedIds.Append(id);
        fixedSections.Append(section);
    }
    if (!repaired)
        return;
    qLogWarn("%s: the section type ids do not match the sections; each section is listed under its own class",
             path.CStr());
    // Both lists are replaced together so that they stay parallel.
    ids = fixedIds;
    sections = fixedSections;
}
} // namespace

bool qCApplicationSettings::LoadFrom(const qCTString<qChar>& path, bool binary)
{
    // The old sections go before the file is even looked for, so a missing file also ends with
    // empty lists, and section pointers taken earlier are no longer valid.
    DeleteAllSections();
    if (!FileExists(path))
    {
        qLogInfo("%s: no application settings file; the default sections are used", ToPosixPath(path).c_str());
        return false;
    }
    if (!LoadObjectFromFile(this, path, binary))
    {
        // The sections read before the failure belong to the settings: none of them is kept.
        DeleteAllSections();
        qLogWarn("%s: the application settings could not be read (see the error above); the default sections are "
                 "used and the file is left as it is",
                 path.CStr());
        return false;
    }
    // This must come before any lookup by type, because FindSection<T> casts on the strength of
    // the id alone. A repaired file still counts as loaded.
    RepairSectionIds(*this, path);
    return true;
}

bool qCApplicationSettings::Save(bool binary)
{
    return SaveObjectToFile(this, GetFilePath(binary), binary);
}

// ---------------------------------------------------------------------------------------------
// Start hooks

void LoadApplicationSettingsHook(bool start)
{
    if (!start)
        return;
    const qIApplication* application = qIApplication::GetInstance();
    // An application without resources reads no file.
    if (application && application->HasLevel(1))
        qGlApplicationSettings.Load();
}

void ApplyApplicationSettingsHook(bool start)
{
    // Nothing is done at stop: Shutdown has already deleted the sections when the stop hooks run.
    if (start)
        qGlApplicationSettings.ApplyAll();
}

namespace
{
// The gap between the two numbers leaves room for hooks that add default sections after the file
// is read and before the values are applied.
qSInitHook gLoadApplicationSettingsHook(&LoadApplicationSettingsHook, 3300);
qSInitHook gApplyApplicationSettingsHook(&ApplyApplicationSettingsHook, 3100);

constexpr u32 kSectionsMemberId = 1;

void FillApplicationSettings(qIMetaClass* meta)
{
    // The cast relies on the registration below passing a qCMetaClass to this function.
    static_cast<qCMetaClass*>(meta)->SetLabel("Application settings"_qs);
    RegisterMetaAttribute<qCApplicationSettings, &qCApplicationSettings::m_vpSections>(meta, kSectionsMemberId,
                                                                                      "m_vpSections"_qs);
}
} // namespace

// AddDefaultSection checks candidates against this meta class and refuses them all if there is
// none. The null argument means that no fill function adds attributes.
Q_META_CLASS_REGISTER(qIApplicationSettingsSection, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCApplicationSettings, qISerializable, MetaClassOption_None, &FillApplicationSettings)

Q_META_COLLECTION_INSTANCE(qIApplicationSettingsSection*)
