/*
 * Follows the state of a picked quest controller, republishes it on the component's own value
 * lists and activates a link when a state turns true. The listener publishes the current state on
 * activation, then attaches five handlers to the controller's lists; a change of quest moves them
 * to the new controller. Handlers must leave a controller before it is forgotten, which
 * m_pSubscribed keeps track of. Further components act on a picked quest: one activates it, one
 * fails it, and one publishes the id of a picked objective.
 */
#include "game/quests/TkQuestListener.h"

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
// Registration takes a function whose only parameter is the meta class, so the thin wrappers below
// supply each class's minor version and label.
template <u16 Minor>
void FillQuestLink(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTString<qChar>(label));
    metaClass->SetVersion(1, Minor);
    AddCategory(meta, GetEntityCpntCategory("Quest"));
}
void FillQuestListenerSettings(qIMetaClass* meta)
{
    FillQuestLink<qCTkEntityCpntQuestListenerSettings::kVersionMinor>(meta, "Tiklins Quest Listener");
}
void FillActivatorSettings(qIMetaClass* meta)
{
    FillQuestLink<qCTkEntityCpntQuestActivatorSettings::kVersionMinor>(meta, "Tiklins Quest Activator");
}
void FillFailureSettings(qIMetaClass* meta)
{
    FillQuestLink<qCTkEntityCpntQuestFailureSettings::kVersionMinor>(meta, "Tiklins Quest Failure");
}
void FillObjectiveDebugSettings(qIMetaClass* meta)
{
    FillQuestLink<qCTkEntityCpntQuestObjectiveActivatorDebugSettings::kVersionMinor>(
        meta, "Tiklins Quest Objective Force Activator - DEBUG ONLY");
}

// The controller's value lists this listener follows, in handler order.
constexpr u32 kFollowedIds[5] = {qCTkEntityCpntQuestController::kInProgressValueId,
                                 qCTkEntityCpntQuestController::kFailedValueId,
                                 qCTkEntityCpntQuestController::kSpareStateValueId,
                                 qCTkEntityCpntQuestController::kCompletedValueId,
                                 qCTkEntityCpntQuestController::kRevealedValueId};

// The index is a position in kFollowedIds, so the cases and that array must keep the same order:
// index 3 is the completed id there and OnQuestCompleted here. Subscribe and Unsubscribe both
// build their delegates here, so the one removed matches the one appended.
qCEntityValueListener FollowedHandler(qCTkEntityCpntQuestListener* self, u32 index)
{
    switch (index)
    {
    case 0: return qCEntityValueListener::FromMember<&qCTkEntityCpntQuestListener::OnQuestInProgress>(self);
    case 1: return qCEntityValueListener::FromMember<&qCTkEntityCpntQuestListener::OnQuestFailed>(self);
    case 2: return qCEntityValueListener::FromMember<&qCTkEntityCpntQuestListener::OnQuestSpareState>(self);
    case 3: return qCEntityValueListener::FromMember<&qCTkEntityCpntQuestListener::OnQuestCompleted>(self);
    default: return qCEntityValueListener::FromMember<&qCTkEntityCpntQuestListener::OnQuestRevealed>(self);
    }
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntQuestListenerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillQuestListenerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestListener, qIEntityCpnt, MetaClassOption_None, nullptr)
// The shared quest-link code is not a reflected class: the settings and components below are
// reflected directly under the settings and component bases.
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestActivatorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillActivatorSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestActivator, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestFailureSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillFailureSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestFailure, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestObjectiveActivatorDebugSettings, qIEntityCpntSettings,
                      MetaClassOption_NoCopy, &FillObjectiveDebugSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestObjectiveActivatorDebug, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Quest listener

qCTkEntityCpntQuestListenerSettings::qCTkEntityCpntQuestListenerSettings()
{
    // A picker added for another state has to join this list to get its owner.
    for (qCEntityCpntPicker* picker : {&m_oOnInProgress, &m_oOnFailed, &m_oOnSpareState, &m_oOnCompleted, &m_oOnRevealed})
        picker->m_pOwner = this;
}

bool qCTkEntityCpntQuestListenerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Minor 0 holds just the quest, minor 1 adds four links and minor 2 the revealed link. Data of
    // minor 1 therefore loads with m_oOnRevealed as constructed. The order of the reads is the
    // stored order and must not change.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    return s.SerializeObject(m_oQuest, "") &&
           (v < 1 || (s.SerializeObject(m_oOnInProgress, "") && s.SerializeObject(m_oOnFailed, "") &&
                      s.SerializeObject(m_oOnSpareState, "") && s.SerializeObject(m_oOnCompleted, ""))) &&
           (v < 2 || s.SerializeObject(m_oOnRevealed, ""));
}

const qIMetaClass* qCTkEntityCpntQuestListenerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntQuestListener::s_pMetaClass;
}

void qCTkEntityCpntQuestListenerSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    // The quest picker is checked only for settings that a spawner owns; for others nothing is
    // reported from here.
    if (IsSpawnerOwned(owner))
        qCTkQuestPickerSettings::Check(pass, report, owner);
}

qCTkEntityCpntQuestListener::~qCTkEntityCpntQuestListener()
{
    // The controller's lists hold delegates that point to this component, so they must be removed
    // before it is gone.
    Unsubscribe();
}

// Null without settings, which callers must test. The picker is part of the settings and lives no
// longer than they do.
qCTkQuestPicker* qCTkEntityCpntQuestListener::GetPicker() const
{
    auto* settings = static_cast<qCTkEntityCpntQuestListenerSettings*>(m_pSettings);
    return settings ? &settings->m_oQuest : nullptr;
}

// Needs m_pSettings to be set, as it is used here without a test. Slots are filled by their Link_
// index, the same index Forward uses on m_apLinks; a new link needs its picker added here.
void qCTkEntityCpntQuestListener::GetLinkPickers(const qCEntityCpntPicker* (&pickers)[Link_Count]) const
{
    const auto* settings = static_cast<const qCTkEntityCpntQuestListenerSettings*>(m_pSettings);
    pickers[Link_Revealed] = &settings->m_oOnRevealed;
    pickers[Link_InProgress] = &settings->m_oOnInProgress;
    pickers[Link_Failed] = &settings->m_oOnFailed;
    pickers[Link_SpareState] = &settings->m_oOnSpareState;
    pickers[Link_Completed] = &settings->m_oOnCompleted;
}

// Clearing m_pQuest alone would leave the handlers on the controller, because the subscription is
// held separately in m_pSubscribed.
void qCTkEntityCpntQuestListener::DropPicked()
{
    Unsubscribe();
    m_pQuest = nullptr;
}

qCEntityValueListeners* qCTkEntityCpntQuestListener::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kInProgressValueId: return &m_vInProgressListeners;
    case kFailedValueId: return &m_vFailedListeners;
    case kSpareStateValueId: return &m_vSpareStateListeners;
    case kCompletedValueId: return &m_vCompletedListeners;
    case kRevealedValueId: return &m_vRevealedListeners;
    case kNotRevealedValueId: return &m_vNotRevealedListeners;
    default: return qIEntityCpnt::GetValueListeners(valueId);
    }
}

// Sends the quest's present state to followers without activating links, so a listener activated
// after its quest was completed reports that but does not fire the completion link. Without a
// quest nothing is sent and followers keep their last values.
void qCTkEntityCpntQuestListener::Publish()
{
    if (!m_pQuest)
        return;
    PublishEntityValue(m_vInProgressListeners, qCEntityValueUnionArg::FromBool(m_pQuest->IsActive()));
    PublishEntityValue(m_vFailedListeners, qCEntityValueUnionArg::FromBool(m_pQuest->GetSpareFlag(0)));
    PublishEntityValue(m_vSpareStateListeners, qCEntityValueUnionArg::FromBool(m_pQuest->GetSpareFlag(1)));
    PublishEntityValue(m_vCompletedListeners, qCEntityValueUnionArg::FromBool(m_pQuest->IsCompleted()));
    PublishEntityValue(m_vRevealedListeners, qCEntityValueUnionArg::FromBool(m_pQuest->IsRevealed()));
    PublishEntityValue(m_vNotRevealedListeners, qCEntityValueUnionArg::FromBool(!m_pQuest->IsRevealed()));
}

// Can be called repeatedly: a second call for the same quest does nothing, otherwise the handlers
// would be attached twice and each link activated twice per change. Handlers on an earlier quest
// are removed first.
void qCTkEntityCpntQuestListener::Subscribe()
{
    if (!m_pQuest || m_pSubscribed == m_pQuest)
        return;
    Unsubscribe();
    for (u32 i = 0; i < 5; ++i)
        if (qCEntityValueListeners* list = m_pQuest->GetValueListeners(kFollowedIds[i]))
            list->Append(FollowedHandler(this, i));
    m_pSubscribed = m_pQuest;
}

