// The villager manager: spawns a number of villagers from one entity settings object, each of a
// character type the progression has unlocked, hands them on its first update to the interest
// points and patrol paths that entities of two spawner lists carry (ones appearing later are
// served at once), keeps the villagers' types in step with the progression and starts short
// dialogs between villagers standing close to each other, driven by the settings' dialog items.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/Spawner.h"
#include "game_objects/GoPtrList.h"
#include "kernel/containers/Vector.h"
#include "meta/GoPtr.h"

class qCEntity;
class qCTkDialogItem;
class qCTkEntityCpntPatrolPath;
class qCTkEntityCpntPnjController;
class qCTkEntityCpntPnjInterestPoint;
class qCTkProgressionSceneContext;

class qCTkEntityCpntPnjManagerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntPnjManagerSettings, 0x7F140106u)

public:
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntPnjManagerSettings();
    ~qCTkEntityCpntPnjManagerSettings() override;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override;
    void UnloadResources() override;

    qCTGoPtrList<qCEntitySpawnerGo> m_oInterestPointSpawners;
    qCTGoPtrList<qCEntitySpawnerGo> m_oPatrolPathSpawners;
    qCTGoPtr<qCEntitySettingsGo> m_oPnjSettings{this, 3};
    qCEntityCpntValuePicker m_oPnjCountPicker;
    // Owned; read from layout 1.1 on.
    qCTVector<qCTkDialogItem*> m_vpDialogItems;
    f32 m_fDialogDistance = 3.5f;
};

class qCTkEntityCpntPnjManager : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntPnjManager, 0x7F140107u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;
    static constexpr u32 kOrdinaryVillager = 14;
    // An item that found no pair comes up again after this, unless another item started a dialog.
    static constexpr f32 kDialogRetryDelay = 0.5f;
    using Pnjs = qCTVector<qCTkEntityCpntPnjController*>;

    qCTkEntityCpntPnjManager() = default;
    qCTkEntityCpntPnjManager(const qCTkEntityCpntPnjManager&) = delete;
    ~qCTkEntityCpntPnjManager() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    // Spawns the villagers and joins the post-update phase.
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    // The debug slot of every spawnable the manager's spawner holds.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    // 14 always; never 0 to 3 or 19, nor the village form of the character played; others when
    // the progression unlocked them.
    static bool IsCharacterAvailable(u32 type, const qCTkProgressionSceneContext* progression);
    // True when it added a villager.
    bool SpawnPnj(u32 type);
    // Also run when the villagers' settings object leaves its scene.
    void DespawnAll();
    void PlaceAtInterestPoint(qCTkEntityCpntPnjInterestPoint* point);
    void PlaceOnPatrolPath(qCTkEntityCpntPatrolPath* path);
    void OnPnjDespawned(qCEntity* entity);
    void OnInterestSpawnerSpawned(qCEntitySpawnerGo* spawner);
    void OnPatrolSpawnerSpawned(qCEntitySpawnerGo* spawner);
    void OnInterestEntityEntered(qCEntity* entity);
    void OnPatrolEntityEntered(qCEntity* entity);
    void OnPlaceEntityDespawned(qCEntity* entity);
    // Both villagers' dialog actors free and the world out of its cutscene state: the scene's
    // dialog context starts the item's conversation, first speaker first.
    bool TryStartDialog(qCTkEntityCpntPnjController* first, qCTkEntityCpntPnjController* second,
                        const qCTkDialogItem* item);

    const Pnjs& GetPnjs() const { return m_vpPnjs; }
    const Pnjs& GetUnplacedPnjs() const { return m_vpUnplacedPnjs; }
    const qCTVector<qCTkEntityCpntPnjInterestPoint*>& GetInterestPoints() const { return m_vpInterestPoints; }
    const qCTVector<qCTkEntityCpntPatrolPath*>& GetPatrolPaths() const { return m_vpPatrolPaths; }
    const qCTVector<f32>& GetDialogTimers() const { return m_vfDialogTimers; }
    bool IsPlaced() const { return m_bPlaced; }
    qCSpawner& GetSpawner() { return m_oSpawner; }

    // n swap attempts of two draws modulo n each.
    template <class T>
    static void Shuffle(qCTVector<T>& vector);

private:
    const qCTkEntityCpntPnjManagerSettings* ManagerSettings() const
    {
        return static_cast<const qCTkEntityCpntPnjManagerSettings*>(m_pSettings);
    }
    qCTkProgressionSceneContext* Progression() const;
    void Forget();
    void WatchSpawners(const qCTGoPtrList<qCEntitySpawnerGo>& spawners, bool interest);
    void Await(qCEntity* entity, bool interest);
    void CollectPlaces(qCEntity* entity, bool interest);
    void RemovePlaces(qCEntity* entity);
    void CheckTypes();
    void ScheduleDialogs(f32 dt);
    bool FindDialogPair(const qCTkDialogItem* item);
    void UnbindDialogConditions();

    qCTVector<qCTkEntityCpntPatrolPath*> m_vpPatrolPaths;
    qCTVector<qCTkEntityCpntPnjInterestPoint*> m_vpInterestPoints;
    Pnjs m_vpPnjs;
    Pnjs m_vpUnplacedPnjs;
    qCTVector<f32> m_vfDialogTimers;
    qCTVector<qCEntityCpntValuePickerRt*> m_vpDialogConditions; // owned, one per dialog item
    qCEntityCpntValuePickerRt m_oPnjCount;
    qCSpawner m_oSpawner;
    bool m_bPlaced = false;
    bool m_bSpawnerRegistered = false;
    bool m_bRegistered = false;
    // Spawners and entities whose signals hold this manager's listeners.
    qCTVector<qCEntitySpawnerGo*> m_vpWatchedSpawners;
    qCTVector<qCEntity*> m_avpAwaited[2];
    qCTVector<qCEntity*> m_vpPlaceEntities;
    // The villagers' settings object whose release listeners hold DespawnAll.
    qCEntitySettingsGo* m_pWatchedSource = nullptr;
};
