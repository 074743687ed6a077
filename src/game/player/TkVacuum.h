// The vacuum: the hero's tool that sucks aspirable objects in towards its muzzle, keeps them in an
// inventory (last in, first out), aims at the first targetable its target traverser finds (or at a
// target another component locked) and shoots the newest item back out, publishing the
// inventory's count, fullness and blocking state for the HUD counter and level data.
#pragma once

#include "entity/EntityCpntValuePicker.h"
#include "game/player/TkAbilities.h"
#include "maths/ControlPoint.h"

class qCEntityCpntGameUi;
class qCTkEntityCpntAspirable;
class qIEntityGpnTraverserCpnt;

class qCTkEntityCpntVacuumSettings : public qITkEntityCpntAbilitySettings
{
    Q_META_CLASS(qCTkEntityCpntVacuumSettings, 0x13C0CA1Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 13;

    qCTkEntityCpntVacuumSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oSuctionTraverserPicker{this};
    // Stored and bound, read by no behaviour of the vacuum.
    f32 m_fDistance = 5.0f;
    qCControlPointCurve m_oCurve;
    f32 m_fSuctionRange = 3.0f;
    f32 m_fShootDelay = 0.1f;
    qCEntityCpntPicker m_oLoadedCpntPicker{this};
    qCEntityCpntPicker m_oCatchCpntPicker{this};
    qCEntityCpntPicker m_oShootCpntPicker{this};
    qCEntityCpntPicker m_oTargetTraverserPicker{this};
    qCEntityCpntPicker m_oAimCpntPicker{this};
    qCEntityCpntPicker m_oGameUiPicker{this};
    qCEntityCpntValuePicker m_oCapacityValuePicker;
    // The throw speed multiplier the aspirables read.
    qCEntityCpntValuePicker m_oFactorValuePicker;
};

class qCTkEntityCpntVacuum : public qITkEntityCpntAbility
{
    Q_META_CLASS(qCTkEntityCpntVacuum, 0x13C0CA1Bu)

public:
    static constexpr u32 kCountValueId = 0x13FABAC3u;
    static constexpr u32 kFullValueId = 0x146FD4F2u;
    static constexpr u32 kBlockingValueId = 0x14CD93FAu;
    static constexpr u32 kShotTargetValueId = 0x14C32FBCu;
    static constexpr u32 kAimTargetValueId = 0x140A9EEFu;
    static constexpr u32 kAimDirectionValueId = 0x14432832u;
    static constexpr u32 kAimValidValueId = 0x14CD93FBu;
    static constexpr u32 kAimingValueId = 0x14C3381Eu;
    static constexpr u32 kLockedValueId = 0x14432227u;
    // The scene's global "Vacuum Inventory Count".
    static constexpr i32 kGlobalCountValueId = 0x14FBE529;
    static constexpr i32 kPostUpdatePriority = 96;
    static constexpr const char* kCounterLabelName = "VACUUM_COUNTER";

    using AimFilter = bool (*)(void* context, qCTkEntityCpntVacuum& vacuum);
    // Asked by whoever holds the vacuum back; an empty slot grants.
    using Permission = bool (*)(void* context);

    qCTkEntityCpntVacuum() = default;
    qCTkEntityCpntVacuum(const qCTkEntityCpntVacuum& other) : qITkEntityCpntAbility(other) {}
    ~qCTkEntityCpntVacuum() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Joins the post-update (priority 96) whether active or not; unbinding releases every item.
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void OnActivate() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    // -1 sucks, +1 shoots, 0 idles; the time is not used.
    void Use(f32 input, const qSTime& time) override
    {
        (void)time;
        m_fInput = input;
    }
    void Trigger() override {}

    // Refused (false) once the inventory holds its capacity: it never grows past it.
    bool AddToInventory(qCTkEntityCpntAspirable* aspirable);
    void RemoveFromInventory(qCTkEntityCpntAspirable* aspirable);
    void ShootItem(qCTkEntityCpntAspirable* aspirable);
    // Every item leaves, newest first, and its entity gets its deferred notification.
    void ReleaseAll();
    // Items that must leave when vacuuming stops are shot, newest first.
    void EjectFlaggedItems();
    void SetLockedTarget(qCEntity* entity);
    void ClearLockedTarget();
    void SetAimFilter(void* context, AimFilter filter)
    {
        m_pAimFilterContext = context;
        m_pAimFilter = filter;
    }
    void ClearAimFilter() { SetAimFilter(nullptr, nullptr); }
    bool HasAimFilter() const { return m_pAimFilter != nullptr; }
    void* GetAimFilterContext() const { return m_pAimFilterContext; }
    void UpdateCounterUi();

