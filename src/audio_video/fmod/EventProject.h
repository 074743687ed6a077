// A bank set: a small text file (".bankset") listing the banks of one sound project and the
// localisation symbol of its localised banks. The project loads those banks into the audio
// module's event system, keeps its banks and buses, and finds events by path or id with the
// symbol replaced by the current language code.
#pragma once

#include "audio_video/studio/StudioSystem.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "resources/Library.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class qCFModEvent;
class qCFModEventInstance;
class qCFModEvent2dInstance;
class qCFModEvent3dInstance;

class qCFModEventProject : public qIResource
{
    Q_META_CLASS(qCFModEventProject, 0x2274u)

public:
    qCFModEventProject();
    ~qCFModEventProject() override;

    // Every project read since its last unload, for the language reload and the module's exit.
    static std::vector<qCFModEventProject*>& GetLiveProjects();

    // Reads the bank set (ReadBankSet); the listeners of loads are told whatever the outcome.
    bool LoadFile(const qCTString<>& path) override;
    // Through the library: the database entry's file.
    bool Load() override;
    // Unloads the banks (and, through the event system, those of every other bank set).
    void Reset() override;
    // Unloading listeners, then the bank set read again for the current language.
    bool ReloadForLanguage();

    bool ReadBankSet(const qCTStringRef<qChar>& path);
    void Unload();

    qStudio::EventDescriptionHandle FindEvent(const qCTStringRef<qChar>& path);
    qStudio::EventDescriptionHandle FindEventById(const qStudio::Guid& id);
    // "event:/" goes in front of a path without ":".
    static qStudio::EventDescriptionHandle GetEventByPath(qStudio::StudioSystem* studio, const std::string& path);
    // The path without "event:/"; "<ERROR>" when it cannot be read.
    std::string GetEventPath(qStudio::EventDescriptionHandle event) const;
    // Every event of every loaded bank of studio, with a running index from 0, until the visitor
    // answers false.
    using EventVisitor = bool (*)(void* user, qStudio::EventDescriptionHandle event, u32 index);
    static void EnumerateEvents(qStudio::StudioSystem* studio, EventVisitor visitor, void* user);
    // The paths of every event (only while the project has its event system).
    void ListEventPaths(qCTVector<qCTString<qChar>>& out) const;
    // Null past the last event.
    qStudio::EventDescriptionHandle GetEventAt(u32 index) const;
    // -1 when absent or while nothing is loaded.
    i32 GetEventIndex(qStudio::EventDescriptionHandle event) const;
    // A name ending in ".fev" ends in ".bankset" instead.
    static void GetBankSetName(qCTString<qChar>& path);
    // The path of a "B=" value: beside the bank set, backslashes only, dot segments resolved,
    // "[LOC]" replaced by code; then relative to workingFolder (ending in a backslash) when both
    // share a root (an empty folder leaves it as it is).
    static std::string ResolveBankPath(const std::string& bankSetPath, const std::string& value, const std::string& code,
                                       const std::string& workingFolder = {});
    // One line of a bank set: at most 1023 characters, cut at its carriage return or line feed.
    static bool ReadLine(FILE* file, std::string& out);

    // Fire-and-forget instances: owned by the set, returned to it when they are released (on
    // stop, failed start or unload).
    qCFModEvent2dInstance* AllocPooled2dInstance();
    qCFModEvent3dInstance* AllocPooled3dInstance();
    u32 GetPooledCount() const { return u32(m_vPooled2d.size() + m_vPooled3d.size()); }

    // Events that refer to this set while they are loaded.
    void RegisterEvent(qCFModEvent* event);
    void UnregisterEvent(qCFModEvent* event);
    const std::vector<qCFModEvent*>& GetRegisteredEvents() const { return m_vEvents; }

    const std::vector<qStudio::BankHandle>& GetBanks() const { return m_vBanks; }
    const std::vector<qStudio::BusHandle>& GetBuses() const { return m_vBuses; }
    const std::string& GetLocSymbol() const { return m_sLocSymbol; }
    const std::string& GetLocCode() const { return m_sLocCode; }
    qStudio::StudioSystem* GetStudioSystem() const { return m_pStudio; }

    // (project) after every load attempt, and before every unload or reload.
    static qCDelegateList<void(qCFModEventProject*)>& GetLoadedListeners();
    static qCDelegateList<void(qCFModEventProject*)>& GetUnloadingListeners();

private:
    // The current language code; "EN" when the module has none (logged once).
    static std::string CurrentLanguageCode();

    std::vector<qStudio::BankHandle> m_vBanks;
    std::vector<qStudio::BusHandle> m_vBuses;
    std::string m_sLocSymbol;
    std::string m_sLocCode;
    std::string m_sLocPrefix;
    std::string m_sLocSuffix;
    std::string m_sPath;
    qStudio::StudioSystem* m_pStudio = nullptr;
    std::vector<qCFModEvent*> m_vEvents;
    std::vector<std::unique_ptr<qCFModEvent2dInstance>> m_vPooled2d;
    std::vector<std::unique_ptr<qCFModEvent3dInstance>> m_vPooled3d;

    static void ReturnPooled(void* project, qCFModEventInstance* holder, u32 reason);
    void ReleasePooled();
};

qCTLibrary<qCFModEventProject>& GetFModEventProjectLibrary();
