// Spawner objects: how levels place entities. A spawner embeds its own entity settings, owns one
// spawner and keeps at most one spawned entity. It spawns when the game starts or on request,
// despawns on request or when its sector disables it, keeps the components' persistent data across
// despawns and saves, and forwards its world transform to the entity. Also here: the state a save
// keeps of a spawner, the spawner of UI entities and the marker component of deprecated settings.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySectorGo.h"
#include "entity/EntitySettings.h"
#include "entity/SpawnData.h"
#include "entity/Spawner.h"
#include "game_framework/GameCall.h"
#include "game_objects/GoState.h"
#include "game_objects/PosRotGo.h"

class qCEntity;
class qCEntityCpntPersistentData;
class qCUIWindow;

class qCEntitySpawnerGoState : public qIGoState
{
    Q_META_CLASS(qCEntitySpawnerGoState, 0x0D699021u)

public:
    qCEntitySpawnerGoState() = default;
    // The spawned flag and a copy of every persistent data; the copy is not reset.
    qCEntitySpawnerGoState(const qCEntitySpawnerGoState& other);
    // The same, keeping this state's reset flag.
    qCEntitySpawnerGoState& operator=(const qCEntitySpawnerGoState& other);
    ~qCEntitySpawnerGoState() override { Clear(); }

    // Reset flag, spawned, then the persistent data.
    bool Serialize(qISerializer& s) override;
    // Frees the persistent data.
    void Clear();

    bool m_bReset = false;
    bool m_bSpawned = true;
    qCTVector<qCEntityCpntPersistentData*> m_vpPersistentDatas;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void _CopyDataFrom(const qCEntitySpawnerGoState& other);
};

