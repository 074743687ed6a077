/*
 * Keeps a module's settings listeners and passes a settings reload on to them before the module
 * itself. A listener is identified by its object and function together, so removal needs the same
 * pair that was added.
 */
#include "app/EngineModule.h"

void qIEngineModule::AddSettingsListener(void* object, qSEngineSettingsListener::Function function)
{
    const qSEngineSettingsListener listener{object, function};
    if (function && !m_vSettingsListeners.Contains(listener))
        m_vSettingsListeners.Append(listener);
}

void qIEngineModule::RemoveSettingsListener(void* object, qSEngineSettingsListener::Function function)
{
    m_vSettingsListeners.Remove(qSEngineSettingsListener{object, function});
}

void qIEngineModule::RelaySettings(void* module, const qCIniFile& ini)
{
    // No type check happens here: whoever registers the relay must pass a qIEngineModule pointer
    // as the object.
    qIEngineModule* self = static_cast<qIEngineModule*>(module);
    // A listener may remove itself while it runs: walk a copy.
    const qCEngineSettingsListeners listeners = self->m_vSettingsListeners;
    for (const qSEngineSettingsListener& listener : listeners)
        listener.Call(ini);
    self->ReadSettings();
}
