/*
 * Runs one quest step: Start zeroes the progress and swaps level entities, AddProgress or
 * ForceComplete leads into Complete, and Complete passes through Stop before the owning controller
 * moves on. ResolveLinks has to come before Start, because the cached link pointers are null until
 * then and a null link is skipped silently. Owner, settings and context may each be null, and the
 * steps that need them are then left out. Listeners hear of changes through the active and
 * completed value lists, while the context is called directly.
 */
#include "game/quests/TkQuestObjective.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/quests/TkQuestController.h"
#include "game/quests/TkQuestSceneContext.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillObjectiveSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Quest Objective"_qs);
    // The minor version is what Serialize compares against to decide which fields a file holds, so
    // a new stored field needs a higher kVersionMinor and its own version test.
    metaClass->SetVersion(1, qCTkEntityCpntQuestObjectiveSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Quest"));
}
void FillObjectiveData(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Quest Objective Persistent Data"_qs);
    metaClass->SetVersion(1, 0);
}
} // namespace

// The settings and the objective delete their copy constructors, hence NoCopy; the persistent data
// is two plain flags and stays copyable.
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestObjectiveSettings, qISerializable, MetaClassOption_NoCopy,
                      &FillObjectiveSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestObjectivePersistentData, qISerializable, MetaClassOption_None,
                      &FillObjectiveData)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestObjective, qISerializable, MetaClassOption_NoCopy, nullptr)

bool qCTkEntityCpntQuestObjectiveSettings::Serialize(qISerializer& s)
{
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeString(m_sIdentifier, ""))
        return false;
    if (v >= 1)
    {
        if (!s.SerializeUInt(m_uTargetCount, ""))
            return false;
    }
    else
    {
        // The count used to be a value picker; its default's Int is the target.
        qCEntityCpntValuePicker legacy;
        // Seeds the picker with the present count, so that count survives unless the stored data
        // replaces it; for new settings it is 1.
        legacy.m_oDefault.SetInt(i32(m_uTargetCount));
        if (!s.SerializeObject(legacy, ""))
            return false;
        m_uTargetCount = u32(legacy.m_oDefault.GetInt());
    }
    // The order of these calls is the file layout, so later additions go at the end behind a
    // version test. A file of minor 3, for example, supplies the details and
    // m_bShowObjectiveTexts, while the save flag and the completion text flag keep their default
    // of true.
    return s.SerializeObject(m_oCompletionLink, "") && m_oTitle.Serialize(s) &&
           s.SerializeObject(m_oDuringSpawners, "") && m_oDescription.Serialize(s) && s.SerializeBool(m_bTimed, "") &&
           s.SerializeBool(m_bSpareFlag, "") && s.SerializeFloat(m_fTimeLimit, "") &&
           s.SerializeObject(m_oSecondLink, "") && s.SerializeObject(m_oTimerLink, "") &&
           s.SerializeObject(m_oOutsideSpawners, "") && s.SerializeBool(m_bSecondSpareFlag, "") &&
           s.SerializeBool(m_bKeepSpawned, "") && (v < 2 || m_oDetails.Serialize(s)) &&
           (v < 3 || s.SerializeBool(m_bShowObjectiveTexts, "")) &&
           (v < 4 || s.SerializeBool(m_bSaveOnCompletion, "")) &&
           (v < 5 || s.SerializeBool(m_bShowObjectiveTextsOnCompletion, ""));
}

void qCTkEntityCpntQuestObjectiveSettings::GetClassLabel(qCTString<qChar>& out) const
{
    out = m_sIdentifier.IsEmpty() ? qCTString<qChar>("-NO ID-") : m_sIdentifier;
}

void qCTkEntityCpntQuestObjectiveSettings::SetOwner(qCTkEntityCpntQuestControllerSettings* owner)
{
    m_pOwner = owner;
    for (qCEntityCpntPicker* picker : {&m_oCompletionLink, &m_oSecondLink, &m_oTimerLink})
        picker->m_pOwner = owner;
    m_oDuringSpawners.SetOwner(owner);
    m_oOutsideSpawners.SetOwner(owner);
}

bool qCTkEntityCpntQuestObjectivePersistentData::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_abFlags[0], "") && s.SerializeBool(m_abFlags[1], "");
}

