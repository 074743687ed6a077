// The quest controller: the component of a quest's entity (placed by an entity spawner whose name
// is the quest's name) that owns the quest's objectives, runs them in order, ends the quest as
// completed, failed or aborted, activates its links and the next quest, publishes its state and
// keeps revealed, completed and the current objective in its persistent data.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game/quests/TkQuestPickers.h"
#include "meta/GoPtr.h"
#include "resources/LocalSentence.h"

class qCTkEntityCpntQuestObjective;
class qCTkEntityCpntQuestObjectiveSettings;
class qCTkQuestSceneContext;
class qIGameScene;

// The quest scene context of the game scene a game object (or an entity) lives in; null outside
// a game scene.
qCTkQuestSceneContext* GetQuestSceneContext(const qCGameObject* object);
qCTkQuestSceneContext* GetQuestSceneContextOf(qIGameScene* scene);
// Settings' names in check messages: their name, else their class's display name.
void GetSettingsLabel(const qIEntityCpntSettings& settings, qCTString<qChar>& out);
// Quest settings hold their picker in LoadResources and let it go in UnloadResources.
void LoadQuestPicker(qCTkQuestPicker& picker, qIEntityCpntSettings& owner, qCEntitySettings* entitySettings);

class qCTkEntityCpntQuestControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntQuestControllerSettings, 0x7A3C6107u)

public:
    static constexpr u16 kVersionMinor = 4;
    // The last qSTkLevel value.
    static constexpr i32 kMaxLevel = 21;

    qCTkEntityCpntQuestControllerSettings();
    ~qCTkEntityCpntQuestControllerSettings() override;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override;
    void UnloadResources() override;
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    qCEntityCpntPersistentData* CreatePersistentData() const override;
    void FillPersistentData(qCEntityCpntPersistentData& data) const override;
    bool GetDefaultKeepsPersistentData() const override { return true; }
    // The name of the game object that owns these settings (through their entity settings).
    const qCTString<qChar>& GetQuestName() const;
    // Takes ownership.
    void AddObjective(qCTkEntityCpntQuestObjectiveSettings* objective);

    qCEntityCpntPicker m_oStartLink;
    qCEntityCpntPicker m_oCompletionLink;
    qCEntityCpntPicker m_oAbortLink;
    qCEntityCpntPicker m_oFailureLink;
    qCTGoPtr<qCEntitySpawnerGo> m_oSpawner{this, 3};
    qCLocalSentence m_oTitle;
    qCLocalSentence m_oDescription;
    qCLocalSentence m_oDetails;
    u32 m_uLevel = 0;
    qCTVector<qCTkEntityCpntQuestObjectiveSettings*> m_vpObjectives;
    qCTkQuestPicker m_oNextQuest;
    bool m_bNotifyCompletion = true;

private:
    void ForEachObjectiveList(bool resolve);
};

class qCTkEntityCpntQuestControllerPersistentData : public qCEntityCpntPersistentData
{
    Q_META_CLASS(qCTkEntityCpntQuestControllerPersistentData, 0x7A3C6108u)

public:
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntQuestControllerPersistentData() = default;
    qCTkEntityCpntQuestControllerPersistentData(const qCTkEntityCpntQuestControllerPersistentData& other);

    // Name, active, completed, revealed, then the current objective (1.1).
    bool Serialize(qISerializer& s) override;
    void CopyFrom(const qCEntityCpntPersistentData& other) override;
    void GetPayload(u8 (&out)[kPayloadSize]) const override;

    bool m_bRevealed = false;
    bool m_bCompleted = false;
    u32 m_uCurrentObjective = 0;
};

class qCTkEntityCpntQuestController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntQuestController, 0x7A3C6109u)

public:
    static constexpr u32 kInProgressValueId = 0x10E25E04u;
    static constexpr u32 kSpareStateValueId = 0x10E25E05u;
    static constexpr u32 kFailedValueId = 0x10E25E06u;
    static constexpr u32 kCompletedValueId = 0x10E25E07u;
    static constexpr u32 kUnusedValueId0 = 0x10E25E08u;
    static constexpr u32 kUnusedValueId1 = 0x10E25E09u;
    static constexpr u32 kNotRevealedValueId = 0x1213E94Bu;
    static constexpr u32 kRevealedValueId = 0x1213E94Cu;
    static constexpr u32 kNotFound = 0xFFFFFFFFu;
    using Signal = qCDelegateList<void(qCTkEntityCpntQuestController*)>;

    qCTkEntityCpntQuestController() = default;
    qCTkEntityCpntQuestController(const qCTkEntityCpntQuestController& other) : qIEntityCpnt(other) {}
    ~qCTkEntityCpntQuestController() override;

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    void Complete();
    void Fail();
    void Abort();
    void Reset();
    void Reveal();
    void NextObjective();
    void JumpToObjective(qCTkEntityCpntQuestObjective* objective);
    u32 IndexOfObjective(const qCTkEntityCpntQuestObjective* objective) const;
    qCHashId GetQuestId() const;
    void OnNextQuestChanged(const qCEntityValueUnionArg& value);

    const qCTkEntityCpntQuestControllerSettings* GetQuestSettings() const
    {
        return static_cast<const qCTkEntityCpntQuestControllerSettings*>(m_pSettings);
    }
    qCTkQuestSceneContext* GetQuestSceneContext() const { return m_pContext; }
    const qCTVector<qCTkEntityCpntQuestObjective*>& GetObjectives() const { return m_vpObjectives; }
    u32 GetCurrentObjective() const { return m_uCurrentObjective; }
    bool IsCompleted() const { return m_bCompleted; }
    bool IsRevealed() const { return m_bRevealed; }
    // The texts a display shows: "?" while the quest is not yet revealed.
    qCTString<> GetTitle() const;
    qCTString<> GetDescription() const;
    bool GetSpareFlag(u32 index) const { return index < 2 && m_abSpare[index]; }
    qCTkEntityCpntQuestController* GetNextQuest() const { return m_pNextQuest; }

    Signal m_oRemovedSignal;

private:
    qCTkEntityCpntQuestControllerPersistentData* GetQuestData() const;
    void Publish(u32 list, bool value);
    void ResetObjectives();
    void DeleteObjectives();

    // In the order of the value ids 0x10E25E04 to 0x10E25E09, then not revealed and revealed.
    qCEntityValueListeners m_avValueLists[8];
    qCTkEntityCpntQuestController* m_pNextQuest = nullptr;
    qIEntityCpnt* m_pStartLink = nullptr;
    qIEntityCpnt* m_pCompletionLink = nullptr;
    qIEntityCpnt* m_pAbortLink = nullptr;
    qIEntityCpnt* m_pFailureLink = nullptr;
    bool m_bRevealed = true;
    bool m_abSpare[2] = {false, false};
    bool m_bCompleted = false;
    qCTkQuestSceneContext* m_pContext = nullptr;
    u32 m_uCurrentObjective = 0;
    qCTVector<qCTkEntityCpntQuestObjective*> m_vpObjectives;
};
