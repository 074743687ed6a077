// Attack slots: which enemies may attack which target at a time. Every attacker has a type (no
// aggro, chaos, melee, ranged); every target keeps, per type, the attackers assigned to it in queue
// order and, among them, those engaged (holding one of the type's places). The scene context
// assigns, releases and engages attackers and publishes how many are assigned. The older names
// (engage for assign, active for engaged, promote for engage) remain as one-line forwards.
//
// An attacker takes its candidates from a detector on its entity, publishes where its target is
// while it has one, asks for a place when its can-engage value turns true and gives it back as its
// attack state ends; a target's places per type come from three picked values.
#pragma once

#include "app/Scheduler.h"
#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityValue.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "platform/Types.h"

class qCEntity;
class qCEntityCpntGpnDetector;
class qCEntityCpntState;
class qCGpn;
class qCTkAggroSceneContext;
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
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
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
    static constexpr i32 kPostUpdatePriority = 1000;
    // Published: has target (Bool), aim point and aim vector (Vec3), engaged (Bool).
    static constexpr u32 kHasTargetValueId = 0x13B3835Cu;
    static constexpr u32 kAimPointValueId = 0x13B3835Du;
    static constexpr u32 kAimVectorValueId = 0x13B3835Eu;
    static constexpr u32 kEngagedValueId = 0x13B3835Fu;

    qCTkEntityCpntAggroAttacker() = default;
    // Its delegates sit on other components' signals: never copied.
    // A copy keeps the listeners, pickers and the detector and attack-state links; it is in no
    // context or queue, listens to nothing and has no target (the leave-state listener is the
    // source's, so it has no leave state either).
    qCTkEntityCpntAggroAttacker(const qCTkEntityCpntAggroAttacker& other)
        : qIEntityCpnt(other), m_vHasTargetListeners(other.m_vHasTargetListeners),
          m_vAimPointListeners(other.m_vAimPointListeners), m_vAimVectorListeners(other.m_vAimVectorListeners),
          m_vAttackActiveListeners(other.m_vAttackActiveListeners), m_oLeaveSignal(other.m_oLeaveSignal),
          m_pDetector(other.m_pDetector), m_pAttackState(other.m_pAttackState), m_oCanEngage(other.m_oCanEngage),
          m_oTargetHeight(other.m_oTargetHeight), m_iCanEngageOverride(other.m_iCanEngageOverride)
    {
    }
    // Off the context and the linked components, should it go without deactivating.
    ~qCTkEntityCpntAggroAttacker() override;

    // Detector, attack and leave states, can-engage and target-height values, aim origin.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The settings' type; 0 (no aggro) without settings or out of range.
    u32 GetAggroType() const;
    qCTkEntityCpntAggroTarget* GetTarget() const { return m_pTarget; }
    // On the post-update phase while it has a target; has target published.
    void SetTarget(qCTkEntityCpntAggroTarget* target);
    // Off the phase; has target and engaged published false.
    void ClearTarget();
    bool HasTarget() const { return m_bHasTarget; }
    bool IsEngaged() const { return m_bEngaged; }
    // Sets the flag and tells the listeners.
    void SetEngaged(bool engaged);
    void Engage() { SetEngaged(true); }
    // The picked Bool, unless code has said otherwise through SetCanEngage.
    bool CanEngage() const;
    // Code's own say over the picked value (controllers, tests); a change to true asks for a place.
    void SetCanEngage(bool can);
    bool IsAttackActive() const { return IsEngaged(); }
    void SetAttackActive(bool active) { SetEngaged(active); }
    bool CanAttack() const { return CanEngage(); }
    void SetCanAttack(bool can) { SetCanEngage(can); }
    qCVec3 GetWorldPosition() const;
    qCEntityCpntGpnDetector* GetDetector() const { return m_pDetector; }
    qCEntityCpntState* GetAttackState() const { return m_pAttackState; }
    qCEntityCpntState* GetLeaveState() const { return m_pLeaveState; }

    // Aim point on the target, the vector to it from the aim origin, then has target.
    void _PublishAim();
    void _OnDetectedList(const qCTVector<qCGpn*>& nodes, const qSTime& time);
    void _OnDetectionChanged(bool detected);
    void _OnCanEngageChanged(const qCEntityValueUnion& value);
    void _OnAttackStateEnding(qIEntityCpnt* state);
    void _OnLeaveStateActive(const qCEntityValueUnionArg& value);
    // Kept by the context while it lists the component.
    void _SetContext(qCTkAggroSceneContext* context) { m_pContext = context; }
    // Where the target's queue holds it (kept by the target).
    u32 _GetQueueSlot() const { return m_uQueueSlot; }
    void _SetQueueSlot(u32 slot) { m_uQueueSlot = slot; }

    qCEntityValueListeners m_vHasTargetListeners;
    qCEntityValueListeners m_vAimPointListeners;
    qCEntityValueListeners m_vAimVectorListeners;
    // Told true (a Bool value) as the attacker takes an attack place, false as it gives it back.
    qCEntityValueListeners m_vAttackActiveListeners;
    // Raised with the attacker as its leave state becomes active; zone listeners stop tracking it.
    qCDelegateList<void(qCTkEntityCpntAggroAttacker*)> m_oLeaveSignal;