class qCEntitySpawnerGo : public qCPosRotGo, public qCTNodeListNode<qCEntitySpawnerGo>
{
    Q_META_CLASS(qCEntitySpawnerGo, 0x0D3A4778u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    // Debug-draw flag "Entity Spawner".
    static constexpr u32 kDebugDrawFlagId = 0x1206E142u;

    using SpawnerListeners = qCDelegateList<void(qCEntitySpawnerGo*)>;
    using EntityRelay = qCDelegateList<void(qCEntity*)>;

    qCEntitySpawnerGo();
    // Frees the persistent data and the overrides; leaves its sector.
    ~qCEntitySpawnerGo() override;

    // The positioned part; no-state-in-saves; may-be-outside-sectors; the sector pointer; the
    // entity settings; spawn at start; the overrides; the despawn-request signal; scale (1),
    // uniform scale (2), flag (3).
    bool Serialize(qISerializer& s) override;
    // The name, or the class label followed by the entity settings' label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void GetDebugName(qCTString<qChar>& out) const override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void Check(u32 pass, qCCheckReport& report) override;
    void OnGameStart() override;
    void OnGameStop() override;
    // Also passed to the spawned entity.
    void SetActive(bool active) override;
    void GetDebugBox(qCOBox3& out) const override;
    // "Entity Spawner": the spawned entity's box; "Entity sector": a line to the sector.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    qIMetaClass* GetSaveStateClass() const override { return qCEntitySpawnerGoState::GetStaticMetaClass(); }
    void SaveState(qIGoState* state) override;
    // Builds missing persistent data, then applies the state.
    void LoadState(qIGoState* state) override;

    // Those of the spawned entity while there is one, else the spawner's own.
    qCVec3 GetWorldPosition() const override;
    qCQuaternion GetWorldRotation() const override;
    // Teleport the spawned entity when there is one, else set the spawner's own transform.
    void SetWorldPosition(const qCVec3& position) override;
    void SetWorldRotation(const qCQuaternion& rotation) override;

    // The spawned entity, spawning one when there is none; while playing, none is spawned when the
    // settings require an object flag the profile disables.
    qCEntity* Spawn();
    void Despawn();
    // Set by the sector: false despawns; true spawns when an entity is wanted.
    void SetEnabled(bool enabled);
    // Despawns, then restores from state or, with none (or a reset state), resets; spawns when
    // wanted and enabled.
    void ApplyState(const qCEntitySpawnerGoState* state);
    // One persistent data per component that keeps one, then the overrides applied by name.
    void BuildPersistentData();
    void DestroyPersistentData();
    qCEntityCpntPersistentData* FindPersistentData(u32 nameId) const;
    // The payload of the persistent data named nameId into destination (16 bytes); its index, or
    // the count when none has that name.
    u32 CopyPersistentValue(u32 nameId, void* destination) const;
    // Appends the non-zero name ids.
    void GetPersistentDataIds(qCTVector<u32>& out) const;

    void Sc_Spawn();
    void Sc_Despawn();
    bool Sc_IsSpawned() const { return m_pEntity != nullptr; }

    // The sector drops its spawners when it is destroyed first.
    void OnSectorDestroyed(qCEntitySectorGo* sector);

    qCEntity* GetEntity() const { return m_pEntity; }
    qCSpawner& GetSpawner() { return m_oSpawner; }
    qCEntitySettings& GetSettings() { return m_oSettings; }
    qCTGoPtr<qCEntitySectorGo>& GetSectorPtr() { return m_oSector; }
    qCEntitySectorGo* GetSector() const { return m_pSector; }
    i32 GetSpawnOrder() const { return m_iSpawnOrder; }
    bool IsSpawnWanted() const { return m_bSpawnWanted; }
    bool IsEnabled() const { return m_bEnabled; }
    bool IsPersistentDataStale() const { return m_bPersistentDataStale; }
    const qCTVector<qCEntityCpntPersistentData*>& GetPersistentData() const { return m_vpPersistentData; }
    // Takes ownership; bound to this spawner when it is in a scene.
    void AddOverride(qCEntityCpntPersistentData* data) { m_vpOverrides.Append(data); }
    const qCTVector<qCEntityCpntPersistentData*>& GetOverrides() const { return m_vpOverrides; }
    SpawnerListeners& GetBeforeSpawnListeners() { return m_oBeforeSpawn; }
    SpawnerListeners& GetAfterSpawnListeners() { return m_oAfterSpawn; }
    EntityRelay& GetActivatedAllRelay() { return m_oActivatedAllRelay; }
    EntityRelay& GetDeactivatedAllRelay() { return m_oDeactivatedAllRelay; }

    bool m_bFlag = false;
    bool m_bNoStateInSaves = false;
    bool m_bMayBeOutsideSectors = false;
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
    bool m_bUniformScale = false;
    bool m_bSpawnAtStart = true;
    qCGameCallSignal m_oDespawnRequestSignal{this};

    static void _RegisterMembers(qIMetaClass* meta);

private:
    const qCEntityPersistentDataList* _ProvidePersistentData() { return &m_vpPersistentData; }
    void _ConnectEntity(qCEntity* entity);
    // Removes the listeners a despawn removes (all but the left-scene one).
    void _DisconnectEntity(qCEntity* entity);
    void _RemoveLeftSceneListener();
    void _OnEntityLeftScene(qCEntity* entity);
    void _OnEntityDespawnRequest(qCEntity* entity);
    void _OnEntityBeforeBuild(qCEntity* entity);
    void _OnEntityActivatedAll(qCEntity* entity);
    void _OnEntityDeactivatedAll(qCEntity* entity);
    // Spawn wanted from spawn at start; persistent data rebuilt (when the settings are valid).
    void _Reset();
    void _Restore(const qCEntitySpawnerGoState& state);
    void _RebuildStaleAndSpawn();
    void _DeleteOverrides();

    qCSpawner m_oSpawner;
    qCEntity* m_pEntity = nullptr;
    bool m_bSpawnWanted = false;
    bool m_bEnabled = true;
    bool m_bPersistentDataStale = false;
    qCTVector<qCEntityCpntPersistentData*> m_vpPersistentData;
    qCTGoPtr<qCEntitySectorGo> m_oSector{this, 3};
    // The sector whose list holds this spawner.
    qCEntitySectorGo* m_pSector = nullptr;
    i32 m_iSpawnOrder = 0;
    qCEntitySettings m_oSettings;
    qCTVector<qCEntityCpntPersistentData*> m_vpOverrides;
    SpawnerListeners m_oBeforeSpawn;
    SpawnerListeners m_oAfterSpawn;
    EntityRelay m_oActivatedAllRelay;
    EntityRelay m_oDeactivatedAllRelay;
};

// Spawns entities of a referenced settings object into a caller's spawner (UI screens).
class qCEntityGameUiSpawner : public qISerializable, public qCGoPtrOwnerRelay
{
    Q_META_CLASS(qCEntityGameUiSpawner, 0x12798483u)

public:
    // Given to the UI layer, which hands the window to the entity's game UI component.
    using WindowHandover = void (*)(qCEntity* entity, qCUIWindow* window);

    qCEntityGameUiSpawner() = default;
    qCEntityGameUiSpawner(const qCEntityGameUiSpawner&) = delete;
    qCEntityGameUiSpawner& operator=(const qCEntityGameUiSpawner&) = delete;

    bool Serialize(qISerializer& s) override { return m_oPtr.Serialize(s); }

    // A new entity of the target's settings at the origin, spawned into spawner, the window (when
    // given) handed to it; null without a target.
    qCEntity* Spawn(qCSpawner& spawner, qCUIWindow* window);

    static void SetWindowHandover(WindowHandover handover);
    qCTGoPtr<qCEntitySettingsGo>& GetPtr() { return m_oPtr; }

private:
    qCTGoPtr<qCEntitySettingsGo> m_oPtr{this, 3};
};

// Marks entity settings as deprecated: every spawner that uses them is reported.
class qCEntityCpntGameCheckDeprecatedSettings : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntGameCheckDeprecatedSettings, 0x15503C51u)
};

class qCEntityCpntGameCheckDeprecatedSettingsSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGameCheckDeprecatedSettingsSettings, 0x15503C50u)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
    // In every pass: an error naming the spawner when the settings' owner is a spawner object.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
};
