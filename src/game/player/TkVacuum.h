// The vacuum: the hero's tool that sucks aspirable objects in, keeps them in an inventory (last
// in, first out) and throws them back out along the barrel, publishing the inventory's count,
// fullness and weight for the HUD counter and level data.
#pragma once

#include "game/player/TkAbilities.h"

class qCEntityCpntGameUi;
class qCTkEntityCpntAspirable;
class qCTkEntityCpntTargetable;

class qCTkEntityCpntVacuumSettings : public qITkEntityCpntAbilitySettings
{
    Q_META_CLASS(qCTkEntityCpntVacuumSettings, 0x13C0CA1Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 13;

    qCTkEntityCpntVacuumSettings();
    // The ability settings, capacity, throw multiplier, range, throw delay and the component
    // pickers.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntValuePicker m_oCapacity;
    qCEntityCpntValuePicker m_oThrowMultiplier;
    f32 m_fRange = 3.0f;
    f32 m_fThrowDelay = 0.1f;
    qCEntityCpntPicker m_oHoldingCpnt;
    qCEntityCpntPicker m_oCatchCpnt;
    qCEntityCpntPicker m_oThrowCpnt;
    qCEntityCpntPicker m_oTargetFoundCpnt;
};

class qCTkEntityCpntVacuum : public qITkEntityCpntAbility
{
    Q_META_CLASS(qCTkEntityCpntVacuum, 0x13C0CA1Bu)

public:
    static constexpr u32 kCountValueId = 0x13FABAC3u;
    static constexpr u32 kTargetPointValueId = 0x14C32FBCu;
    static constexpr u32 kBoundValueId = 0x14432227u;
    static constexpr u32 kFullValueId = 0x146FD4F2u;
    static constexpr u32 kHeavyValueId = 0x14CD93FAu;
    static constexpr u32 kTargetingValueIds[4] = {0x140A9EEFu, 0x14432832u, 0x14CD93FBu, 0x14C3381Eu};
    // The scene's global "Vacuum Inventory Count".
    static constexpr i32 kGlobalCountValueId = 0x14FBE529;
    static constexpr i32 kPostUpdatePriority = 96;
    static constexpr const char* kCounterLabelName = "VACUUM_COUNTER";

    qCTkEntityCpntVacuum() = default;
    qCTkEntityCpntVacuum(const qCTkEntityCpntVacuum& other) : qITkEntityCpntAbility(other) {}
    ~qCTkEntityCpntVacuum() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Joins the post-update (priority 96); unbinding empties the inventory.
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void OnActivate() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    void Use(f32 input, const qSTime& time) override { (void)time; m_fSuction = input; }
    void Trigger() override {}

    // Refused (false) once the inventory holds its capacity: it never grows past it.
    bool AddToInventory(qCTkEntityCpntAspirable* aspirable);
    void RemoveFromInventory(qCTkEntityCpntAspirable* aspirable);
    void ThrowObject(qCTkEntityCpntAspirable* aspirable);
    // Every stored object leaves, newest first, and its entity is told to go.
    void EmptyInventory();
    // The stored objects released on stop are thrown, newest first (the vacuuming state ends).
    void ReleaseOnStop();
    void OnStoredEntityRemoved(qCEntity* entity);
    void BindEntity(qCEntity* entity);
    void UnbindEntity();
    void _OnBoundEntityRemoved(qCEntity* entity) { (void)entity; UnbindEntity(); }
    void UpdateInventoryCounter();

    // Objects the vacuum may pull this frame (what its aspiration finder lists).
    void SetCandidates(const qCTVector<qCTkEntityCpntAspirable*>& candidates) { m_vpCandidates = candidates; }
    // The targetable the vacuum aims its throws at (what its target finder lists); null for none.
    void SetTargetCandidate(qCTkEntityCpntTargetable* target) { m_pTargetCandidate = target; }

    u32 GetInventoryCount() const;
    bool IsInventoryEmpty() const { return GetInventoryCount() == 0; }
    bool IsInventoryFull() const;
    bool HoldsHeavyObject() const;
    u32 GetRawInventoryCount() const { return m_vpInventory.GetCount(); }
    const qCTVector<qCTkEntityCpntAspirable*>& GetInventory() const { return m_vpInventory; }
    bool HasCaught() const { return m_iCaught != 0; }
    void ClearCaught() { m_iCaught = 0; }
    const qCVec3& GetBarrelPositionCached() const { return m_v3BarrelPosition; }
    const qCVec3& GetBarrelDirection() const { return m_v3BarrelDirection; }
    void SetBarrel(const qCVec3& position, const qCVec3& direction);
    qCEntity* GetBoundEntity() const { return m_pBoundEntity; }
    f32 GetThrowMultiplier() const { return m_oThrowMultiplier.GetValue().GetFloat(); }
    bool IsHolding() const { return m_bHolding; }
    f32 GetSuction() const { return m_fSuction; }
    // The counter label's text and whether it shows the alert colour, as last set.
    const char* GetCounterText() const { return m_acCounterText; }
    bool IsCounterAlert() const { return m_bCounterAlert; }

private:
    const qCTkEntityCpntVacuumSettings* GetVacuumSettings() const
    {
        return static_cast<const qCTkEntityCpntVacuumSettings*>(m_pSettings);
    }
    void PublishInventory();
    void PlaceBarrel();
    void Suck(f32 dt);

    qCTVector<qCTkEntityCpntAspirable*> m_vpInventory;
    qCTVector<qCTkEntityCpntAspirable*> m_vpCandidates;
    qCTkEntityCpntTargetable* m_pTargetCandidate = nullptr;
    qIEntityCpnt* m_pHoldingCpnt = nullptr;
    qIEntityCpnt* m_pCatchCpnt = nullptr;
    qIEntityCpnt* m_pThrowCpnt = nullptr;
    qCVec3 m_v3TargetPoint{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3BarrelPosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3BarrelDirection{0.0f, 0.0f, 1.0f};
    f32 m_fSuction = 0.0f;
    f32 m_fThrowReferenceTime = 0.0f;
    bool m_bHolding = false;
    qIEntityCpnt* m_pTargetFoundCpnt = nullptr;
    qCEntityValueListeners m_avListeners[9];
    qCEntity* m_pBoundEntity = nullptr;
    i32 m_iCaught = 0;
    bool m_bBarrelSet = false;
    qCEntityCpntValuePickerRt m_oCapacity;
    qCEntityCpntValuePickerRt m_oThrowMultiplier;
    char m_acCounterText[16] = "";
    bool m_bCounterAlert = false;
};