private:
    const qCTkEntityCpntAggroAttackerSettings* GetAttackerSettings() const
    {
        return static_cast<const qCTkEntityCpntAggroAttackerSettings*>(m_pSettings);
    }
    void DisconnectLinked();
    void RequestEngagement();

    qCEntityCpntGpnDetector* m_pDetector = nullptr;
    qCEntityCpntState* m_pAttackState = nullptr;
    qCEntityCpntState* m_pLeaveState = nullptr;
    qCEntityCpntValuePickerRt m_oCanEngage;
    qCEntityCpntValuePickerRt m_oTargetHeight;
    qCEntity3dLocator m_oAimOrigin;
    qCTkAggroSceneContext* m_pContext = nullptr;
    qCTkEntityCpntAggroTarget* m_pTarget = nullptr;
    u32 m_uQueueSlot = 0;
    bool m_bHasTarget = false;
    bool m_bEngaged = false;
    bool m_bAttackStateListened = false;
    bool m_bDetectorListened = false;
    // -1: the picked value holds; 0 or 1: code's say.
    i8 m_iCanEngageOverride = -1;
};

class qCTkEntityCpntAggroTargetSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntAggroTargetSettings, 0x10AFF2F3u)

public:
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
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

    qCTkEntityCpntAggroTarget() = default;
    // A copy keeps the pickers and overrides; it is in no context and its queues are empty (the
    // attackers in them are the source's).
    qCTkEntityCpntAggroTarget(const qCTkEntityCpntAggroTarget& other)
        : qIEntityCpnt(other), m_aoMax{other.m_aoMax[0], other.m_aoMax[1], other.m_aoMax[2]}
    {
        static_assert(kTypeCount == 4, "one picker for each of chaos, melee and ranged");
        for (u32 i = 0; i < kTypeCount; ++i)
        {
            m_auMaxOverride[i] = other.m_auMaxOverride[i];
            m_abMaxOverridden[i] = other.m_abMaxOverridden[i];
        }
    }
    // Out of the context, should it go without deactivating.
    ~qCTkEntityCpntAggroTarget() override;

    // The three limits bound to their pickers.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Into the scene's aggro context; out of it, every assigned attacker released first.
    void OnActivate() override;
    void OnDeactivate() override;

    // Places of type 1 to 3 (the picked Int read unsigned, unless code set the limit); type 0 has
    // none.
    u32 GetMaxAttackers(u32 type) const;
    void SetMaxAttackers(u32 type, u32 count)
    {
        if (type >= 1 && type < kTypeCount)
        {
            m_auMaxOverride[type] = count;
            m_abMaxOverridden[type] = true;
        }
    }
    qCVec3 GetWorldPosition() const;

    // Per type: every attacker assigned here in queue order, and those of them engaged.
    const Attackers& GetAssignedList(u32 type) const
    {
        Compact(Index(type));
        return m_avEngaged[Index(type)];
    }
    // The queue as kept: null where an attacker left it since it was last read whole.
    const Attackers& _QueueWithGaps(u32 type) const { return m_avEngaged[Index(type)]; }
    // Where the queue's first attacker may be: every slot before it is a gap.
    u32 _QueueHead(u32 type) const { return m_auHead[Index(type)]; }
    const Attackers& GetEngagedList(u32 type) const { return m_avActive[Index(type)]; }
    u32 GetAssignedCount(u32 type) const { return m_avEngaged[Index(type)].GetCount() - m_auGaps[Index(type)]; }
    u32 GetEngagedCount(u32 type) const { return GetEngagedList(type).GetCount(); }
    bool HasAssigned(const qCTkEntityCpntAggroAttacker& attacker) const;
    bool HasEngaged(const qCTkEntityCpntAggroAttacker& attacker) const;
    void AppendAssigned(qCTkEntityCpntAggroAttacker& attacker);
    void RemoveAssigned(qCTkEntityCpntAggroAttacker& attacker);
    Attackers& _Assigned(u32 type)
    {
        Compact(Index(type));
        return m_avEngaged[Index(type)];
    }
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
    // Kept by the context while it lists the component.
    void _SetContext(qCTkAggroSceneContext* context) { m_pContext = context; }

