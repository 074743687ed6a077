// Engine modules: long-lived services of the engine (rendering, audio, input, physics). Each module
// links itself into one global list when it is constructed; the engine collects that list when it
// starts and drives every collected module through read settings, init, start, stop and exit.
// A deferred module needs the main window and is initialised only once the window exists.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "platform/Types.h"

class qCIniFile;

// One listener of the engine settings: called with the settings ini whenever the engine applies
// them (at start and after every reload of the file).
struct qSEngineSettingsListener
{
    using Function = void (*)(void* object, const qCIniFile& ini);

    void* m_pObject = nullptr;
    Function m_pFunction = nullptr;

    void Call(const qCIniFile& ini) const
    {
        if (m_pFunction)
            m_pFunction(m_pObject, ini);
    }
    friend bool operator==(const qSEngineSettingsListener&, const qSEngineSettingsListener&) = default;
};

using qCEngineSettingsListeners = qCTVector<qSEngineSettingsListener>;

class qIEngineModule : public qCTGlobalListNode<qIEngineModule>
{
public:
    qIEngineModule() = default;
    qIEngineModule(const qIEngineModule&) = delete;
    qIEngineModule& operator=(const qIEngineModule&) = delete;
    // Leaves the module list (the node's destructor unlinks it).
    virtual ~qIEngineModule() = default;

    // (Re)reads the module's settings from its settings ini.
    virtual void ReadSettings() {}
    virtual void Init() {}
    virtual void Start() {}
    virtual void Stop() {}
    virtual void Exit() {}
    virtual const char* GetName() const = 0;
    // A deferred module is initialised only after the main window exists.
    virtual bool IsDeferred() const { return false; }

    // Listeners of the module's own settings, called in registration order before ReadSettings
    // whenever the engine reapplies its settings. A listener is added once.
    void AddSettingsListener(void* object, qSEngineSettingsListener::Function function);
    void RemoveSettingsListener(void* object, qSEngineSettingsListener::Function function);
    const qCEngineSettingsListeners& GetSettingsListeners() const { return m_vSettingsListeners; }

    // The engine's settings ini, set by the engine at start; null before.
    void SetSettingsIni(const qCIniFile* ini) { m_pSettingsIni = ini; }
    const qCIniFile* GetSettingsIni() const { return m_pSettingsIni; }

    // The relay the engine registers for each module (object = the module): the module's settings
    // listeners in order, then its ReadSettings.
    static void RelaySettings(void* module, const qCIniFile& ini);

    // Every live module, newest first; null while there is none.
    static GlobalList* GetModuleList() { return GetGlobalList(); }

private:
    qCEngineSettingsListeners m_vSettingsListeners;
    const qCIniFile* m_pSettingsIni = nullptr;
};
