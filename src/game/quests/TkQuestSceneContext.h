// The quest machinery of one game scene: the registry of bound quests and objectives, the pickers
// waiting for a quest or objective that is not there yet, the scene's active quest, the quest
// signals the HUD, hints and listeners hear, and the save requests quest events make.
#pragma once

#include "game_framework/SceneContext.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/hashing/HashId.h"
#include "maths/Vector.h"

class qCResourceRef;
class qCTkEntityCpntQuestController;
class qCTkEntityCpntQuestHint;
class qCTkEntityCpntQuestObjective;
class qCTkQuestPicker;
class qCTkGameScene;

class qCTkQuestSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCTkQuestSceneContext, 0x7A3C6101u)

public:
    // The scene's context of exactly this class (the newest); null without one.
    static qCTkQuestSceneContext* Find(const qIGameScene* scene);
    using QuestSignal = qCDelegateList<void(qCTkEntityCpntQuestController*)>;
    using ObjectiveSignal = qCDelegateList<void(qCTkEntityCpntQuestObjective*)>;
    using ContextSignal = qCDelegateList<void(qCTkQuestSceneContext*)>;
    using Hints = qCTVector<qCTkEntityCpntQuestHint*>;

    qCTkQuestSceneContext() = default;
    // Pickers still waiting forget the context.
    ~qCTkQuestSceneContext() override;

    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;
    void OnSceneStart() override { m_pActiveQuest = nullptr; }

    // Where the current quest places the player, first one first (none until a quest sets some).
    void GetStartPoints(qCTVector<qCVec3>& out) const { out = m_vStartPoints; }
    void SetStartPoints(const qCTVector<qCVec3>& points) { m_vStartPoints = points; }

    // False when another quest (by the component settings' name) is the active one.
    virtual bool CanStartQuest(const qCTkEntityCpntQuestController* quest) const;
    // Each calls its signal first, then changes the active quest, then asks for a save (reason 4;
    // none for an abort).
    virtual void OnQuestRevealed(qCTkEntityCpntQuestController* quest);
    virtual void OnQuestStarted(qCTkEntityCpntQuestController* quest);
    virtual void OnQuestFailed(qCTkEntityCpntQuestController* quest);
    virtual void OnQuestAborted(qCTkEntityCpntQuestController* quest);
    virtual void OnQuestCompleted(qCTkEntityCpntQuestController* quest);
    virtual void OnObjectiveStarted(qCTkEntityCpntQuestObjective* objective) { m_oObjectiveStarted.Invoke(objective); }
    virtual void OnObjectiveProgressed(qCTkEntityCpntQuestObjective* objective)
    {
        m_oObjectiveProgressed.Invoke(objective);
    }
    virtual void OnObjectiveCompleted(qCTkEntityCpntQuestObjective* objective)
    {
        m_oObjectiveCompleted.Invoke(objective);
    }

    // Registration resolves the pending pickers naming the newcomer (quest pickers for a quest,
    // objective pickers for an objective). Two under one id are both held (lookups find the
    // first); only the same one twice is refused, false then.
    bool RegisterQuest(qCTkEntityCpntQuestController* quest);
    void UnregisterQuest(qCTkEntityCpntQuestController* quest);
    bool RegisterObjective(qCTkEntityCpntQuestObjective* objective);
    void UnregisterObjective(qCTkEntityCpntQuestObjective* objective);
    qCTkEntityCpntQuestController* FindQuest(const qCHashId& id) const;
    qCTkEntityCpntQuestObjective* FindObjective(const qCHashId& id) const;
    bool IsQuestRegistered(const qCTkEntityCpntQuestController* quest) const;
    bool IsObjectiveRegistered(const qCTkEntityCpntQuestObjective* objective) const;
    bool IsPickerPending(const qCTkQuestPicker* picker) const;
    void AddPendingPicker(qCTkQuestPicker* picker) { m_vpPendingPickers.Append(picker); }
    void RemovePendingPicker(qCTkQuestPicker* picker);
    u32 GetPendingPickerCount() const { return m_vpPendingPickers.GetCount(); }
    void GetQuestIds(qCTVector<qCHashId>& out) const;
    void GetObjectiveIds(const qCTkEntityCpntQuestController* quest, qCTVector<qCHashId>& out) const;
    void GetQuests(qCTVector<qCTkEntityCpntQuestController*>& out) const;
    void RequestQuestSave();

    qCTkEntityCpntQuestController* GetActiveQuest() const { return m_pActiveQuest; }
    qCTkGameScene* GetGameScene() const { return m_pGameScene; }
    // The player's quest-hint option; setting it re-decides the hints' visibility.
    bool AreHintsShown() const { return m_bHintsShown; }
    void SetHintsShown(bool shown);
    // Each re-decides the visibility and tells the hints-changed listeners (TkQuestHints.cpp).
    void RegisterHint(qCTkEntityCpntQuestHint& hint);
    void UnregisterHint(qCTkEntityCpntQuestHint& hint);
    // The hints of loaded levels that are not exclusive, in order, then the exclusive winner.
    void CollectVisibleHints(Hints& out) const;
    // Over the hints in order: another level's hidden, the non-exclusive shown, one exclusive hint
    // by the lowest priority (the earlier on equal priorities).
    void UpdateHintVisibility();
    const Hints& GetHints() const { return m_vpHints; }
    ContextSignal& GetHintsChanged() { return m_oHintsChanged; }
    // An empty reference, or one of the scene's loaded levels (same folder and file).
    static bool IsLevelLoaded(const qIGameScene* scene, const qCResourceRef& level);
    // An empty reference, a loaded level, or one of the root settings' level records.
    static bool IsLevelKnown(const qCTkGameScene* scene, const qCResourceRef& level);

    QuestSignal m_oQuestRevealed;
    QuestSignal m_oQuestStarted;
    QuestSignal m_oQuestFailed;
    QuestSignal m_oQuestAborted;
    QuestSignal m_oQuestCompleted;
    QuestSignal m_oQuestRemoved;
    ObjectiveSignal m_oObjectiveStarted;
    ObjectiveSignal m_oObjectiveProgressed;
    ObjectiveSignal m_oObjectiveCompleted;
    ContextSignal m_oHintsChanged;

private:
    void ClearActiveIf(const qCTkEntityCpntQuestController* quest)
    {
        if (m_pActiveQuest == quest)
            m_pActiveQuest = nullptr;
    }

    qCTkGameScene* m_pGameScene = nullptr;
    qCTVector<qCTkEntityCpntQuestController*> m_vpQuests;
    qCTVector<qCTkEntityCpntQuestObjective*> m_vpObjectives;
    qCTVector<qCTkQuestPicker*> m_vpPendingPickers;
    Hints m_vpHints;
    bool m_bHintsShown = true;
    qCTkEntityCpntQuestController* m_pActiveQuest = nullptr;
    qCTVector<qCVec3> m_vStartPoints;
};
