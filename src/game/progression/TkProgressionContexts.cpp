#include "game/progression/TkProgressionContexts.h"

#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/SavesManager.h"
#include "kernel/system/Log.h"
#include "meta/MetaRegistry.h"

const char* qCTkWorldStateSceneContext::GetPlayStateName(u32 state)
{
    static const char* const kNames[] = {"Cutscene", "PorteTP", "Arena", "Fight", "Exploration"};
    return state < 5 ? kNames[state] : "";
}

void qCTkWorldStateSceneContext::AddToCounter(u32 counter, i32 delta)
{
    if (counter >= kCounterCount)
        return;
    const i64 value = i64(m_auCounters[counter]) + delta;
    m_auCounters[counter] = value < 0 ? 0u : u32(value);
    Recompute();
}

void qCTkWorldStateSceneContext::Recompute()
{
    u32 state = 4;
    for (u32 i = 0; i < kCounterCount; ++i)
    {
        if (m_auCounters[i] > 0)
        {
            state = i;
            break;
        }
    }
    if (state == m_uPlayState)
        return;
    const u32 old = m_uPlayState;
    m_uPlayState = state;
    m_oPlayStateListeners.Invoke(old, state);
}

qCTkSavesSceneContext::qCTkSavesSceneContext() : m_pProfile(new qCTkSettingsProfile())
{
}

qCTkSavesSceneContext::~qCTkSavesSceneContext()
{
    if (m_pSettingsBuffer)
    {
        // A save not collected yet still lists the buffer.
        if (!GetSavesManager().IsIdle())
            GetSavesManager().EndWrite();
        delete m_pSettingsBuffer;
    }
    delete m_pProfile;
}

bool qCTkSavesSceneContext::SaveSettingsProfile()
{
    qISavesManager& saves = GetSavesManager();
    if (!m_pSettingsBuffer)
    {
        m_pSettingsBuffer = new qSSaveBuffer();
        m_pSettingsBuffer->m_oOnSaved.ConnectMember<&qCTkSavesSceneContext::OnSettingsSaved>(this);
    }
    if (!saves.IsIdle())
    {
        qLogWarn("Settings: the saves manager is busy; the profile is not written");
        return false;
    }
    m_pSettingsBuffer->Setup(m_pProfile, "Settings"_qs);
    ++m_uSettingsSaves;
    saves.SaveItem(m_pSettingsBuffer, 0.0f);
    return saves.GetWriteState() != SaveState_Failed;
}

void qCTkSavesSceneContext::OnSettingsSaved(bool ok)
{
    if (ok)
        qLogInfo("Settings: profile written to %s", m_pSettingsBuffer->GetPath(false).CStr());
    else
        qLogWarn("Settings: the profile could not be written to %s", m_pSettingsBuffer->GetPath(false).CStr());
}

bool qCTkSavesSceneContext::Save(u32 mode, bool notify, i32 slot)
{
    (void)mode, (void)notify, (void)slot;
    ++m_uSaveCalls;
    return false;
}

Q_META_CLASS_REGISTER(qCTkCollectibleSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

void qCTkWorldStateSceneContext::SetPlayerDead(bool dead)
{
    m_bPlayerDead = dead;
    if (dead && m_pCutscenes)
        m_pCutscenes->StopPlaying();
}
