/*
 * Runs a quest as a list of objectives started one after another, with its progress kept in
 * persistent data. Init builds a runtime objective from each objective's settings, and has to come
 * first because link resolution and data binding loop over them. Binding restores the objective
 * index and the completed flag and registers the quest with the scene context; activation then
 * starts the current objective. Moving past the last objective completes the quest, which
 * activates the next quest and the completion link. State changes go to the context, which may be
 * null, and to listener lists chosen by value id.
 */
#include "game/quests/TkQuestController.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/quests/TkQuestObjective.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game_framework/CheckReport.h"
#include "game_framework/StateSaveOwnership.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"

namespace
{
void FillControllerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Quest Controller"_qs);
    // Serialize decides by the stored minor which fields to read, so a field added there needs a
    // higher kVersionMinor.
    metaClass->SetVersion(1, qCTkEntityCpntQuestControllerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Quest"));
}
void FillControllerData(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Quest Controller Persistent Data"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntQuestControllerPersistentData::kVersionMinor);
}

// Maps a value id to its slot in m_avValueLists. Ids from kInProgressValueId to kUnusedValueId1
// are one run and give their offset, so in progress is slot 0. The two revealed ids lie outside
// the run and take slots 6 and 7; 8 means the id has no slot.
u32 ValueListIndex(u32 valueId)
{
    if (valueId >= qCTkEntityCpntQuestController::kInProgressValueId &&
        valueId <= qCTkEntityCpntQuestController::kUnusedValueId1)
        return valueId - qCTkEntityCpntQuestController::kInProgressValueId;
    if (valueId == qCTkEntityCpntQuestController::kNotRevealedValueId)
        return 6;
    if (valueId == qCTkEntityCpntQuestController::kRevealedValueId)
        return 7;
    return 8;
}

// Lets GetQuestName return a reference that outlives the call when there is no owning object.
const qCTString<qChar>& EmptyName()
{
    static const qCTString<qChar> empty;
    return empty;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntQuestControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillControllerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestControllerPersistentData, qCEntityCpntPersistentData, MetaClassOption_None,
                      &FillControllerData)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestController, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkQuestSceneContext* GetQuestSceneContextOf(qIGameScene* scene)
{
    // A dynamic_cast of null gives null, so a null scene and a scene of another class both end in
    // no context.
    auto* game = dynamic_cast<qCTkGameScene*>(scene);
    return game ? game->GetQuestSceneContext() : nullptr;
}

qCTkQuestSceneContext* GetQuestSceneContext(const qCGameObject* object)
{
    return object ? GetQuestSceneContextOf(object->GetScene()) : nullptr;
}

void GetSettingsLabel(const qIEntityCpntSettings& settings, qCTString<qChar>& out)
{
    out = settings.GetName().GetNameString().IsEmpty() ? settings.GetDisplayName() : settings.GetName().GetNameString();
}

void LoadQuestPicker(qCTkQuestPicker& picker, qIEntityCpntSettings& owner, qCEntitySettings* entitySettings)
{
    // The former pick is released before the picker gets a new owner and context, and Resolve
    // comes last, once both are set. Null entity settings lead to a null context.
    picker.Release();
    picker.SetOwner(&owner);
    picker.SetContext(GetQuestSceneContext(entitySettings ? entitySettings->GetOwnerGo() : nullptr));
    picker.Resolve();
}

// ---------------------------------------------------------------------------------------------
// Settings

qCTkEntityCpntQuestControllerSettings::qCTkEntityCpntQuestControllerSettings()
{
    m_bKeepsPersistentData = true;
    for (qCEntityCpntPicker* picker : {&m_oStartLink, &m_oCompletionLink, &m_oAbortLink, &m_oFailureLink})
        picker->m_pOwner = this;
}

qCTkEntityCpntQuestControllerSettings::~qCTkEntityCpntQuestControllerSettings()
{
    // The vector owns the objective settings, whether they came through AddObjective or were read
    // by Serialize.
    DeleteOwned(m_vpObjectives);
}

void qCTkEntityCpntQuestControllerSettings::AddObjective(qCTkEntityCpntQuestObjectiveSettings* objective)
{
    // Null is refused because the loops over m_vpObjectives dereference each entry without a test.
    if (objective)
        m_vpObjectives.Append(objective);
}

bool qCTkEntityCpntQuestControllerSettings::Serialize(qISerializer& s)
{
    // A quest is always part of the save.
    m_bKeepsPersistentData = true;
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The base may have read another value for the flag, so it is forced again after the read.
    m_bKeepsPersistentData = true;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Minor 0 stores two more booleans, one after the title and one after the description. They
    // are read only to keep the stream in step, and their values go unused.
    bool dropped = false;
    if (!s.SerializeObject(m_oCompletionLink, "") || !s.SerializeObject(m_oAbortLink, "") ||
        !s.SerializeObject(m_oFailureLink, "") || !s.SerializeObject(m_oStartLink, "") || !m_oTitle.Serialize(s) ||
        (v == 0 && !s.SerializeBool(dropped, "")) || !m_oDescription.Serialize(s) ||
        (v == 0 && !s.SerializeBool(dropped, "")) || !m_oSpawner.Serialize(s))
        return false;
    // The result is tested only after the null entries are gone, so that a failed read also leaves
    // a list the other methods can loop over.
    const bool objectivesRead = SerializeOwnedVector(s, m_vpObjectives, this);
    // Goes from the end so that RemoveAt does not shift entries still to be visited.
    if (!s.IsSaving())
        for (u32 i = m_vpObjectives.GetCount(); i > 0; --i)
            if (!m_vpObjectives[i - 1])
                m_vpObjectives.RemoveAt(i - 1);
    if (!objectivesRead)
        return false;
    // Each test admits a field only from the minor that introduced it. With v at 2, the next quest
    // and the notify flag are read, while the details keep what they held.
    if ((v >= 1 && !s.SerializeObject(m_oNextQuest, "")) || (v >= 2 && !s.SerializeBool(m_bNotifyCompletion, "")) ||
        (v >= 3 && !m_oDetails.Serialize(s)))
        return false;
    if (v >= 4)
    {
        // The level passes through a signed integer so that a negative number fails the range test
        // instead of wrapping to a huge unsigned one. A rejected level leaves m_uLevel unchanged
        // and fails the load.
        i32 level = i32(m_uLevel);
        if (!s.SerializeInt(level, ""))
            return false;
        if (!s.IsSaving() && (level < 0 || level > kMaxLevel))
        {
            s.ReportError("quest controller settings: level %d is not a level (0 to %d)", level, kMaxLevel);
            return false;
        }
        m_uLevel = u32(level);
    }
    return true;
}

const qIMetaClass* qCTkEntityCpntQuestControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntQuestController::s_pMetaClass;
}

