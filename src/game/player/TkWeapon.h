// The weapon: the spray tool's ability. Use fires at the settings' rate scaled by the analog
// input; each shot spawns a bullet at the barrel, turned toward a found target by at most the
// assistance angle and scattered by a random spread.
#pragma once

#include "entity/EntitySettings.h"
#include "entity/Spawner.h"
#include "game/player/TkAbilities.h"
#include "meta/GoPtr.h"

class qCTkEntityCpntCharacterPhysic;

class qCTkEntityCpntWeaponSettings : public qITkEntityCpntAbilitySettings
{
    Q_META_CLASS(qCTkEntityCpntWeaponSettings, 0x137835E6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;

    qCTkEntityCpntWeaponSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fFireRate = 3.0f;
    bool m_bInheritVelocity = false;
    bool m_bStartOnActivation = false;
    qCTGoPtr<qCEntitySettingsGo> m_oNormalBullet{this, 3};
    qCTGoPtr<qCEntitySettingsGo> m_oUpgradedBullet{this, 3};
    f32 m_fMaxAssistanceAngle = 0.5235988f;
    qCVec3 m_v3RotationOffset{0.0f, 0.0f, 0.0f};
    qCEntityCpntPicker m_oLockCpnt;
    qCEntityCpntValuePicker m_oSpread;
};

class qCTkEntityCpntWeapon : public qITkEntityCpntAbility
{
    Q_META_CLASS(qCTkEntityCpntWeapon, 0x137835E7u)

public:
    static constexpr u32 kAimDirectionValueId = 0x13C35C24u;
    static constexpr u32 kTargetPositionValueId = 0x1418B345u;

    qCTkEntityCpntWeapon() = default;
    qCTkEntityCpntWeapon(const qCTkEntityCpntWeapon& other) : qITkEntityCpntAbility(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    void Use(f32 input, const qSTime& time) override;
    void Trigger() override {}
    void Fire();

    // The shot's rotation: base turned toward target (when given) by at most maxAngle, then
    // scattered along the spread direction drawn from r1 and r2, looking with up.
    static qCQuaternion ComputeShotRotation(const qCQuaternion& base, const qCVec3& spawnPosition,
                                            const qCVec3* target, f32 maxAngle, f32 spread, u32 r1, u32 r2,
                                            const qCVec3& up);
    // The target the next shots assist toward (what the aim finders list); null for none.
    void SetTarget(qCEntity* target) { m_pTarget = target; }
    u32 GetShotCount() const { return m_uShots; }
    const qCQuaternion& GetLastShotRotation() const { return m_qLastShot; }
    qCSpawner& GetSpawner() { return m_oSpawner; }

private:
    const qCTkEntityCpntWeaponSettings* GetWeaponSettings() const
    {
        return static_cast<const qCTkEntityCpntWeaponSettings*>(m_pSettings);
    }

    qCSpawner m_oSpawner;
    f32 m_fNextShotTime = 0.0f;
    bool m_bFiring = false;
    qCEntityValueListeners m_vAimDirectionListeners;
    qCEntityValueListeners m_vTargetPositionListeners;
    qIEntityCpnt* m_pLockCpnt = nullptr;
    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    qCEntityCpntValuePickerRt m_oSpread;
    qCEntity* m_pTarget = nullptr;
    u32 m_uShots = 0;
    qCQuaternion m_qLastShot;
};
