// Attack slots: which enemies may attack which target at a time. Every attacker has a type (no
// aggro, chaos, melee, ranged); every target keeps, per type, the attackers assigned to it in queue
// order and, among them, those engaged (holding one of the type's places). The scene context
// assigns, releases and engages attackers and publishes how many are assigned. The older names
// (engage for assign, active for engaged, promote for engage) remain as one-line forwards.
//
// The attacker and target components here are their least forms, holding what the slot
// bookkeeping reads and writes; their behaviour and stored settings come with the enemies.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityValue.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

class qCEntity;
class qCTkEntityCpntAggroTarget;

class qCTkEntityCpntAggroAttackerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntAggroAttackerSettings, 0x10AFF2F5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCTkEntityCpntAggroAttackerSettings();
    // Each member from the minor version that added it; a type above "Ranged" fails the read.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }

    // 0 "No Aggro", 1 "Chaos", 2 "Melee", 3 "Ranged".
    u32 m_eAggroType = 2;
    qCEntityCpntPicker m_oDetectorPicker{this};
    qCEntityCpntPicker m_oAttackStatePicker{this};
    qCTEntityCpntValuePicker<bool> m_bCanEngageValuePicker{this, false};
    qCEntity3dLocatorSettings m_oAimOriginLocator;
    qCTEntityCpntValuePicker<f32> m_fTargetHeightValuePicker{this, 0.5f};
    qCEntityCpntPicker m_oLeaveStatePicker{this};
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
    bool IsEngaged() const { return m_bAttackActive; }
    // Sets the flag and tells the listeners.
    void SetEngaged(bool engaged);
    void Engage() { SetEngaged(true); }
    bool CanEngage() const { return m_bCanAttack; }
    void SetCanEngage(bool can) { m_bCanAttack = can; }
    bool IsAttackActive() const { return IsEngaged(); }
    void SetAttackActive(bool active) { SetEngaged(active); }
    bool CanAttack() const { return CanEngage(); }
    void SetCanAttack(bool can) { SetCanEngage(can); }
    qCVec3 GetWorldPosition() const;

    // Told true (a Bool value) as the attacker takes an attack place, false as it gives it back.
    qCEntityValueListeners m_vAttackActiveListeners;
    // Raised with the attacker as it leaves the fight; zone listeners stop tracking it.
    qCDelegateList<void(qCTkEntityCpntAggroAttacker*)> m_oLeaveSignal;

private:
    qCTkEntityCpntAggroTarget* m_pTarget = nullptr;
    bool m_bAttackActive = false;
    bool m_bCanAttack = true;
};

class qCTkEntityCpntAggroTargetSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntAggroTargetSettings, 0x10AFF2F3u)

public:
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }

    // Places per type.
    qCTEntityCpntValuePicker<i32> m_iMaxChaosAttackersValuePicker{this, 3};
    qCTEntityCpntValuePicker<i32> m_iMaxMeleeAttackersValuePicker{this, 2};
    qCTEntityCpntValuePicker<i32> m_iMaxRangedAttackersValuePicker{this, 2};
};

class qCTkEntityCpntAggroTarget : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntAggroTarget, 0x10AFF2F4u)

public:
    using Attackers = qCTVector<qCTkEntityCpntAggroAttacker*>;
    static constexpr u32 kTypeCount = qCTkEntityCpntAggroAttacker::kTypeCount;

    // Places of type 1 to 3; type 0 has none.
    u32 GetMaxAttackers(u32 type) const { return type >= 1 && type < kTypeCount ? m_auMaxActive[type] : 0; }
    void SetMaxAttackers(u32 type, u32 count)
    {
        if (type >= 1 && type < kTypeCount)
            m_auMaxActive[type] = count;
    }
    bool IsTargetEnabled() const { return m_bEnabled; }
    void SetTargetEnabled(bool enabled) { m_bEnabled = enabled; }
    qCVec3 GetWorldPosition() const;

    // Per type: every attacker assigned here in queue order, and those of them engaged.
    const Attackers& GetAssignedList(u32 type) const { return m_avEngaged[Index(type)]; }
    const Attackers& GetEngagedList(u32 type) const { return m_avActive[Index(type)]; }
    u32 GetAssignedCount(u32 type) const { return GetAssignedList(type).GetCount(); }
    u32 GetEngagedCount(u32 type) const { return GetEngagedList(type).GetCount(); }
    bool HasAssigned(const qCTkEntityCpntAggroAttacker& attacker) const;
    bool HasEngaged(const qCTkEntityCpntAggroAttacker& attacker) const;
    void AppendAssigned(qCTkEntityCpntAggroAttacker& attacker);
    void RemoveAssigned(qCTkEntityCpntAggroAttacker& attacker);
    Attackers& _Assigned(u32 type) { return m_avEngaged[Index(type)]; }
    Attackers& _EngagedList(u32 type) { return m_avActive[Index(type)]; }
    // The attacker to the end of its type's queue and into the places.
    void MoveToEngaged(qCTkEntityCpntAggroAttacker& attacker);

    u32 GetMaxActive(u32 type) const { return GetMaxAttackers(type); }
    void SetMaxActive(u32 type, u32 count) { SetMaxAttackers(type, count); }
    const Attackers& GetActive(u32 type) const { return GetEngagedList(type); }
    const Attackers& GetEngaged(u32 type) const { return GetAssignedList(type); }
    Attackers& _Active(u32 type) { return _EngagedList(type); }
    Attackers& _Engaged(u32 type) { return _Assigned(type); }
    void Promote(qCTkEntityCpntAggroAttacker& attacker) { MoveToEngaged(attacker); }

