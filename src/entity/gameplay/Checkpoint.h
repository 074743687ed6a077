// Checkpoints: the places where play resumes. A checkpoint component sits on an entity of a level
// and is available while its level is loaded (always, with no level); the checkpoint scene context
// lists the active ones, keeps the current one, commits a checkpoint requested while its level was
// not loaded at the next level change, and moves entities to the current one.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/NodeList.h"

class qCCheckpointSceneContext;
class qCEntity;
class qCGameNamedEvent;

class qCEntityCpntCheckpointSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntCheckpointSettings, 0x1418B542u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    // "<None>": no level, always available.
    static constexpr i32 kNoLevel = 0x7FFFFFFF;
    using ChangedListeners = qCDelegateList<void(i32 levelIndex)>;

    qCEntityCpntCheckpointSettings();

    // The base, (minor 0 to 2: an old level reference, dropped), the available picker, the
    // current picker (from 1), the locator (from 2), the level index (from 4), the teleport picker
    // (from 5).
    bool Serialize(qISerializer& s) override;
    // Serialize without the report of a failed read.
    bool SerializeFields(qISerializer& s);
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }
    bool GetDefaultActive() const override { return true; }
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // The pointers were resolved again: every active checkpoint of these settings re-evaluates.
    void Reresolve() override { m_vChangedListeners.Invoke(m_iLevelIndex); }

    i32 m_iLevelIndex = kNoLevel;
    qCEntityCpntPicker m_oAvailableCpntPicker{this};
    qCEntityCpntPicker m_oCurrentCpntPicker{this};
    qCEntityCpntPicker m_oTeleportCpntPicker{this};
    qCEntity3dLocatorSettings m_oLocator;
    ChangedListeners m_vChangedListeners; // not stored

private:
    bool m_bResourcesLoaded = false;
};

class qCEntityCpntCheckpoint : public qIEntityCpnt, public qCTNodeListNode<qCEntityCpntCheckpoint>
{
    Q_META_CLASS(qCEntityCpntCheckpoint, 0x1418B543u)

public:
    using ReactivatedListeners = qCDelegateList<void(qCEntityCpntCheckpoint*)>;

    qCEntityCpntCheckpoint() = default;
    // The copy is unlisted and unbound.
    qCEntityCpntCheckpoint(const qCEntityCpntCheckpoint& other) : qIEntityCpnt(other), qCTNodeListNode() {}
    ~qCEntityCpntCheckpoint() override;

    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    void UpdateAvailability();
    void SetAvailable(bool available);
    void SetCurrentFlag(bool current);
    // The name of the game object that owns the settings (empty without one).
    void GetName(qCTString<qChar>& out) const;

    bool IsAvailable() const { return m_bAvailable; }
    bool IsCurrent() const { return m_bCurrent; }
    i32 GetLevelIndex() const;
    // Tied to no level, the checkpoint goes wherever its entity goes (carried, spawned): play
    // resumes at the place it has now, without asking for a level.
    bool IsMoving() const { return GetLevelIndex() == qCEntityCpntCheckpointSettings::kNoLevel; }
    const qCEntity3dLocator& GetLocator() const { return m_oLocator; }
    qIEntityCpnt* GetTeleportCpnt() const { return m_pTeleportCpnt; }
    qCCheckpointSceneContext* GetContext() const { return m_pContext; }

    ReactivatedListeners m_vReactivatedListeners;

private:
    const qCEntityCpntCheckpointSettings* GetCheckpointSettings() const
    {
        return static_cast<const qCEntityCpntCheckpointSettings*>(m_pSettings);
    }
    void _OnNamedEvent(const qCGameNamedEvent& event);
    void _OnSettingsChanged(i32 levelIndex);
    void Unlist();

    qCEntity3dLocator m_oLocator;
    bool m_bAvailable = false;
    bool m_bCurrent = false;
    bool m_bListening = false;
    qIEntityCpnt* m_pAvailableCpnt = nullptr;
    qIEntityCpnt* m_pCurrentCpnt = nullptr;
    qIEntityCpnt* m_pTeleportCpnt = nullptr;
    qCCheckpointSceneContext* m_pContext = nullptr;
};

class qCCheckpointSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCCheckpointSceneContext, 0x1418B544u)

public:
    static constexpr const char* kNoCheckpointName = "NO_CHECKPOINT_ERROR";
    static constexpr const char* kActivateEvent = "ACTIVATE_CHECKPOINT";

    using CheckpointList = qCTNodeList<qCEntityCpntCheckpoint>;
    using CurrentChangedListeners = qCDelegateList<void(qCEntityCpntCheckpoint*)>;
    // The game's level delegates; each may be empty.
    using LevelKeySource = qCTDelegate<void(qSLevelKey& out, u32 index)>;
    using LevelNameSource = qCTDelegate<void(qCTString<qChar>& out, u32 index)>;
    using LevelCountSource = qCTDelegate<u32()>;
    using LevelRequest = qCTDelegate<void(u32 index)>;

    qCCheckpointSceneContext() = default;
    ~qCCheckpointSceneContext() override;

    // Each pair of equal names among the listed checkpoints is an error.
    void Check(u32 pass, qCCheckReport& report) override;
    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;

    void SetCurrentCheckpoint(qCEntityCpntCheckpoint* checkpoint);
    void ResetCurrentCheckpoint();
    // The current checkpoint's name, or "NO_CHECKPOINT_ERROR".
    void GetCurrentCheckpointName(qCTString<qChar>& out) const;
    qSLevelKey GetLevelKey(u32 index) const;
    // Whether the scene's set of loaded levels holds the key.
    bool IsLevelLoaded(const qSLevelKey& key) const;
    void AddCheckpoint(qCEntityCpntCheckpoint* checkpoint);
    void RemoveCheckpoint(qCEntityCpntCheckpoint* checkpoint);
    // The first listed checkpoint named name (case-sensitive): the most recently activated.
    qCEntityCpntCheckpoint* FindCheckpoint(const qCTStringRef<qChar>& name) const;
    // Available: current at once. Otherwise pending until the next level change, its level asked for.
    void RequestCheckpoint(qCEntityCpntCheckpoint* checkpoint);
    // Puts entity at the current checkpoint's frame, tells its teleport listeners and activates the
    // checkpoint's teleport component; nothing without a current checkpoint.
    void TeleportToCurrentCheckpoint(qCEntity* entity);
    // The player's entity, which a moving checkpoint's activation moves; null lets it go (the
    // scene gives it again whenever its levels are in and after a respawn).
    void TakePlayerEntity(qCEntity* entity) { m_pPlayerEntity = entity; }
    qCEntity* GetPlayerEntity() const { return m_pPlayerEntity; }
    // A listed, available moving checkpoint is activated again where it is now: current when it
    // was not, its reactivated listeners told when it was; then the player's entity is moved to
    // it. False for any other checkpoint (nothing changes).
    bool ActivateMovingCheckpoint(qCEntityCpntCheckpoint* checkpoint);
    // The editor's level list: "<None>" then every index with its name.
    void GetLevelChoices(qCTVector<qCTString<qChar>>& names, qCTVector<i32>& indices) const;

    qCEntityCpntCheckpoint* GetCurrentCheckpoint() const { return m_pCurrent; }
    qCEntityCpntCheckpoint* GetPendingCheckpoint() const { return m_pPending; }
    const CheckpointList& GetCheckpoints() const { return m_lCheckpoints; }
    CurrentChangedListeners& GetCurrentChangedListeners() { return m_oCurrentChanged; }

    LevelKeySource m_oLevelKeySource;
    LevelNameSource m_oLevelNameSource;
    LevelCountSource m_oLevelCountSource;
    LevelRequest m_oLevelRequest;

private:
    void _OnLevelSetChanged();
    void MakeCurrent(qCEntityCpntCheckpoint* checkpoint);

    qCGameScene* m_pGameScene = nullptr;
    CheckpointList m_lCheckpoints;
    qCEntityCpntCheckpoint* m_pCurrent = nullptr;
    qCEntityCpntCheckpoint* m_pPending = nullptr;
    qCEntity* m_pPlayerEntity = nullptr;
    CurrentChangedListeners m_oCurrentChanged;
};
