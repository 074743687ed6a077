// Attack slots: which enemies may attack which target at a time. Every attacker has a type (no
// aggro, chaos, melee, ranged); every target keeps, per type, the attackers engaged on it in queue
// order and, among them, those holding one of the type's slots. The scene context engages,
// disengages and promotes attackers and publishes how many are engaged.
//
// The attacker and target components here are their least forms, holding what the slot
// bookkeeping reads and writes; their behaviour and stored settings come with the enemies.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

class qCEntity;
class qCTkEntityCpntAggroTarget;

class qCTkEntityCpntAggroAttackerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntAggroAttackerSettings, 0x10AFF2F5u)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
    u32 m_eAggroType = 0;
};

class qCTkEntityCpntAggroAttacker : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntAggroAttacker, 0x10AFF2F6u)

public:
    static constexpr u32 kTypeCount = 4;

    // The settings' type; 0 (no aggro) without settings or out of range.
    u32 GetAggroType() const;
    qCTkEntityCpntAggroTarget* GetTarget() const { return m_pTarget; }
    void SetTarget(qCTkEntityCpntAggroTarget* target) { m_pTarget = target; }
    void ClearTarget() { m_pTarget = nullptr; }
    bool IsAttackActive() const { return m_bAttackActive; }
    // Sets the flag and tells the listeners.
    void SetAttackActive(bool active);
    bool CanAttack() const { return m_bCanAttack; }
    void SetCanAttack(bool can) { m_bCanAttack = can; }
    qCVec3 GetWorldPosition() const;

    // Told true (a Bool value) as the attacker takes an attack slot, false as it gives it back.
    qCEntityValueListeners m_vAttackActiveListeners;

private:
    qCTkEntityCpntAggroTarget* m_pTarget = nullptr;
    bool m_bAttackActive = false;
    bool m_bCanAttack = true;
};

class qCTkEntityCpntAggroTargetSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntAggroTargetSettings, 0x10AFF2F3u)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCTkEntityCpntAggroTarget : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntAggroTarget, 0x10AFF2F4u)

public:
    using Attackers = qCTVector<qCTkEntityCpntAggroAttacker*>;
    static constexpr u32 kTypeCount = qCTkEntityCpntAggroAttacker::kTypeCount;

    // Slots of type 1 to 3; type 0 has none.
    u32 GetMaxActive(u32 type) const { return type >= 1 && type < kTypeCount ? m_auMaxActive[type] : 0; }
    void SetMaxActive(u32 type, u32 count)
    {
        if (type >= 1 && type < kTypeCount)
            m_auMaxActive[type] = count;
    }
    bool IsTargetEnabled() const { return m_bEnabled; }
    void SetTargetEnabled(bool enabled) { m_bEnabled = enabled; }
    qCVec3 GetWorldPosition() const;

    const Attackers& GetActive(u32 type) const { return m_avActive[type < kTypeCount ? type : 0]; }
    const Attackers& GetEngaged(u32 type) const { return m_avEngaged[type < kTypeCount ? type : 0]; }
    Attackers& _Active(u32 type) { return m_avActive[type < kTypeCount ? type : 0]; }
    Attackers& _Engaged(u32 type) { return m_avEngaged[type < kTypeCount ? type : 0]; }
    // The attacker to the end of its type's queue and into the slots.
    void Promote(qCTkEntityCpntAggroAttacker& attacker);

private:
    Attackers m_avActive[kTypeCount];
    Attackers m_avEngaged[kTypeCount];
    u32 m_auMaxActive[kTypeCount] = {0, 1, 1, 1};
    bool m_bEnabled = true;
};

class qCTkAggroSceneContext : public qIGameSceneContext
{
public:
    static constexpr i32 kEngagedValueId = 0x1446D71B; // "Ennemy count in aggro"

    void AddTarget(qCTkEntityCpntAggroTarget* target);
    // Releases the target's attackers first.
    void RemoveTarget(qCTkEntityCpntAggroTarget* target);
    void AddAttacker(qCTkEntityCpntAggroAttacker* attacker);
    void RemoveAttacker(qCTkEntityCpntAggroAttacker* attacker);

    void Engage(qCTkEntityCpntAggroAttacker& attacker, qCTkEntityCpntAggroTarget& target);
    void Disengage(qCTkEntityCpntAggroAttacker& attacker);
    // Every attacker engaged on the target, type by type, last to first.
    void ReleaseAttackers(qCTkEntityCpntAggroTarget& target);
    // The enabled target of the candidates with the fewest engaged attackers of the attacker's type
    // (1.5 less for the one it is engaged on; the earlier wins a tie); engaged on it, or disengaged
    // when there is none.
    qCTkEntityCpntAggroTarget* ChooseTarget(const qCTVector<qCEntity*>& candidates,
                                            qCTkEntityCpntAggroAttacker& attacker);
    // Into a free slot of its target's type; false when there is none (or no target).
    bool TryActivate(qCTkEntityCpntAggroAttacker& attacker);
    // The slot goes back and the next waiting attacker takes it.
    void OnAttackFinished(qCTkEntityCpntAggroAttacker& attacker);
    // The nearest waiting chaos attacker, or the first waiting one of another type, that can
    // attack takes a slot.
    void PromoteNext(qCTkEntityCpntAggroTarget& target, u32 type);

    i32 GetEngagedCount() const { return m_iEngaged; }
    const qCTVector<qCTkEntityCpntAggroTarget*>& GetTargets() const { return m_vpTargets; }
    const qCTVector<qCTkEntityCpntAggroAttacker*>& GetAttackers() const { return m_vpAttackers; }

private:
    void ChangeEngaged(i32 delta);

    qCTVector<qCTkEntityCpntAggroTarget*> m_vpTargets;
    qCTVector<qCTkEntityCpntAggroAttacker*> m_vpAttackers;
    i32 m_iEngaged = 0;
};