private:
    static u32 Index(u32 type) { return type < kTypeCount ? type : 0; }

    Attackers m_avActive[kTypeCount];
    Attackers m_avEngaged[kTypeCount];
    u32 m_auMaxActive[kTypeCount] = {0, 1, 1, 1};
    bool m_bEnabled = true;
};

class qCTkAggroSceneContext : public qIGameSceneContext
{
public:
    static constexpr i32 kAssignedValueId = 0x1446D71B; // "Ennemy count in aggro"
    static constexpr i32 kEngagedValueId = kAssignedValueId;

    void AddTarget(qCTkEntityCpntAggroTarget* target);
    // Releases the target's attackers first.
    void RemoveTarget(qCTkEntityCpntAggroTarget* target);
    void AddAttacker(qCTkEntityCpntAggroAttacker* attacker);
    void RemoveAttacker(qCTkEntityCpntAggroAttacker* attacker);

    // Moves the attacker's assignment to the target (nothing when already there). An engaged
    // attacker gives its old place back first, so no entry outlives its assignment.
    void AssignAttacker(qCTkEntityCpntAggroAttacker& attacker, qCTkEntityCpntAggroTarget& target);
    // Off its target's lists (an engaged one tells its listeners it no longer is); no target.
    void ReleaseAttacker(qCTkEntityCpntAggroAttacker& attacker);
    // Every attacker assigned to the target, type by type, last to first.
    void ReleaseTarget(qCTkEntityCpntAggroTarget& target);
    // The enabled target of the candidates with the fewest assigned attackers of the attacker's
    // type (1.5 less for the one it is assigned to; the earlier wins a tie); assigned to it, or
    // released when there is none.
    qCTkEntityCpntAggroTarget* ChooseTarget(const qCTVector<qCEntity*>& candidates,
                                            qCTkEntityCpntAggroAttacker& attacker);
    // Into a free place of its target's type; false when there is none, no target, or the
    // attacker is engaged already (a second request is ignored).
    bool TryEngage(qCTkEntityCpntAggroAttacker& attacker);
    // The place goes back and the next waiting attacker takes it.
    void FreeEngagement(qCTkEntityCpntAggroAttacker& attacker);
    // The nearest waiting chaos attacker, or the first waiting one of another type, that can
    // engage takes a place.
    void EngageNext(qCTkEntityCpntAggroTarget& target, u32 type);
    i32 GetAssignedCount() const { return m_iEngaged; }

    void Engage(qCTkEntityCpntAggroAttacker& attacker, qCTkEntityCpntAggroTarget& target) { AssignAttacker(attacker, target); }
    void Disengage(qCTkEntityCpntAggroAttacker& attacker) { ReleaseAttacker(attacker); }
    void ReleaseAttackers(qCTkEntityCpntAggroTarget& target) { ReleaseTarget(target); }
    bool TryActivate(qCTkEntityCpntAggroAttacker& attacker) { return TryEngage(attacker); }
    void OnAttackFinished(qCTkEntityCpntAggroAttacker& attacker) { FreeEngagement(attacker); }
    void PromoteNext(qCTkEntityCpntAggroTarget& target, u32 type) { EngageNext(target, type); }
    i32 GetEngagedCount() const { return GetAssignedCount(); }
    const qCTVector<qCTkEntityCpntAggroTarget*>& GetTargets() const { return m_vpTargets; }
    const qCTVector<qCTkEntityCpntAggroAttacker*>& GetAttackers() const { return m_vpAttackers; }

private:
    void ChangeEngaged(i32 delta);

    qCTVector<qCTkEntityCpntAggroTarget*> m_vpTargets;
    qCTVector<qCTkEntityCpntAggroAttacker*> m_vpAttackers;
    i32 m_iEngaged = 0;
};