// The quest goes by the name of the game object that owns the settings, not by the component's own
// name. GetQuestId hashes this name.
const qCTString<qChar>& qCTkEntityCpntQuestControllerSettings::GetQuestName() const
{
    const qCGameObject* go = m_pOwner ? m_pOwner->GetOwnerGo() : nullptr;
    return go ? go->GetName() : EmptyName();
}

void qCTkEntityCpntQuestControllerSettings::ForEachObjectiveList(bool resolve)
{
    for (qCTkEntityCpntQuestObjectiveSettings* objective : m_vpObjectives)
        for (qCGoPtrList* list : {&objective->m_oDuringSpawners, &objective->m_oOutsideSpawners})
        {
            if (resolve)
                list->ResolveAll();
            else
                list->UnresolveAll();
        }
}

void qCTkEntityCpntQuestControllerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    LoadQuestPicker(m_oNextQuest, *this, owner);
    for (qCLocalSentence* sentence : {&m_oTitle, &m_oDescription, &m_oDetails})
        sentence->AcquireResource();
    m_oSpawner.Get(2);
    for (qCTkEntityCpntQuestObjectiveSettings* objective : m_vpObjectives)
    {
        // The back pointer set here is cleared again in UnloadResources.
        objective->SetOwner(this);
        for (qCLocalSentence* sentence : {&objective->m_oTitle, &objective->m_oDescription, &objective->m_oDetails})
            sentence->AcquireResource();
    }
    ForEachObjectiveList(true);
}

