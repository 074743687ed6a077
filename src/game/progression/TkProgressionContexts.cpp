/*
 * Keeps the world state that scripts and other systems observe, and runs the saving and loading of
 * slots, profile and settings. Play states are counted requests: each change picks the winning
 * state, tells the listeners, then publishes booleans through the scene's global value context,
 * and the meta states are worked out again from level, play state and death. Saves go the other
 * way round: calls only queue requests, and the outcome arrives later or at once in
 * OnRequestFinished, which sorts it by target. The marks set there for unreadable files are what
 * Save checks before it queues a write.
 */
#include "game/progression/TkProgressionContexts.h"

#include "entity/GlobalEntityValueSceneContext.h"
#include "game/core/TkEnums.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/GameScene.h"
#include "game_framework/SavesManager.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "meta/MetaRegistry.h"

const char* qCTkWorldStateSceneContext::GetPlayStateName(u32 state)
{
    // The position in this table is the state's number, its offset from kPlayStateValueId and its
    // priority in UpdatePlayState, so reordering it changes more than the labels. A state out of
    // range gives an empty string, which ReleasePlayState relies on for its warning.
    static const char* const kNames[kPlayStateCount] = {"Cutscene", "PorteTP", "Arena", "Fight", "Exploration"};
    return state < kPlayStateCount ? kNames[state] : "";
}

const char* qCTkWorldStateSceneContext::GetMetaStateName(u32 state)
{
    // The first five names line up with the region index that UpdateDerivedFlags computes from the
    // level.
    static const char* const kNames[kMetaStateCount] = {"Village",
                                                        "Forest",
                                                        "Castle",
                                                        "Swamp",
                                                        "Laboratory",
                                                        "Camera No Input",
                                                        "Pause Forbidden",
                                                        "First time going back to visited level",
                                                        "In State Death"};
    return state < kMetaStateCount ? kNames[state] : "";
}

const char* qCTkWorldStateSceneContext::GetGameStateName(u32 flag)
{
    // Only the flags below kNamedFlagCount have a name and a published value; SetFlag accepts
    // higher ones too.
    static const char* const kNames[kNamedFlagCount] = {"DeadZone",
                                                        "Pause",
                                                        "Shop",
                                                        "Tinkwell Shop : Cutscene",
                                                        "Tinkwell Shop : Not Present",
                                                        "Player Teleported Due To Cutscene",
                                                        "2 Players Mode"};
    return flag < kNamedFlagCount ? kNames[flag] : "";
}

void qCTkWorldStateSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(scene);
    // Without a global value context nothing is declared. Publish makes the same check, so the
    // state is then kept in the members only.
    if (!values)
        return;
    qCEntityValueUnion off;
    off.SetBool(false);
    // Each value is declared off, under an id made of a base and an index. The publishing methods
    // build their ids the same way, so the two must stay in step: play state 2 is declared at
    // kPlayStateValueId + 2 with the label "PlayState : Arena".
    const auto declare = [&](i32 id, const char* prefix, const char* name, const char* icon) {
        qCTString<qChar> label;
        FormatText(label, "{}{}", prefix, name);
        values->DeclareValue(id, off, label, qCTStringRef<qChar>(icon));
    };
    for (u32 i = 0; i < kPlayStateCount; ++i)
        declare(kPlayStateValueId + i32(i), "PlayState : ", GetPlayStateName(i), "Editor\\Icon\\16-pad.png");
    for (u32 i = 0; i < kLevelCount; ++i)
        declare(kLevelValueId + i32(i), "Level : ", qSTkLevel::GetLabel(i), "Editor\\Icon\\icon_level_16.png");
    for (u32 i = 0; i < kMetaStateCount; ++i)
        declare(kMetaStateValueId + i32(i), "MetaState : ", GetMetaStateName(i), "Editor\\Icon\\world_globe.png");
    for (u32 i = 0; i < kNamedFlagCount; ++i)
        declare(kFlagValueId + i32(i), "GameState : ", GetGameStateName(i), "Editor\\Icon\\world_globe.png");
}

