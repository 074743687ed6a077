/*
 * Reads a bank set, a text file that lists sound banks, loads those banks into the FMOD Studio
 * system and finds events in them by path, id or index. ReadBankSet fills the bank and bus lists
 * and sets m_pStudio with the first bank that loads; the lookups and Unload treat that pointer as
 * the sign that the set is loaded. Bank paths and event paths are both adapted to the current
 * language, so a language change reads the file again through ReloadForLanguage and then reloads
 * the registered events. Instances handed out from the pools belong to the project and are
 * released before its banks. Listeners hear of a load after it and of an unload before it.
 */
#include "audio_video/fmod/EventProject.h"

#include "audio_video/fmod/Event.h"
#include "audio_video/fmod/FModModule.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/system/ExecutablePath.h"
#include "platform/FileSystem.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/ResourceRefMetaClass.h"
#include "resources/ResourceDatabase.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
void FillEventProject(qIMetaClass* meta) { static_cast<qCMetaClass*>(meta)->SetLabel("FMod Studio Bank set"_qs); }

qCTLibrary<qCFModEventProject> gEventProjectLibrary;

// The search resumes behind the inserted text, so a replacement that contains the searched text
// cannot loop forever. It is a single pass: three backslashes reduced pairwise leave two.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// One line: up to 1023 characters (the rest is the next line), ending at its first CR or LF.
} // namespace

bool qCFModEventProject::ReadLine(FILE* file, std::string& out)
{
    char buffer[1024];
    if (!std::fgets(buffer, sizeof(buffer), file))
        return false;
    // Cutting at CR as well as LF lets files with either line ending match "[BANKSET]" exactly. A
    // blank line gives an empty string and true; false means nothing more could be read.
    out.assign(buffer, std::strcspn(buffer, "\r\n"));
    return true;
}

Q_META_CLASS_REGISTER(qCFModEventProject, qIResource, MetaClassOption_NoCopy, &FillEventProject)

Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCFModEventProject>)

qCTLibrary<qCFModEventProject>& GetFModEventProjectLibrary() { return gEventProjectLibrary; }

qCDelegateList<void(qCFModEventProject*)>& qCFModEventProject::GetLoadedListeners()
{
    // Built on first use, so code that runs during static initialisation can already subscribe.
    static qCDelegateList<void(qCFModEventProject*)> s_lListeners;
    return s_lListeners;
}

qCDelegateList<void(qCFModEventProject*)>& qCFModEventProject::GetUnloadingListeners()
{
    static qCDelegateList<void(qCFModEventProject*)> s_lListeners;
    return s_lListeners;
}

// Plain pointers, not owned. ReadBankSet adds a project, and both Unload and the destructor take
// it out, so no entry outlives its object.
std::vector<qCFModEventProject*>& qCFModEventProject::GetLiveProjects()
{
    static std::vector<qCFModEventProject*> s_vProjects;
    return s_vProjects;
}

qCFModEventProject::qCFModEventProject() = default;

qCFModEventProject::~qCFModEventProject()
{
    // Taken out even when nothing was loaded, because ReadBankSet lists the project before it
    // opens the file and a failed read leaves it there.
    std::erase(GetLiveProjects(), this);
    if (m_pStudio)
        Unload();
}

std::string qCFModEventProject::CurrentLanguageCode()
{
    if (const qIAudioModule* module = qIAudioModule::GetInstance())
    {
        const qCTStringRef<qChar>& code = module->GetLanguageCode();
        if (!code.IsEmpty())
            return std::string(code.GetData(), code.GetLength());
    }
    // The warning is written once per run, as this is called for each bank set read and for many
    // event lookups.
    static bool s_bLogged = false;
    if (!s_bLogged)
    {
        s_bLogged = true;
        qLogWarn("Audio: no language is set; bank sets use \"EN\"");
    }
    return "EN";
}

