// Ballistic projectiles and the attack that launches them. A projectile integrates its velocity
// under gravity and damping, turns along it, and after every move of its entity tests the move
// against entities (hitting them through the hit protocol) and against the ground (sticking there
// for a while). The projectile attack spawns a projectile entity at a locator, launches it through
// the new entity's impulse listeners and hands its projectile component the launcher and damage.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityModifier.h"
#include "entity/Spawner.h"
#include "game_framework/physics/PhysicFlags.h"
#include "meta/GoPtr.h"

class qCBasicDamage;
class qCEntityCpntBasicDamage;
class qCEntitySettings;
class qCEntitySettingsGo;

class qCEntityCpntProjectileSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntProjectileSettings, 0x0FEA3B37u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCEntityCpntProjectileSettings();

    // Positional, the floats out of member order; the on-ground picker from minor 1, the offsets
    // from minor 2.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oActivateOnHitCpnt{this};
    // Its damage is dealt to the entities hit.
    qCEntityCpntPicker m_oDamageSettingsCpnt{this};
    qCEntityCpntPicker m_oActivateOnHitGroundCpnt{this};
    // Seconds; 0 or less: unlimited.
    f32 m_fMaxLifeTime = 3.0f;
    // Downward, units per second squared.
    f32 m_fGravity = 9.8f;
    // Per second.
    f32 m_fDamping = 1.0f;
    f32 m_fStuckInGroundDuration = 3.0f;
    qCPhysicFilter m_oChekColliderFilter;
    qCPhysicFilter m_oGroundColliderFilter;
    // Along the local z axis: added to a ray's end and start.
    qCTEntityCpntValuePicker<f32> m_oCollisionForwardOffset{this, -0.1f};
    qCTEntityCpntValuePicker<f32> m_oCollisionBackwardOffset{this, 0.1f};
};

class qCEntityCpntProjectile : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntProjectile, 0x0FEA3B3Au)

public:
    static constexpr i32 kStepPriority = 50;

    qCEntityCpntProjectile() = default;
    // The copy carries a clone of the given damage: each side frees its own.
    qCEntityCpntProjectile(const qCEntityCpntProjectile& other);
    ~qCEntityCpntProjectile() override;

    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Hits entity with the given damage, then with a damage of the picked damage component.
    virtual void HitWithGivenDamage(qCEntity* entity, const qCVec3& position, const qCVec3& normal);
    virtual void HitWithDamageCpnt(qCEntity* entity, const qCVec3& position, const qCVec3& normal);
    // The entity test of one move: where the projectile ends up (the hit point or to).
    virtual qCVec3 TestEntityHit(const qCVec3& from, const qCVec3& to);

    // Takes damage (owned), freeing the former one.
    void SetGivenDamage(qCBasicDamage* damage);
    void SetIgnoredEntity(qCEntity* entity) { m_pIgnoredEntity = entity; }

    // Corrects next to where the projectile stopped.
    void _OnEntityMove(const qCVec3& previous, qCVec3& next);
    void _OnEntityImpulse(const qCVec3& impulse, const qCVec3& origin);

    const qCVec3& GetVelocity() const { return m_oVelocityModifier.m_v3Value; }
    void SetVelocity(const qCVec3& velocity) { m_oVelocityModifier.m_v3Value = velocity; }
    bool IsStuck() const { return m_bStuck; }
    f32 GetLifeTime() const { return m_fLifeTime; }
    qCEntity* GetIgnoredEntity() const { return m_pIgnoredEntity; }
    const qCBasicDamage* GetGivenDamage() const { return m_pGivenDamage; }

private:
    const qCEntityCpntProjectileSettings* GetProjectileSettings() const
    {
        return static_cast<const qCEntityCpntProjectileSettings*>(m_pSettings);
    }
    // The local offset (0, 0, offset) turned by the entity's rotation.
    qCVec3 LocalOffset(f32 offset) const;
    qCMatrix4 AttackTransform() const;

    qCEntity* m_pIgnoredEntity = nullptr;
    qCEntityCpntBasicDamage* m_pDamageCpnt = nullptr;
    qCBasicDamage* m_pGivenDamage = nullptr;
    qIEntityCpnt* m_pOnHitCpnt = nullptr;
    qIEntityCpnt* m_pOnHitGroundCpnt = nullptr;
    f32 m_fLifeTime = 0.0f;
    qCEntityVec3Modifier m_oVelocityModifier;
    bool m_bStuck = false;
    f32 m_fStuckTime = 0.0f;
    qCEntityCpntValuePickerRt m_oForwardOffset;
    qCEntityCpntValuePickerRt m_oBackwardOffset;
};

class qCEntityCpntProjectileAttackSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntProjectileAttackSettings, 0x0FEAA7D3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCEntityCpntProjectileAttackSettings();

    // Positional; older data had a node locator (minor 3 and below), a speed constant in the
    // float slot (minor 2 and below, the speed picker's default since), no direction picker
    // (minor 0) and no launcher flag (minor 1 and below).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    void Reresolve() override { m_oLaunchedEntityGo._Reresolve(); }

    // The game object whose entity settings describe the projectile.
    qCTGoPtr<qCEntitySettingsGo> m_oLaunchedEntityGo{this, 3};
    qCEntity3dLocatorSettings m_oLocator;
    qCTEntityCpntValuePicker<f32> m_oSpeedPicker{this, 10.0f};
    qCEntityCpntPicker m_oDamageCpntPicker{this};
    // Used instead of the locator's z axis when it has a source; not normalised.
    qCTEntityCpntValuePicker<qCVec3> m_oDirectionPicker{this, qCVec3(0.0f, 0.0f, 0.0f)};
    // False: the projectile ignores the launching entity.
    bool m_bHitLauncher = true;
};

class qCEntityCpntProjectileAttack : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntProjectileAttack, 0x0FEAA7C7u)

public:
    qCEntityCpntProjectileAttack() = default;
    // The copy takes the picked damage component; its locator, pickers and spawner are unbound.
    qCEntityCpntProjectileAttack(const qCEntityCpntProjectileAttack& other)
        : qIEntityCpnt(other), m_pDamageCpnt(other.m_pDamageCpnt)
    {
    }
    ~qCEntityCpntProjectileAttack() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // Fires once per activation; deactivation does nothing.
    void OnActivate() override;

    virtual f32 GetSpeed() const;
    virtual qCEntitySettings* GetProjectileEntitySettings() const;
    // Spawns one projectile entity and launches it; the entity, or null.
    virtual qCEntity* Fire();

private:
    const qCEntityCpntProjectileAttackSettings* GetAttackSettings() const
    {
        return static_cast<const qCEntityCpntProjectileAttackSettings*>(m_pSettings);
    }
    // Launch position and (unnormalised) direction.
    void ComputeLaunch(qCVec3& position, qCVec3& direction) const;

    qCEntityCpntBasicDamage* m_pDamageCpnt = nullptr;
    qCEntity3dLocator m_oLocator;
    qCEntityCpntValuePickerRt m_oDirection;
    qCEntityCpntValuePickerRt m_oSpeed;
    // Without a scene's entity context (tools, tests) the projectiles live in this one.
    qCSpawner m_oSpawner;
};