void qCTkWorldStateSceneContext::OnSceneStart()
{
    // Only the play state and the meta states are published here; the level values are published
    // by SetLevel.
    m_uPlayState = PlayState_Exploration;
    m_uLevel = 0;
    for (bool& meta : m_abMeta)
        meta = false;
    PublishPlayState();
    PublishMetaStates();
}

void qCTkWorldStateSceneContext::Publish(i32 id, bool value)
{
    if (qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(GetScene()))
    {
        qCEntityValueUnion v;
        v.SetBool(value);
        values->SetValue(id, v);
    }
}

void qCTkWorldStateSceneContext::PublishPlayState()
{
    // Every value is sent, not just the new one, so that the state being left is switched off as
    // well.
    for (u32 i = 0; i < kPlayStateCount; ++i)
        Publish(kPlayStateValueId + i32(i), i == m_uPlayState);
}

void qCTkWorldStateSceneContext::PublishLevel()
{
    // A level at or above kLevelCount matches no entry and switches them all off.
    for (u32 i = 0; i < kLevelCount; ++i)
        Publish(kLevelValueId + i32(i), i == m_uLevel);
}

void qCTkWorldStateSceneContext::PublishMetaStates()
{
    for (u32 j = 0; j < kMetaStateCount; ++j)
        Publish(kMetaStateValueId + i32(j), m_abMeta[j]);
}

void qCTkWorldStateSceneContext::SetLevel(u32 level)
{
    m_uLevel = level;
    PublishLevel();
    // The region states depend on m_uLevel, so they are worked out after it is set.
    UpdateDerivedFlags();
}

void qCTkWorldStateSceneContext::RequestPlayState(u32 state)
{
    if (state >= kPlayStateCount)
    {
        qLogWarn("World state: a request of play state %u is refused: there are %u", state, kPlayStateCount);
        return;
    }
    // Requests are counted so that several requesters can hold the same state: after two requests,
    // one release leaves it active and the second one ends it.
    ++m_auCounters[state];
    // The derived flags read m_uPlayState, so the play state has to be settled first.
    UpdatePlayState();
    UpdateDerivedFlags();
}

void qCTkWorldStateSceneContext::ReleasePlayState(u32 state)
{
    // The range test comes first because it guards the array access. The zero test keeps an
    // unmatched release from taking the counter below zero.
    if (state >= kPlayStateCount || m_auCounters[state] == 0)
    {
        qLogWarn("World state: a release of play state %u (\"%s\") without a request is refused", state,
                 GetPlayStateName(state));
        return;
    }
    --m_auCounters[state];
    UpdatePlayState();
    UpdateDerivedFlags();
}

void qCTkWorldStateSceneContext::AddToCounter(u32 counter, i32 delta)
{
    // Only one of the two loops runs, and neither does for 0. Each step is a full request or
    // release, with its own update and checks: a delta of -3 on a counter at 1 releases once and
    // logs two refusals.
    for (i32 i = 0; i < delta; ++i)
        RequestPlayState(counter);
    for (i32 i = 0; i > delta; --i)
        ReleasePlayState(counter);
}

void qCTkWorldStateSceneContext::UpdatePlayState()
{
    // The lowest index with a pending request wins, whatever the order of the requests. With
    // counters above zero at 0 and 3 the state is 0; once 0 is released it becomes 3. Without any
    // request it is Exploration.
    u32 state = PlayState_Exploration;
    for (u32 i = 0; i < kPlayStateCount; ++i)
        if (m_auCounters[i] > 0)
        {
            state = i;
            break;
        }
    if (state == m_uPlayState)
        return;
    // The teleport flag belongs to the cutscene just ending, and it is cleared before the
    // listeners are called.
    if (m_uPlayState == PlayState_Cutscene)
        SetFlag(kCutsceneTeleportFlag, false);
    const u32 old = m_uPlayState;
    // Listeners run while m_uPlayState and the published values still show the old state, so a
    // listener has to take the new one from its second argument.
    m_oPlayStateListeners.Invoke(old, state);
    m_uPlayState = state;
    PublishPlayState();
    // A cutscene that starts while the player is dead is stopped at once. SetInDeath covers the
    // opposite order, where death comes during a cutscene.
    if (state == PlayState_Cutscene && m_abFlags[kDeathFlag] && m_pCutscenes)
        m_pCutscenes->StopAll();
}

