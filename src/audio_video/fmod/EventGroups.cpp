/*
 * Keeps a list of named event groups with a reference to their bank set, lets a scene object hold
 * that set while it is in the scene, and copies bank sets with their bank files into the cooking
 * folder. Script calls, game start and stop and restored saves all work on the object's request
 * counter, and only a change between zero and non-zero reaches the list. The cooking half stands
 * apart from this: its up-to-date test and its copy walk the bank lines through one shared reader,
 * so both judge the same files.
 */
#include "audio_video/fmod/EventGroups.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "resources/ResourceDatabase.h"

#include <string>

namespace
{
void FillGroup(qIMetaClass* meta) { meta->SetLabel("Group"_qs); }
void FillList(qIMetaClass* meta) { meta->SetLabel("FMod event groups list"_qs); }

// The folder part of path, up to and including its last "\" (empty without one).
qCTString<> FolderOf(const qCTStringRef<>& path)
{
    const qCTString<> text(path);
    // Only backslashes count: "Audio\Sets\main.x" gives "Audio\Sets\", while a path written with
    // "/" alone gives an empty folder. The backslash is kept so that a name can be appended
    // directly.
    const i32 slash = text.LastIndexOf('\\');
    return slash < 0 ? qCTString<>() : qCTString<>(qCTStringRef<>(text.GetData(), u32(slash) + 1));
}

// Adds no separator, so folder has to be empty or end in a backslash, as the results of FolderOf
// and GetBanksFolder do.
qCTString<> JoinNormalised(const qCTStringRef<>& folder, const std::string& value)
{
    qCTString<> path(folder);
    path.Append(qCTStringRef<>(value.c_str(), u32(value.size())));
    path.ReplaceChar('/', '\\');
    NormalisePath(path, false);
    return path;
}

// A path without a folder part needs nothing made and counts as success.
bool MakeFolderOf(const qCTStringRef<>& path)
{
    const qCTString<> folder = FolderOf(path);
    return folder.IsEmpty() || FolderExists(qCFilePath(folder)) || CreateFolder(qCFilePath(folder), true);
}

// Cooked files stay inside the root's "_Cooking" folder whatever a bank line climbs.
bool IsInsideCooking(const qCTString<>& path)
{
    const qCTString<> cooking(GetResourceRoot() + "_Cooking\\"_qs);
    // The compared prefix ends in a backslash, so a sibling such as "_CookingOld\a" does not
    // match, and the strict length test refuses the folder itself. This only compares text, so the
    // path must have been normalised before, as JoinNormalised does.
    return path.GetLength() > cooking.GetLength() &&
           EqualsIgnoringCase(qCTStringRef<>(path.GetData(), cooking.GetLength()), cooking);
}

// Skip lines are passed over, Bank lines are handed on, and a single Other line makes the whole
// set fail.
enum class ELine
{
    Skip,
    Bank,
    Other,
};

ELine Classify(const std::string& line)
{
    if (line.empty() || line[0] == ';' || line[0] == 'L')
        return ELine::Skip;
    // rfind with position 0 tests the start of the line only: "B=sfx.bank" is a Bank line, but "
    // B=sfx.bank" with a leading space is Other.
    return line.rfind("B=", 0) == 0 ? ELine::Bank : ELine::Other;
}

// Calls bank (source bank, cooked bank) for each bank line of the set; false when the set cannot
// be read, lacks its header, has a line of another kind or bank says stop.
template <class TBank>
bool ForEachBank(const qCTStringRef<>& source, const qCTStringRef<>& cooked, const qCTStringRef<>& platform, TBank bank)
{
    FILE* file = nullptr;
    if (!OpenFile(file, qCFilePath(source), qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, false)))
        return false;
    // One bank line yields two paths: the source bank lies under the platform's banks folder, the
    // cooked bank under the folder of the cooked set file.
    const qCTString<> banks = qCFModEventCooker::GetBanksFolder(source, platform);
    const qCTString<> cookedFolder = FolderOf(cooked);
    std::string line;
    bool ok = qCFModEventProject::ReadLine(file, line) && line == "[BANKSET]";
    // ok is tested before reading, so the first bad line or refused bank ends the walk; banks
    // handed on before it stay processed.
    while (ok && qCFModEventProject::ReadLine(file, line))
    {
        const ELine kind = Classify(line);
        if (kind == ELine::Other)
            ok = false;
        else if (kind == ELine::Bank)
            ok = bank(JoinNormalised(banks, line.substr(2)), JoinNormalised(cookedFolder, line.substr(2)));
    }
    std::fclose(file);
    return ok;
}
} // namespace