    // Whether the aspirable is in the inventory.
    bool Holds(const qCTkEntityCpntAspirable* aspirable) const;
    // A held aspirable leaves the inventory at the muzzle and comes to rest; others are left alone.
    void LetGo(qCTkEntityCpntAspirable* aspirable);
    // The entity the vacuum is tied to while something holds it; dropped when that entity leaves.
    void SetAnchor(qCEntity* entity);
    void ClearAnchor();
    qCEntity* GetAnchor() const { return m_pAnchor; }
    void SetPermission(void* context, Permission permission)
    {
        m_pPermissionContext = context;
        m_pPermission = permission;
    }
    void ClearPermission() { SetPermission(nullptr, nullptr); }
    bool HasPermissionSlot() const { return m_pPermission != nullptr; }
    bool IsPermitted() const { return !m_pPermission || m_pPermission(m_pPermissionContext); }

    // min(inventory size, capacity).
    u32 GetCount() const;
    bool IsEmpty() const { return GetCount() == 0; }
    bool IsFull() const;
    bool HasBlockingItem() const;
    i32 GetCapacity() const { return m_oCapacity.GetValue().GetInt(); }
    u32 GetRawCount() const { return m_vpInventory.GetCount(); }
    const qCTVector<qCTkEntityCpntAspirable*>& GetInventory() const { return m_vpInventory; }
    bool HasCaught() const { return m_bCaughtLatch; }
    void ClearCaught() { m_bCaughtLatch = false; }
    const qCVec3& GetMuzzle() const { return m_v3Muzzle; }
    const qCVec3& GetAimDirection() const { return m_v3AimDirection; }
    const qCVec3& GetAimTarget() const { return m_v3AimTarget; }
    qCEntity* GetLockedTarget() const { return m_pLockedTarget; }
    f32 GetThrowMultiplier() const { return m_oFactor.GetValue().GetFloat(); }
    bool IsLoaded() const { return m_bLoaded; }
    f32 GetInput() const { return m_fInput; }
    qCEntityCpntGameUi* GetGameUi() const { return m_pGameUi; }
    // The counter label's text and whether it shows the full style, as last set.
    const char* GetCounterText() const { return m_acCounterText; }
    bool IsCounterFull() const { return m_bCounterFull; }

private:
    const qCTkEntityCpntVacuumSettings* GetVacuumSettings() const
    {
        return static_cast<const qCTkEntityCpntVacuumSettings*>(m_pSettings);
    }
    void PublishInventory();
    void Aim();
    void HoldLastAtMuzzle();
    void Suck(f32 input, f32 dt);
    void OnStoredEntityLeft(qCEntity* entity);
    void OnLockedTargetLeft(qCEntity* entity);
    void OnAnchorLeft(qCEntity* entity);

    qCTVector<qCTkEntityCpntAspirable*> m_vpInventory;
    qIEntityGpnTraverserCpnt* m_pSuctionTraverser = nullptr;
    qIEntityGpnTraverserCpnt* m_pTargetTraverser = nullptr;
    qIEntityCpnt* m_pLoadedCpnt = nullptr;
    qIEntityCpnt* m_pCatchCpnt = nullptr;
    qIEntityCpnt* m_pShootCpnt = nullptr;
    qCVec3 m_v3AimTarget{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Muzzle{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3AimDirection{0.0f, 0.0f, 1.0f};
    f32 m_fInput = 0.0f;
    f32 m_fShootGateTime = 0.0f;
    bool m_bLoaded = false;
    u32 m_uTargetIndex = 0;
    qIEntityCpnt* m_pAimCpnt = nullptr;
    void* m_pAimFilterContext = nullptr;
    AimFilter m_pAimFilter = nullptr;
    // Count, full, blocking, shot target, aim target, aim direction, aim valid, aiming, locked.
    qCEntityValueListeners m_avListeners[9];
    qCEntity* m_pLockedTarget = nullptr;
    bool m_bCaughtLatch = false;
    qCEntityCpntGameUi* m_pGameUi = nullptr;
    qCEntityCpntValuePickerRt m_oCapacity;
    qCEntityCpntValuePickerRt m_oFactor;
    bool m_bInPostUpdate = false;
    qCEntity* m_pAnchor = nullptr;
    void* m_pPermissionContext = nullptr;
    Permission m_pPermission = nullptr;
    char m_acCounterText[16] = "0";
    bool m_bCounterFull = false;
};