// Renews only the game object references, those of the spawner and of the objectives' lists. The
// texts and the next quest are left alone.
void qCTkEntityCpntQuestControllerSettings::Reresolve()
{
    m_oSpawner._Reresolve();
    for (qCTkEntityCpntQuestObjectiveSettings* objective : m_vpObjectives)
    {
        objective->m_oDuringSpawners.ReresolveAll();
        objective->m_oOutsideSpawners.ReresolveAll();
    }
}

void qCTkEntityCpntQuestControllerSettings::UnloadResources()
{
    m_oNextQuest.Release();
    for (qCLocalSentence* sentence : {&m_oTitle, &m_oDescription, &m_oDetails})
        sentence->ReleaseResource();
    m_oSpawner.Unresolve();
    // The lists are unresolved while the objectives still have their owner; the loop below takes
    // it away.
    ForEachObjectiveList(false);
    for (qCTkEntityCpntQuestObjectiveSettings* objective : m_vpObjectives)
    {
        for (qCLocalSentence* sentence : {&objective->m_oTitle, &objective->m_oDescription, &objective->m_oDetails})
            sentence->ReleaseResource();
        objective->SetOwner(nullptr);
    }
    qIEntityCpntSettings::UnloadResources();
}

// Reports authoring errors, in pass 0 only so that further passes do not repeat them. The owner
// may be null, in which case the errors carry no game object.
void qCTkEntityCpntQuestControllerSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    if (pass != 0)
        return;
    const qCGameObject* go = owner ? owner->GetOwnerGo() : nullptr;
    qCTString<qChar> label, message;
    GetSettingsLabel(*this, label);
    if (m_vpObjectives.IsEmpty())
    {
        message.Clear();
        FormatText(message, "{} - Quest Controller : No Quest Objective", label);
        report.AddError(message, go);
    }
    // A placed quest that no state store lists loses its progress with every save.
    const bool spawned = go && go->GetMetaClass()->IsKindOf(qCEntitySpawnerGo::s_pMetaClass);
    // The flag is false without a game object, and for one that is not an entity spawner, so such
    // settings skip this test and the next quest's check.
    if (spawned && !go->IsInStateStore())
    {
        message.Clear();
        FormatText(message, "{} - Quest Controller : Quest is not saved", label);
        report.AddError(message, go);
    }
    // The constructor and Serialize both set the flag, so this reports only one that was cleared
    // afterwards.
    if (!m_bKeepsPersistentData)
    {
        message.Clear();
        FormatText(message, "{} - Should be saved", label);
        report.AddError(message, go);
    }
    // The text is declared inside the condition, so each sentence starts with an empty one and no
    // message runs into the next.
    for (const qCLocalSentence* sentence : {&m_oTitle, &m_oDescription, &m_oDetails})
        if (qCTString<> text; !sentence->Check(text))
            report.AddError(text, go);
    if (spawned)
        m_oNextQuest.Check(report, go);
}

qCEntityCpntPersistentData* qCTkEntityCpntQuestControllerSettings::CreatePersistentData() const
{
    return new qCTkEntityCpntQuestControllerPersistentData();
}

