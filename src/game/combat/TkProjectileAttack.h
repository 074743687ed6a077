// Turns a moving entity into an attack: each step it sweeps the segment travelled since the last
// step twice, with an attack filter (whose hits may damage the hit entity or start an interaction
// with it) and with a plain physic filter (whose hits only report the collision); each reported
// collision publishes its point and normal and activates a linked component.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"
#include "game_framework/physics/PhysicFlags.h"
#include "maths/Vector.h"

class qCEntity;
class qCEntityCpntBasicDamage;
class qCTkEntityCpntInteractor;

class qCTkEntityCpntProjectileAttackSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntProjectileAttackSettings, 0x14065605u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntProjectileAttackSettings();
    qCTkEntityCpntProjectileAttackSettings(const qCTkEntityCpntProjectileAttackSettings&) = delete;
    qCTkEntityCpntProjectileAttackSettings& operator=(const qCTkEntityCpntProjectileAttackSettings&) = delete;

    // The margin from minor 2 and the interactor from minor 3, after the other five.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Nothing to check for this class.

    f32 m_fMarginPercentage = 0.2f;
    qCEntityCpntPicker m_oLinkedInteractorCpnt{this};
    qCEntityCpntPicker m_oCollisionDamageSettingsCpnt{this};
    qCPhysicFilter m_AttackCollisionFilter;
    qCEntityCpntPicker m_oActivateOnAttackCollisionCpnt{this};
    qCPhysicFilter m_oPhysicCollisionFilter;
    qCEntityCpntPicker m_oActivateOnPhysicCollisionCpnt{this};
};

class qCTkEntityCpntProjectileAttack : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntProjectileAttack, 0x14065606u)

public:
    static constexpr i32 kStepPriority = 50;
    static constexpr u32 kCollisionPointValueId = 0x0FF0DBECu;
    static constexpr u32 kCollisionNormalValueId = 0x0FF0DBE9u;

    qCTkEntityCpntProjectileAttack() = default;
    qCTkEntityCpntProjectileAttack(const qCTkEntityCpntProjectileAttack& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The sweep starts from where the entity is now.
    void OnActivate() override;
    void OnDeactivate() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    // One step's sweeps up to the entity's position, then the next sweep's start.
    void Sweep();
    // Offers the hit entity's interactibles of the interactor's type; true when one matched.
    bool _InteractWithHit(qCEntity& hit);
    // Sends the damage component's hit; true when a hittable accepted it.
    bool _DamageHit(qCEntity& hit, const qCVec3& point, const qCVec3& normal);

    const qCVec3& GetSweepStart() const { return m_v3SweepStart; }

private:
    void _SweepAttack(const qCVec3& from, const qCVec3& to);
    void _SweepPhysic(const qCVec3& from, const qCVec3& to);
    void Report(const qCVec3& point, const qCVec3& normal, qIEntityCpnt* reaction);

    qCEntityCpntBasicDamage* m_pDamage = nullptr;
    qIEntityCpnt* m_pAttackReaction = nullptr;
    qIEntityCpnt* m_pPhysicReaction = nullptr;
    qCTkEntityCpntInteractor* m_pInteractor = nullptr;
    qCVec3 m_v3SweepStart{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3LastPosition{0.0f, 0.0f, 0.0f};
    qCEntityValueListeners m_vPointListeners;
    qCEntityValueListeners m_vNormalListeners;
    bool m_bStepping = false;
};