void qCTkWorldStateSceneContext::UpdateDerivedFlags()
{
    // The first 15 levels form five regions of three: level 7 gives 7 / 3 = 2, the Castle. From
    // level 15 on no region is set.
    for (u32 region = 0; region < 5; ++region)
        m_abMeta[region] = m_uLevel < 15 && m_uLevel / 3 == region;
    const bool dead = m_abFlags[kDeathFlag];
    // Meta_FirstReturn is left alone in this method, since UpdateFirstReturnFlag decides it; its
    // last value is simply published again with the others.
    m_abMeta[Meta_CameraNoInput] = m_uPlayState == PlayState_Cutscene || m_uPlayState == PlayState_PorteTP || dead;
    m_abMeta[Meta_PauseForbidden] = dead;
    m_abMeta[Meta_InDeath] = dead;
    PublishMetaStates();
}

void qCTkWorldStateSceneContext::SetFlag(u32 index, bool value)
{
    if (index >= kFlagCount)
    {
        qLogWarn("World state: game-state flag %u is refused: there are %u", index, kFlagCount);
        return;
    }
    m_abFlags[index] = value;
    // Flags from kNamedFlagCount up to kFlagCount are stored without being published. The derived
    // states are not updated here either, which is why death has its own setter.
    if (index < kNamedFlagCount)
        Publish(kFlagValueId + i32(index), value);
}

void qCTkWorldStateSceneContext::SetInDeath(bool dead)
{
    // The flag is set before the cutscenes are stopped, because UpdatePlayState tests it if the
    // play state changes meanwhile. The derived flags come last, so that they reflect the final
    // state.
    m_abFlags[kDeathFlag] = dead;
    if (dead && m_pCutscenes)
        m_pCutscenes->StopAll();
    UpdateDerivedFlags();
}

void qCTkWorldStateSceneContext::UpdateFirstReturnFlag(i32 highestVisited, bool& wentBack)
{
    // The comparison is signed because the highest level is passed as a signed number. The state
    // is raised once for each stored flag: at level 3 with a highest level of 6 and wentBack
    // false, both are set, and the next call finds wentBack true and lowers the state. Level 1
    // does not count as a return.
    const i32 level = i32(m_uLevel);
    if (level >= highestVisited || level == 1 || wentBack)
        m_abMeta[Meta_FirstReturn] = false;
    else
    {
        m_abMeta[Meta_FirstReturn] = true;
        wentBack = true;
    }
    PublishMetaStates();
}

namespace
{
// The manager's result, and the system's reason when the file itself failed.
qCTString<qChar> FailureText(i32 result, const qSSaveBuffer& buffer)
{
    // The system's reason is added only when there is one, so the text is either "result 5" or
    // "result 5: " followed by the reason.
    qCTString<qChar> text = qCTString<qChar>::FromFormat("result %d", result);
    if (!buffer.m_sFailure.IsEmpty())
        text.AppendFormat(": %s", buffer.m_sFailure.CStr());
    return text;
}
} // namespace

qCTkSavesSceneContext::qCTkSavesSceneContext()
{
    m_oOnRequestFinished.ConnectMember<&qCTkSavesSceneContext::OnRequestFinished>(this);
}

qCTkSavesSceneContext::~qCTkSavesSceneContext()
{
    // Undoes the constructor's connection, so that no finished request calls into a destroyed
    // context. Both lines must name the same member.
    m_oOnRequestFinished.RemoveMember<&qCTkSavesSceneContext::OnRequestFinished>(this);
}

qCTkSettingsProfile* qCTkSavesSceneContext::FindSettingsProfile() const
{
    // The cast depends on GetSettingsClass naming this same class; the two have to change
    // together.
    return static_cast<qCTkSettingsProfile*>(GetSettings());
}

void qCTkSavesSceneContext::QueueSettingsSave()
{
    qCTkSettingsProfile* profile = FindSettingsProfile();
    if (!profile)
    {
        qLogWarn("Settings: no settings profile before the saves context is attached; nothing is written");
        return;
    }
    // Set up again each time, for the saves folder of the moment.
    GetSettingsBuffer().Setup(profile, GetSettingsFileName());
    RequestSaveSettings();
}