Q_META_CLASS_REGISTER(qCFModEventGroupsListGroup, qISerializable, MetaClassOption_None, &FillGroup)
Q_META_CLASS_REGISTER(qCFModEventGroupsList, qISerializable, MetaClassOption_None, &FillList)
Q_META_CLASS_REGISTER(qCFModEventPreloadGoState, qIGoState, MetaClassOption_None, &qCFModEventPreloadGoState::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFModEventGroupsPreloadGo, qIImmaterialGo, MetaClassOption_NoCopy,
                      &qCFModEventGroupsPreloadGo::_RegisterMembers)

// ---------------------------------------------------------------------------------------------
// Groups list

qCFModEventGroupsList& qCFModEventGroupsList::operator=(const qCFModEventGroupsList& other)
{
    if (this == &other)
        return *this;
    m_bProjectAcquired = other.m_bProjectAcquired;
    m_bLoadRequested = other.m_bLoadRequested;
    m_bGroupsLoaded = other.m_bGroupsLoaded;
    m_rProject = other.m_rProject;
    m_vGroups = other.m_vGroups;
    // The groups now belong to this list, so their owner must not be the list they were copied
    // from.
    for (qCFModEventGroupsListGroup& group : m_vGroups)
        group.m_pOwner = this;
    return *this;
}

bool qCFModEventGroupsList::Serialize(qISerializer& s)
{
    u32 version = 1;
    const bool ok = s.SerializeUInt(version, "Version") && m_rProject.Serialize(s) &&
                    SerializeVectorWith(s, m_vGroups, [](qISerializer& io, qCFModEventGroupsListGroup& group, const char* label) {
                        // Each group carries a number before its name; it is written as zero and
                        // ignored on reading, but has to stay to keep the layout.
                        u32 zero = 0;
                        return io.SerializeUInt(zero, label) && io.SerializeString(group.m_sName, "m_sName");
                    });
    // Owners are not serialized, so they are set again here, even after a failure, for whatever
    // groups the list then holds.
    for (qCFModEventGroupsListGroup& group : m_vGroups)
        group.m_pOwner = this;
    return ok;
}

void qCFModEventGroupsList::AcquireProject()
{
    m_bProjectAcquired = true;
    if (!m_rProject.IsEmpty())
        m_rProject.Resolve();
}

void qCFModEventGroupsList::ReleaseProject()
{
    m_rProject.Release();
    m_bProjectAcquired = false;
}

bool qCFModEventGroupsList::HasNamedGroup() const
{
    for (const qCFModEventGroupsListGroup& group : m_vGroups)
        if (!group.m_sName.IsEmpty())
            return true;
    return false;
}

// The request is recorded and true returned even when the project is absent, not loaded or
// missing, or no group has a name; m_bGroupsLoaded tells whether the request took effect.
bool qCFModEventGroupsList::RequestLoad()
{
    m_bLoadRequested = true;
    const qCFModEventProject* project = m_rProject.Get();
    if (project && project->IsLoaded() && !project->IsMissing() && HasNamedGroup())
        m_bGroupsLoaded = true;
    return true;
}

void qCFModEventGroupsList::RequestUnload()
{
    if (m_bGroupsLoaded && HasNamedGroup())
        m_bGroupsLoaded = false;
    m_bLoadRequested = false;
}

// Empty and repeated names are accepted. The group keeps a plain pointer to this list, so the list
// must stay at its address while the group is in use.
void qCFModEventGroupsList::AddGroup(const qCTStringRef<qChar>& name)
{
    qCFModEventGroupsListGroup* group = m_vGroups.AppendDefault();
    group->m_sName.Assign(name);
    group->m_pOwner = this;
}

// ---------------------------------------------------------------------------------------------
// Preload object

void qCFModEventPreloadGoState::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("FMod event preload state"_qs);
    Q_META_ATTRIBUTE(meta, qCFModEventPreloadGoState, m_uLoadRequestsCount, 0x8E328A8u);
}

void qCFModEventGroupsPreloadGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCFModEventGroupsPreloadGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("FMod event preload"_qs);
    SetClassCategory(meta, GetAudioCategory());
    if (auto* flag = Q_META_ATTRIBUTE(meta, C, m_bLoadOnStart, 0x2289u))
        flag->SetLabel("Load data on start"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oGroups, 0x228Cu);
    if (auto* load = RegisterMetaMethod<C>(meta, 0x228Au, "Sc_RequestSyncLoadData"_qs, &C::Sc_RequestSyncLoadData))
        load->SetLabel("Load"_qs);
    if (auto* release = RegisterMetaMethod<C>(meta, 0x228Bu, "Sc_RequestSyncUnloadData"_qs, &C::Sc_RequestSyncUnloadData))
        release->SetLabel("Release"_qs);
}

bool qCFModEventGroupsPreloadGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && s.SerializeObject(m_oGroups, "m_oGroups") &&
           s.SerializeBool(m_bLoadOnStart, "m_bLoadOnStart");
}

void qCFModEventGroupsPreloadGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    m_oGroups.AcquireProject();
}

// Mirrors OnEnterScene: the project is let go before the base class leaves the scene.
void qCFModEventGroupsPreloadGo::OnExitScene()
{
    m_oGroups.ReleaseProject();
    qIImmaterialGo::OnExitScene();
}

void qCFModEventGroupsPreloadGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    // Goes through the counter like any other request, so one later unload request balances it.
    if (m_bLoadOnStart)
        Sc_RequestSyncLoadData();
}

void qCFModEventGroupsPreloadGo::OnGameStop()
{
    qIImmaterialGo::OnGameStop();
    if (m_uLoadRequests == 0)
        return;
    // Drops all outstanding requests at once: with 3 open, the count becomes 1 and the call below
    // unloads and leaves 0. Without this line it would only fall to 2 and the groups would stay
    // loaded.
    m_uLoadRequests = 1;
    Sc_RequestSyncUnloadData();
}

qIMetaClass* qCFModEventGroupsPreloadGo::GetSaveStateClass() const
{
    return qCFModEventPreloadGoState::GetStaticMetaClass();
}

void qCFModEventGroupsPreloadGo::SaveState(qIGoState* state)
{
    // The cast is unchecked and relies on state being of the class that GetSaveStateClass names;
    // LoadState relies on the same.
    static_cast<qCFModEventPreloadGoState*>(state)->m_uLoadRequestsCount = m_uLoadRequests;
}

void qCFModEventGroupsPreloadGo::LoadState(qIGoState* state)
{
    const u32 saved = static_cast<const qCFModEventPreloadGoState*>(state)->m_uLoadRequestsCount;
    // Calls the list directly because the counter is overwritten below. Saved 2 over a current 0
    // loads once, saved 0 over 3 unloads once, and saved 3 over 1 changes only the count.
    if (saved > 0 && m_uLoadRequests == 0)
        m_oGroups.RequestLoad();
    else if (saved == 0 && m_uLoadRequests > 0)
        m_oGroups.RequestUnload();
    m_uLoadRequests = saved;
}

void qCFModEventGroupsPreloadGo::Sc_RequestSyncLoadData()
{
    // Compares the count before the increment, so only the first of several overlapping requests
    // reaches the list.
    if (m_uLoadRequests++ == 0)
        m_oGroups.RequestLoad();
}

void qCFModEventGroupsPreloadGo::Sc_RequestSyncUnloadData()
{
    // An unload without a matching load is ignored; otherwise the unsigned count would wrap below
    // zero.
    if (m_uLoadRequests == 0)
        return;
    if (m_uLoadRequests == 1)
        m_oGroups.RequestUnload();
    --m_uLoadRequests;
}

// ---------------------------------------------------------------------------------------------
// Cooker