// Turns a "B=" value into a path relative to the working folder. With the set
// "data\audio\main.bankset", the value "../banks/[LOC]/voice.bank" and the code "DE", the joined
// path loses "audio" to the dot segments and becomes "data\banks\DE\voice.bank" before it is made
// relative.
std::string qCFModEventProject::ResolveBankPath(const std::string& bankSetPath, const std::string& value,
                                                const std::string& code, const std::string& workingFolder)
{
    std::string path = bankSetPath.substr(0, bankSetPath.find_last_of('\\') + 1) + value;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    path = ReplaceAll(path, "\\\\", "\\");
    // Dot segments: "." dropped, ".." removes the segment before it.
    std::vector<std::string> segments;
    size_t at = 0;
    const bool rooted = !path.empty() && path[0] == '\\';
    while (at <= path.size())
    {
        const size_t slash = path.find('\\', at);
        const std::string segment = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (segment == "..")
        {
            // A ".." with nothing left to remove is kept in a relative path, where it leads above
            // the start, and dropped in a rooted one, which has nothing above it.
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (!rooted)
                segments.push_back(segment);
        }
        else if (segment != "." && !segment.empty())
            segments.push_back(segment);
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    std::string out = rooted ? "\\" : "";
    for (size_t i = 0; i < segments.size(); ++i)
        out += (i ? "\\" : "") + segments[i];
    out = ReplaceAll(out, "[LOC]", code);
    const qCTString<qChar> relative = MakeRelativePath(qCTStringRef<qChar>(workingFolder.c_str()), qCTStringRef<qChar>(out.c_str()));
    return std::string(relative.GetData(), relative.GetLength());
}

// The project keeps ownership. The pointer is good until the instance is released, since its
// release calls ReturnPooled, which destroys it.
qCFModEvent2dInstance* qCFModEventProject::AllocPooled2dInstance()
{
    m_vPooled2d.push_back(std::make_unique<qCFModEvent2dInstance>());
    m_vPooled2d.back()->m_oOwner = {this, &ReturnPooled};
    return m_vPooled2d.back().get();
}

qCFModEvent3dInstance* qCFModEventProject::AllocPooled3dInstance()
{
    m_vPooled3d.push_back(std::make_unique<qCFModEvent3dInstance>());
    m_vPooled3d.back()->m_oOwner = {this, &ReturnPooled};
    return m_vPooled3d.back().get();
}

void qCFModEventProject::ReturnPooled(void* object, qCFModEventInstance* holder, u32)
{
    // Called last by the holder's release: nothing of it is used after this.
    auto* project = static_cast<qCFModEventProject*>(object);
    // The holder sits in one of the two pools; the search of the other finds nothing.
    std::erase_if(project->m_vPooled2d, [&](const auto& p) { return p.get() == holder; });
    std::erase_if(project->m_vPooled3d, [&](const auto& p) { return p.get() == holder; });
}

void qCFModEventProject::ReleasePooled()
{
    // Released one by one (their listeners are told); each release takes it out of its pool.
    while (!m_vPooled2d.empty())
        m_vPooled2d.back()->Release();
    while (!m_vPooled3d.empty())
        m_vPooled3d.back()->Release();
}

// A second registration is ignored, so the language reload unloads and loads an event once however
// often it registers.
void qCFModEventProject::RegisterEvent(qCFModEvent* event)
{
    if (std::find(m_vEvents.begin(), m_vEvents.end(), event) == m_vEvents.end())
        m_vEvents.push_back(event);
}

void qCFModEventProject::UnregisterEvent(qCFModEvent* event) { std::erase(m_vEvents, event); }

// The listeners are told after a failed read too, so being called does not mean that the banks are
// there.
bool qCFModEventProject::LoadFile(const qCTString<>& path)
{
    const bool loaded = ReadBankSet(path);
    GetLoadedListeners().Invoke(this);
    return loaded;
}

// An empty read path fails before LoadFile, so in that case no listener is called.
bool qCFModEventProject::Load()
{
    qCTString<> path;
    GetReadPath(path);
    return !path.IsEmpty() && LoadFile(path);
}

// True means the file was opened and its header was right, not that its banks loaded: banks that
// fail are logged and skipped. If none loads, m_pStudio is not set here and a freshly made project
// finds no events.
bool qCFModEventProject::ReadBankSet(const qCTStringRef<qChar>& path)
{
    const std::string file(path.GetData(), path.GetLength());
    qCFModModule* module = qCFModModule::GetInstance();
    qStudio::StudioSystem* studio = module ? module->GetStudioSystem() : nullptr;
    if (!studio)
        return false;
    // Listed from its first read until it is unloaded: the language reload and the module's exit
    // reach it there.
    if (std::find(GetLiveProjects().begin(), GetLiveProjects().end(), this) == GetLiveProjects().end())
        GetLiveProjects().push_back(this);
    FILE* handle = nullptr;
    if (!OpenFile(handle, path, qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, false)))
    {
        // Saved at once, because later calls may change errno before the message is put together.
        const int error = errno;
        qLogError("Bank set \"%s\" cannot be opened: %s", file.c_str(),
                  error == ENOENT || error == ENOTDIR ? "not found"
                  : error == EISDIR                   ? "it is a folder"
                  : error == kPlatformNotRegularError ? "not a regular file"
                                                      : std::strerror(error));
        return false;
    }
    std::string line;
    if (!ReadLine(handle, line) || line != "[BANKSET]")
    {
        std::fclose(handle);
        qLogError("Bank set \"%s\" does not start with [BANKSET]", file.c_str());
        return false;
    }
    // Kept only once the header has been accepted. ReloadForLanguage reads this path again and
    // gives up when it is empty.
    m_sPath = file;
    const std::string code = CurrentLanguageCode();
    qCTString<qChar> working;
    GetWorkingFolder(working);
    const std::string workingFolder(working.GetData(), working.GetLength());
    u32 listed = 0;
    while (ReadLine(handle, line))
    {
        if (line.rfind("LOCSYMBOL=", 0) == 0)
        {
            // For "LOCSYMBOL=_EN_" the symbol is "_EN_", the code "EN", and prefix and suffix are
            // both "_". FindEvent puts another code between the same prefix and suffix, which for
            // German gives "_DE_".
            m_sLocSymbol = line.substr(10);
            m_sLocCode = ReplaceAll(m_sLocSymbol, "_", "");
            m_sLocPrefix = !m_sLocSymbol.empty() && m_sLocSymbol.front() == '_' ? "_" : "";
            m_sLocSuffix = !m_sLocSymbol.empty() && m_sLocSymbol.back() == '_' ? "_" : "";
        }
        else if (line.rfind("B=", 0) == 0)
        {
            const std::string bankPath = ResolveBankPath(file, line.substr(2), code, workingFolder);
            // Counted before the load, so the message at the end is about a file without "B="
            // lines and not about banks that failed.
            ++listed;
            qStudio::BankHandle bank;
            // A bank that fails is skipped: its events are then not found.
            if (const qStudio::Result result = studio->LoadBankFile(bankPath.c_str(), &bank); result != qStudio::Result::Ok)
            {
                // Listed twice (or by another set): a note, the bank is there.
                if (result == qStudio::Result::ErrAlreadyLoaded)
                    qLogWarn("Bank set \"%s\": bank \"%s\" is loaded already", ToPosixPath(qCFilePath(file.c_str())).c_str(),
                             ToPosixPath(qCFilePath(bankPath.c_str())).c_str());
                else
                    qLogError("Bank set \"%s\": bank \"%s\" is not loaded: %s", file.c_str(), bankPath.c_str(),
                              qStudio::ErrorString(result));
                continue;
            }
            // From here on the project counts as loaded; one good bank is enough.
            m_pStudio = studio;
            if (std::find(m_vBanks.begin(), m_vBanks.end(), bank) == m_vBanks.end())
                m_vBanks.push_back(bank);
            std::vector<qStudio::BusHandle> buses;
            studio->BankGetBusList(bank, buses, 512);
            for (qStudio::BusHandle bus : buses)
                if (std::find(m_vBuses.begin(), m_vBuses.end(), bus) == m_vBuses.end())
                    m_vBuses.push_back(bus);
        }
    }
    std::fclose(handle);
    if (listed == 0)
        qLogError("Bank set \"%s\" lists no bank: it is empty or cut short", file.c_str());
    return true;
}

