/*
 * Watches a quest objective picked in the settings and turns its state into published values, link
 * activations and progress. The objective listener takes quest and objective from its picker on
 * binding and again whenever that picker resolves, hooks the objective's value lists while active,
 * and then calls its followers. The progression and the cheat listener share a follower base that
 * announces an objective before it leaves and after it is taken, so the cheat listener can move
 * its signal connections. Handlers must come off the objective they were put on, so unsubscribing
 * precedes each change of pointer.
 */
#include "game/quests/TkQuestObjectiveListener.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/quests/TkQuestController.h"
#include "game/quests/TkQuestObjective.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
// The major version is 1 for all three settings classes; the minor is what their Serialize methods
// test against. A field added to the stored data needs a higher minor, so that data saved before
// it can be recognised and the field skipped.
void FillQuestSettings(qIMetaClass* meta, const char* label, u16 minor)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTString<qChar>(label));
    metaClass->SetVersion(1, minor);
    AddCategory(meta, GetEntityCpntCategory("Quest"));
}
void FillListenerSettings(qIMetaClass* meta)
{
    FillQuestSettings(meta, "Tiklins Quest Objective Listener", 1);
}
void FillProgressionSettings(qIMetaClass* meta)
{
    FillQuestSettings(meta, "Tiklins Quest Objective Progression", 1);
}
void FillCheatSettings(qIMetaClass* meta)
{
    FillQuestSettings(meta, "Tiklins Quest Cheat progression - DEBUGONLY", 1);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntQuestObjectiveListenerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillListenerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestObjectiveListener, qIEntityCpnt, MetaClassOption_None, nullptr)
// The shared follower code is not a reflected class: the settings and components below are
// reflected directly under the settings and component bases.
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestObjectiveProgressionSettings, qIEntityCpntSettings,
                      MetaClassOption_NoCopy, &FillProgressionSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestObjectiveProgression, qIEntityCpnt, MetaClassOption_None,
                      nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings, qIEntityCpntSettings,
                      MetaClassOption_NoCopy, &FillCheatSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestObjectiveCheatProgressionListener, qIEntityCpnt,
                      MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Objective listener

qCTkEntityCpntQuestObjectiveListenerSettings::qCTkEntityCpntQuestObjectiveListenerSettings()
{
    for (qCEntityCpntPicker* picker :
         {&m_oOnActive, &m_oOnCompleted, &m_oOnActiveInSpawnedQuest, &m_oOnCompletedInSpawnedQuest})
        picker->m_pOwner = this;
}

bool qCTkEntityCpntQuestObjectiveListenerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The order of the calls is the stored layout. With stored minor 0 the chain ends after
    // m_oOnCompleted and succeeds, leaving the two spawned-quest pickers as constructed; with
    // minor 1 all five are handled. The first failure stops the chain.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    return s.SerializeObject(m_oObjective, "") && s.SerializeObject(m_oOnActive, "") &&
           s.SerializeObject(m_oOnCompleted, "") &&
           (v < 1 || (s.SerializeObject(m_oOnActiveInSpawnedQuest, "") &&
                      s.SerializeObject(m_oOnCompletedInSpawnedQuest, "")));
}

const qIMetaClass* qCTkEntityCpntQuestObjectiveListenerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntQuestObjectiveListener::s_pMetaClass;
}

void qCTkEntityCpntQuestObjectiveListenerSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    // IsSpawnerOwned is false for a null owner or one without a game object, so a missing quest or
    // objective is reported only for an entity spawner's settings.
    if (IsSpawnerOwned(owner))
        qCTkQuestPickerSettings::Check(pass, report, owner);
}

qCTkEntityCpntQuestObjectiveListener::~qCTkEntityCpntQuestObjectiveListener()
{
    Unsubscribe();
}

qCTkQuestObjectivePicker* qCTkEntityCpntQuestObjectiveListener::GetPicker() const
{
    auto* settings = static_cast<qCTkEntityCpntQuestObjectiveListenerSettings*>(m_pSettings);
    return settings ? &settings->m_oObjective : nullptr;
}

// This order fixes what m_apLinks means: 0 active, 1 completed, 2 active in a spawned quest, 3
// completed in one. Subscribe and the handlers use these indexes directly. The settings need no
// null check because ResolveLinks returns before this call when there are none.
void qCTkEntityCpntQuestObjectiveListener::GetLinkPickers(const qCEntityCpntPicker* (&pickers)[4]) const
{
    const auto* settings = static_cast<const qCTkEntityCpntQuestObjectiveListenerSettings*>(m_pSettings);
    pickers[0] = &settings->m_oOnActive;
    pickers[1] = &settings->m_oOnCompleted;
    pickers[2] = &settings->m_oOnActiveInSpawnedQuest;
    pickers[3] = &settings->m_oOnCompletedInSpawnedQuest;
}