qCTString<> qCFModEventCooker::GetBanksFolder(const qCTStringRef<>& source, const qCTStringRef<>& platform)
{
    qCTString<> folder = FolderOf(source);
    qCIniFile platforms;
    const qCTString<> ini = GetCookingPlatformsIniPath();
    if (!IsRegularFile(qCFilePath(ini)) || !platforms.Open(ini))
        return folder;
    qChar value[1024];
    const qCTString<> section(platform);
    // The platform's own section is asked first, then "Default". With source "Audio\main.x" and
    // the value "PC" the result is "Audio\PC\"; when neither section answers, it is "Audio\".
    if ((section.IsEmpty() || !platforms.ReadRaw(section.CStr(), "FModBanksDir", value, sizeof value)) &&
        !platforms.ReadRaw("Default", "FModBanksDir", value, sizeof value))
        return folder;
    if (value[0] == 0)
        return folder;
    folder.Append(value);
    folder.AppendChar('\\');
    return folder;
}

// Both file times must be readable, and equal times count as current. With a source time of 100
// and a reference time of 120, a cooked time of 110 is stale and 120 is current.
bool qCFModEventCooker::IsFileUpToDate(const qCTStringRef<>& source, const qCTStringRef<>& cooked, i64 referenceTime)
{
    i64 sourceTime = 0, cookedTime = 0;
    return GetCookFileTime(source, sourceTime) && GetCookFileTime(cooked, cookedTime) && cookedTime >= sourceTime &&
           cookedTime >= referenceTime;
}

bool qCFModEventCooker::IsBankSetUpToDate(const qCTStringRef<>& source, const qCTStringRef<>& cooked,
                                          const qCTStringRef<>& platform, i64 referenceTime)
{
    if (!IsFileUpToDate(source, cooked, referenceTime))
        return false;
    return ForEachBank(source, cooked, platform, [&](const qCTString<>& bank, const qCTString<>& cookedBank) {
        // A bank that would land outside the cooking folder makes the set count as stale; the
        // error for it is logged in CookBankSet.
        return IsInsideCooking(cookedBank) && IsFileUpToDate(bank, cookedBank, referenceTime);
    });
}

bool qCFModEventCooker::CookBankSet(const qCTStringRef<>& source, const qCTStringRef<>& cooked,
                                    const qCTStringRef<>& platform, i64 referenceTime)
{
    if (!IsRegularFile(qCFilePath(source)))
        return false;
    // The set file is copied before its banks are looked at, so a failing bank leaves it in place.
    // IsBankSetUpToDate still reports such a set as stale because it tests each bank too.
    if (!IsFileUpToDate(source, cooked, referenceTime) && (!MakeFolderOf(cooked) || !CopyFileForCook(source, cooked)))
        return false;
    return ForEachBank(source, cooked, platform, [&](const qCTString<>& bank, const qCTString<>& cookedBank) {
        // Has to come before the folder creation and the copy below, so that nothing is written
        // for a refused path.
        if (!IsInsideCooking(cookedBank))
        {
            qLogError("Cook: the bank %s of %s would leave the _Cooking folder", cookedBank.CStr(),
                      qCTString<>(source).CStr());
            return false;
        }
        if (!IsRegularFile(qCFilePath(bank)))
        {
            qLogError("Cook: the bank %s of %s is missing", bank.CStr(), qCTString<>(source).CStr());
            return false;
        }
        if (IsFileUpToDate(bank, cookedBank, referenceTime))
            return true;
        // A bank line may name a subfolder, as in "B=sfx\a.bank", so each bank's folder is made as
        // needed.
        return MakeFolderOf(cookedBank) && CopyFileForCook(bank, cookedBank);
    });
}

// The job's reference time is that of its newest import settings file, as in the base test.
bool qCFModEventCooker::IsJobUpToDate(const qSCookJob& job) const
{
    return job.m_pEntry && IsBankSetUpToDate(job.m_pEntry->m_sFullPath, job.m_sOutputPath,
                                             job.m_pPlatform ? *job.m_pPlatform : GetCookingPlatform(),
                                             job.GetReferenceTime());
}

// Passes the same paths, platform fallback and reference time as IsJobUpToDate; the two must stay
// alike, or a job could be tested against other files than it cooks.
bool qCFModEventCooker::Cook(qSCookJob& job)
{
    return job.m_pEntry && CookBankSet(job.m_pEntry->m_sFullPath, job.m_sOutputPath,
                                       job.m_pPlatform ? *job.m_pPlatform : GetCookingPlatform(), job.GetReferenceTime());
}