void qCTkSavesSceneContext::QueueSettingsLoad()
{
    qCTkSettingsProfile* profile = FindSettingsProfile();
    // A save still waiting holds newer values than the file: they are not read over.
    if (!profile || IsQueued(SaveTarget_Settings, SaveOperation_Save, -1))
        return;
    // The buffer is set up before the request, as in QueueSettingsSave, so that both use the same
    // profile and file name.
    GetSettingsBuffer().Setup(profile, GetSettingsFileName());
    RequestLoadSettings();
}

void qCTkSavesSceneContext::OnSettingsFinished(const qSSaveRequest& request)
{
    const qSSaveBuffer& buffer = GetSettingsBuffer();
    if (request.m_eOperation == SaveOperation_Load)
    {
        // A load that fails because no file exists is not logged at all; only a file that is there
        // and cannot be read gives a warning.
        if (request.m_bSuccess)
        {
            // Whoever follows a key hears of every action anew.
            if (qCTkSettingsProfile* profile = FindSettingsProfile())
                profile->NotifyBindings(qCTkSettingsProfile::kAllActions);
            qLogInfo("Settings: profile read from %s", buffer.GetDisplayPath(false).c_str());
        }
        else if (buffer.m_bExists)
            qLogWarn("Settings: the profile in %s could not be read (%s); the settings kept", buffer.GetDisplayPath(false).c_str(),
                     FailureText(request.m_eResult, buffer).CStr());
        return;
    }
    if (request.m_eOperation != SaveOperation_Save)
        return;
    // Counts finished writes, failed ones included.
    ++m_uSettingsSaves;
    if (request.m_bSuccess)
        qLogInfo("Settings: profile written to %s", buffer.GetDisplayPath(false).c_str());
    else
        qLogWarn("Settings: the profile could not be written to %s (%s)", buffer.GetDisplayPath(false).c_str(),
                 FailureText(request.m_eResult, buffer).CStr());
}

const qIMetaClass* qCTkSavesSceneContext::GetSettingsClass() const
{
    return qCTkSettingsProfile::GetStaticMetaClass();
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
    // The result points into the profile object, so it must not be kept longer than the profile.
    return profile ? &profile->m_oAchievements : nullptr;
}

const qIMetaClass* qCTkSavesSceneContext::GetSlotClass() const
{
    return qCTkPlayerSaveData::GetStaticMetaClass();
}

qCTString<qChar> qCTkSavesSceneContext::GetSlotFileName(u32 slot) const
{
    qCTString<qChar> name;
    // Slots are numbered from 0 in code and from 1 in file names and log messages: slot 0 is
    // "GameSave_1".
    FormatText(name, "GameSave_{}", slot + 1);
    return name;
}

void qCTkSavesSceneContext::ResetData()
{
    // Resets the objects in memory; no save is requested here. Each part is skipped when its
    // object does not exist.
    if (qCTkPlayerProfile* profile = GetPlayerProfile())
        profile->ResetAll();
    if (qCTkSettingsProfile* settings = FindSettingsProfile())
        settings->SetDefaults();
    for (u32 slot = 0; slot < kSlotCount; ++slot)
        if (qCTkPlayerSaveData* data = GetSaveData(slot))
            data->Reset();
}

void qCTkSavesSceneContext::Attach(qIGameScene* scene)
{
    qCSavesSceneContext::Attach(scene);
    // A slot's image holds its progression record as an embedded object.
    for (u32 slot = 0; slot < kSlotCount; ++slot)
        if (qSSaveBuffer* buffer = GetSlotBuffer(slot))
        {
            buffer->m_vAllowedClasses.Append(qCTkPlayerProgressionData::GetStaticMetaClass());
            // The record's item lists are vectors of this class, so it is listed next to the
            // record itself. Another class embedded in the record would need its own line here.
            buffer->m_vAllowedClasses.Append(qCTkCollectedCollectibleInfo::GetStaticMetaClass());
        }
    // The profile's image holds its achievements and their values.
    GetProfileBuffer().m_vAllowedClasses.Clear();
    qCTkPlayerProfile::AppendImageClasses(GetProfileBuffer().m_vAllowedClasses);
}