private:
    static u32 Index(u32 type) { return type < kTypeCount ? type : 0; }
    // Closes the gaps of the queue, in order.
    void Compact(u32 index) const;

    Attackers m_avActive[kTypeCount];
    // Leaving the queue leaves a gap (null) so that the order holds without moving the rest of a
    // queue that may be thousands long; gaps close when the queue is read whole or reaches half
    // gaps, and none is ever last. Those who take a place leave from the front, so the gaps there
    // are skipped by a head rather than walked past by every search.
    mutable Attackers m_avEngaged[kTypeCount];
    mutable u32 m_auGaps[kTypeCount] = {};
    mutable u32 m_auHead[kTypeCount] = {};
    // Chaos, melee, ranged.
    qCEntityCpntValuePickerRt m_aoMax[kTypeCount - 1];
    u32 m_auMaxOverride[kTypeCount] = {};
    bool m_abMaxOverridden[kTypeCount] = {};
    qCTkAggroSceneContext* m_pContext = nullptr;
};

class qCTkAggroSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCTkAggroSceneContext, 0x10AC4B92u)

public:
    static constexpr i32 kAssignedValueId = 0x1446D71B; // "Ennemy count in aggro"
    static constexpr i32 kEngagedValueId = kAssignedValueId;
    static constexpr i32 kStepPriority = 7010;

    qCTkAggroSceneContext();
    qCTkAggroSceneContext(const qCTkAggroSceneContext&) = delete;
    // The scene may drop its contexts before its entities: the listed components forget this one.
    ~qCTkAggroSceneContext() override;

    // The step takes its place among the game contexts of its priority, though it does nothing.
    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;
    const qCCallScheduleStep& GetStep() const { return m_oStep; }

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
    // The same over detected nodes: each node's owner entity is the candidate.
    qCTkEntityCpntAggroTarget* ChooseTarget(const qCTVector<qCGpn*>& nodes, qCTkEntityCpntAggroAttacker& attacker);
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
    void _Update(const qSTime&) {}

    qCCallScheduleStep m_oStep;
    qCScheduler* m_pSteps = nullptr;
    qCTVector<qCTkEntityCpntAggroTarget*> m_vpTargets;
    qCTVector<qCTkEntityCpntAggroAttacker*> m_vpAttackers;
    i32 m_iEngaged = 0;
};
