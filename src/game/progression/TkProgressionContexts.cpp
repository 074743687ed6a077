#include "game/progression/TkProgressionContexts.h"

#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/SavesManager.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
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

const qIMetaClass* qCTkSavesSceneContext::GetProfileClass() const
{
    return qCTkPlayerProfile::GetStaticMetaClass();
}

qCTkPlayerProfile* qCTkSavesSceneContext::GetPlayerProfile() const
{
    return static_cast<qCTkPlayerProfile*>(GetProfile());
}

qCTkAchievementProgression* qCTkSavesSceneContext::GetAchievementProgression() const
{
    qCTkPlayerProfile* profile = GetPlayerProfile();
    return profile ? &profile->m_oAchievements : nullptr;
}

const qIMetaClass* qCTkSavesSceneContext::GetSlotClass() const
{
    return qCTkPlayerSaveData::GetStaticMetaClass();
}

qCTString<qChar> qCTkSavesSceneContext::GetSlotFileName(u32 slot) const
{
    qCTString<qChar> name;
    FormatText(name, "GameSave_{}", slot + 1);
    return name;
}

void qCTkSavesSceneContext::Attach(qIGameScene* scene)
{
    qCSavesSceneContext::Attach(scene);
    // A slot's image holds its progression record as an embedded object.
    for (u32 slot = 0; slot < kSlotCount; ++slot)
        if (qSSaveBuffer* buffer = GetSlotBuffer(slot))
        {
            buffer->m_vAllowedClasses.Append(qCTkPlayerProgressionData::GetStaticMetaClass());
            buffer->m_vAllowedClasses.Append(qCTkCollectedCollectibleInfo::GetStaticMetaClass());
        }
    // The profile's image holds its achievements and their values.
    GetProfileBuffer().m_vAllowedClasses.Clear();
    qCTkPlayerProfile::AppendImageClasses(GetProfileBuffer().m_vAllowedClasses);
    m_oOnRequestFinished.ConnectMember<&qCTkSavesSceneContext::OnRequestFinished>(this);
}

void qCTkSavesSceneContext::Detach(qIGameScene* scene)
{
    m_oOnRequestFinished.RemoveMember<&qCTkSavesSceneContext::OnRequestFinished>(this);
    qCSavesSceneContext::Detach(scene);
}

qCTkPlayerSaveData* qCTkSavesSceneContext::GetSaveData(u32 slot) const
{
    return static_cast<qCTkPlayerSaveData*>(GetSlot(slot));
}

void qCTkSavesSceneContext::Reload()
{
    m_uSlotsRead = 0;
    for (u32 slot = 0; slot < kSlotCount; ++slot)
        m_abUsed[slot] = false;
    if (GetPlayerProfile())
        RequestLoadProfile();
    while (GetQueuedCount() > 0 && !GetCurrentRequest())
        ProcessRequests();
    RequestLoadAllSlots();
    // A manager that works at once has answered each read already: take the next at once too.
    while (GetQueuedCount() > 0 && !GetCurrentRequest())
        ProcessRequests();
}

void qCTkSavesSceneContext::OnProfileFinished(const qSSaveRequest& request)
{
    const qCTkPlayerProfile* profile = GetPlayerProfile();
    const qCTString<qChar> path = GetProfileBuffer().GetPath(false);
    if (!profile)
        return;
    if (request.m_eOperation == SaveOperation_Load)
    {
        if (request.m_bSuccess)
        {
            m_bProfileUnreadable = false;
            if (profile->m_uLastSlot >= kSlotCount)
                qLogWarn("Saves: the profile %s names slot %u, outside the %u slots; slot 1 is current", path.CStr(),
                         profile->m_uLastSlot + 1, kSlotCount);
            SetCurrentSlot(profile->m_uLastSlot);
            qLogInfo("Saves: profile read from %s, last slot %u", path.CStr(), m_uCurrentSlot + 1);
        }
        else if (request.m_eResult != SaveResult_FileMissing)
        {
            m_bProfileUnreadable = true;
            qLogWarn("Saves: the profile %s could not be read (result %d): kept, and not written over", path.CStr(),
                     request.m_eResult);
        }
    }
    else if (request.m_eOperation == SaveOperation_Save)
    {
        if (request.m_bSuccess)
            qLogInfo("Saves: profile written to %s", path.CStr());
        else
            qLogError("Saves: the profile could not be written to %s (result %d)", path.CStr(), request.m_eResult);
    }
}

void qCTkSavesSceneContext::OnRequestFinished(qSSaveRequest* request)
{
    if (request && request->m_eTarget == SaveTarget_Profile)
        OnProfileFinished(*request);
    if (!request || request->m_eTarget != SaveTarget_Slot || request->m_iSlot < 0 || u32(request->m_iSlot) >= kSlotCount)
        return;
    const u32 slot = u32(request->m_iSlot);
    const qSSaveBuffer* buffer = GetSlotBuffer(slot);
    const qCTString<qChar> path = buffer ? buffer->GetPath(false) : qCTString<qChar>();
    switch (request->m_eOperation)
    {
    case SaveOperation_Load:
        m_uSlotsRead |= 1u << slot;
        m_abUsed[slot] = request->m_bSuccess;
        if (request->m_bSuccess && request->m_eResult == SaveResult_OkFromBackup)
            qLogWarn("Saves: slot %u (%s) could not be read: its backup copy was read instead", slot + 1, path.CStr());
        else if (request->m_bSuccess)
            qLogInfo("Saves: slot %u read from %s", slot + 1, path.CStr());
        else if (request->m_eResult != SaveResult_FileMissing)
        {
            // Kept as it is until the player chooses to overwrite it.
            m_abUnreadable[slot] = true;
            if (qCTkPlayerSaveData* data = GetSaveData(slot))
                data->Reset();
            qLogWarn("Saves: slot %u (%s) could not be read (result %d): shown empty, kept until overwritten", slot + 1,
                     path.CStr(), request->m_eResult);
        }
        break;
    case SaveOperation_Save:
        if (request->m_bSuccess)
        {
            m_abUsed[slot] = true;
            qLogInfo("Saves: slot %u written to %s", slot + 1, path.CStr());
            qLogInfo("Saves: %s written", GetSlotFileName(slot).CStr());
        }
        else
            qLogError("Saves: slot %u could not be written to %s (result %d)", slot + 1, path.CStr(), request->m_eResult);
        break;
    default:
        break;
    }
}

bool qCTkSavesSceneContext::Save(u32 mode, bool notify, i32 slot)
{
    (void)mode, (void)notify;
    ++m_uSaveCalls;
    const u32 target = slot < 0 ? m_uCurrentSlot : u32(slot);
    if (target >= kSlotCount || !GetSaveData(target))
        return false;
    if (m_abUnreadable[target])
    {
        qLogWarn("Saves: slot %u is not written: its file could not be read and no overwrite was confirmed", target + 1);
        return false;
    }
    RequestSaveSlot(i32(target));
    if (const qCTkPlayerProfile* profile = GetPlayerProfile(); profile && profile->m_bChanged)
    {
        if (m_bProfileUnreadable)
            qLogWarn("Saves: the profile is not written: its file could not be read");
        else
            RequestSaveProfile();
    }
    return true;
}

Q_META_CLASS_REGISTER(qCTkCollectibleSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkSavesSceneContext, qCSavesSceneContext, MetaClassOption_NoCopy, nullptr)

void qCTkWorldStateSceneContext::SetPlayerDead(bool dead)
{
    m_bPlayerDead = dead;
    if (dead && m_pCutscenes)
        m_pCutscenes->StopAll();
}