void qCTkEntityCpntQuestObjectiveListener::TakePicked(qCTkQuestPicker& picker)
{
    qTTkQuestPickerListener::TakePicked(picker);
    // The cast holds because the settings return m_oObjective from GetQuestPicker. Only pointers
    // are taken here; Subscribe adds the handlers.
    m_pObjective = static_cast<qCTkQuestObjectivePicker&>(picker).GetObjective();
}

void qCTkEntityCpntQuestObjectiveListener::DropPicked()
{
    // Unsubscribe reaches the lists through m_pObjective, so it has to run before the pointer is
    // cleared; the other way round the handlers would stay on the objective.
    Unsubscribe();
    m_pQuest = nullptr;
    m_pObjective = nullptr;
}

qCEntityValueListeners* qCTkEntityCpntQuestObjectiveListener::GetValueListeners(u32 valueId)
{
    if (valueId == kActiveValueId)
        return &m_vActiveListeners;
    if (valueId == kCompletedValueId)
        return &m_vCompletedListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

// Catches up with the objective's present state, then follows its changes. For an objective
// already completed and no longer active it publishes false and true and activates link 1 only.
// Links 2 and 3 are left alone here: they answer changes seen while subscribed. Without an
// objective nothing is published.
void qCTkEntityCpntQuestObjectiveListener::Subscribe()
{
    if (!m_pObjective)
        return;
    PublishEntityValue(m_vActiveListeners, qCEntityValueUnionArg::FromBool(m_pObjective->IsActive()));
    PublishEntityValue(m_vCompletedListeners, qCEntityValueUnionArg::FromBool(m_pObjective->IsCompleted()));
    if (m_pObjective->IsActive() && m_apLinks[0])
        m_apLinks[0]->Activate();
    if (m_pObjective->IsCompleted() && m_apLinks[1])
        m_apLinks[1]->Activate();
    // Tested after the catch-up, so a second call while subscribed publishes and activates again
    // but does not append the handlers twice.
    if (m_bSubscribed)
        return;
    m_pObjective->m_vActiveListeners.Append(
        qCEntityValueListener::FromMember<&qCTkEntityCpntQuestObjectiveListener::OnObjectiveActiveChanged>(this));
    m_pObjective->m_vCompletedListeners.Append(
        qCEntityValueListener::FromMember<&qCTkEntityCpntQuestObjectiveListener::OnObjectiveCompletedChanged>(this));
    m_bSubscribed = true;
}

void qCTkEntityCpntQuestObjectiveListener::Unsubscribe()
{
    if (!m_bSubscribed || !m_pObjective)
        return;
    // The entry is found by rebuilding the same method and object pair that Subscribe appended, so
    // both places must name the same methods.
    m_pObjective->m_vActiveListeners.Remove(
        qCEntityValueListener::FromMember<&qCTkEntityCpntQuestObjectiveListener::OnObjectiveActiveChanged>(this));
    m_pObjective->m_vCompletedListeners.Remove(
        qCEntityValueListener::FromMember<&qCTkEntityCpntQuestObjectiveListener::OnObjectiveCompletedChanged>(this));
    m_bSubscribed = false;
}

void qCTkEntityCpntQuestObjectiveListener::OnActivate()
{
    Subscribe();
}

void qCTkEntityCpntQuestObjectiveListener::OnDeactivate()
{
    Unsubscribe();
}

// Runs each time the picker resolves, with or without a quest. The order matters: leave the old
// objective, take the new pointers, subscribe if active, and only then call the followers, so that
// they find this listener already on the new objective.
void qCTkEntityCpntQuestObjectiveListener::OnPickerResolved(const qCEntityValueUnionArg& value)
{
    Unsubscribe();
    if (qCTkQuestObjectivePicker* picker = GetPicker())
    {
        m_pQuest = picker->GetQuest();
        m_pObjective = picker->GetObjective();
    }
    // An inactive listener just keeps the new pointers; OnActivate subscribes later.
    if (m_bActive)
        Subscribe();
    // A copy: a follower may leave while it is called.
    const qCTVector<qSDelegate> followers = m_vFollowers;
    for (const qSDelegate& follower : followers)
        qCEntityValueListener::Call(follower, value);
}

bool qCTkEntityCpntQuestObjectiveListener::IsQuestSpawned() const
{
    return m_pQuest && m_pQuest->GetEntity() && m_pQuest->GetEntity()->IsSpawned();
}

// A change to false is published but leaves link 0 as it is; completion is what deactivates it.
void qCTkEntityCpntQuestObjectiveListener::OnObjectiveActiveChanged(const qCEntityValueUnionArg& value)
{
    PublishEntityValue(m_vActiveListeners, value);
    if (!value.GetBool())
        return;
    if (m_apLinks[0])
        m_apLinks[0]->Activate();
    if (m_apLinks[2] && IsQuestSpawned())
        m_apLinks[2]->Activate();
}

// On true, link 0 is deactivated before link 1 is activated, so the active phase ends before the
// completed one starts; link 3 follows if the quest is spawned. A change to false is only
// published.
void qCTkEntityCpntQuestObjectiveListener::OnObjectiveCompletedChanged(const qCEntityValueUnionArg& value)
{
    PublishEntityValue(m_vCompletedListeners, value);
    if (!value.GetBool())
        return;
    if (m_apLinks[0])
        m_apLinks[0]->Deactivate();
    if (m_apLinks[1])
        m_apLinks[1]->Activate();
    if (m_apLinks[3] && IsQuestSpawned())
        m_apLinks[3]->Activate();
}

// ---------------------------------------------------------------------------------------------
// Followers

qCTkQuestObjectiveFollowerSettings::qCTkQuestObjectiveFollowerSettings(bool useListener) : m_bUseListener(useListener)
{
    m_oListener.m_pOwner = this;
    m_oListener.m_pRequiredClass = qCTkEntityCpntQuestObjectiveListener::s_pMetaClass;
}

// The hook runs while m_pObjective still holds the old objective, so an override can disconnect
// from it; the pointer is cleared afterwards.
void qCTkQuestObjectiveFollower::OnSourceLeaving()
{
    OnObjectiveChanging();
    m_pObjective = nullptr;
}

// OnObjectiveChanged runs even when there is no picker or no objective, so overrides must accept a
// null m_pObjective.
void qCTkQuestObjectiveFollower::OnSourceTaken()
{
    const qCTkQuestObjectivePicker* picker = Source();
    m_pObjective = picker ? picker->GetObjective() : nullptr;
    OnObjectiveChanged();
}

// ---------------------------------------------------------------------------------------------
// Objective progression

qCTkEntityCpntQuestObjectiveProgressionSettings::qCTkEntityCpntQuestObjectiveProgressionSettings()
    : qCTkQuestObjectiveFollowerSettings(false), m_oAmount(this, qCEntityValueUnion(i32(1)), true)
{
}

bool qCTkEntityCpntQuestObjectiveProgressionSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Data of minor 0 ends after the amount and keeps m_bUseListener at the constructor's false.
    // From minor 1 on, the listener picker and then the flag follow.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    return s.SerializeObject(m_oObjective, "") && s.SerializeObject(m_oAmount, "") &&
           (v < 1 || (s.SerializeObject(m_oListener, "") && s.SerializeBool(m_bUseListener, "")));
}