// Writes the state of a quest not yet started: inactive, not completed, at objective 0. The
// revealed flag is left alone, as BindPersistentData sets it. Data of another class gets only the
// name and the active flag.
void qCTkEntityCpntQuestControllerSettings::FillPersistentData(qCEntityCpntPersistentData& data) const
{
    data.SetName(m_oName);
    data.SetActive(false);
    if (data.GetMetaClass() && data.GetMetaClass()->IsKindOf(qCTkEntityCpntQuestControllerPersistentData::s_pMetaClass))
    {
        auto& quest = static_cast<qCTkEntityCpntQuestControllerPersistentData&>(data);
        quest.m_bCompleted = false;
        quest.m_uCurrentObjective = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Persistent data

qCTkEntityCpntQuestControllerPersistentData::qCTkEntityCpntQuestControllerPersistentData(
    const qCTkEntityCpntQuestControllerPersistentData& other)
    : qCEntityCpntPersistentData(other), m_bRevealed(other.m_bRevealed), m_bCompleted(other.m_bCompleted),
      m_uCurrentObjective(other.m_uCurrentObjective)
{
}

bool qCTkEntityCpntQuestControllerPersistentData::Serialize(qISerializer& s)
{
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // The name and the active flag go through local copies, handed to the setters only after a
    // complete load. The other members are read in place, and the objective index only from minor
    // 1 on.
    qCHashId name = GetName();
    bool active = IsActive();
    if (!s.SerializeHashId(name) || !s.SerializeBool(active, "") || !s.SerializeBool(m_bCompleted, "") ||
        !s.SerializeBool(m_bRevealed, "") || (v >= 1 && !s.SerializeUInt(m_uCurrentObjective, "")))
        return false;
    if (!s.IsSaving())
    {
        SetName(name);
        SetActive(active);
    }
    return true;
}

void qCTkEntityCpntQuestControllerPersistentData::CopyFrom(const qCEntityCpntPersistentData& other)
{
    qCEntityCpntPersistentData::CopyFrom(other);
    // Data of another class lacks the quest members, so only the base part is copied from it.
    if (other.GetMetaClass() && other.GetMetaClass()->IsKindOf(s_pMetaClass))
    {
        const auto& quest = static_cast<const qCTkEntityCpntQuestControllerPersistentData&>(other);
        m_bRevealed = quest.m_bRevealed;
        m_bCompleted = quest.m_bCompleted;
        m_uCurrentObjective = quest.m_uCurrentObjective;
    }
}

void qCTkEntityCpntQuestControllerPersistentData::GetPayload(u8 (&out)[kPayloadSize]) const
{
    PackPayload(out, m_bRevealed, m_bCompleted, m_uCurrentObjective);
}

// ---------------------------------------------------------------------------------------------
// Component

qCTkEntityCpntQuestController::~qCTkEntityCpntQuestController()
{
    DeleteObjectives();
}

// Gives null when no data is bound or it is of another class, so callers test the result. Without
// it the quest still runs on the component's own members, but its progress is not stored.
qCTkEntityCpntQuestControllerPersistentData* qCTkEntityCpntQuestController::GetQuestData() const
{
    if (!m_pPersistentData || !m_pPersistentData->GetMetaClass() ||
        !m_pPersistentData->GetMetaClass()->IsKindOf(qCTkEntityCpntQuestControllerPersistentData::s_pMetaClass))
        return nullptr;
    return static_cast<qCTkEntityCpntQuestControllerPersistentData*>(m_pPersistentData);
}

// The first argument is a slot as ValueListIndex numbers them, not a value id. Callers subtract
// kInProgressValueId from an id or pass 0, 6 or 7 directly.
void qCTkEntityCpntQuestController::Publish(u32 list, bool value)
{
    PublishEntityValue(m_avValueLists[list], qCEntityValueUnionArg::FromBool(value));
}

void qCTkEntityCpntQuestController::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    // Fetched before the objectives are built, since each one takes the context in its
    // constructor.
    m_pContext = entity ? GetQuestSceneContextOf(entity->GetScene()) : nullptr;
    // A repeated Init replaces the earlier objectives instead of adding to them.
    DeleteObjectives();
    if (auto* settings = static_cast<qCTkEntityCpntQuestControllerSettings*>(m_pSettings))
        for (qCTkEntityCpntQuestObjectiveSettings* objective : settings->m_vpObjectives)
            m_vpObjectives.Append(new qCTkEntityCpntQuestObjective(objective, this, m_pContext));
}

// Takes each objective out of the context before deleting it, then empties the list. A second call
// finds nothing to do, so the destructor can follow Uninit without a double delete.
void qCTkEntityCpntQuestController::DeleteObjectives()
{
    for (qCTkEntityCpntQuestObjective* objective : m_vpObjectives)
    {
        // An objective never leaves a context holding it.
        if (m_pContext && m_pContext->IsObjectiveRegistered(objective))
            m_pContext->UnregisterObjective(objective);
        objective->Detach();
        delete objective;
    }
    m_vpObjectives.Clear();
}

void qCTkEntityCpntQuestController::Uninit()
{
    if (m_pContext && m_pContext->IsQuestRegistered(this))
        m_pContext->UnregisterQuest(this);
    // The context pointer has to last until here, as DeleteObjectives uses it to unregister the
    // objectives.
    DeleteObjectives();
    m_pContext = nullptr;
    qIEntityCpnt::Uninit();
}

void qCTkEntityCpntQuestController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    auto* settings = static_cast<qCTkEntityCpntQuestControllerSettings*>(m_pSettings);
    if (!settings)
        return;
    m_pStartLink = settings->m_oStartLink.Pick(m_pEntity);
    m_pCompletionLink = settings->m_oCompletionLink.Pick(m_pEntity);
    m_pAbortLink = settings->m_oAbortLink.Pick(m_pEntity);
    m_pFailureLink = settings->m_oFailureLink.Pick(m_pEntity);
    for (qCTkEntityCpntQuestObjective* objective : m_vpObjectives)
        objective->ResolveLinks();
    // The listener sits in the settings' picker, which is separate from this component.
    // UnresolveLinks has to remove an equal one, or the picker would go on calling this object.
    settings->m_oNextQuest.GetListeners().Append(
        qCEntityValueListener::FromMember<&qCTkEntityCpntQuestController::OnNextQuestChanged>(this));
    // The listener reports only later changes, so the present pick is read here.
    m_pNextQuest = settings->m_oNextQuest.GetQuest();
}