qCTkPlayerSaveData* qCTkSavesSceneContext::GetSaveData(u32 slot) const
{
    // As with the settings, the cast depends on GetSlotClass naming the same class.
    return static_cast<qCTkPlayerSaveData*>(GetSlot(slot));
}

void qCTkSavesSceneContext::Reload()
{
    // Both marks are cleared first, so that until its load is answered a slot counts as neither
    // read nor used.
    m_uSlotsRead = 0;
    for (u32 slot = 0; slot < kSlotCount; ++slot)
        m_abUsed[slot] = false;
    if (GetPlayerProfile())
        RequestLoadProfile();
    // True while something is queued, no request is under way and the manager is idle. If the
    // manager is still busy after a request, the loops end there and the remaining requests are
    // left for later.
    const auto takeNext = [this] { return GetQueuedCount() > 0 && !GetCurrentRequest() && GetSavesManager().IsIdle(); };
    while (takeNext())
        ProcessRequests();
    // The slots are asked for after the profile, whose answer also sets the current slot.
    RequestLoadAllSlots();
    // A manager that works at once has answered each read already: take the next at once too.
    while (takeNext())
        ProcessRequests();
}

bool qCTkSavesSceneContext::ReloadSlot(u32 slot)
{
    // Refused while any other request is queued or running, so that the check at the end can only
    // concern this slot's load.
    if (slot >= kSlotCount || GetQueuedCount() > 0 || GetCurrentRequest() || !GetSavesManager().IsIdle())
        return false;
    Request(SaveTarget_Slot, SaveOperation_Load, i32(slot));
    // True means that the request was finished within this call, not that the file was read;
    // m_abUsed tells the latter.
    return !GetCurrentRequest();
}

void qCTkSavesSceneContext::ReloadAll()
{
    Reload();
    // A profile that is there but unreadable is never written over.
    if (m_bProfileUnreadable)
        return;
    Save(SaveTarget_Settings, false, -1);
    Save(SaveTarget_Profile, false, -1);
}


void qCTkSavesSceneContext::OnProfileFinished(const qSSaveRequest& request)
{
    const qCTkPlayerProfile* profile = GetPlayerProfile();
    const std::string path = GetProfileBuffer().GetDisplayPath(false);
    const qCTString<qChar> reason = FailureText(request.m_eResult, GetProfileBuffer());
    if (!profile)
        return;
    if (request.m_eOperation == SaveOperation_Load)
    {
        if (request.m_bSuccess)
        {
            // A successful read, from the backup as well, lifts the block that Save checks before
            // writing the profile.
            m_bProfileUnreadable = false;
            if (profile->m_uLastSlot >= kSlotCount)
                qLogWarn("Saves: the profile %s names slot %u, outside the %u slots; slot 1 is current", path.c_str(),
                         profile->m_uLastSlot + 1, kSlotCount);
            SetCurrentSlot(profile->m_uLastSlot);
            if (request.m_eResult == SaveResult_OkFromBackup)
                qLogWarn("Saves: the profile %s could not be read: its backup copy was read instead, last slot %u",
                         path.c_str(), m_uCurrentSlot + 1);
            else
                qLogInfo("Saves: profile read from %s, last slot %u", path.c_str(), m_uCurrentSlot + 1);
        }
        else if (request.m_eResult != SaveResult_FileMissing)
        {
            // A missing file does not come here: there is nothing to protect, and the next save
            // may create it. Any other failure blocks profile writes until a later load succeeds.
            m_bProfileUnreadable = true;
            qLogWarn("Saves: the profile %s could not be read (%s): kept, and not written over", path.c_str(),
                     reason.CStr());
        }
    }
    else if (request.m_eOperation == SaveOperation_Save)
    {
        if (request.m_bSuccess)
            qLogInfo("Saves: profile written to %s", path.c_str());
        else
            qLogError("Saves: the profile could not be written to %s (%s)", path.c_str(), reason.CStr());
    }
}

