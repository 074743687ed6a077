// The weapon: the spray tool's ability. Use fires at the settings' rate scaled by the analog
// input (or, with automatic fire, the weapon fires itself every step while active); each shot
// spawns a bullet at the barrel, turned toward the first target one of its two point-network
// traversers finds by at most the aim angle and scattered by a random spread.
#pragma once

#include "entity/EntitySettings.h"
#include "entity/Spawner.h"
#include "game/player/TkAbilities.h"
#include "meta/GoPtr.h"

class qCTkEntityCpntCharacterPhysic;
class qIEntityGpnTraverserCpnt;

class qCTkEntityCpntWeaponSettings : public qITkEntityCpntAbilitySettings
{
    Q_META_CLASS(qCTkEntityCpntWeaponSettings, 0x137835E6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;

    qCTkEntityCpntWeaponSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The two bullet pointers resolve with the resources; the spread's default takes its own.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTGoPtr<qCEntitySettingsGo> m_oBulletSettings{this, 3};
    f32 m_fFireRate = 3.0f;
    bool m_bInheritVelocity = false;
    bool m_bAutoFire = false;
    qCEntityCpntPicker m_oAssistAimTraverserPicker{this};
    f32 m_fMaxAimAngle = 0.5235988f;
    qCEntityCpntPicker m_oStateCpntPicker{this};
    qCTGoPtr<qCEntitySettingsGo> m_oUpgradedBulletSettings{this, 3};
    qCEntityCpntPicker m_oAimTraverserPicker{this};
    qCEntityCpntValuePicker m_oSpreadValuePicker;
    qCVec3 m_v3SpawnRotation{0.0f, 0.0f, 0.0f};
};

class qCTkEntityCpntWeapon : public qITkEntityCpntAbility
{
    Q_META_CLASS(qCTkEntityCpntWeapon, 0x137835E7u)

public:
    static constexpr u32 kAimDirectionValueId = 0x13C35C24u;
    static constexpr u32 kTargetPositionValueId = 0x1418B345u;

    qCTkEntityCpntWeapon() = default;
    qCTkEntityCpntWeapon(const qCTkEntityCpntWeapon& other) : qITkEntityCpntAbility(other) {}

    static constexpr i32 kStepPriority = 1000;
    // The abilities' "MegaHeal", which upgrades the bullets.
    static constexpr u32 kUpgradeAbility = 4;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    // Automatic fire joins the step phase (priority 1000) with its first shot due on the first step.
    void OnActivate() override;
    void OnDeactivate() override;
    void StepUpdate(const qSTime& time) override { Use(1.0f, time); }
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    // input × the fire rate shots a second, at most ten caught up after a stall; 0 stops.
    void Use(f32 input, const qSTime& time) override;
    void Trigger() override {}
    void FireOnce();

    // The shot's rotation: base turned toward target (when given) by at most maxAngle, then
    // scattered along the spread direction drawn from r1 and r2, looking with up.
    static qCQuaternion ComputeShotRotation(const qCQuaternion& base, const qCVec3& spawnPosition,
                                            const qCVec3* target, f32 maxAngle, f32 spread, u32 r1, u32 r2,
                                            const qCVec3& up);
    // The base turned toward target (when given) by at most maxAngle.
    static qCQuaternion ComputeAssistedRotation(const qCQuaternion& base, const qCVec3& spawnPosition,
                                                const qCVec3* target, f32 maxAngle);
    // The third-person camera in use is asked to lock on an enemy (an aggressor) or on an ivy;
    // anything else, or another camera, is left alone.
    void LockCameraOnTarget(qCEntity* entity);
    // The game's aim-assist option: the assist traverser aims instead of the plain one.
    void SetAimAssist(bool on) { m_bAimAssist = on; }
    u32 GetShotCount() const { return m_uShots; }
    bool IsFiring() const { return m_bFiring; }
    const qCQuaternion& GetLastShotRotation() const { return m_qLastShot; }
    qCSpawner& GetSpawner() { return m_oSpawner; }

private:
    const qCTkEntityCpntWeaponSettings* GetWeaponSettings() const
    {
        return static_cast<const qCTkEntityCpntWeaponSettings*>(m_pSettings);
    }

    // The bullet settings this shot spawns from: the upgraded ones once the upgrade is acquired.
    qCEntitySettingsGo* PickBullet() const;
    // The aimed target's entity and node point; false when the traversers find none.
    bool FindAimTarget(qCEntity*& entity, qCVec3& point) const;
    // The shot's rotation before aiming: the spawn rotation then the entity's.
    qCQuaternion BaseRotation() const;

    qCSpawner m_oSpawner;
    f32 m_fLastShotTime = 0.0f;
    bool m_bFiring = false;
    qIEntityGpnTraverserCpnt* m_pAssistAimTraverser = nullptr;
    qIEntityGpnTraverserCpnt* m_pAimTraverser = nullptr;
    qCEntityValueListeners m_vAimDirectionListeners;
    qCEntityValueListeners m_vTargetPositionListeners;
    qIEntityCpnt* m_pStateCpnt = nullptr;
    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    qCEntityCpntValuePickerRt m_oSpread;
    bool m_bInStepPhase = false;
    bool m_bAimAssist = false;
    u32 m_uShots = 0;
    qCQuaternion m_qLastShot;
};