qCTkEntityCpntQuestObjective::~qCTkEntityCpntQuestObjective()
{
    // The entity is reached through the owner, so after Detach nothing can be removed here. A
    // started objective therefore needs its Stop before Detach, or the entity's list keeps a
    // handler to a deleted object.
    if (m_bSubscribed)
        if (qCEntity* entity = GetQuestEntity())
            entity->m_oNamedEventListeners.RemoveMember<&qCTkEntityCpntQuestObjective::OnNamedEvent>(this);
}

qCEntity* qCTkEntityCpntQuestObjective::GetQuestEntity() const
{
    return m_pOwner ? m_pOwner->GetEntity() : nullptr;
}

// Hashes the joined text, so renaming the quest or the identifier changes the id. Quest "Harbor"
// with identifier "Find" hashes "Harbor - Find"; without settings just " - " is hashed.
qCHashId qCTkEntityCpntQuestObjective::GetObjectiveId() const
{
    qCTString<qChar> text;
    if (m_pSettings && m_pSettings->GetOwner())
        text = m_pSettings->GetOwner()->GetQuestName();
    text.Append(" - "_qs);
    if (m_pSettings)
        text.Append(m_pSettings->m_sIdentifier);
    return qCHashId(text);
}

void qCTkEntityCpntQuestObjective::ResolveLinks()
{
    const qCEntity* entity = GetQuestEntity();
    m_pCompletionLink = m_pSettings ? m_pSettings->m_oCompletionLink.Pick(entity) : nullptr;
    m_pSecondLink = m_pSettings ? m_pSettings->m_oSecondLink.Pick(entity) : nullptr;
    m_pTimerLink = m_pSettings ? m_pSettings->m_oTimerLink.Pick(entity) : nullptr;
}

// Drops the cached pointers so that a later Start or Stop cannot call a component picked for an
// earlier binding.
void qCTkEntityCpntQuestObjective::UnresolveLinks()
{
    m_pCompletionLink = m_pSecondLink = m_pTimerLink = nullptr;
}

void qCTkEntityCpntQuestObjective::PublishCompleted()
{
    PublishEntityValue(m_vCompletedListeners, qCEntityValueUnionArg::FromBool(m_bCompleted));
}

void qCTkEntityCpntQuestObjective::Start()
{
    m_bActive = true;
    if (m_pContext)
        m_pContext->OnObjectiveStarted(this);
    if (m_pSettings && m_pSettings->m_bTimed)
    {
        m_fTimeLeft = m_pSettings->m_fTimeLimit;
        if (m_pTimerLink)
            m_pTimerLink->Activate();
    }
    m_uProgress = 0;
    qCEntity* entity = GetQuestEntity();
    // The flag keeps a repeated Start from connecting the handler twice, since Stop removes it
    // once.
    if (entity && !m_bSubscribed)
    {
        entity->m_oNamedEventListeners.ConnectMember<&qCTkEntityCpntQuestObjective::OnNamedEvent>(this);
        m_bSubscribed = true;
    }
    PublishEntityValue(m_vActiveListeners, qCEntityValueUnionArg::FromBool(true));
    if (!m_pSettings)
        return;
    // The two lists mirror each other: during-spawners are filled now, skipping those that already
    // have an entity, and entities of the outside-spawners are sent away until Stop brings them
    // back.
    for (u32 i = 0; i < m_pSettings->m_oDuringSpawners.GetCount(); ++i)
        if (qCEntitySpawnerGo* spawner = m_pSettings->m_oDuringSpawners.Get(i))
            if (spawner->GetScene() && !spawner->GetEntity())
                spawner->Spawn();
    for (u32 i = 0; i < m_pSettings->m_oOutsideSpawners.GetCount(); ++i)
        if (qCEntitySpawnerGo* spawner = m_pSettings->m_oOutsideSpawners.Get(i))
            if (qCEntity* spawned = spawner->GetEntity())
                spawned->QueueDeferredNotify();
}

void qCTkEntityCpntQuestObjective::Stop()
{
    if (m_pTimerLink)
        m_pTimerLink->Deactivate();
    // Tests m_bActive before it is cleared below, so stopping an objective that never started
    // leaves the level's spawners alone. The timer link is deactivated and false is published even
    // then.
    if (m_bActive && m_pSettings)
    {
        if (!m_pSettings->m_bKeepSpawned)
            for (u32 i = 0; i < m_pSettings->m_oDuringSpawners.GetCount(); ++i)
                if (qCEntitySpawnerGo* spawner = m_pSettings->m_oDuringSpawners.Get(i))
                    if (qCEntity* spawned = spawner->GetEntity())
                        spawned->QueueDeferredNotify();
        for (u32 i = 0; i < m_pSettings->m_oOutsideSpawners.GetCount(); ++i)
            if (qCEntitySpawnerGo* spawner = m_pSettings->m_oOutsideSpawners.Get(i))
                if (spawner->GetScene() && !spawner->GetEntity())
                    spawner->Spawn();
    }
    if (m_bSubscribed)
    {
        if (qCEntity* entity = GetQuestEntity())
            entity->m_oNamedEventListeners.RemoveMember<&qCTkEntityCpntQuestObjective::OnNamedEvent>(this);
        m_bSubscribed = false;
    }
    m_bActive = false;
    PublishEntityValue(m_vActiveListeners, qCEntityValueUnionArg::FromBool(false));
}