void qCTkEntityCpntQuestController::UnresolveLinks()
{
    m_pNextQuest = nullptr;
    if (auto* settings = static_cast<qCTkEntityCpntQuestControllerSettings*>(m_pSettings))
        settings->m_oNextQuest.GetListeners().Remove(
            qCEntityValueListener::FromMember<&qCTkEntityCpntQuestController::OnNextQuestChanged>(this));
    m_pStartLink = m_pCompletionLink = m_pAbortLink = m_pFailureLink = nullptr;
    for (qCTkEntityCpntQuestObjective* objective : m_vpObjectives)
        objective->UnresolveLinks();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntQuestController::OnNextQuestChanged(const qCEntityValueUnionArg&)
{
    // The argument is not used; the picker itself is asked for its quest.
    if (const auto* settings = GetQuestSettings())
        m_pNextQuest = settings->m_oNextQuest.GetQuest();
}

void qCTkEntityCpntQuestController::ResetObjectives()
{
    for (qCTkEntityCpntQuestObjective* objective : m_vpObjectives)
        objective->Reset();
}

// Returns the component to a blank state and then lays the stored progress over it. Without quest
// data it stays blank: not completed and at objective 0.
void qCTkEntityCpntQuestController::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_bCompleted = false;
    ResetObjectives();
    m_uCurrentObjective = 0;
    if (qCTkEntityCpntQuestControllerPersistentData* data = GetQuestData())
    {
        m_bCompleted = data->m_bCompleted;
        Publish(kCompletedValueId - kInProgressValueId, m_bCompleted);
        // Binding reveals the quest in both the component and its data, whatever the data held
        // before.
        m_bRevealed = data->m_bRevealed = true;
        m_uCurrentObjective = data->m_uCurrentObjective;
    }
    // False when there is no context or it turns the quest down; the objectives are told which.
    const bool registered = m_pContext && m_pContext->RegisterQuest(this);
    // Objectives before the current one count as done. With index 2 of 4, objectives 0 and 1 are
    // set completed and 2 and 3 are not; a completed quest marks all four, whatever its index.
    for (u32 i = 0; i < m_vpObjectives.GetCount(); ++i)
        m_vpObjectives[i]->SetCompleted(i < m_uCurrentObjective || m_bCompleted, registered);
}