// Works on m_pSubscribed rather than m_pQuest, so the handlers come off the controller they were
// attached to even when the pick has changed since.
void qCTkEntityCpntQuestListener::Unsubscribe()
{
    if (!m_pSubscribed)
        return;
    for (u32 i = 0; i < 5; ++i)
        if (qCEntityValueListeners* list = m_pSubscribed->GetValueListeners(kFollowedIds[i]))
            list->Remove(FollowedHandler(this, i));
    m_pSubscribed = nullptr;
}

void qCTkEntityCpntQuestListener::OnActivate()
{
    Publish();
    Subscribe();
}

void qCTkEntityCpntQuestListener::OnDeactivate()
{
    Unsubscribe();
}

void qCTkEntityCpntQuestListener::OnQuestChanged(const qCEntityValueUnionArg& value)
{
    // A controller that left the scene is no longer there to unsubscribe from.
    if (m_pSubscribed && m_pSubscribed != (GetPicker() ? GetPicker()->GetQuest() : nullptr))
        Unsubscribe();
    m_pQuest = GetPicker() ? GetPicker()->GetQuest() : nullptr;
    // While the listener is inactive only the pointer is updated; OnActivate publishes and
    // subscribes later. The followers below are told in either case, also when there is no quest
    // any more.
    if (m_pQuest && m_bActive)
    {
        Subscribe();
        Publish();
    }
    // A copy: a follower may leave while it is called.
    const qCEntityValueListeners followers = m_vQuestChangedListeners;
    for (const qSDelegate& follower : followers)
        qCEntityValueListener::Call(follower, value);
}

// Followers get the value before the link is activated, so whatever the link starts finds it
// already published. When a quest begins, true is published and the link activated; when it ends,
// false is published and the link is left alone. A missing link is skipped.
void qCTkEntityCpntQuestListener::Forward(qCEntityValueListeners& listeners, u32 link,
                                          const qCEntityValueUnionArg& value)
{
    PublishEntityValue(listeners, value);
    if (value.GetBool() && m_apLinks[link])
        m_apLinks[link]->Activate();
}

void qCTkEntityCpntQuestListener::OnQuestInProgress(const qCEntityValueUnionArg& value)
{
    Forward(m_vInProgressListeners, Link_InProgress, value);
}

void qCTkEntityCpntQuestListener::OnQuestFailed(const qCEntityValueUnionArg& value)
{
    Forward(m_vFailedListeners, Link_Failed, value);
}

void qCTkEntityCpntQuestListener::OnQuestSpareState(const qCEntityValueUnionArg& value)
{
    Forward(m_vSpareStateListeners, Link_SpareState, value);
}

void qCTkEntityCpntQuestListener::OnQuestCompleted(const qCEntityValueUnionArg& value)
{
    Forward(m_vCompletedListeners, Link_Completed, value);
}

// Does not use Forward because one value feeds two lists: true goes out as revealed true and not
// revealed false. The second is derived here, as the controller's own not-revealed list is not
// followed. Both go out before the link is activated.
void qCTkEntityCpntQuestListener::OnQuestRevealed(const qCEntityValueUnionArg& value)
{
    PublishEntityValue(m_vRevealedListeners, value);
    PublishEntityValue(m_vNotRevealedListeners, qCEntityValueUnionArg::FromBool(!value.GetBool()));
    if (value.GetBool() && m_apLinks[Link_Revealed])
        m_apLinks[Link_Revealed]->Activate();
}

// ---------------------------------------------------------------------------------------------
// Quest links

qCTkQuestLinkSettings::qCTkQuestLinkSettings()
{
    // The required class limits the pick to quest listeners. It is read from the static meta
    // class, so the listener must be registered before such settings are constructed.
    m_oListener.m_pOwner = this;
    m_oListener.m_pRequiredClass = qCTkEntityCpntQuestListener::s_pMetaClass;
}

bool qCTkQuestLinkSettings::SerializeBase(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The version tested is that of the component settings base, not of the concrete link class.
    // The flag is set after the base has been read, so for old data it replaces whatever was
    // loaded; saving does not touch it.
    if (!s.IsSaving() &&
        s.GetClassVersion(qIEntityCpntSettings::GetStaticMetaClass()->GetTypeId()).m_uMinor <= kLastOneShotBaseMinor)
        m_bAutoDeactivate = true;
    return true;
}

