// Quest objectives: one step of a quest, kept by the quest controller in its order. An objective
// counts progress towards its target, completes (by count or by force), tells the quest scene
// context, asks for a save, spawns and despawns level entities while it runs and follows the
// "PAUSE_TIMER" and "RESUME_TIMER" events of the quest's entity.
#pragma once

#include "entity/EntityCpntSettings.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/EntityValue.h"
#include "game_framework/GameProbe.h"
#include "game_objects/GoPtrList.h"
#include "kernel/containers/Delegate.h"
#include "kernel/hashing/HashId.h"
#include "meta/Serializable.h"
#include "resources/LocalSentence.h"

class qIEntityCpnt;
class qCTkEntityCpntQuestController;
class qCTkEntityCpntQuestControllerSettings;
class qCTkQuestSceneContext;

class qCTkEntityCpntQuestObjectiveSettings : public qISerializable
{
    Q_META_CLASS(qCTkEntityCpntQuestObjectiveSettings, 0x7A3C6104u)

public:
    static constexpr u16 kVersionMinor = 5;
    // What a new objective needs: one step.
    static constexpr u32 kDefaultTargetCount = 1;

    qCTkEntityCpntQuestObjectiveSettings() = default;
    qCTkEntityCpntQuestObjectiveSettings(const qCTkEntityCpntQuestObjectiveSettings&) = delete;
    qCTkEntityCpntQuestObjectiveSettings& operator=(const qCTkEntityCpntQuestObjectiveSettings&) = delete;

    bool Serialize(qISerializer& s) override;
    // The identifier, "-NO ID-" without one.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // The controller settings own the pickers and spawner lists and resolve them.
    void SetOwner(qCTkEntityCpntQuestControllerSettings* owner);
    qCTkEntityCpntQuestControllerSettings* GetOwner() const { return m_pOwner; }

    qCTString<qChar> m_sIdentifier;
    u32 m_uTargetCount = kDefaultTargetCount;
    qCEntityCpntPicker m_oCompletionLink;
    qCEntityCpntPicker m_oSecondLink;
    qCEntityCpntPicker m_oTimerLink;
    qCLocalSentence m_oTitle;
    qCLocalSentence m_oDescription;
    qCLocalSentence m_oDetails;
    bool m_bShowObjectiveTexts = true;
    bool m_bShowObjectiveTextsOnCompletion = true;
    bool m_bSaveOnCompletion = true;
    bool m_bTimed = false;
    bool m_bSpareFlag = false;
    f32 m_fTimeLimit = 60.0f;
    bool m_bSecondSpareFlag = false;
    bool m_bKeepSpawned = false;
    qCTGoPtrList<qCEntitySpawnerGo> m_oDuringSpawners;
    qCTGoPtrList<qCEntitySpawnerGo> m_oOutsideSpawners;

private:
    qCTkEntityCpntQuestControllerSettings* m_pOwner = nullptr;
};

// Registered with the family; nothing makes one yet.
class qCTkEntityCpntQuestObjectivePersistentData : public qISerializable
{
    Q_META_CLASS(qCTkEntityCpntQuestObjectivePersistentData, 0x7A3C6105u)

public:
    bool Serialize(qISerializer& s) override;
    bool m_abFlags[2] = {false, false};
};

class qCTkEntityCpntQuestObjective : public qISerializable
{
    Q_META_CLASS(qCTkEntityCpntQuestObjective, 0x7A3C6106u)

public:
    using Signal = qCDelegateList<void(qCTkEntityCpntQuestObjective*)>;
    static constexpr u32 kNotFound = 0xFFFFFFFFu;

    qCTkEntityCpntQuestObjective() = default;
    qCTkEntityCpntQuestObjective(qCTkEntityCpntQuestObjectiveSettings* settings, qCTkEntityCpntQuestController* owner,
                                 qCTkQuestSceneContext* context)
        : m_pOwner(owner), m_pSettings(settings), m_pContext(context)
    {
    }
    qCTkEntityCpntQuestObjective(const qCTkEntityCpntQuestObjective&) = delete;
    qCTkEntityCpntQuestObjective& operator=(const qCTkEntityCpntQuestObjective&) = delete;
    ~qCTkEntityCpntQuestObjective() override;

    bool Serialize(qISerializer&) override { return true; }

    void ResolveLinks();
    void UnresolveLinks();
    void Start();
    void Stop();
    void Complete();
    // Restoring a save: the flag published, then the objective joins the quest scene context
    // (unless its quest was refused there).
    void SetCompleted(bool completed, bool join = true);
    void Reset();
    // The owner unbinds: spawn-at-start entities go, then the objective leaves the context.
    void Unregister();
    // Unsigned counting; a timed objective out of time takes none. Callers test active and
    // completed.
    void AddProgress(i32 amount);
    // Completes at once, progress set to the target (unless already done or out of time).
    void ForceComplete();
    // "<quest game object name> - <identifier>".
    qCHashId GetObjectiveId() const;
    void OnNamedEvent(const qCGameNamedEvent& event);
    // Cleared by the owner before it deletes the objective.
    void Detach()
    {
        m_pOwner = nullptr;
        m_pContext = nullptr;
    }

    qCTkEntityCpntQuestController* GetOwner() const { return m_pOwner; }
    qCTkEntityCpntQuestObjectiveSettings* GetSettings() const { return m_pSettings; }
    bool IsActive() const { return m_bActive; }
    bool IsCompleted() const { return m_bCompleted; }
    u32 GetProgress() const { return m_uProgress; }
    f32 GetTimeLeft() const { return m_fTimeLeft; }
    void SetTimeLeft(f32 time) { m_fTimeLeft = time; }
    bool IsTimerPaused() const { return m_bTimerPaused; }
    // The owner resets its objectives without a stop when they never ran (bind).
    void ClearProgress()
    {
        m_bCompleted = false;
        m_uProgress = 0;
    }
    void PublishCompleted();

    Signal m_oRemovedSignal;
    Signal m_oForcedSignal;
    // Offered to listeners; nothing calls it yet.
    Signal m_oThirdSignal;
    qCEntityValueListeners m_vActiveListeners;
    qCEntityValueListeners m_vCompletedListeners;

private:
    qCEntity* GetQuestEntity() const;

    qCTkEntityCpntQuestController* m_pOwner = nullptr;
    qCTkEntityCpntQuestObjectiveSettings* m_pSettings = nullptr;
    qIEntityCpnt* m_pCompletionLink = nullptr;
    qIEntityCpnt* m_pSecondLink = nullptr;
    qIEntityCpnt* m_pTimerLink = nullptr;
    bool m_bActive = false;
    bool m_bCompleted = false;
    bool m_bSubscribed = false;
    u32 m_uProgress = 0;
    qCTkQuestSceneContext* m_pContext = nullptr;
    f32 m_fTimeLeft = 0.0f;
    bool m_bTimerPaused = false;
};