void qCTkEntityCpntQuestObjective::Complete()
{
    // Set before Stop, so a listener told that the objective is no longer active already finds
    // IsCompleted true.
    m_bCompleted = true;
    Stop();
    if (m_pContext)
        m_pContext->OnObjectiveCompleted(this);
    // Comes after Stop, so this objective's handler, timer link and spawners are settled before
    // the owner advances. The completion link and the published flag follow that advance, and the
    // save is requested last, once these calls have returned.
    if (m_pOwner)
        m_pOwner->NextObjective();
    if (m_pCompletionLink)
        m_pCompletionLink->Activate();
    PublishCompleted();
    if (m_pSettings && m_pSettings->m_bSaveOnCompletion && m_pContext && m_pContext->GetGameScene())
        m_pContext->GetGameScene()->RequestSave(qCTkGameScene::SaveObjectiveCompleted);
}

// With a target of 3 and progress 2, an amount of 1 gives 3 and completes. A timed objective not
// yet started also refuses progress, as its time left begins at 0. Without settings the count
// grows but never completes.
void qCTkEntityCpntQuestObjective::AddProgress(i32 amount)
{
    if (m_pSettings && m_pSettings->m_bTimed && m_fTimeLeft <= 0.0f)
        return;
    m_uProgress += u32(amount);
    if (m_pContext)
        m_pContext->OnObjectiveProgressed(this);
    if (m_pSettings && m_uProgress >= m_pSettings->m_uTargetCount)
        Complete();
}

void qCTkEntityCpntQuestObjective::ForceComplete()
{
    if (m_bCompleted || (m_pSettings && m_pSettings->m_bTimed && m_fTimeLeft <= 0.0f))
        return;
    if (m_pSettings)
        m_uProgress = m_pSettings->m_uTargetCount;
    Complete();
    // Invoked after Complete, so receivers can tell a forced completion from a counted one and
    // find the objective already finished.
    m_oForcedSignal.Invoke(this);
}

// Sets the state without running Complete, so a restored objective neither activates its
// completion link, advances the quest nor requests another save.
void qCTkEntityCpntQuestObjective::SetCompleted(bool completed, bool join)
{
    m_bCompleted = completed;
    PublishCompleted();
    if (m_pContext && join)
        m_pContext->RegisterObjective(this);
}

void qCTkEntityCpntQuestObjective::Reset()
{
    m_bCompleted = false;
    m_uProgress = 0;
    PublishCompleted();
    // Stop comes after the flag and progress are cleared, so listeners of the active value see a
    // fresh objective. If it was running, its spawners are swapped back as well.
    Stop();
}

void qCTkEntityCpntQuestObjective::Unregister()
{
    if (m_pSettings)
        for (u32 i = 0; i < m_pSettings->m_oDuringSpawners.GetCount(); ++i)
            if (qCEntitySpawnerGo* spawner = m_pSettings->m_oDuringSpawners.Get(i); spawner && spawner->m_bSpawnAtStart)
            {
                // An entity already spawned is sent away; otherwise the flag is cleared on the
                // spawner itself, so a spawn still pending at start does not follow later.
                if (qCEntity* spawned = spawner->GetEntity())
                    spawned->QueueDeferredNotify();
                else
                    spawner->m_bSpawnAtStart = false;
            }
    if (m_pContext)
        m_pContext->UnregisterObjective(this);
}

// Heard between Start and Stop, while the handler is connected. Other event names leave the pause
// flag as it was, and the time left is not touched here.
void qCTkEntityCpntQuestObjective::OnNamedEvent(const qCGameNamedEvent& event)
{
    if (event.GetName() == "PAUSE_TIMER"_qs)
        m_bTimerPaused = true;
    else if (event.GetName() == "RESUME_TIMER"_qs)
        m_bTimerPaused = false;
}