// The order matters: listeners and pooled instances may still use events, so they go first, while
// the banks and the studio pointer are in place. The listeners are called even when no bank was
// loaded.
void qCFModEventProject::Unload()
{
    GetUnloadingListeners().Invoke(this);
    ReleasePooled();
    if (m_pStudio)
    {
        for (qStudio::BankHandle bank : m_vBanks)
            m_pStudio->UnloadBank(bank);
        // Every bank of the event system goes, also those of other bank sets.
        m_pStudio->UnloadAll();
    }
    m_vBanks.clear();
    m_vBuses.clear();
    m_pStudio = nullptr;
    std::erase(GetLiveProjects(), this);
}

// Banks and pooled instances go before the base class resets the resource.
void qCFModEventProject::Reset()
{
    Unload();
    qIResource::Reset();
}

// Reads the same file again so that "[LOC]" folders follow the new language, then unloads and
// loads the registered events. These are reloaded even if the read failed; the failure shows only
// in the result.
bool qCFModEventProject::ReloadForLanguage()
{
    GetUnloadingListeners().Invoke(this);
    // The old handles are only forgotten here, with no unload call for them. Clearing the pointer
    // also makes lookups return null until a bank has been loaded again.
    m_pStudio = nullptr;
    m_vBanks.clear();
    m_vBuses.clear();
    if (m_sPath.empty())
        return false;
    // A copy, because ReadBankSet assigns m_sPath while it is still working with the path it was
    // given.
    const qCTString<> path{qCTStringRef<qChar>(m_sPath.c_str())};
    Dispatch(ResourceEvent_BeforeReload);
    const bool loaded = LoadFile(path);
    Dispatch(ResourceEvent_AfterReload);
    // Each registered event once: the unloads drain the list, the loads build it again.
    const std::vector<qCFModEvent*> events = m_vEvents;
    for (qCFModEvent* event : events)
        event->Unload();
    for (qCFModEvent* event : events)
        event->Load();
    return loaded;
}

