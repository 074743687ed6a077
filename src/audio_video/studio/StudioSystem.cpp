/*
 * Loads banks of events from ini files and plays instances of those events through the sound core.
 * Loading fills pools of banks, events, buses and VCAs; an instance refers to its event by handle,
 * so an unloaded event is noticed rather than followed. Starting and stopping an instance mostly
 * records a request, which Update carries out with the mixer held, calling the callbacks as it
 * goes. The volumes of clip, event, instance, fade, bus and VCA are multiplied together in
 * ApplyMix. Initialize must succeed before a bank can load or Update can run.
 */
#include "audio_video/studio/StudioSystem.h"

#include "kernel/files/File.h"
#include "kernel/files/MiniIni.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qStudio
{
namespace
{
std::string IniString(const std::string& file, const std::string& section, const char* key, const char* fallback = "")
{
    // The value comes back through this fixed buffer, so a list must fit in 1024 bytes with its
    // terminator to arrive whole.
    char buffer[1024];
    MiniIniGetString(section.c_str(), key, fallback, buffer, sizeof(buffer), file.c_str());
    return buffer;
}

// Whether the file's last byte ends a line.
bool EndsWithLineBreak(const char* path)
{
    u64 size = 0;
    FILE* file = nullptr;
    // Opening comes last in the chain, so no early return leaves a file to close. Refusing size 0
    // also keeps size - 1 below from wrapping.
    if (!GetFileSize(qCFilePath(path), size) || size == 0 ||
        !OpenFile(file, qCFilePath(path), qSFileOpenMode(qSFileOpenMode::Existing, qSFileOpenMode::Read, true)))
        return false;
    const bool ok = SeekFile(file, size - 1) && std::fgetc(file) == '\n';
    CloseFile(file);
    return ok;
}

// Accepts only text that is a finite number to its last character: "1.5" passes, while "1.5x",
// "inf" and an empty string fail. On failure out keeps its value, which LoadBankFile relies on to
// leave an event's defaults in place.
bool ParseFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Splits at commas and trims spaces (not tabs) from both ends of each part. Empty parts are kept,
// so positions stay meaningful: "a, b,,c" gives "a", "b", "" and "c", and an empty text gives one
// empty part. Callers skip or refuse the empty ones themselves.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> parts;
    size_t at = 0;
    // The bound is inclusive so that a trailing comma still yields its empty last part: for "a,"
    // the second pass starts at 2, the text's size.
    while (at <= text.size())
    {
        const size_t comma = text.find(',', at);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        std::string part = text.substr(at, end - at);
        while (!part.empty() && part.front() == ' ')
            part.erase(part.begin());
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        parts.push_back(part);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return parts;
}

std::string Lower(std::string text)
{
    // tolower is undefined for negative values other than EOF, so bytes above 127 go through
    // unsigned char first.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// A bus's or an event's "Vca" list: the VCAs that scale it, as lower-case paths with "vca:/".
std::vector<std::string> VcaList(const std::string& text)
{
    std::vector<std::string> vcas;
    // "Music, vca:/SFX" becomes "vca:/music" and "vca:/sfx", the form VcaVolume compares against.
    for (std::string& name : SplitList(text))
        if (!name.empty())
            vcas.push_back(Lower(StartsWith(Lower(name), "vca:/") ? name : "vca:/" + name));
    return vcas;
}
} // namespace

// One sound file of an event. With m_sParameter set, the clip plays only if that parameter lies
// within m_fMin..m_fMax when the instance starts; with it empty, the clip always takes part.
// m_hSound and m_uLengthMs are filled by LoadClips.
struct StudioSystem::Clip
{
    std::string m_sFile;
    bool m_bLoop = false;
    float m_fVolume = 1.0f;
    float m_fPitch = 1.0f;
    std::string m_sParameter;
    float m_fMin = 0.0f, m_fMax = 0.0f;
    SoundHandle m_hSound;
    u32 m_uLengthMs = 0;
};

// An event as its bank describes it, shared by its instances. Playing channels keep pointers into
// m_vClips, so that vector must not grow or shrink after loading, and the instances must be gone
// before the event is.
struct StudioSystem::Event
{
    std::string m_sPath;
    Guid m_oId;
    bool m_b3d = false;
    float m_fMinDistance = 1.0f, m_fMaxDistance = 20.0f;
    std::string m_sBus;
    std::vector<std::string> m_vVcas;
    float m_fVolume = 1.0f;
    float m_fFadeOut = 0.0f;
    std::vector<ParameterDescription> m_vParameters;
    std::vector<Clip> m_vClips;
    BankHandle m_hBank;
    // Set only by an explicit DescriptionLoadSampleData, whereas m_bClipsLoaded says whether the
    // sounds exist, which a start or a length query can also bring about.
    bool m_bSampleDataLoaded = false;
    bool m_bClipsLoaded = false;
};

// Serves both buses and VCAs, which sit in separate pools. Only a bus fills m_vVcas and uses the
// pause and mute flags. Banks that list the same path share one object, and m_uUsers decides when
// it goes.
struct StudioSystem::Bus
{
    std::string m_sPath;
    std::vector<std::string> m_vVcas; // a bus's: the VCAs every bank that lists it names
    float m_fVolume = 1.0f;
    bool m_bPaused = false;
    bool m_bMute = false;
    u32 m_uUsers = 0; // banks that list it
};

// What a bank brought in, kept as handles so that UnloadBank can give it all back.
struct StudioSystem::Bank
{
    std::string m_sPath;
    std::vector<EventDescriptionHandle> m_vEvents;
    std::vector<BusHandle> m_vBuses;
    std::vector<VcaHandle> m_vVcas;
};

// One playable occurrence of an event. m_eState is the state last reached, while m_bStartAsked and
// m_bReleaseAsked are requests waiting for Update.
struct StudioSystem::Instance
{
    EventDescriptionHandle m_hEvent;
    PlaybackState m_eState = PlaybackState::Stopped;
    bool m_bStartAsked = false;
    bool m_bReleaseAsked = false;
    bool m_bPaused = false;
    float m_fVolume = 1.0f;
    float m_fPitch = 1.0f;
    // Runs from 1 down to 0 while stopping. Stopping with 0 here means a stop that only awaits the
    // next Update.
    float m_fFade = 1.0f;
    // Negative means not set: ApplyMix then uses the event's own distance.
    float m_fMinDistance = -1.0f, m_fMaxDistance = -1.0f;
    Attributes3d m_oAttributes;
    std::map<std::string, float> m_mParameters;
    // Each channel with the clip it plays; the clip pointer reaches into the event's m_vClips.
    std::vector<std::pair<ChannelHandle, const Clip*>> m_vChannels;
    u64 m_uStartFrame = 0;
    i32 m_iStartOffsetMs = 0;
    u64 m_uFadeStartFrame = 0;
    EventCallback m_pCallback = nullptr;
    u32 m_uCallbackMask = 0;
    void* m_pUserData = nullptr;
};

StudioSystem::StudioSystem() = default;
StudioSystem::~StudioSystem() { Release(); }

// Refuses a caller built against a newer header than kVersion; an older one is accepted. On
// refusal out is left empty.
Result StudioSystem::Create(u32 headerVersion, std::unique_ptr<StudioSystem>& out)
{
    out.reset();
    if (headerVersion > kVersion)
        return Result::ErrHeaderMismatch;
    out = std::make_unique<StudioSystem>();
    return Result::Ok;
}

Result StudioSystem::Initialize(i32 maxChannels)
{
    // A second call is refused until Release; a failed Init leaves the flag down, so the call may
    // be tried again.
    if (m_bInitialised)
        return Result::ErrBadCommand;
    const Result result = m_oCore.Init(maxChannels);
    m_bInitialised = result == Result::Ok;
    return result;
}

Result StudioSystem::Release()
{
    // Banks go first, while the core is still open to stop their channels and release their
    // sounds. The destructor comes here too, so a second Release must find nothing left to do.
    UnloadAll();
    m_oInstances.Clear();
    m_oCore.Close();
    m_bInitialised = false;
    return Result::Ok;
}

float StudioSystem::VcaVolume(const std::vector<std::string>& vcas)
{
    // Each VCA that controls a bus or an event scales it; one no loaded bank declares leaves it as is.
    float volume = 1.0f;
    // Paths in the list are already lower case from VcaList, so only the pool's side is lowered.
    // With two VCAs at 0.5 and 0.8 the result is 0.4.
    for (const std::string& path : vcas)
        m_oVcas.ForEach([&](VcaHandle, std::shared_ptr<Bus>& vca) {
            if (vca && Lower(vca->m_sPath) == path)
                volume *= vca->m_fVolume;
        });
    return volume;
}

// Finds a bus by path without regard to case, or null if no loaded bank declares it. The pool owns
// the result, so the pointer is for use at once, not for keeping.
StudioSystem::Bus* StudioSystem::FindBus(const std::string& path)
{
    Bus* found = nullptr;
    const std::string wanted = Lower(path);
    m_oBuses.ForEach([&](BusHandle, std::shared_ptr<Bus>& b) {
        if (!found && b && Lower(b->m_sPath) == wanted)
            found = b.get();
    });
    return found;
}

// Reads a bank in two stages. The file is checked first (present, not loaded already, [Bank] in
// front, not cut short), then each section is turned into a bus, VCA, global parameter or event.
// Sections with any other prefix are passed over. Events wait in a local list and enter their pool
// only after the last section has parsed, so a bad event section never leaves events behind.
Result StudioSystem::LoadBankFile(const char* path, BankHandle* out)
{
    if (!out || !path)
        return Result::ErrInvalidParam;
    *out = {};
    if (!m_bInitialised)
        return Result::ErrNotReady;
    const std::string file = path;
    if (!FileExists(qCFilePath(path)))
        return Result::ErrFileNotFound;
    bool already = false;
    // Paths are compared without case, so another spelling of the same path counts as loaded.
    m_oBanks.ForEach([&](BankHandle, std::shared_ptr<Bank>& b) { already |= b && Lower(b->m_sPath) == Lower(file); });
    if (already)
        return Result::ErrAlreadyLoaded;
    // The first section must be [Bank].
    char section[256];
    if (MiniIniGetSectionName(0, section, sizeof(section), path) == 0 || Lower(section) != "bank")
        return Result::ErrFileBad;
    // A bank declares how many sections follow [Bank]: one cut short where a section ends would
    // otherwise load some of its events without a word.
    const std::string declared = IniString(file, "Bank", "Sections");
    // A bank without a Sections key skips the whole check.
    if (!declared.empty())
    {
        char* end = nullptr;
        const unsigned long expected = std::strtoul(declared.c_str(), &end, 10);
        // The first character must be a digit because strtoul would also take leading spaces and a
        // sign.
        if (*end != 0 || declared[0] < '0' || declared[0] > '9')
            return Result::ErrFileBad;
        unsigned long sections = 0;
        // Counts one past the declared number at most, enough to spot a surplus: with 3 declared
        // and 5 present it stops at 4, which differs from 3.
        while (sections <= expected && MiniIniGetSectionName(u32(sections + 1), section, sizeof(section), path) != 0)
            ++sections;
        // The count cannot reveal a file cut in the middle of its last section; a missing final
        // line break can.
        if (sections != expected || !EndsWithLineBreak(path))
            return Result::ErrFileCutShort;
    }
    // Keeps the trailing backslash: "a\b\x" gives "a\b\". Without any backslash npos + 1 wraps to
    // 0 and the folder is empty, so clip names are used as they stand.
    const std::string folder = file.substr(0, file.find_last_of('\\') + 1);

    auto bank = std::make_shared<Bank>();
    bank->m_sPath = file;
    std::vector<std::shared_ptr<Event>> events;
    // Index 0 is [Bank] itself, checked above.
    for (u32 index = 1; MiniIniGetSectionName(index, section, sizeof(section), path) != 0; ++index)
    {
        const std::string name = section;
        if (StartsWith(name, "bus:/") || StartsWith(name, "vca:/"))
        {
            const bool isBus = name[0] == 'b';
            const std::vector<std::string> vcas = isBus ? VcaList(IniString(file, name, "Vca")) : std::vector<std::string>();
            bool known = false;
            if (isBus)
            {
                m_oBuses.ForEach([&](BusHandle h, std::shared_ptr<Bus>& b) {
                    if (!known && b && Lower(b->m_sPath) == Lower(name))
                    {
                        known = true;
                        // Paired with the decrement in UnloadBank: a bus listed by two banks
                        // survives the first unload, along with its volume, pause and mute.
                        ++b->m_uUsers;
                        bank->m_vBuses.push_back(h);
                        // The VCA lists of all banks naming the bus are merged without duplicates,
                        // since a VCA listed twice would scale the bus twice.
                        for (const std::string& vca : vcas)
                            if (std::find(b->m_vVcas.begin(), b->m_vVcas.end(), vca) == b->m_vVcas.end())
                                b->m_vVcas.push_back(vca);
                    }
                });
            }
            else
            {
                m_oVcas.ForEach([&](VcaHandle h, std::shared_ptr<Bus>& b) {
                    if (!known && b && Lower(b->m_sPath) == Lower(name))
                    {
                        known = true;
                        ++b->m_uUsers;
                        bank->m_vVcas.push_back(h);
                    }
                });
            }
            if (!known)
            {
                auto bus = std::make_shared<Bus>();
                bus->m_sPath = name;
                bus->m_vVcas = vcas;
                bus->m_uUsers = 1;
                if (isBus)
                    bank->m_vBuses.push_back(m_oBuses.Add(std::move(bus)));
                else
                    bank->m_vVcas.push_back(m_oVcas.Add(std::move(bus)));
            }
        }
        else if (StartsWith(name, "parameter:/"))
        {
            // Stays 0 if the value is not a number.
            float value = 0.0f;
            ParseFloat(IniString(file, name, "Value", "0"), value);
            // substr(11) drops "parameter:/". emplace leaves a known parameter alone, so loading a
            // further bank does not reset a value set during play.
            m_mParameters.emplace(name.substr(11), value);
        }
        else if (StartsWith(name, "event:/"))
        {
            auto event = std::make_shared<Event>();
            event->m_sPath = name;
            const std::string mode = IniString(file, name, "Mode", "2D");
            float v = 0.0f;
            // An event needs a readable, non-zero Id; Mode may be absent, which means 2D, but is
            // otherwise matched exactly, case included.
            if (!ParseGuid(IniString(file, name, "Id").c_str(), event->m_oId) || event->m_oId.IsZero() ||
                (mode != "2D" && mode != "3D"))
                return Result::ErrFileBad;
            event->m_b3d = mode == "3D";
            if (ParseFloat(IniString(file, name, "MinDistance"), v))
                event->m_fMinDistance = v;
            if (ParseFloat(IniString(file, name, "MaxDistance"), v))
                event->m_fMaxDistance = v;
            // Checked after both keys, so a default can clash with a given value: MinDistance 30
            // alone is refused because the maximum is still 20.
            if (!(event->m_fMinDistance >= 0.0f) || !(event->m_fMaxDistance >= event->m_fMinDistance))
                return Result::ErrFileBad;
            event->m_sBus = IniString(file, name, "Bus", "bus:/");
            event->m_vVcas = VcaList(IniString(file, name, "Vca"));
            if (ParseFloat(IniString(file, name, "Volume"), v))
                event->m_fVolume = v;
            // A missing or negative FadeOut leaves 0, which makes InstanceStop end the event
            // without a fade.
            if (ParseFloat(IniString(file, name, "FadeOut"), v) && v >= 0.0f)
                event->m_fFadeOut = v;
            // name[:minimum:maximum[:ro]]; a parameter without range spans 0..1.
            for (const std::string& p : SplitList(IniString(file, name, "Parameters")))
            {
                if (p.empty())
                    continue;
                ParameterDescription parameter;
                const size_t colon = p.find(':');
                parameter.m_sName = p.substr(0, colon);
                if (colon != std::string::npos)
                {
                    // "Speed:0:100:ro" gives the parts "0", "100" and "ro". "Speed:5" has a single
                    // part and is refused, as is a maximum below the minimum or a third part other
                    // than "ro".
                    std::vector<std::string> parts;
                    for (size_t at = colon + 1;;)
                    {
                        const size_t next = p.find(':', at);
                        parts.push_back(p.substr(at, next == std::string::npos ? std::string::npos : next - at));
                        if (next == std::string::npos)
                            break;
                        at = next + 1;
                    }
                    if (parts.size() < 2 || parts.size() > 3 || !ParseFloat(parts[0], parameter.m_fMinimum) ||
                        !ParseFloat(parts[1], parameter.m_fMaximum) || !(parameter.m_fMaximum >= parameter.m_fMinimum) ||
                        (parts.size() == 3 && parts[2] != "ro"))
                        return Result::ErrFileBad;
                    parameter.m_bReadOnly = parts.size() == 3;
                }
                if (parameter.m_sName.empty())
                    return Result::ErrFileBad;
                event->m_vParameters.push_back(parameter);
            }
            // Clips are numbered from Clip0 without gaps; the first missing or empty key ends the
            // list, so after Clip0, Clip1 and Clip3 only two are read.
            for (u32 c = 0;; ++c)
            {
                const std::string key = "Clip" + std::to_string(c);
                const std::string text = IniString(file, name, key.c_str());
                if (text.empty())
                    break;
                // file, loop, volume, pitch [, parameter, minimum, maximum]
                const std::vector<std::string> parts = SplitList(text);
                Clip clip;
                // The three parameter fields come together or not at all, so 5 or 6 parts are an
                // error.
                if (parts.size() != 4 && parts.size() != 7)
                    return Result::ErrFileBad;
                clip.m_sFile = folder + parts[0];
                clip.m_bLoop = parts[1] == "1";
                // Pitch must be above zero because DescriptionGetLength divides by it.
                if (!ParseFloat(parts[2], clip.m_fVolume) || !ParseFloat(parts[3], clip.m_fPitch) ||
                    !(clip.m_fPitch > 0.0f))
                    return Result::ErrFileBad;
                if (parts.size() == 7)
                {
                    clip.m_sParameter = parts[4];
                    if (!ParseFloat(parts[5], clip.m_fMin) || !ParseFloat(parts[6], clip.m_fMax))
                        return Result::ErrFileBad;
                }
                event->m_vClips.push_back(clip);
            }
            events.push_back(std::move(event));
        }
    }
    *out = m_oBanks.Add(bank);
    // Done last because each event records its bank's handle, which exists only now. The pool
    // shares the bank object with this local pointer, so handles added here reach the pooled bank.
    for (std::shared_ptr<Event>& event : events)
    {
        event->m_hBank = *out;
        bank->m_vEvents.push_back(m_oEvents.Add(std::move(event)));
    }
    return Result::Ok;
}

// Silences and removes the instances of one event without a stopped callback. Removing inside the
// loop is allowed, as each call removes only the instance it was given.
void StudioSystem::RemoveEventInstances(const Event* event)
{
    m_oInstances.ForEach([&](EventInstanceHandle h, std::shared_ptr<Instance>& i) {
        std::shared_ptr<Event>* e = m_oEvents.Get(i->m_hEvent);
        if (e && e->get() == event)
        {
            StopChannels(*i);
            m_oInstances.Remove(h);
        }
    });
}

// Takes the bank apart from the top: for each event its instances, then its sounds, then the event
// itself, and at last the buses and VCAs no other bank lists. Instances must go before the event
// because their channels point at its clips.
Result StudioSystem::UnloadBank(BankHandle handle)
{
    std::shared_ptr<Bank>* bank = m_oBanks.Get(handle);
    if (!bank)
        return Result::ErrInvalidHandle;
    // Holds the bank alive for the whole function, whatever happens to its slot in the pool.
    const std::shared_ptr<Bank> keep = *bank;
    for (EventDescriptionHandle e : keep->m_vEvents)
    {
        if (std::shared_ptr<Event>* event = m_oEvents.Get(e))
        {
            RemoveEventInstances(event->get());
            // Answers ErrBadCommand if the sample data was never asked for, which does not matter
            // here.
            DescriptionUnloadSampleData(e);
            for (Clip& clip : (*event)->m_vClips)
                m_oCore.ReleaseSound(clip.m_hSound);
        }
        m_oEvents.Remove(e);
    }
    // A bus leaves the pool only when its last listing bank does; handles to it answer
    // ErrInvalidHandle from then on.
    for (BusHandle b : keep->m_vBuses)
        if (std::shared_ptr<Bus>* bus = m_oBuses.Get(b); bus && --(*bus)->m_uUsers == 0)
            m_oBuses.Remove(b);
    for (VcaHandle v : keep->m_vVcas)
        if (std::shared_ptr<Bus>* vca = m_oVcas.Get(v); vca && --(*vca)->m_uUsers == 0)
            m_oVcas.Remove(v);
    m_oBanks.Remove(handle);
    return Result::Ok;
}

Result StudioSystem::UnloadAll()
{
    // Works on a copy of the handles, since every unload changes the pool.
    std::vector<BankHandle> banks;
    GetBankList(banks);
    for (BankHandle b : banks)
        UnloadBank(b);
    return Result::Ok;
}

Result StudioSystem::GetBankCount(i32* count)
{
    if (!count)
        return Result::ErrInvalidParam;
    *count = i32(m_oBanks.GetLiveCount());
    return Result::Ok;
}

Result StudioSystem::GetBankList(std::vector<BankHandle>& out)
{
    out.clear();
    m_oBanks.ForEach([&](BankHandle h, std::shared_ptr<Bank>&) { out.push_back(h); });
    return Result::Ok;
}

Result StudioSystem::BankGetBusList(BankHandle handle, std::vector<BusHandle>& out, u32 max)
{
    std::shared_ptr<Bank>* bank = m_oBanks.Get(handle);
    if (!bank)
        return Result::ErrInvalidHandle;
    // Copies at most max handles; the caller learns nothing of how many were left out.
    out.assign((*bank)->m_vBuses.begin(), (*bank)->m_vBuses.begin() + std::min<size_t>(max, (*bank)->m_vBuses.size()));
    return Result::Ok;
}

Result StudioSystem::BankGetEventCount(BankHandle handle, i32* count)
{
    std::shared_ptr<Bank>* bank = m_oBanks.Get(handle);
    if (!bank)
        return Result::ErrInvalidHandle;
    if (!count)
        return Result::ErrInvalidParam;
    *count = i32((*bank)->m_vEvents.size());
    return Result::Ok;
}

Result StudioSystem::BankGetEventList(BankHandle handle, std::vector<EventDescriptionHandle>& out)
{
    std::shared_ptr<Bank>* bank = m_oBanks.Get(handle);
    if (!bank)
        return Result::ErrInvalidHandle;
    out = (*bank)->m_vEvents;
    return Result::Ok;
}

// Looks an event up by full path without regard to case. A path without "event:/" is a wrong
// argument, not a missing event. If two banks declare the same path, the one in the lowest pool
// slot wins.
Result StudioSystem::GetEvent(const char* path, EventDescriptionHandle* out)
{
    if (!out || !path)
        return Result::ErrInvalidParam;
    *out = {};
    const std::string wanted = Lower(path);
    if (!StartsWith(wanted, "event:/"))
        return Result::ErrInvalidParam;
    m_oEvents.ForEach([&](EventDescriptionHandle h, std::shared_ptr<Event>& e) {
        if (out->IsNull() && e && Lower(e->m_sPath) == wanted)
            *out = h;
    });
    return out->IsNull() ? Result::ErrEventNotFound : Result::Ok;
}

// Same search by id; with duplicates the lowest slot wins here too.
Result StudioSystem::GetEventById(const Guid& id, EventDescriptionHandle* out)
{
    if (!out)
        return Result::ErrInvalidParam;
    *out = {};
    m_oEvents.ForEach([&](EventDescriptionHandle h, std::shared_ptr<Event>& e) {
        if (out->IsNull() && e && e->m_oId == id)
            *out = h;
    });
    return out->IsNull() ? Result::ErrEventNotFound : Result::Ok;
}

Result StudioSystem::GetBus(const char* path, BusHandle* out)
{
    if (!out || !path)
        return Result::ErrInvalidParam;
    *out = {};
    const std::string wanted = Lower(path);
    m_oBuses.ForEach([&](BusHandle h, std::shared_ptr<Bus>& b) {
        if (out->IsNull() && b && Lower(b->m_sPath) == wanted)
            *out = h;
    });
    return out->IsNull() ? Result::ErrNotFound : Result::Ok;
}

Result StudioSystem::GetVca(const char* path, VcaHandle* out)
{
    if (!out || !path)
        return Result::ErrInvalidParam;
    *out = {};
    std::string wanted = Lower(path);
    // The prefix is optional: "Music" and "vca:/music" find the same VCA.
    if (!StartsWith(wanted, "vca:/"))
        wanted = "vca:/" + wanted;
    m_oVcas.ForEach([&](VcaHandle h, std::shared_ptr<Bus>& b) {
        if (out->IsNull() && b && Lower(b->m_sPath) == wanted)
            *out = h;
    });
    return out->IsNull() ? Result::ErrNotFound : Result::Ok;
}

// Only stores the value, as do pause and mute: playing channels hear it when ApplyMix next runs
// for their instance, at the latest in the next Update.
Result StudioSystem::BusSetVolume(BusHandle handle, float volume)
{
    std::shared_ptr<Bus>* bus = m_oBuses.Get(handle);
    if (!bus)
        return Result::ErrInvalidHandle;
    if (!std::isfinite(volume) || volume < 0.0f)
        return Result::ErrInvalidParam;
    (*bus)->m_fVolume = volume;
    return Result::Ok;
}

Result StudioSystem::BusSetPaused(BusHandle handle, bool paused)
{
    std::shared_ptr<Bus>* bus = m_oBuses.Get(handle);
    if (!bus)
        return Result::ErrInvalidHandle;
    (*bus)->m_bPaused = paused;
    return Result::Ok;
}

Result StudioSystem::BusGetVolume(BusHandle handle, float* volume)
{
    std::shared_ptr<Bus>* bus = m_oBuses.Get(handle);
    // A dead handle is reported ahead of a null pointer when both are wrong.
    if (!bus || !volume)
        return bus ? Result::ErrInvalidParam : Result::ErrInvalidHandle;
    *volume = (*bus)->m_fVolume;
    return Result::Ok;
}

Result StudioSystem::BusGetPaused(BusHandle handle, bool* paused)
{
    std::shared_ptr<Bus>* bus = m_oBuses.Get(handle);
    if (!bus || !paused)
        return bus ? Result::ErrInvalidParam : Result::ErrInvalidHandle;
    *paused = (*bus)->m_bPaused;
    return Result::Ok;
}

Result StudioSystem::BusGetMute(BusHandle handle, bool* mute)
{
    std::shared_ptr<Bus>* bus = m_oBuses.Get(handle);
    if (!bus || !mute)
        return bus ? Result::ErrInvalidParam : Result::ErrInvalidHandle;
    *mute = (*bus)->m_bMute;
    return Result::Ok;
}

// Kept apart from the volume, so unmuting brings back the volume set before or during the mute.
Result StudioSystem::BusSetMute(BusHandle handle, bool mute)
{
    std::shared_ptr<Bus>* bus = m_oBuses.Get(handle);
    if (!bus)
        return Result::ErrInvalidHandle;
    (*bus)->m_bMute = mute;
    return Result::Ok;
}

// Stops the instances whose event names this bus, compared without case. InstanceStop decides for
// each whether it fades or ends at the next Update.
Result StudioSystem::BusStopAllEvents(BusHandle handle, StopMode mode)
{
    std::shared_ptr<Bus>* bus = m_oBuses.Get(handle);
    if (!bus)
        return Result::ErrInvalidHandle;
    const std::string path = Lower((*bus)->m_sPath);
    std::vector<EventInstanceHandle> stopping;
    m_oInstances.ForEach([&](EventInstanceHandle h, std::shared_ptr<Instance>& i) {
        std::shared_ptr<Event>* e = m_oEvents.Get(i->m_hEvent);
        // The master bus holds every event.
        if (e && (path == "bus:/" || Lower((*e)->m_sBus) == path))
            stopping.push_back(h);
    });
    for (EventInstanceHandle h : stopping)
        InstanceStop(h, mode);
    return Result::Ok;
}

// Scales the events and buses that list this VCA, through VcaVolume, the next time ApplyMix runs
// for them.
Result StudioSystem::VcaSetVolume(VcaHandle handle, float volume)
{
    std::shared_ptr<Bus>* vca = m_oVcas.Get(handle);
    if (!vca)
        return Result::ErrInvalidHandle;
    if (!std::isfinite(volume) || volume < 0.0f)
        return Result::ErrInvalidParam;
    (*vca)->m_fVolume = volume;
    return Result::Ok;
}

Result StudioSystem::VcaGetVolume(VcaHandle handle, float* volume)
{
    std::shared_ptr<Bus>* vca = m_oVcas.Get(handle);
    if (!vca)
        return Result::ErrInvalidHandle;
    if (!volume)
        return Result::ErrInvalidParam;
    *volume = (*vca)->m_fVolume;
    return Result::Ok;
}

// Sets a global parameter that a bank has declared; the name is matched exactly and unknown names
// are refused. StartInstance reads it to choose clips, so a change does not touch instances
// already playing. The last argument is ignored.
Result StudioSystem::SetParameterByName(const char* name, float value, bool)
{
    if (!name || !std::isfinite(value))
        return Result::ErrInvalidParam;
    auto it = m_mParameters.find(name);
    if (it == m_mParameters.end())
        return Result::ErrNotFound;
    it->second = value;
    return Result::Ok;
}

// Either pointer may be null. Both receive the same number, as no smoothing sits between the set
// and the final value.
Result StudioSystem::GetParameterByName(const char* name, float* value, float* finalValue)
{
    if (!name)
        return Result::ErrInvalidParam;
    auto it = m_mParameters.find(name);
    if (it == m_mParameters.end())
        return Result::ErrNotFound;
    if (value)
        *value = it->second;
    if (finalValue)
        *finalValue = it->second;
    return Result::Ok;
}

Result StudioSystem::SetListenerAttributes(i32 listener, const Attributes3d& attributes)
{
    // There is one listener, number 0.
    if (listener != 0)
        return Result::ErrInvalidParam;
    m_oListener = attributes;
    return m_oCore.Set3DListenerAttributes(0, &attributes.m_vPosition, &attributes.m_vVelocity,
                                           &attributes.m_vForward, &attributes.m_vUp);
}

// Resolves an event handle or returns ErrInvalidHandle from the enclosing method, then names the
// event e. It declares variables, so it fits once per scope and must stand before any use of e.
#define Q_STUDIO_EVENT(handle)                                                                                   \
    std::shared_ptr<Event>* event_ = m_oEvents.Get(handle);                                                      \
    if (!event_)                                                                                                 \
        return Result::ErrInvalidHandle;                                                                         \
    Event& e = **event_

Result StudioSystem::DescriptionGetId(EventDescriptionHandle event, Guid* id)
{
    Q_STUDIO_EVENT(event);
    if (!id)
        return Result::ErrInvalidParam;
    *id = e.m_oId;
    return Result::Ok;
}

// Copies the path with a terminator and reports the size needed, terminator included, even when
// the copy is cut. For "event:/a" retrieved is 9; a buffer of 5 gets "even" and ErrInvalidParam.
// Passing a null buffer asks for the size alone.
Result StudioSystem::DescriptionGetPath(EventDescriptionHandle event, char* buffer, i32 size, i32* retrieved)
{
    Q_STUDIO_EVENT(event);
    if (retrieved)
        *retrieved = i32(e.m_sPath.size() + 1);
    if (buffer && size > 0)
    {
        const size_t n = std::min(e.m_sPath.size(), size_t(size - 1));
        std::memcpy(buffer, e.m_sPath.data(), n);
        buffer[n] = '\0';
        if (n < e.m_sPath.size())
            return Result::ErrInvalidParam; // cut short
    }
    return Result::Ok;
}

Result StudioSystem::DescriptionIs3D(EventDescriptionHandle event, bool* is3d)
{
    Q_STUDIO_EVENT(event);
    if (!is3d)
        return Result::ErrInvalidParam;
    *is3d = e.m_b3d;
    return Result::Ok;
}

// Creates the sounds of all the event's clips once; later calls return at once. It is all or
// nothing: one clip that fails releases the others and leaves the flag down, so the next call
// tries again.
Result StudioSystem::LoadClips(Event& e)
{
    if (e.m_bClipsLoaded)
        return Result::Ok;
    for (Clip& clip : e.m_vClips)
    {
        const u32 mode = kModeCreateSample | (e.m_b3d ? kMode3d | kMode3dLinearRolloff : kMode2d) |
                         (clip.m_bLoop ? kModeLoopNormal : kModeLoopOff);
        const Result result = m_oCore.CreateSound(clip.m_sFile.c_str(), mode, &clip.m_hSound);
        if (result != Result::Ok)
        {
            for (Clip& other : e.m_vClips)
                m_oCore.ReleaseSound(other.m_hSound);
            return result;
        }
        m_oCore.GetSoundLength(clip.m_hSound, &clip.m_uLengthMs);
    }
    e.m_bClipsLoaded = true;
    return Result::Ok;
}

Result StudioSystem::DescriptionGetLength(EventDescriptionHandle event, i32* milliseconds)
{
    Q_STUDIO_EVENT(event);
    if (!milliseconds)
        return Result::ErrInvalidParam;
    // The longest clip that does not loop; the clips are read for it when needed.
    const Result result = LoadClips(e);
    if (result != Result::Ok)
        return result;
    u32 length = 0;
    // Pitch shortens or stretches a clip: 3000 ms at pitch 2 counts as 1500. An event made only of
    // loops answers 0.
    for (const Clip& clip : e.m_vClips)
        if (!clip.m_bLoop)
            length = std::max(length, u32(float(clip.m_uLengthMs) / clip.m_fPitch));
    *milliseconds = i32(length);
    return Result::Ok;
}

Result StudioSystem::DescriptionGetMinimumDistance(EventDescriptionHandle event, float* distance)
{
    Q_STUDIO_EVENT(event);
    if (!distance)
        return Result::ErrInvalidParam;
    *distance = e.m_fMinDistance;
    return Result::Ok;
}

Result StudioSystem::DescriptionGetMaximumDistance(EventDescriptionHandle event, float* distance)
{
    Q_STUDIO_EVENT(event);
    if (!distance)
        return Result::ErrInvalidParam;
    *distance = e.m_fMaxDistance;
    return Result::Ok;
}

Result StudioSystem::DescriptionGetParameterCount(EventDescriptionHandle event, i32* count)
{
    Q_STUDIO_EVENT(event);
    if (!count)
        return Result::ErrInvalidParam;
    *count = i32(e.m_vParameters.size());
    return Result::Ok;
}

Result StudioSystem::DescriptionGetParameterByIndex(EventDescriptionHandle event, i32 index, std::string* name)
{
    Q_STUDIO_EVENT(event);
    if (index < 0 || size_t(index) >= e.m_vParameters.size())
        return Result::ErrInvalidParam;
    if (name)
        *name = e.m_vParameters[size_t(index)].m_sName;
    return Result::Ok;
}

Result StudioSystem::DescriptionGetParameterByName(EventDescriptionHandle event, const char* name,
                                                   ParameterDescription* out)
{
    Q_STUDIO_EVENT(event);
    if (!name)
        return Result::ErrInvalidParam;
    // Names are matched without case and the bank's own spelling is returned, which the instance
    // methods use as their key. A null out merely asks whether the parameter exists.
    for (const ParameterDescription& p : e.m_vParameters)
        if (Lower(p.m_sName) == Lower(name))
        {
            if (out)
                *out = p;
            return Result::Ok;
        }
    return Result::ErrNotFound;
}

Result StudioSystem::DescriptionLoadSampleData(EventDescriptionHandle event)
{
    Q_STUDIO_EVENT(event);
    const Result result = LoadClips(e);
    e.m_bSampleDataLoaded = result == Result::Ok;
    return result;
}

// Withdraws the request made by DescriptionLoadSampleData and fails if there was none. The sounds
// themselves stay with the event until UnloadBank releases them.
Result StudioSystem::DescriptionUnloadSampleData(EventDescriptionHandle event)
{
    Q_STUDIO_EVENT(event);
    if (!e.m_bSampleDataLoaded)
        return Result::ErrBadCommand;
    e.m_bSampleDataLoaded = false;
    return Result::Ok;
}

Result StudioSystem::DescriptionCreateInstance(EventDescriptionHandle event, EventInstanceHandle* out)
{
    if (!out)
        return Result::ErrInvalidParam;
    *out = {};
    Q_STUDIO_EVENT(event);
    (void)e;
    // Starts out Stopped, with no channels. It holds the event's handle rather than a pointer, so
    // it does not keep the event alive.
    auto instance = std::make_shared<Instance>();
    instance->m_hEvent = event;
    *out = m_oInstances.Add(std::move(instance));
    return Result::Ok;
}
#undef Q_STUDIO_EVENT

// The same pattern for instances: returns ErrInvalidHandle for a dead handle, otherwise names the
// instance i. After a removal from the pool i must not be touched again.
#define Q_STUDIO_INSTANCE(handle)                                                                                \
    std::shared_ptr<Instance>* instance_ = m_oInstances.Get(handle);                                             \
    if (!instance_)                                                                                              \
        return Result::ErrInvalidHandle;                                                                         \
    Instance& i = **instance_

bool StudioSystem::IsInstanceValid(EventInstanceHandle instance) { return m_oInstances.Get(instance) != nullptr; }

// Asks for a start, or a restart: channels from an earlier run stop at once, and new ones begin in
// the next Update. Resetting the fade undoes a stop that was under way.
Result StudioSystem::InstanceStart(EventInstanceHandle instance)
{
    Q_STUDIO_INSTANCE(instance);
    StopChannels(i);
    i.m_bStartAsked = true;
    i.m_eState = PlaybackState::Starting;
    i.m_fFade = 1.0f;
    return Result::Ok;
}

// Either begins a fade or marks the instance for ending at the next Update. An instance already
// Stopped is left alone and still answers Ok.
Result StudioSystem::InstanceStop(EventInstanceHandle instance, StopMode mode)
{
    Q_STUDIO_INSTANCE(instance);
    if (i.m_eState == PlaybackState::Stopped)
        return Result::Ok;
    std::shared_ptr<Event>* event = m_oEvents.Get(i.m_hEvent);
    // A fade needs a playing instance and a FadeOut above zero, which Update divides by. One that
    // is still Starting has no channels to fade and takes the path below.
    if (mode == StopMode::AllowFadeOut && event && (*event)->m_fFadeOut > 0.0f && i.m_eState == PlaybackState::Playing)
    {
        if (i.m_eState != PlaybackState::Stopping)
            i.m_uFadeStartFrame = m_oCore.GetRenderedFrames();
        i.m_eState = PlaybackState::Stopping;
        return Result::Ok;
    }
    // The sound stops at the next update, as a start, a bus's pause and every callback take effect
    // there: a stop and a start or resume asked together (the loading music giving way to the
    // menus') meet in the same mix, without silence between them.
    i.m_bStartAsked = false;
    i.m_eState = PlaybackState::Stopping;
    // Zero tells Update to end the instance without fading and makes InstanceGetPlaybackState
    // answer Stopped from now on.
    i.m_fFade = 0.0f;
    return Result::Ok;
}

// Gives the instance up without cutting its sound: unless it is idle, it plays on, its handle
// stays valid, and Update removes it once it has stopped. A looping event therefore needs a stop
// as well.
Result StudioSystem::InstanceRelease(EventInstanceHandle instance)
{
    Q_STUDIO_INSTANCE(instance);
    i.m_bReleaseAsked = true;
    if (i.m_eState == PlaybackState::Stopped && !i.m_bStartAsked)
        m_oInstances.Remove(instance);
    return Result::Ok;
}

// mask selects the event types passed on by Notify; a null callback turns them all off.
Result StudioSystem::InstanceSetCallback(EventInstanceHandle instance, EventCallback callback, u32 mask)
{
    Q_STUDIO_INSTANCE(instance);
    i.m_pCallback = callback;
    i.m_uCallbackMask = mask;
    return Result::Ok;
}

Result StudioSystem::InstanceSetUserData(EventInstanceHandle instance, void* userData)
{
    Q_STUDIO_INSTANCE(instance);
    i.m_pUserData = userData;
    return Result::Ok;
}

Result StudioSystem::InstanceGetUserData(EventInstanceHandle instance, void** userData)
{
    Q_STUDIO_INSTANCE(instance);
    if (!userData)
        return Result::ErrInvalidParam;
    *userData = i.m_pUserData;
    return Result::Ok;
}

// Hands out the stored handle even if its bank has been unloaded, with ErrInvalidHandle to say so.
Result StudioSystem::InstanceGetDescription(EventInstanceHandle instance, EventDescriptionHandle* out)
{
    Q_STUDIO_INSTANCE(instance);
    if (!out)
        return Result::ErrInvalidParam;
    *out = i.m_hEvent;
    return m_oEvents.Get(i.m_hEvent) ? Result::Ok : Result::ErrInvalidHandle;
}

// Sets the instance's own value, which takes precedence over a global parameter of the same name.
// Parameters the event does not declare, or declares read-only, are refused. Clips are chosen at
// the start, so set it before the Update that starts the instance. The last argument is ignored.
Result StudioSystem::InstanceSetParameterByName(EventInstanceHandle instance, const char* name, float value, bool)
{
    Q_STUDIO_INSTANCE(instance);
    if (!name || !std::isfinite(value))
        return Result::ErrInvalidParam;
    ParameterDescription p;
    if (const Result found = DescriptionGetParameterByName(i.m_hEvent, name, &p); found != Result::Ok)
        return found;
    if (p.m_bReadOnly)
        return Result::ErrInvalidParam;
    // Stored under the bank's spelling, so "speed" and "Speed" share one entry.
    i.m_mParameters[p.m_sName] = value;
    return Result::Ok;
}

Result StudioSystem::InstanceGetParameterByName(EventInstanceHandle instance, const char* name, float* value)
{
    Q_STUDIO_INSTANCE(instance);
    if (!name || !value)
        return Result::ErrInvalidParam;
    ParameterDescription p;
    if (const Result found = DescriptionGetParameterByName(i.m_hEvent, name, &p); found != Result::Ok)
        return found;
    // A parameter never set on this instance reads as its declared minimum.
    auto it = i.m_mParameters.find(p.m_sName);
    *value = it == i.m_mParameters.end() ? p.m_fMinimum : it->second;
    return Result::Ok;
}

Result StudioSystem::InstanceSetVolume(EventInstanceHandle instance, float volume)
{
    Q_STUDIO_INSTANCE(instance);
    if (!std::isfinite(volume) || volume < 0.0f)
        return Result::ErrInvalidParam;
    i.m_fVolume = volume;
    // Applied to the playing channels right away rather than at the next Update; with no channels
    // it does nothing.
    ApplyMix(i);
    return Result::Ok;
}

Result StudioSystem::InstanceGetVolume(EventInstanceHandle instance, float* volume)
{
    Q_STUDIO_INSTANCE(instance);
    if (!volume)
        return Result::ErrInvalidParam;
    *volume = i.m_fVolume;
    return Result::Ok;
}

Result StudioSystem::InstanceSetPaused(EventInstanceHandle instance, bool paused)
{
    Q_STUDIO_INSTANCE(instance);
    i.m_bPaused = paused;
    ApplyMix(i);
    return Result::Ok;
}

Result StudioSystem::InstanceSetPitch(EventInstanceHandle instance, float pitch)
{
    Q_STUDIO_INSTANCE(instance);
    if (!std::isfinite(pitch) || !(pitch > 0.0f))
        return Result::ErrInvalidParam;
    i.m_fPitch = pitch;
    ApplyMix(i);
    return Result::Ok;
}

// Overrides one of the event's distances for this instance. Negative values are refused because
// they stand for "not set".
Result StudioSystem::InstanceSetProperty(EventInstanceHandle instance, EventProperty property, float value)
{
    Q_STUDIO_INSTANCE(instance);
    if (!std::isfinite(value) || value < 0.0f)
        return Result::ErrInvalidParam;
    if (property == EventProperty::MinimumDistance)
        i.m_fMinDistance = value;
    else if (property == EventProperty::MaximumDistance)
        i.m_fMaxDistance = value;
    else
        return Result::ErrInvalidParam;
    ApplyMix(i);
    return Result::Ok;
}

// Answers a negative number while the instance still uses the event's distance.
Result StudioSystem::InstanceGetProperty(EventInstanceHandle instance, EventProperty property, float* value)
{
    Q_STUDIO_INSTANCE(instance);
    if (!value)
        return Result::ErrInvalidParam;
    *value = property == EventProperty::MinimumDistance ? i.m_fMinDistance : i.m_fMaxDistance;
    return Result::Ok;
}

Result StudioSystem::InstanceSet3DAttributes(EventInstanceHandle instance, const Attributes3d& attributes)
{
    Q_STUDIO_INSTANCE(instance);
    i.m_oAttributes = attributes;
    ApplyMix(i);
    return Result::Ok;
}

Result StudioSystem::InstanceGet3DAttributes(EventInstanceHandle instance, Attributes3d* attributes)
{
    Q_STUDIO_INSTANCE(instance);
    if (!attributes)
        return Result::ErrInvalidParam;
    *attributes = i.m_oAttributes;
    return Result::Ok;
}

Result StudioSystem::InstanceSetTimelinePosition(EventInstanceHandle instance, i32 milliseconds)
{
    Q_STUDIO_INSTANCE(instance);
    if (milliseconds < 0)
        return Result::ErrInvalidParam;
    // Taken when the instance starts; a playing instance keeps its clips where they are.
    i.m_iStartOffsetMs = milliseconds;
    return Result::Ok;
}

Result StudioSystem::InstanceGetTimelinePosition(EventInstanceHandle instance, i32* milliseconds)
{
    Q_STUDIO_INSTANCE(instance);
    if (!milliseconds)
        return Result::ErrInvalidParam;
    *milliseconds = 0;
    // The start offset plus the output time since the start: kOutputRate / 2 frames later it reads
    // 500 ms more. Any other state reads 0.
    if (i.m_eState == PlaybackState::Playing || i.m_eState == PlaybackState::Stopping)
        *milliseconds = i.m_iStartOffsetMs + i32((m_oCore.GetRenderedFrames() - i.m_uStartFrame) * 1000 / kOutputRate);
    return Result::Ok;
}

Result StudioSystem::InstanceGetPlaybackState(EventInstanceHandle instance, PlaybackState* state)
{
    Q_STUDIO_INSTANCE(instance);
    if (!state)
        return Result::ErrInvalidParam;
    // A stop not yet told reads as stopped already.
    *state = i.m_eState == PlaybackState::Stopping && i.m_fFade == 0.0f ? PlaybackState::Stopped : i.m_eState;
    return Result::Ok;
}
#undef Q_STUDIO_INSTANCE

// Stops and forgets the channels, leaving state and callbacks to the caller. Calling it with none
// is harmless.
void StudioSystem::StopChannels(Instance& instance)
{
    for (auto& [channel, clip] : instance.m_vChannels)
        m_oCore.ChannelStop(channel);
    instance.m_vChannels.clear();
}

// Pushes the current volume, pause, pitch and position to every channel of the instance. It
// recomputes all of them from the stored values, so it can be called at any time and in any order
// with the setters. Once the event is unloaded it does nothing.
void StudioSystem::ApplyMix(Instance& instance)
{
    std::shared_ptr<Event>* event = m_oEvents.Get(instance.m_hEvent);
    if (!event)
        return;
    const Event& e = **event;
    float busVolume = VcaVolume(e.m_vVcas);
    bool busPaused = false;
    // An event whose bus no bank declares plays unscaled and unpaused by it.
    if (Bus* bus = FindBus(e.m_sBus))
    {
        busVolume *= bus->m_bMute ? 0.0f : bus->m_fVolume * VcaVolume(bus->m_vVcas);
        busPaused = bus->m_bPaused;
    }
    for (auto& [channel, clip] : instance.m_vChannels)
    {
        // A plain product: clip 0.5, event 1, instance 0.8, fade 0.5 and bus 1 give 0.2.
        m_oCore.ChannelSetVolume(channel, clip->m_fVolume * e.m_fVolume * instance.m_fVolume * instance.m_fFade * busVolume);
        m_oCore.ChannelSetPaused(channel, instance.m_bPaused || busPaused);
        float frequency = 0.0f;
        m_oCore.GetSoundDefaultFrequency(clip->m_hSound, &frequency);
        // Pitch works by changing the playback rate: a 44100 Hz sound with clip pitch 0.5 and
        // instance pitch 1.2 plays at 26460 Hz.
        m_oCore.ChannelSetFrequency(channel, frequency * clip->m_fPitch * instance.m_fPitch);
        if (e.m_b3d)
        {
            m_oCore.ChannelSet3DAttributes(channel, &instance.m_oAttributes.m_vPosition, &instance.m_oAttributes.m_vVelocity);
            const float minimum = instance.m_fMinDistance >= 0.0f ? instance.m_fMinDistance : e.m_fMinDistance;
            const float maximum = instance.m_fMaxDistance >= 0.0f ? instance.m_fMaxDistance : e.m_fMaxDistance;
            // The two distances may come from different places, so the maximum is raised if
            // needed: an instance minimum of 30 over an event maximum of 20 gives 30 and 30.
            m_oCore.ChannelSet3DMinMaxDistance(channel, minimum, std::max(minimum, maximum));
        }
    }
}

// Callbacks run here, inside Update and with the mixer held. They may release or start instances,
// so callers must not rely on the instance still being in its pool afterwards.
void StudioSystem::Notify(EventInstanceHandle handle, Instance& instance, u32 type)
{
    if (instance.m_pCallback && (instance.m_uCallbackMask & type))
        instance.m_pCallback(type, handle, instance.m_pUserData);
}

// Carries out a start: loads the clips, plays those whose parameter range fits, applies the mix
// and reports Started. If the event is gone or a clip cannot be loaded, the instance ends Stopped
// and reports the failure instead.
void StudioSystem::StartInstance(EventInstanceHandle handle, Instance& instance)
{
    // Cleared before any callback, so a start asked for inside one is kept for the next Update.
    instance.m_bStartAsked = false;
    std::shared_ptr<Event>* event = m_oEvents.Get(instance.m_hEvent);
    if (!event || LoadClips(**event) != Result::Ok)
    {
        instance.m_eState = PlaybackState::Stopped;
        Notify(handle, instance, kEventCallbackStartFailed);
        return;
    }
    const Event& e = **event;
    for (const Clip& clip : e.m_vClips)
    {
        if (!clip.m_sParameter.empty())
        {
            // The instance's own value comes first, then the global one, then 0. Both ends of the
            // range count: a clip for 10..20 plays at exactly 20.
            float value = 0.0f;
            auto local = instance.m_mParameters.find(clip.m_sParameter);
            if (local != instance.m_mParameters.end())
                value = local->second;
            else if (auto global = m_mParameters.find(clip.m_sParameter); global != m_mParameters.end())
                value = global->second;
            if (value < clip.m_fMin || value > clip.m_fMax)
                continue;
        }
        ChannelHandle channel;
        // Begun paused, so that nothing is heard before ApplyMix has set volume, pitch and
        // position. A clip that cannot be played is left out; if none remain, the instance still
        // reports Started and the next Update ends it.
        if (m_oCore.PlaySound(clip.m_hSound, true, &channel) == Result::Ok)
            instance.m_vChannels.emplace_back(channel, &clip);
    }
    instance.m_eState = PlaybackState::Playing;
    instance.m_uStartFrame = m_oCore.GetRenderedFrames();
    instance.m_fFade = 1.0f;
    ApplyMix(instance);
    for (auto& [channel, clip] : instance.m_vChannels)
        m_oCore.ChannelSetPaused(channel, instance.m_bPaused);
    Notify(handle, instance, kEventCallbackStarted);
}

// Runs one step for every instance: starts those asked for, moves fades on, ends those with
// nothing left to play and removes released ones. Started, failed and stopped callbacks all come
// from here, so it has to be called regularly.
Result StudioSystem::Update()
{
    if (!m_bInitialised)
        return Result::ErrNotReady;
    // Handles are gathered first because callbacks may add instances, which can move the pool's
    // slots during a walk.
    std::vector<EventInstanceHandle> handles;
    m_oInstances.ForEach([&](EventInstanceHandle h, std::shared_ptr<Instance>& i) {
        handles.push_back(h);
        // The sounds of the instances about to start are decoded first, while the mixer plays on.
        if (std::shared_ptr<Event>* event = i && i->m_bStartAsked ? m_oEvents.Get(i->m_hEvent) : nullptr)
            LoadClips(**event);
    });
    // The update's starts, stops, pauses and volumes reach the device together.
    std::unique_lock mixer = m_oCore.HoldMixer();
    // Callbacks may release or start any instance: each is looked up again.
    for (EventInstanceHandle h : handles)
    {
        std::shared_ptr<Instance>* found = m_oInstances.Get(h);
        if (!found)
            continue;
        // Keeps the instance alive through its own callbacks, even if one of them unloads its
        // bank.
        const std::shared_ptr<Instance> keep = *found;
        Instance& i = *keep;
        if (i.m_bStartAsked)
            StartInstance(h, i);
        else if (i.m_eState == PlaybackState::Playing || i.m_eState == PlaybackState::Stopping)
        {
            std::shared_ptr<Event>* event = m_oEvents.Get(i.m_hEvent);
            if (i.m_eState == PlaybackState::Stopping && event && i.m_fFade > 0.0f)
            {
                const float faded = float(m_oCore.GetRenderedFrames() - i.m_uFadeStartFrame) / float(kOutputRate);
                // With a FadeOut of 2 seconds, half a second after the stop the factor is 1 - 0.5
                // / 2 = 0.75; it is held at 0 once the time is up.
                i.m_fFade = std::max(0.0f, 1.0f - faded / (*event)->m_fFadeOut);
                if (i.m_fFade == 0.0f)
                    StopChannels(i);
            }
            ApplyMix(i);
            // Drops the channels that have played out. The instance lasts until its longest clip
            // ends, and a looping clip keeps it going until it is stopped.
            std::erase_if(i.m_vChannels, [&](const auto& c) {
                bool playing = false;
                m_oCore.ChannelIsPlaying(c.first, &playing);
                return !playing;
            });
            if (i.m_vChannels.empty() || i.m_fFade == 0.0f)
            {
                StopChannels(i);
                // Set before Notify, so a callback that asks for the state sees Stopped and one
                // that starts the instance again is not overwritten.
                i.m_eState = PlaybackState::Stopped;
                Notify(h, i, kEventCallbackStopped);
            }
        }
        // Looked up again because the callback may have removed it already; a restart asked for
        // there also keeps it alive.
        if (m_oInstances.Get(h) && i.m_bReleaseAsked && i.m_eState == PlaybackState::Stopped && !i.m_bStartAsked)
            m_oInstances.Remove(h);
    }
    // Released before the core's own update, so the hold covers only the changes made above.
    mixer.unlock();
    return m_oCore.Update();
}
} // namespace qStudio
