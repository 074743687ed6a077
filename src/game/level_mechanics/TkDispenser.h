// The dispenser: keeps up to a maximum number of entities in play through an entity spawner
// component of its entity, one spawn per delay while fewer exist, and restarts the delay when one
// goes away. It follows what its spawner component spawns and the current entity of an optional
// spawner object.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntitySpawnerGo.h"
#include "meta/GoPtr.h"

#include <vector>

class qCEntityCpntEntitySpawner;

// Shared by the component and its pickers: the settings hold the authored values, and the
// component binds its own runtime pickers to them in ResolveLinks.
class qCTkEntityCpntDispenserSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntDispenserSettings, 0x1556D201u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntDispenserSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override { m_oSpawnerGo._Reresolve(); }
    void UnloadResources() override;

    // Optional; without it only entities from the spawner component are counted.
    qCTGoPtr<qCEntitySpawnerGo> m_oSpawnerGo{this, 3};
    // Required in practice: if it picks no spawner component, the dispenser deactivates itself on
    // activation.
    qCEntityCpntPicker m_oSpawnerCpnt{this};
    qCEntityCpntValuePicker m_oDelay;
    qCEntityCpntValuePicker m_oMaxCount;
    // When true, the followed entities stay in the list after the persistent data is unbound.
    qCEntityCpntValuePicker m_oKeepOnUnbind;
};

// Registered for post-update only while there is a place to fill, so a full dispenser costs
// nothing per frame.
class qCTkEntityCpntDispenser : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntDispenser, 0x1556D202u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;

    qCTkEntityCpntDispenser() = default;
    qCTkEntityCpntDispenser(const qCTkEntityCpntDispenser& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    void OnSpawnerCpntSpawned(qCEntity* entity);
    void OnSpawnerGoSpawned(qCEntitySpawnerGo* spawner);
    void OnDispensedEntityGone(qCEntity* entity);

    const std::vector<qCEntity*>& GetDispensed() const { return m_vpDispensed; }
    f32 GetTimer() const { return m_fTimer; }
    bool IsRegistered() const { return IsPhaseRegistered(EntityPhase_PostUpdate); }

private:
    const qCTkEntityCpntDispenserSettings* GetDispenserSettings() const
    {
        return static_cast<const qCTkEntityCpntDispenserSettings*>(m_pSettings);
    }
    f32 Delay() const { return m_oDelay.GetValue().GetFloat(); }
    i32 MaxCount() const { return m_oMaxCount.GetValue().GetInt(); }
    // The size is compared as signed: a maximum of -1 gives 0 < -1, false, where an unsigned
    // comparison would let spawns run on. A maximum of 0 also dispenses nothing.
    bool BelowMax() const { return i32(m_vpDispensed.size()) < MaxCount(); }
    void AddDispensedEntity(qCEntity* entity);
    void RemoveDispensedEntity(qCEntity* entity);
    void RemoveAllDispensed();
    void Register();
    void Unregister();
    qCEntitySpawnerGo* SpawnerGo() const;

    // Null until ResolveLinks finds one and again after UnresolveLinks.
    qCEntityCpntEntitySpawner* m_pSpawnerCpnt = nullptr;
    qCEntityCpntValuePickerRt m_oDelay;
    qCEntityCpntValuePickerRt m_oMaxCount;
    qCEntityCpntValuePickerRt m_oKeepOnUnbind;
    // Not owned. Each entry has a despawn listener connected to this component, so adding and
    // removing must go through the helper methods.
    std::vector<qCEntity*> m_vpDispensed;
    // True from construction until the first binding, which keeps losses in that time from being
    // replaced.
    bool m_bUnbound = true;
    // Seconds left until the next spawn attempt; it counts down only in PostUpdate, so it stands
    // still while unregistered.
    f32 m_fTimer = 0.0f;
};