const qIMetaClass* qCTkEntityCpntQuestObjectiveProgressionSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntQuestObjectiveProgression::s_pMetaClass;
}

void qCTkEntityCpntQuestObjectiveProgressionSettings::LoadResources(qCEntitySettings* owner)
{
    qCTkQuestObjectiveFollowerSettings::LoadResources(owner);
    m_oAmount.AcquireValueResources();
}

void qCTkEntityCpntQuestObjectiveProgressionSettings::UnloadResources()
{
    // Undoes LoadResources in reverse: the amount's resources go before the base releases the
    // quest picker.
    m_oAmount.ReleaseValueResources();
    qCTkQuestObjectiveFollowerSettings::UnloadResources();
}

void qCTkEntityCpntQuestObjectiveProgressionSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    // With m_bUseListener set the objective comes from the followed listener, so a name missing
    // from the own picker is no error.
    if (!m_bUseListener)
        qCTkQuestPickerSettings::Check(pass, report, owner);
}

void qCTkEntityCpntQuestObjectiveProgression::ResolveLinks()
{
    qCTkQuestObjectiveFollower::ResolveLinks();
    if (const auto* settings = static_cast<const qCTkEntityCpntQuestObjectiveProgressionSettings*>(m_pSettings))
        m_oAmount.Bind(m_pEntity, settings->m_oAmount);
}

void qCTkEntityCpntQuestObjectiveProgression::UnresolveLinks()
{
    m_oAmount.Unbind();
    qCTkQuestObjectiveFollower::UnresolveLinks();
}

