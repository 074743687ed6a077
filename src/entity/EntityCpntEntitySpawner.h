// The entity spawner component: each activation spawns one entity from the entity settings of a
// chosen settings object, placed in the world at a locator ("World Spawn", optionally launched) or
// hung under a 3D node of the spawning entity ("Local Spawn"). It keeps what it spawned, publishes
// how many are alive and despawns them when it deactivates (unless it auto-deactivates).
#pragma once

#include "entity/Entity.h"
#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntitySettings.h"
#include "entity/Spawner.h"
#include "meta/EnumMetaClass.h"
#include "meta/GoPtr.h"

class qCEntityCpnt3dNode;

struct qSEntityCpntEntitySpawnerMode
{
    enum EType : u32
    {
        WorldSpawn = 0,
        LocalSpawn = 1,
        Count = 2,
    };
};
Q_META_ENUM(qSEntityCpntEntitySpawnerMode::EType, 0x7A3C5E41u)

class qCEntityCpntEntitySpawnerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntEntitySpawnerSettings, 0x0FF3B3ABu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 9;

    qCEntityCpntEntitySpawnerSettings();

    // Positional: the base, the pointer, the spawn locator, the mode (above 1 fails), the parent
    // picker, the impulse locator and speed; older layouts are converted.
    bool Serialize(qISerializer& s) override;
    // Serialize without the report of a failed read.
    bool SerializeFields(qISerializer& s);
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    bool IsResolved() const override;
    void Reresolve() override { m_oEntitySettingsGo._Reresolve(); }

    // Auto-deactivating world spawns go to the scene's shared spawner and outlive the component.
    bool UsesSharedSpawner() const
    {
        return m_bAutoDeactivate && m_eMode == qSEntityCpntEntitySpawnerMode::WorldSpawn;
    }
    // Older data described a node of the spawner itself: it becomes a 3D node component of owner,
    // named after these settings, that the parent picker names.
    void ConvertLegacyLocalNode(qCEntitySettings* owner);

    qCTGoPtr<qCEntitySettingsGo> m_oEntitySettingsGo{this, 3};
    qSEntityCpntEntitySpawnerMode::EType m_eMode = qSEntityCpntEntitySpawnerMode::WorldSpawn;
    qCEntityCpntPicker m_oParentNodePicker{this};
    qCEntity3dLocatorSettings m_oSpawnLocator;
    qCEntity3dLocatorSettings m_oImpulseLocator;
    qCTEntityCpntValuePicker<f32> m_oImpulseSpeedPicker{this, 0.0f};
    bool m_bLegacyLocalNode = false; // not stored

private:
    bool SerializeOld(qISerializer& s, u32 minor);
    void _OnOwnerResolved(qCEntitySettings* owner) { ConvertLegacyLocalNode(owner); }
    bool m_bResourcesLoaded = false;
};

class qCEntityCpntEntitySpawner : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntEntitySpawner, 0x0FF3B3A8u)

public:
    // The published number of spawned entities still alive (Int).
    static constexpr u32 kCountValueId = 0x114FCA40u;
    static constexpr i32 kPostUpdatePriority = 90;

    using SpawnedListener = qCTDelegate<void(qCEntity*)>;
    using SpawnNotifyListener = qCEntity::SpawnNotifyListener;

    qCEntityCpntEntitySpawner() = default;
    // The copy keeps the listeners, the impulse picker and the parent node link; it spawns
    // nothing, tracks nothing of the original's and is in no spawner list.
    qCEntityCpntEntitySpawner(const qCEntityCpntEntitySpawner& other)
        : qIEntityCpnt(other), m_vSpawnedListeners(other.m_vSpawnedListeners),
          m_vSpawnNotifyListeners(other.m_vSpawnNotifyListeners), m_vCountListeners(other.m_vCountListeners),
          m_oImpulseSpeed(other.m_oImpulseSpeed), m_pParentNodeCpnt(other.m_pParentNodeCpnt)
    {
    }
    ~qCEntityCpntEntitySpawner() override;

    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The spawned relay: every spawned listener is told of entity, then the spawning entity becomes
    // its owner.
    void NotifySpawned(qCEntity* entity);
    // Every tracked entity asks for its despawn after the running phase.
    void DespawnAllDeferred();

    qCSpawner& GetSpawner() { return m_oSpawner; }
    bool IsSpawnerRegistered() const { return m_bSpawnerRegistered; }
    qCEntityCpnt3dNode* GetParentNodeCpnt() const { return m_pParentNodeCpnt; }

    // Listeners append their pair and remove it again (first equal pair).
    qCTVector<qSDelegate> m_vSpawnedListeners;
    qCTVector<qSDelegate> m_vSpawnNotifyListeners;
    qCEntityValueListeners m_vCountListeners;
    // The spawned entities still alive, in spawn order.
    qCTVector<qCEntity*> m_vpSpawnedEntities;

private:
    const qCEntityCpntEntitySpawnerSettings* GetSpawnerSettings() const
    {
        return static_cast<const qCEntityCpntEntitySpawnerSettings*>(m_pSettings);
    }
    void _OnSpawnNotify(const qCSpawnData& data);
    void _OnEntityDespawned(qCEntity* entity);
    void PublishCount();
    void ForgetTracked();

    qCSpawner m_oSpawner;
    qCEntity3dLocator m_oSpawnLocator;
    qCEntity3dLocator m_oImpulseLocator;
    qCEntityCpntValuePickerRt m_oImpulseSpeed;
    qCEntityCpnt3dNode* m_pParentNodeCpnt = nullptr;
    bool m_bSpawnerRegistered = false;
};
