// The player's reload: once the abilities' energy has run out it becomes current, counts its
// duration down (held while the manager forbids reloading, as while sprinting), publishes its
// progress for the HUD gauges and the animator, raises "Tiklinizer Reload" while it runs, and at
// the end refills the energy.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntValuePicker.h"

class qCTkEntityCpntAbilitiesManager;

class qCTkEntityCpntEnhancedStateReloadSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateReloadSettings, 0x13C0B50Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntEnhancedStateReloadSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oAbilitiesManagerPicker{this};
    f32 m_fAnimFactor = 1.0f;
    qCEntityCpntValuePicker m_oDurationValuePicker;
};

class qCTkEntityCpntEnhancedStateReload : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateReload, 0x13C0B513u)

public:
    static constexpr u32 kProgressValueId = 0x1472CC3Cu;
    static constexpr u32 kScaledProgressValueId = 0x14AC6DE6u;
    // The scene's global "Tiklinizer Reload".
    static constexpr i32 kGlobalReloadValueId = 0x15590CEE;

    qCTkEntityCpntEnhancedStateReload() = default;
    qCTkEntityCpntEnhancedStateReload(const qCTkEntityCpntEnhancedStateReload& other)
        : qCEntityCpntEnhancedState(other)
    {
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;
    // The entry condition and no energy left.
    bool CanEnter() const override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    const qCTkEntityCpntEnhancedStateReloadSettings* GetReloadSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateReloadSettings*>(m_pSettings);
    }
    f32 GetDuration() const { return m_oDuration.GetValue().GetFloat(); }
    f32 GetRemaining() const { return m_fRemaining; }

private:
    void PublishProgress();
    void SetGlobalReload(bool on);

    qCTkEntityCpntAbilitiesManager* m_pManager = nullptr;
    f32 m_fRemaining = 0.0f;
    qCEntityValueListeners m_vProgressListeners;
    qCEntityValueListeners m_vScaledProgressListeners;
    qCEntityCpntValuePickerRt m_oDuration;
};