// The caller passes its own meta class because each link class counts its minor versions
// separately. Data of minor 0 has the quest picker only and keeps the default listener and
// m_bUseListener.
bool qCTkQuestLinkSettings::SerializeWithListener(qISerializer& s, const qIMetaClass& meta)
{
    if (!SerializeBase(s))
        return false;
    const u32 v = StoredMinor(s, meta);
    return s.SerializeObject(GetQuestPicker(), "") &&
           (v < 1 || (s.SerializeObject(m_oListener, "") && s.SerializeBool(m_bUseListener, "")));
}

bool qCTkEntityCpntQuestActivatorSettings::Serialize(qISerializer& s)
{
    return SerializeWithListener(s, *s_pMetaClass);
}

const qIMetaClass* qCTkEntityCpntQuestActivatorSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntQuestActivator::s_pMetaClass;
}

void qCTkEntityCpntQuestActivator::OnActivate()
{
    // A quest that is running or already completed is left alone, so activating this component
    // again neither restarts it nor repeats its start.
    if (m_pQuest && !m_pQuest->IsActive() && !m_pQuest->IsCompleted())
        m_pQuest->Activate();
}

// This class stores no listener, so it reads the quest picker straight after the base, without a
// version test.
bool qCTkEntityCpntQuestFailureSettings::Serialize(qISerializer& s)
{
    return SerializeBase(s) && s.SerializeObject(m_oQuest, "");
}

const qIMetaClass* qCTkEntityCpntQuestFailureSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntQuestFailure::s_pMetaClass;
}

void qCTkEntityCpntQuestFailure::OnActivate()
{
    // Only a running quest can fail through here; one that has not started or has already ended
    // keeps its state.
    if (m_pQuest && m_pQuest->IsActive())
        m_pQuest->Fail();
}

bool qCTkEntityCpntQuestObjectiveActivatorDebugSettings::Serialize(qISerializer& s)
{
    return SerializeWithListener(s, *s_pMetaClass);
}

const qIMetaClass* qCTkEntityCpntQuestObjectiveActivatorDebugSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntQuestObjectiveActivatorDebug::s_pMetaClass;
}

void qCTkEntityCpntQuestObjectiveActivatorDebugSettings::Check(u32 pass, qCCheckReport& report,
                                                               qCEntitySettings* owner)
{
    // With a listener in use the picker is not the source, so it may be empty and is not checked.
    if (!m_bUseListener)
        qCTkQuestPickerSettings::Check(pass, report, owner);
}

// Sets m_pObjective anew each time, to null where there are no settings or a listener is used, so
// no objective of an earlier source remains for BindPersistentData.
void qCTkEntityCpntQuestObjectiveActivatorDebug::OnSourceTaken()
{
    auto* settings = static_cast<qCTkEntityCpntQuestObjectiveActivatorDebugSettings*>(m_pSettings);
    // A followed listener names a quest, never an objective.
    m_pObjective = settings && !settings->UsesListener() ? settings->m_oObjective.GetObjective() : nullptr;
}

void qCTkEntityCpntQuestObjectiveActivatorDebug::BindPersistentData()
{
    qCTkQuestLink::BindPersistentData();
    // What is published is the name string of the objective's id. Without an objective followers
    // receive nothing here, yet the entity is still asked for its deferred notification.
    if (m_pObjective)
    {
        const qCHashId id = m_pObjective->GetObjectiveId();
        PublishEntityValue(m_vObjectiveIdListeners, qCEntityValueUnionArg(id.GetNameString()));
    }
    if (m_pEntity)
        m_pEntity->QueueDeferredNotify();
}

void qCTkEntityCpntQuestObjectiveActivatorDebug::UnbindPersistentData()
{
    // The objective is let go before the base unbinds, the reverse of the order in
    // BindPersistentData.
    m_pObjective = nullptr;
    qCTkQuestLink::UnbindPersistentData();
}

qCEntityValueListeners* qCTkEntityCpntQuestObjectiveActivatorDebug::GetValueListeners(u32 valueId)
{
    // Only the objective id is answered here; other ids go directly to the component base, which
    // serves its own lists.
    if (valueId == kObjectiveIdValueId)
        return &m_vObjectiveIdListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}