qStudio::EventDescriptionHandle qCFModEventProject::GetEventByPath(qStudio::StudioSystem* studio, const std::string& path)
{
    qStudio::EventDescriptionHandle event;
    if (!studio)
        return event;
    // A colon marks a path that already names its kind: "Music/Theme" becomes
    // "event:/Music/Theme", while "snapshot:/Cave" is passed on as it is.
    const std::string full = path.find(':') == std::string::npos ? "event:/" + path : path;
    studio->GetEvent(full.c_str(), &event);
    return event;
}

// Gives the short form without "event:/", which GetEventByPath accepts again. "<ERROR>" stands for
// a path that could not be read or a project that is not loaded.
std::string qCFModEventProject::GetEventPath(qStudio::EventDescriptionHandle event) const
{
    char buffer[128];
    if (!m_pStudio || m_pStudio->DescriptionGetPath(event, buffer, sizeof(buffer), nullptr) != qStudio::Result::Ok)
        return "<ERROR>";
    const std::string path = buffer;
    return path.rfind("event:/", 0) == 0 ? path.substr(7) : path;
}

// Tries the current language, then English, then the path as written. With the symbol "_DE_" and
// French set, "Hello_DE_01" is looked up as "Hello_FR_01", "Hello_EN_01" and finally
// "Hello_DE_01". Paths without the symbol go straight to the last step, as do all paths when the
// symbol's own language is set.
qStudio::EventDescriptionHandle qCFModEventProject::FindEvent(const qCTStringRef<qChar>& pathText)
{
    if (!m_pStudio)
        return {};
    const std::string path(pathText.GetData(), pathText.GetLength());
    if (!m_sLocSymbol.empty() && !m_sLocCode.empty() && path.find(m_sLocSymbol) != std::string::npos)
    {
        const std::string code = CurrentLanguageCode();
        if (code != m_sLocCode)
        {
            const auto found = GetEventByPath(m_pStudio, ReplaceAll(path, m_sLocSymbol, m_sLocPrefix + code + m_sLocSuffix));
            if (!found.IsNull())
                return found;
            // Then English, the first language, unless it is the symbol's own.
            if (code != "EN" && m_sLocCode != "EN")
            {
                const auto english = GetEventByPath(m_pStudio, ReplaceAll(path, m_sLocSymbol, m_sLocPrefix + "EN" + m_sLocSuffix));
                if (!english.IsNull())
                    return english;
            }
        }
    }
    return GetEventByPath(m_pStudio, path);
}

