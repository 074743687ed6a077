/*
 * Holds the registry of a scene's quests, objectives and waiting pickers, relays quest events as
 * signals and tracks the one active quest. Registering a quest or objective resolves the pending
 * pickers that name it; unregistering takes it off its list, then fires its removed signal, which
 * makes the pickers holding it look again. Some quest events also reach the game scene for saves
 * and level selection. The lists own nothing, so whatever registers must unregister before it is
 * destroyed.
 */
#include "game/quests/TkQuestSceneContext.h"

#include "game/core/TkGameScene.h"
#include "game/quests/TkQuestController.h"
#include "game/quests/TkQuestObjective.h"
#include "game/quests/TkQuestPickers.h"
#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCTkQuestSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

qCTkQuestSceneContext* qCTkQuestSceneContext::Find(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCTkQuestSceneContext>(scene);
}

namespace
{
template <class T>
bool ContainsPtr(const qCTVector<T*>& vector, const T* item)
{
    for (T* element : vector)
        if (element == item)
            return true;
    return false;
}
} // namespace

qCTkQuestSceneContext::~qCTkQuestSceneContext()
{
    while (!m_vpPendingPickers.IsEmpty())
    {
        // Taken off the list before it is told, so the list shrinks on every pass. A picker that
        // kept its pointer could later try to leave the list of a destroyed context.
        qCTkQuestPicker* picker = m_vpPendingPickers[m_vpPendingPickers.GetCount() - 1];
        m_vpPendingPickers.RemoveAt(m_vpPendingPickers.GetCount() - 1);
        picker->SetContext(nullptr);
    }
}

void qCTkQuestSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    // Null when the scene is not a qCTkGameScene: quests still register and signal there, but
    // saves and level selection are skipped.
    m_pGameScene = dynamic_cast<qCTkGameScene*>(scene);
}

void qCTkQuestSceneContext::Detach(qIGameScene* scene)
{
    m_pGameScene = nullptr;
    qIGameSceneContext::Detach(scene);
}

bool qCTkQuestSceneContext::CanStartQuest(const qCTkEntityCpntQuestController* quest) const
{
    if (!m_pActiveQuest || !quest)
        return true;
    const qIEntityCpntSettings* active = m_pActiveQuest->GetSettings();
    const qIEntityCpntSettings* candidate = quest->GetSettings();
    // Without both settings there is no pair of names to compare, so the answer is true only if
    // both are absent.
    if (!active || !candidate)
        return active == candidate;
    // Compares names, not controllers: with "A" active, a second controller whose settings are
    // named "A" may start, one named "B" may not.
    return active->GetName().GetId() == candidate->GetName().GetId();
}

void qCTkQuestSceneContext::RequestQuestSave()
{
    if (m_pGameScene)
        m_pGameScene->RequestSave(qCTkGameScene::SaveQuest);
}

void qCTkQuestSceneContext::OnQuestRevealed(qCTkEntityCpntQuestController* quest)
{
    m_oQuestRevealed.Invoke(quest);
    RequestQuestSave();
}

void qCTkQuestSceneContext::OnQuestStarted(qCTkEntityCpntQuestController* quest)
{
    // Listeners run while m_pActiveQuest still has its previous value, so a handler that needs the
    // new quest must use its argument.
    m_oQuestStarted.Invoke(quest);
    m_pActiveQuest = quest;
    RequestQuestSave();
    if (!m_pGameScene)
        return;
    const qCTkEntityCpntQuestControllerSettings* settings = m_pActiveQuest ? m_pActiveQuest->GetQuestSettings() : nullptr;
    // With m_uLevel 3 the flag is set in level 3 and cleared in level 4; a quest without settings
    // clears it too. It must be set before the test below reads it.
    m_pGameScene->SetActiveQuestInLevel(settings && settings->m_uLevel == m_pGameScene->GetCurrentLevel());
    if (m_pGameScene->IsActiveQuestInLevel())
        m_pGameScene->ReapplyQuestLevelSelection();
}

void qCTkQuestSceneContext::OnQuestFailed(qCTkEntityCpntQuestController* quest)
{
    m_oQuestFailed.Invoke(quest);
    ClearActiveIf(quest);
    RequestQuestSave();
}

void qCTkQuestSceneContext::OnQuestAborted(qCTkEntityCpntQuestController* quest)
{
    m_oQuestAborted.Invoke(quest);
    ClearActiveIf(quest);
}

void qCTkQuestSceneContext::OnQuestCompleted(qCTkEntityCpntQuestController* quest)
{
    m_oQuestCompleted.Invoke(quest);
    ClearActiveIf(quest);
    RequestQuestSave();
}

