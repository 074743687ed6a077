// The hit protocol: the damage record and its feedback, made for one hit; the hit event that a
// sender hands to the target entity's hit listeners; and the damage component that builds records
// from its picked values, evaluates the feedback and, when activated, hits its own entity once.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"

class qCBasicDamage
{
    Q_META_CLASS(qCBasicDamage, 0x0FE53DC1u)

public:
    virtual ~qCBasicDamage() = default;
    // A new record of the same class holding the same values, owned by the caller.
    virtual qCBasicDamage* Clone() const { return new qCBasicDamage(*this); }

    // Negative amounts heal.
    f32 m_fAmount = 0.0f;
    f32 m_fEjectionForce = 0.0f;
    f32 m_fEjectionDuration = 0.1f;
    f32 m_fEjectionBlend = 0.0f;
    f32 m_fEjectionRadius = 0.0f;
    f32 m_fImpactValue1 = 1.0f;
    f32 m_fImpactValue2 = 1.0f;
    f32 m_fImpactValue3 = 1.0f;
    // Turns the reversed attack direction into the published impact direction.
    qCQuaternion m_qImpactRotation{0.0f, 0.0f, 0.0f, 1.0f};
};

// Written by the receivers of one hit, read by its sender afterwards. Flags are only ever set.
class qCBasicDamageFeedback
{
    Q_META_CLASS(qCBasicDamageFeedback, 0x0FF9143Eu)

public:
    virtual ~qCBasicDamageFeedback() = default;

    u8 m_bHit = 0;
    u8 m_bTargetDead = 0;
    u8 m_bKillingBlow = 0;
    f32 m_fDamageDealt = 0.0f;
    f32 m_fHealed = 0.0f;
};

struct qSEntityHitEvent
{
    qCBasicDamage* m_pDamage = nullptr;
    // Receivers test it for null.
    qCBasicDamageFeedback* m_pFeedback = nullptr;
    qIEntityCpnt* m_pSource = nullptr;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3AttackDirection{0.0f, 0.0f, 0.0f};
    // Third row: the hit direction; fourth row: the attack position.
    qCMatrix4 m_oAttackTransform;
};

// Calls target's hit listeners with event unless they are already being called (a hit landing
// inside another hit of the same entity is dropped). True when the listeners were called.
bool SendEntityHit(qCEntity& target, const qSEntityHitEvent& event);

class qIPhysicObject;
// The entity whose component owns a collision object (its owner class a component), or null.
qCEntity* FindOwnerEntity(const qIPhysicObject* object);

class qCEntityCpntBasicDamageSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntBasicDamageSettings, 0x0FE53DBEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 10;

    // Positional, gated by the stored minor version; older layouts become picker defaults.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    bool GetDefaultAutoDeactivate() const override { return true; }
    bool GetBoolQuery() const override { return true; }

    qCTEntityCpntValuePicker<f32> m_oAmountValuePicker{this, 0.0f};
    f32 m_fEjectionForceScale = 100.0f;
    qCTEntityCpntValuePicker<f32> m_oEjectionForceValuePicker{this, 0.0f};
    qCTEntityCpntValuePicker<f32> m_oEjectionDurationValuePicker{this, 0.0f};
    qCTEntityCpntValuePicker<f32> m_oEjectionBlendValuePicker{this, 0.0f};
    qCTEntityCpntValuePicker<f32> m_oEjectionRadiusValuePicker{this, 0.0f};
    f32 m_fImpactValue2 = 10.0f;
    f32 m_fImpactValue3 = 10.0f;
    f32 m_fImpactValue1 = 5.0f;
    // Euler angles in radians.
    qCVec3 m_v3ImpactRotation{0.0f, 0.0f, 0.0f};
    qCEntityCpntPicker m_oActivateOnDamageDealtCpnt{this};
    qCEntityCpntPicker m_oActivateOnTargetDeadCpnt{this};
};

class qCEntityCpntBasicDamage : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntBasicDamage, 0x0FE53DBDu)

public:
    qCEntityCpntBasicDamage() = default;
    qCEntityCpntBasicDamage(const qCEntityCpntBasicDamage& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Hits the own entity once; the component stays active until deactivated.
    void OnActivate() override;

    // Records owned by the caller, freed through DeleteDamage / DeleteFeedback.
    virtual qCBasicDamage* CreateDamage();
    virtual qCBasicDamageFeedback* CreateFeedback();
    virtual void DeleteDamage(qCBasicDamage* damage);
    virtual void DeleteFeedback(qCBasicDamageFeedback* feedback);
    // Activates the picked components for a hit that dealt damage, then for a dead target.
    virtual void ApplyFeedback(qCEntity* entity, const qSEntityHitEvent& event);

    // Fills a record (of any damage class) from the current values and the settings.
    void FillDamage(qCBasicDamage& damage) const;

    qIEntityCpnt* GetOnDamageDealtCpnt() const { return m_pOnDamageDealtCpnt; }
    qIEntityCpnt* GetOnTargetDeadCpnt() const { return m_pOnTargetDeadCpnt; }

protected:
    const qCEntityCpntBasicDamageSettings* GetDamageSettings() const
    {
        return static_cast<const qCEntityCpntBasicDamageSettings*>(m_pSettings);
    }

    qCEntityCpntValuePickerRt m_oAmountValue;
    qCEntityCpntValuePickerRt m_oEjectionForceValue;
    qCEntityCpntValuePickerRt m_oEjectionDurationValue;
    qCEntityCpntValuePickerRt m_oEjectionBlendValue;
    qCEntityCpntValuePickerRt m_oEjectionRadiusValue;
    qIEntityCpnt* m_pOnDamageDealtCpnt = nullptr;
    qIEntityCpnt* m_pOnTargetDeadCpnt = nullptr;
};