// An id names one language's event, so when another language is set the event's path is read and
// sent through FindEvent to reach its counterpart. Whenever that detour is not possible, the event
// found by id is returned.
qStudio::EventDescriptionHandle qCFModEventProject::FindEventById(const qStudio::Guid& id)
{
    qStudio::EventDescriptionHandle event;
    if (!m_pStudio || m_pStudio->GetEventById(id, &event) != qStudio::Result::Ok)
        return {};
    if (m_sLocSymbol.empty() || CurrentLanguageCode() == m_sLocCode)
        return event;
    char buffer[512];
    if (m_pStudio->DescriptionGetPath(event, buffer, sizeof(buffer), nullptr) != qStudio::Result::Ok)
        return event;
    const std::string path = buffer;
    if (path.find(m_sLocSymbol) == std::string::npos)
        return event;
    return FindEvent(qCTStringRef<qChar>(buffer));
}

// "music.fev" becomes "music.bankset". The comparison is case-sensitive, and names with another
// ending, or shorter than 4 characters, stay unchanged.
void qCFModEventProject::GetBankSetName(qCTString<qChar>& path)
{
    const u32 n = path.GetLength();
    if (n >= 4 && std::strcmp(path.GetData() + n - 4, ".fev") == 0)
    {
        std::string text(path.GetData(), n - 4);
        text += ".bankset";
        path = qCTString<qChar>(qCTStringRef<qChar>(text.c_str()));
    }
}

// Visits the events of every bank in the studio system, not only those of one set, until the
// visitor returns false. The index runs on across banks: after a bank with 3 events the next one
// starts at 3. A bank whose list cannot be read takes no index, so an index holds only while the
// loaded banks stay the same.
void qCFModEventProject::EnumerateEvents(qStudio::StudioSystem* studio, EventVisitor visitor, void* user)
{
    std::vector<qStudio::BankHandle> banks;
    if (!studio || studio->GetBankList(banks) != qStudio::Result::Ok)
        return;
    u32 index = 0;
    for (qStudio::BankHandle bank : banks)
    {
        std::vector<qStudio::EventDescriptionHandle> events;
        if (studio->BankGetEventList(bank, events) != qStudio::Result::Ok)
            continue;
        for (qStudio::EventDescriptionHandle event : events)
            if (!visitor(user, event, index++))
                return;
    }
}

// Appends in enumeration order. An unreadable path still adds an "<ERROR>" entry, so if out was
// empty, entry i is the path of GetEventAt(i).
void qCFModEventProject::ListEventPaths(qCTVector<qCTString<qChar>>& out) const
{
    if (!m_pStudio)
        return;
    struct Lister
    {
        const qCFModEventProject* m_pProject;
        qCTVector<qCTString<qChar>>* m_pOut;
    } lister{this, &out};
    EnumerateEvents(
        m_pStudio,
        [](void* user, qStudio::EventDescriptionHandle event, u32) {
            auto* l = static_cast<Lister*>(user);
            const std::string path = l->m_pProject->GetEventPath(event);
            l->m_pOut->AppendDefault()->Assign(qCTStringRef<qChar>(path.c_str(), u32(path.size())));
            return true;
        },
        &lister);
}

// A null handle comes back when the index is past the last event or the project is not loaded;
// EnumerateEvents itself handles the null studio pointer.
qStudio::EventDescriptionHandle qCFModEventProject::GetEventAt(u32 index) const
{
    struct Finder
    {
        u32 m_uIndex;
        qStudio::EventDescriptionHandle m_hFound;
    } finder{index, {}};
    EnumerateEvents(
        m_pStudio,
        [](void* user, qStudio::EventDescriptionHandle event, u32 at) {
            auto* f = static_cast<Finder*>(user);
            if (at != f->m_uIndex)
                return true;
            f->m_hFound = event;
            return false;
        },
        &finder);
    return finder.m_hFound;
}

// The reverse of GetEventAt. If the event turns up more than once the first position is returned,
// and -1 if it is not found, is null or the project is not loaded.
i32 qCFModEventProject::GetEventIndex(qStudio::EventDescriptionHandle event) const
{
    struct Finder
    {
        qStudio::EventDescriptionHandle m_hEvent;
        i32 m_iIndex;
    } finder{event, -1};
    if (!m_pStudio || event.IsNull())
        return -1;
    EnumerateEvents(
        m_pStudio,
        [](void* user, qStudio::EventDescriptionHandle at, u32 index) {
            auto* f = static_cast<Finder*>(user);
            if (at != f->m_hEvent)
                return true;
            f->m_iIndex = i32(index);
            return false;
        },
        &finder);
    return finder.m_iIndex;
}