bool qCTkQuestSceneContext::RegisterQuest(qCTkEntityCpntQuestController* quest)
{
    if (!quest || ContainsPtr(m_vpQuests, quest))
        return false;
    // A second quest under the same id is registered too: lookups find the first.
    const qCHashId id = quest->GetQuestId();
    m_vpQuests.Append(quest);
    // From the end: resolved pickers leave the list behind the walk.
    const u32 count = m_vpPendingPickers.GetCount();
    for (u32 i = count; i > 0; --i)
    {
        // One Resolve may take several pickers off the list. If the count falls from 5 to 2 while
        // i is 5, the passes for 4 and 3 are skipped instead of indexing past the end.
        if (i > m_vpPendingPickers.GetCount())
            continue;
        qCTkQuestPicker* picker = m_vpPendingPickers[i - 1];
        // An objective picker has a quest name too, but it is RegisterObjective that resolves it.
        if (picker->GetMetaClass()->IsKindOf(qCTkQuestObjectivePicker::s_pMetaClass))
            continue;
        if (picker->m_oQuestName.GetId() == id.GetId())
            picker->Resolve();
    }
    return true;
}

void qCTkQuestSceneContext::UnregisterQuest(qCTkEntityCpntQuestController* quest)
{
    if (!m_vpQuests.Remove(quest))
        return;
    ClearActiveIf(quest);
    // The quest is already off the list and no longer active, so a picker resolving from this
    // signal cannot find it again: it gets another quest under the same id, or none.
    quest->m_oRemovedSignal.Invoke(quest);
    m_oQuestRemoved.Invoke(quest);
}

bool qCTkQuestSceneContext::RegisterObjective(qCTkEntityCpntQuestObjective* objective)
{
    if (!objective || ContainsPtr(m_vpObjectives, objective))
        return false;
    const qCHashId id = objective->GetObjectiveId();
    m_vpObjectives.Append(objective);
    const u32 count = m_vpPendingPickers.GetCount();
    for (u32 i = count; i > 0; --i)
    {
        if (i > m_vpPendingPickers.GetCount())
            continue;
        qCTkQuestPicker* picker = m_vpPendingPickers[i - 1];
        if (!picker->GetMetaClass()->IsKindOf(qCTkQuestObjectivePicker::s_pMetaClass))
            continue;
        // The kind test above makes the cast valid. Only the objective name is compared, whatever
        // quest the picker names.
        if (static_cast<qCTkQuestObjectivePicker*>(picker)->m_oObjectiveName.GetId() == id.GetId())
            picker->Resolve();
    }
    return true;
}

void qCTkQuestSceneContext::UnregisterObjective(qCTkEntityCpntQuestObjective* objective)
{
    if (!m_vpObjectives.Remove(objective))
        return;
    objective->m_oRemovedSignal.Invoke(objective);
}

qCTkEntityCpntQuestController* qCTkQuestSceneContext::FindQuest(const qCHashId& id) const
{
    for (qCTkEntityCpntQuestController* quest : m_vpQuests)
        if (quest->GetQuestId().GetId() == id.GetId())
            return quest;
    return nullptr;
}

qCTkEntityCpntQuestObjective* qCTkQuestSceneContext::FindObjective(const qCHashId& id) const
{
    for (qCTkEntityCpntQuestObjective* objective : m_vpObjectives)
        if (objective->GetObjectiveId().GetId() == id.GetId())
            return objective;
    return nullptr;
}

bool qCTkQuestSceneContext::IsQuestRegistered(const qCTkEntityCpntQuestController* quest) const
{
    return ContainsPtr(m_vpQuests, quest);
}

bool qCTkQuestSceneContext::IsObjectiveRegistered(const qCTkEntityCpntQuestObjective* objective) const
{
    return ContainsPtr(m_vpObjectives, objective);
}

bool qCTkQuestSceneContext::IsPickerPending(const qCTkQuestPicker* picker) const
{
    return ContainsPtr(m_vpPendingPickers, picker);
}

void qCTkQuestSceneContext::RemovePendingPicker(qCTkQuestPicker* picker)
{
    m_vpPendingPickers.Remove(picker);
}

void qCTkQuestSceneContext::GetQuestIds(qCTVector<qCHashId>& out) const
{
    out.Clear();
    for (const qCTkEntityCpntQuestController* quest : m_vpQuests)
        out.Append(quest->GetQuestId());
}

void qCTkQuestSceneContext::GetObjectiveIds(const qCTkEntityCpntQuestController* quest,
                                            qCTVector<qCHashId>& out) const
{
    out.Clear();
    // Owners are compared by address, so the objectives of a second quest under the same id are
    // left out.
    for (const qCTkEntityCpntQuestObjective* objective : m_vpObjectives)
        if (objective->GetOwner() == quest)
            out.Append(objective->GetObjectiveId());
}

void qCTkQuestSceneContext::GetQuests(qCTVector<qCTkEntityCpntQuestController*>& out) const
{
    out.Clear();
    for (qCTkEntityCpntQuestController* quest : m_vpQuests)
        out.Append(quest);
}