void qCTkSavesSceneContext::OnRequestFinished(qSSaveRequest* request)
{
    if (request && request->m_eTarget == SaveTarget_Profile)
        OnProfileFinished(*request);
    if (request && request->m_eTarget == SaveTarget_Settings)
        OnSettingsFinished(*request);
    // Profile and settings requests end here after their own handlers. The range check must come
    // before the slot is used as an array index and as a shift count below.
    if (!request || request->m_eTarget != SaveTarget_Slot || request->m_iSlot < 0 || u32(request->m_iSlot) >= kSlotCount)
        return;
    const u32 slot = u32(request->m_iSlot);
    const qSSaveBuffer* buffer = GetSlotBuffer(slot);
    const std::string path = buffer ? buffer->GetDisplayPath(false) : std::string();
    const qCTString<qChar> reason = buffer ? FailureText(request->m_eResult, *buffer) : qCTString<qChar>();
    switch (request->m_eOperation)
    {
    case SaveOperation_Load:
        // The bit says that the load was answered, whether it succeeded or not: slot 2 sets 1 << 2
        // = 4. Whether the slot holds a game is kept in m_abUsed.
        m_uSlotsRead |= 1u << slot;
        m_abUsed[slot] = request->m_bSuccess;
        if (request->m_bSuccess && request->m_eResult == SaveResult_OkFromBackup)
            qLogWarn("Saves: slot %u (%s) could not be read: its backup copy was read instead", slot + 1, path.c_str());
        else if (request->m_bSuccess)
            qLogInfo("Saves: slot %u read from %s", slot + 1, path.c_str());
        else if (request->m_eResult != SaveResult_FileMissing)
        {
            // Kept as it is until the player chooses to overwrite it.
            m_abUnreadable[slot] = true;
            // A failed read can leave the record half filled, as its fields are read one after
            // another, so it is put back to its starting values.
            if (qCTkPlayerSaveData* data = GetSaveData(slot))
                data->Reset();
            qLogWarn("Saves: slot %u (%s) could not be read (%s): shown empty, kept until overwritten", slot + 1,
                     path.c_str(), reason.CStr());
        }
        break;
    case SaveOperation_Save:
        if (request->m_bSuccess)
        {
            // Set only when the write succeeded; a failed write leaves the slot's mark as it was.
            m_abUsed[slot] = true;
            qLogInfo("Saves: slot %u written to %s", slot + 1, path.c_str());
            qLogInfo("Saves: %s written", GetSlotFileName(slot).CStr());
        }
        else
            qLogError("Saves: slot %u could not be written to %s (%s)", slot + 1, path.c_str(), reason.CStr());
        break;
    default:
        break;
    }
}

bool qCTkSavesSceneContext::Save(u32 mode, bool notify, i32 slot)
{
    (void)notify;
    // For the profile and the slots, true means that a request was made, not that the file is
    // written. The outcome comes through OnRequestFinished.
    switch (mode)
    {
    case SaveTarget_Profile:
        if (!GetPlayerProfile())
            return false;
        if (m_bProfileUnreadable)
        {
            qLogWarn("Saves: the profile is not written: its file could not be read");
            return false;
        }
        RequestSaveProfile();
        return true;
    case SaveTarget_Settings:
        QueueSettingsSave();
        return true;
    case SaveTarget_Slot:
        break;
    default:
        return false;
    }
    // Counts the calls for slots, including those refused below; profile and settings saves have
    // returned before this point.
    ++m_uSaveCalls;
    // A negative slot stands for the current one: -1 with m_uCurrentSlot at 2 saves slot 2.
    const u32 target = slot < 0 ? m_uCurrentSlot : u32(slot);
    if (target >= kSlotCount || !GetSaveData(target))
        return false;
    // This is where the mark set by a failed load takes effect: the write is refused, so the file
    // on disk stays as it is.
    if (m_abUnreadable[target])
    {
        qLogWarn("Saves: slot %u is not written: its file could not be read and no overwrite was confirmed", target + 1);
        return false;
    }
    RequestSaveSlot(i32(target));
    return true;
}

// No fill callback is passed for these four classes, unlike the save record classes, so no label
// or version is set for them here.
Q_META_CLASS_REGISTER(qCTkCollectibleSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkWorldStateSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkProgressionSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkSavesSceneContext, qCSavesSceneContext, MetaClassOption_NoCopy, nullptr)

qCTkSavesSceneContext* qCTkSavesSceneContext::Find(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCTkSavesSceneContext>(scene);
}
