// The collision attack: hits every entity touching a collision volume of its own entity, through
// the hit protocol with a picked damage component, once per activation (or on every pass, or
// until the first accepted hit). It attacks on activation and then once per step unless it
// deactivates at once.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"
#include "maths/Matrix.h"

#include <vector>

class qCEntityCpntBasicDamage;
class qIPhysicObject;

// The contacts of one other collision object: the object, and its contact points.
struct qSCollisionContactGroup
{
    struct Point
    {
        qCVec3 m_v3Position;
        qCVec3 m_v3Normal;
    };
    qIPhysicObject* m_pOther = nullptr;
    std::vector<Point> m_vPoints;

    // The mean position and the mean normal (not normalised) of the points.
    qCVec3 GetMeanPosition() const;
    qCVec3 GetMeanNormal() const;
};

// What a collision volume component offers the attacks: the physics components implement it.
class qIEntityCollisionContacts
{
public:
    // The collision volume's settings class belongs to physics, above this layer: found by its id.
    static constexpr u32 kVolumeSettingsTypeId = 0x0FA0B75Bu;

    virtual ~qIEntityCollisionContacts() = default;
    virtual bool IsVolumeActive() const = 0;
    virtual void UpdateContacts() = 0;
    // One group per other collision object, in the volume's order.
    virtual void GetContactGroups(std::vector<qSCollisionContactGroup>& out) const = 0;
    // The volume's locator matrix, offset applied.
    virtual qCMatrix4 GetVolumeMatrix() const = 0;
};

class qCEntityCpntCollisionAttackSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntCollisionAttackSettings, 0x10D8D07Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCEntityCpntCollisionAttackSettings();

    // Positional; minor 0 stored the auto-deactivate flag after the three pickers; the single-hit
    // flag from minor 2, the on-accepted picker from 3, the re-hit flag from 4.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oOnHitCpntPicker{this};
    qCEntityCpntPicker m_oOnHitAcceptedCpntPicker{this};
    // Both take the first component of their kind when empty.
    qCEntityCpntPicker m_oDamageCpntPicker{this};
    qCEntityCpntPicker m_oCollisionVolumePicker{this};
    // Stop after the first accepted hit until the next activation.
    bool m_bSingleHit = false;
    // Remember no entity: every touching entity is hit on every pass.
    bool m_bRehitEntities = false;
};

class qCEntityCpntCollisionAttack : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntCollisionAttack, 0x10D8D082u)

public:
    static constexpr i32 kStepPriority = 50;
    static constexpr u32 kContactPointValueId = 0x10D8D49Cu;
    static constexpr u32 kContactNormalValueId = 0x10D8D49Du;
    static constexpr u32 kHitEntityValueId = 0x10D8D49Eu;

    qCEntityCpntCollisionAttack() : m_oHitEntityValue(0.0f) {}
    qCEntityCpntCollisionAttack(const qCEntityCpntCollisionAttack& other) = default;

    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // One pass over the volume's contacts.
    void _Attack();

    const std::vector<qCEntity*>& GetHitEntities() const { return m_vHitEntities; }
    bool IsDone() const { return m_bDone; }

private:
    const qCEntityCpntCollisionAttackSettings* GetAttackSettings() const
    {
        return static_cast<const qCEntityCpntCollisionAttackSettings*>(m_pSettings);
    }

    qCEntityValueListeners m_vContactPointListeners;
    qCEntityValueListeners m_vContactNormalListeners;
    qCEntityValueListeners m_vHitEntityListeners;
    qCEntityValueUnion m_oHitEntityValue;
    qIEntityCpnt* m_pOnHitCpnt = nullptr;
    qIEntityCpnt* m_pOnHitAcceptedCpnt = nullptr;
    qCEntityCpntBasicDamage* m_pDamageCpnt = nullptr;
    qIEntityCollisionContacts* m_pCollisionVolume = nullptr;
    std::vector<qCEntity*> m_vHitEntities;
    bool m_bDone = false;
};
