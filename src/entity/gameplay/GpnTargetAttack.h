// The point-network target attack: once per activation it hits every current target of its
// entity's target computer, up to the first entry that is not valid, each on the rim of the
// target's node facing the attacker. It runs in no update phase.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"
#include "maths/Vector.h"

class qCEntityCpntBasicDamage;
class qIEntityGpnTargetComputer;

// A target as it was when the attack started: hits may change the target computer's list.
struct qSGpnTargetHit
{
    qCEntity* m_pEntity = nullptr;
    qCVec3 m_v3Centre{0.0f, 0.0f, 0.0f};
    f32 m_fRadius = 0.0f;
};

class qCEntityCpntGpnTargetAttackSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGpnTargetAttackSettings, 0x125A3631u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntGpnTargetAttackSettings();

    // The three pickers, positional.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Both take the first component of their kind when empty.
    qCEntityCpntPicker m_oTargetComputerPicker{this};
    qCEntityCpntPicker m_oDamageCpntPicker{this};
    qCEntityCpntPicker m_oOnHitCpntPicker{this};
};

class qCEntityCpntGpnTargetAttack : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntGpnTargetAttack, 0x125A362Eu)

public:
    static constexpr u32 kHitPositionValueId = 0x0FF0DBECu;
    static constexpr u32 kHitNormalValueId = 0x0FF0DBE9u;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override
    {
        (void)renderer;
        (void)params;
    }
    void OnActivate() override;

    void _DamageTargets(const qCTVector<qSGpnTargetHit>& targets, qCEntityCpntBasicDamage* damageCpnt);

private:
    qIEntityGpnTargetComputer* m_pTargetComputer = nullptr;
    qCEntityCpntBasicDamage* m_pDamageCpnt = nullptr;
    qIEntityCpnt* m_pOnHitCpnt = nullptr;
    qCEntityValueListeners m_vHitPositionListeners;
    qCEntityValueListeners m_vHitNormalListeners;
};
