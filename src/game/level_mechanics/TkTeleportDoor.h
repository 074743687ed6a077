// The teleport door: sends characters from this door to its partner door through their use-door
// state, which walks them in, teleports them behind the screen fade and walks them out, calling the
// doors back at fixed moments. The partner is named per door in its persistent data (the spawner of
// the partner's entity): found at binding, or when that spawner spawns it, and lost when it
// despawns (then awaited from the spawner again). While active, the door hands itself to the
// use-door state of every character its point-network detector reports. Without a detector it has
// nobody to hand itself to: it deactivates again after each activation.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntitySpawnerGo.h"
#include "kernel/containers/Vector.h"
#include "meta/GoPtr.h"

class qCEntityCpntGpnDetector;
class qCGpn;
struct qSTime;

class qCTkEntityCpntTeleportDoorControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntTeleportDoorControllerSettings, 0x1457088Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    qCTkEntityCpntTeleportDoorControllerSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    qCEntityCpntPersistentData* CreatePersistentData() const override;
    bool GetDefaultKeepsPersistentData() const override { return true; }
    // Sorted ahead of the entity's other components.
    i32 GetOrderPriority() const override { return 1000; }
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oDetectorPicker;
    qCVec3 m_v3DoorPoint{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3ExitPoint{0.0f, 0.0f, 0.0f};
    bool m_bFade = true;
    qCEntityCpntPicker m_oArrivalDoneTarget;
    qCEntityCpntPicker m_oUseStartTarget;
    f32 m_fFadeTime = 0.2f;
    qCEntityCpntValuePicker m_oExitDirection;
    qCEntityCpntPicker m_oDepartureTarget;
    qCEntityCpntPicker m_oArrivalTarget;
    bool m_bNoTeleport = false;
    f32 m_fFadeInDelay = 0.5f;
};

class qCTkEntityCpntTeleportDoorControllerPersistentData : public qCEntityCpntPersistentData
{
    Q_META_CLASS(qCTkEntityCpntTeleportDoorControllerPersistentData, 0x1457088Du)

public:
    qCTkEntityCpntTeleportDoorControllerPersistentData() = default;
    qCTkEntityCpntTeleportDoorControllerPersistentData(const qCTkEntityCpntTeleportDoorControllerPersistentData& other);

    bool Serialize(qISerializer& s) override;
    void CopyFrom(const qCEntityCpntPersistentData& other) override;
    void OnOwnerEnterScene() override { m_oPartner.Get(2); }
    void OnOwnerSceneChanged() override { m_oPartner._Reresolve(); }
    void OnOwnerExitScene() override { m_oPartner.Unresolve(); }

    qCTGoPtr<qCEntitySpawnerGo> m_oPartner{this, 3};
};

class qCTkEntityCpntTeleportDoorController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntTeleportDoorController, 0x1457088Fu)

public:
    static constexpr u32 kPartnerExitValueId = 0x11D0FC4Cu;
    static constexpr i32 kPreUpdatePriority = 1000;

    qCTkEntityCpntTeleportDoorController() = default;
    qCTkEntityCpntTeleportDoorController(const qCTkEntityCpntTeleportDoorController& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void PreUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Markers at the door and exit points, and the exit direction as a 4 m arrow ending a metre
    // above the entity.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Called by the use-door state: the use starts (use-start target, one more user); the user
    // was teleported (the partner's arrival target, then this door's departure target); the user
    // arrived at the partner's exit point, or left the door otherwise (the partner's arrival-done
    // target, one user fewer).
    void OnUseStarted();
    void OnTeleported();
    void OnArrived();

    const qCTkEntityCpntTeleportDoorControllerSettings* GetDoorSettings() const
    {
        return static_cast<const qCTkEntityCpntTeleportDoorControllerSettings*>(m_pSettings);
    }
    const qCVec3& GetWorldDoorPoint() const { return m_v3WorldDoorPoint; }
    const qCVec3& GetWorldExitPoint() const { return m_v3WorldExitPoint; }
    // The exit direction in the door's frame.
    qCVec3 GetExitDirection() const;
    // The partner door found through the partner spawner (or the one set directly, where doors
    // stand without spawners).
    qCTkEntityCpntTeleportDoorController* GetPartner() const;
    void SetPartner(qCTkEntityCpntTeleportDoorController* partner) { m_pDirectPartner = partner; }
    i32 GetUsers() const { return m_iUsers; }
    // The detection: the door offers itself to the entity's use-door state (no partner and
    // teleporting: the door deactivates instead).
    void OfferTo(qCEntity* character);
    qCEntityCpntGpnDetector* GetDetector() const { return m_pDetector; }

    // The detector's step: every detected node owned by a point-network component offers the door
    // to that component's entity.
    void _OnDetected(const qCTVector<qCGpn*>& nodes, const qSTime& time);
    void _OnPartnerSpawned(qCEntitySpawnerGo* spawner);
    void _OnPartnerDespawned(qCEntity* entity);

private:
    // The partner from the spawner's entity; without one the spawner is listened to until it
    // spawns one.
    void FindPartner();
    void ForgetPartner();
    void ListenToSpawner(bool on);

    qCEntityCpntValuePickerRt m_oExitDirection;
    qIEntityCpnt* m_pArrival = nullptr;
    qIEntityCpnt* m_pDeparture = nullptr;
    qIEntityCpnt* m_pUseStart = nullptr;
    qIEntityCpnt* m_pArrivalDone = nullptr;
    qCEntityValueListeners m_oPartnerExitListeners;
    qCVec3 m_v3WorldDoorPoint{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3WorldExitPoint{0.0f, 0.0f, 0.0f};
    qCEntitySpawnerGo* m_pPartnerSpawner = nullptr;
    qCTkEntityCpntTeleportDoorController* m_pPartner = nullptr;
    qCEntity* m_pPartnerEntity = nullptr;
    qCTkEntityCpntTeleportDoorController* m_pDirectPartner = nullptr;
    qCEntityCpntGpnDetector* m_pDetector = nullptr;
    bool m_bDetectorConnected = false;
    bool m_bSpawnerConnected = false;
    i32 m_iUsers = 0;
    bool m_bPreUpdatePending = false;
};