void qCTkEntityCpntQuestObjectiveProgression::OnActivate()
{
    // Quest and objective must both be active; otherwise this activation adds nothing and is not
    // kept for later. The amount is read anew each time. With the default of 1, three activations
    // while both are active call AddProgress(1) three times.
    if (m_pQuest && m_pObjective && m_pQuest->IsActive() && m_pObjective->IsActive())
        m_pObjective->AddProgress(m_oAmount.GetValue().GetInt());
}

// ---------------------------------------------------------------------------------------------
// Cheat progression listener

qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings::qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings()
    : qCTkQuestObjectiveFollowerSettings(true)
{
    m_oOnForced.m_pOwner = this;
    m_oOnThirdSignal.m_pOwner = this;
}

bool qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    return s.SerializeObject(m_oObjective, "") && s.SerializeObject(m_oOnForced, "") &&
           s.SerializeObject(m_oOnThirdSignal, "") &&
           (v < 1 || (s.SerializeObject(m_oListener, "") && s.SerializeBool(m_bUseListener, "")));
}

const qIMetaClass* qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntQuestObjectiveCheatProgressionListener::s_pMetaClass;
}

qCTkEntityCpntQuestObjectiveCheatProgressionListener::~qCTkEntityCpntQuestObjectiveCheatProgressionListener()
{
    Unsubscribe();
}

void qCTkEntityCpntQuestObjectiveCheatProgressionListener::ResolveLinks()
{
    qCTkQuestObjectiveFollower::ResolveLinks();
    if (const auto* settings =
            static_cast<const qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings*>(m_pSettings))
    {
        m_pOnForced = settings->m_oOnForced.Pick(m_pEntity);
        m_pOnThirdSignal = settings->m_oOnThirdSignal.Pick(m_pEntity);
    }
}

void qCTkEntityCpntQuestObjectiveCheatProgressionListener::UnresolveLinks()
{
    m_pOnForced = m_pOnThirdSignal = nullptr;
    qCTkQuestObjectiveFollower::UnresolveLinks();
}

void qCTkEntityCpntQuestObjectiveCheatProgressionListener::Subscribe()
{
    // Unlike the objective listener, this activates no link for what happened before it connected.
    // The m_pSubscribed test keeps a second activation from connecting twice.
    if (!m_pObjective || m_pSubscribed)
        return;
    m_pSubscribed = m_pObjective;
    m_pSubscribed->m_oForcedSignal
        .ConnectMember<&qCTkEntityCpntQuestObjectiveCheatProgressionListener::OnObjectiveForced>(this);
    m_pSubscribed->m_oThirdSignal
        .ConnectMember<&qCTkEntityCpntQuestObjectiveCheatProgressionListener::OnObjectiveThirdSignal>(this);
}

void qCTkEntityCpntQuestObjectiveCheatProgressionListener::Unsubscribe()
{
    if (!m_pSubscribed)
        return;
    // Goes through m_pSubscribed, not m_pObjective, so the connections are removed from the very
    // objective they were made on.
    m_pSubscribed->m_oForcedSignal
        .RemoveMember<&qCTkEntityCpntQuestObjectiveCheatProgressionListener::OnObjectiveForced>(this);
    m_pSubscribed->m_oThirdSignal
        .RemoveMember<&qCTkEntityCpntQuestObjectiveCheatProgressionListener::OnObjectiveThirdSignal>(this);
    m_pSubscribed = nullptr;
}

void qCTkEntityCpntQuestObjectiveCheatProgressionListener::OnActivate()
{
    Subscribe();
}

void qCTkEntityCpntQuestObjectiveCheatProgressionListener::OnDeactivate()
{
    Unsubscribe();
}

void qCTkEntityCpntQuestObjectiveCheatProgressionListener::OnObjectiveChanging()
{
    Unsubscribe();
}

void qCTkEntityCpntQuestObjectiveCheatProgressionListener::OnObjectiveChanged()
{
    // While inactive the new objective is only remembered, and OnActivate connects to it.
    if (m_bActive)
        Subscribe();
}

void qCTkEntityCpntQuestObjectiveCheatProgressionListener::OnObjectiveForced(qCTkEntityCpntQuestObjective*)
{
    // The link is null before ResolveLinks and after UnresolveLinks; a signal arriving then is
    // ignored.
    if (m_pOnForced)
        m_pOnForced->Activate();
}

void qCTkEntityCpntQuestObjectiveCheatProgressionListener::OnObjectiveThirdSignal(qCTkEntityCpntQuestObjective*)
{
    if (m_pOnThirdSignal)
        m_pOnThirdSignal->Activate();
}