void qCTkEntityCpntQuestController::UnbindPersistentData()
{
    // The reverse of binding: the objectives leave the context before their quest, and the base
    // comes last.
    for (qCTkEntityCpntQuestObjective* objective : m_vpObjectives)
        objective->Unregister();
    if (m_pContext)
        m_pContext->UnregisterQuest(this);
    qIEntityCpnt::UnbindPersistentData();
}

qCEntityValueListeners* qCTkEntityCpntQuestController::GetValueListeners(u32 valueId)
{
    const u32 index = ValueListIndex(valueId);
    return index < 8 ? &m_avValueLists[index] : qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntQuestController::OnActivate()
{
    // A quest with no objectives, one the context will not start and one already completed are
    // turned away before the context, the start link or the listeners hear of a start. Without a
    // context only the other two tests count.
    if (m_vpObjectives.IsEmpty() || (m_pContext && !m_pContext->CanStartQuest(this)) || m_bCompleted)
    {
        // Undone as soon as the activation ends.
        ++m_uPendingDeactivations;
        return;
    }
    if (m_pContext)
        m_pContext->OnQuestStarted(this);
    if (m_pStartLink)
        m_pStartLink->Activate();
    Publish(0, true);
    // A failed state published by an earlier Fail or Abort is withdrawn by the new start.
    Publish(kFailedValueId - kInProgressValueId, false);
    Publish(kSpareStateValueId - kInProgressValueId, false);
    // The index may come from stored data and lie past the end: index 3 in a quest of three
    // objectives completes it at once.
    if (m_uCurrentObjective < m_vpObjectives.GetCount())
        m_vpObjectives[m_uCurrentObjective]->Start();
    else
        Complete();
}

void qCTkEntityCpntQuestController::OnDeactivate()
{
    // The index equals the count when Complete deactivates the quest, because NextObjective has
    // already moved past the last objective. There is then nothing to stop, and the test keeps the
    // access in range.
    if (m_uCurrentObjective < m_vpObjectives.GetCount() && m_vpObjectives[m_uCurrentObjective]->IsActive())
        m_vpObjectives[m_uCurrentObjective]->Stop();
    Publish(0, false);
}

void qCTkEntityCpntQuestController::Complete()
{
    Deactivate();
    // The flag is set in the component and the data before the context, the next quest and the
    // completion link are called, so whatever they run finds the quest completed.
    m_bCompleted = true;
    if (qCTkEntityCpntQuestControllerPersistentData* data = GetQuestData())
        data->m_bCompleted = true;
    if (m_pContext)
        m_pContext->OnQuestCompleted(this);
    if (m_pNextQuest)
        m_pNextQuest->Activate();
    if (m_pCompletionLink)
        m_pCompletionLink->Activate();
    Publish(kCompletedValueId - kInProgressValueId, true);
    // Rewound only now: at 0 any earlier, the index would have pointed OnDeactivate at the first
    // objective.
    m_uCurrentObjective = 0;
}

void qCTkEntityCpntQuestController::Fail()
{
    // Deactivating first lets OnDeactivate stop the running objective before the objectives are
    // reset. The index is not changed here, so a later activation takes up the same objective.
    Deactivate();
    if (m_pContext)
        m_pContext->OnQuestFailed(this);
    ResetObjectives();
    if (m_pFailureLink)
        m_pFailureLink->Activate();
    Publish(kFailedValueId - kInProgressValueId, true);
}

void qCTkEntityCpntQuestController::Abort()
{
    Deactivate();
    if (m_pContext)
        m_pContext->OnQuestAborted(this);
    if (m_pAbortLink)
        m_pAbortLink->Activate();
    // An abort is published on the failed list too, so value listeners see it as a failure. Only
    // the context call and the link tell the two apart.
    Publish(kFailedValueId - kInProgressValueId, true);
    ResetObjectives();
}

void qCTkEntityCpntQuestController::Reset()
{
    // A running quest is reset by failing it, so the context, the failure link and the failed
    // listeners all hear of it. An inactive one is cleared without telling them.
    if (m_bActive)
    {
        Fail();
        return;
    }
    m_bCompleted = false;
    ResetObjectives();
}

// Called to move on from the current objective; starts the one after it or, past the last,
// completes the quest.
void qCTkEntityCpntQuestController::NextObjective()
{
    ++m_uCurrentObjective;
    if (m_uCurrentObjective < m_vpObjectives.GetCount())
        m_vpObjectives[m_uCurrentObjective]->Start();
    else
        Complete();
    // Stored last so that it takes in what Start or Complete did to the index. After the last of
    // three objectives the index becomes 3, Complete returns it to 0, and 0 is stored beside a
    // true completed flag, which is enough for binding to mark every objective.
    if (qCTkEntityCpntQuestControllerPersistentData* data = GetQuestData())
        data->m_uCurrentObjective = m_uCurrentObjective;
}

void qCTkEntityCpntQuestController::JumpToObjective(qCTkEntityCpntQuestObjective* objective)
{
    if (m_uCurrentObjective < m_vpObjectives.GetCount())
        m_vpObjectives[m_uCurrentObjective]->Stop();
    const u32 index = IndexOfObjective(objective);
    if (index == kNotFound)
        return;
    // Objectives jumped over are neither completed nor reset. From 0 to 2, objective 1 stays as it
    // was, and NextObjective goes on to 3.
    m_uCurrentObjective = index;
    objective->Start();
}

u32 qCTkEntityCpntQuestController::IndexOfObjective(const qCTkEntityCpntQuestObjective* objective) const
{
    for (u32 i = 0; i < m_vpObjectives.GetCount(); ++i)
        if (m_vpObjectives[i] == objective)
            return i;
    return kNotFound;
}

void qCTkEntityCpntQuestController::Reveal()
{
    m_bRevealed = true;
    if (qCTkEntityCpntQuestControllerPersistentData* data = GetQuestData())
        data->m_bRevealed = true;
    // Slots 6 and 7 are the not revealed and revealed lists, which are updated as a pair so that
    // they never contradict each other after this call.
    Publish(6, false);
    Publish(7, true);
    if (m_pContext)
        m_pContext->OnQuestRevealed(this);
}

namespace
{
// The revealed flag is tested first, so an unrevealed quest shows a question mark even without
// settings. A revealed quest without settings gives an empty text.
qCTString<> ShownQuestText(const qCTkEntityCpntQuestController& quest, const qCLocalSentence* sentence)
{
    if (!quest.IsRevealed())
        return qCTString<>("?");
    return sentence ? sentence->GetText() : qCTString<>();
}
} // namespace

qCTString<> qCTkEntityCpntQuestController::GetTitle() const
{
    const qCTkEntityCpntQuestControllerSettings* settings = GetQuestSettings();
    return ShownQuestText(*this, settings ? &settings->m_oTitle : nullptr);
}

qCTString<> qCTkEntityCpntQuestController::GetDescription() const
{
    const qCTkEntityCpntQuestControllerSettings* settings = GetQuestSettings();
    return ShownQuestText(*this, settings ? &settings->m_oDescription : nullptr);
}

// The id follows the owning object's name, so renaming that object changes it. Without settings a
// default id is returned.
qCHashId qCTkEntityCpntQuestController::GetQuestId() const
{
    const auto* settings = GetQuestSettings();
    return settings ? qCHashId(settings->GetQuestName()) : qCHashId();
}
