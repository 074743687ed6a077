// The spin bump: a vertical rise to a fixed height above a picked reference height. Spin bumps in
// a row without touching the ground climb to the second, then the third height. The state only
// rises; it ends at the apex or against a flat ceiling and leaves the fall to the other states.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntValuePicker.h"

class qCTkEntityCpntCharacterPhysic;

class qCTkEntityCpntEnhancedStateSpinBumpSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateSpinBumpSettings, 0x13B9CBBAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntEnhancedStateSpinBumpSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oCharacterPhysicPicker;
    f32 m_fGravity = -9.81f;
    f32 m_fFirstHeight = 2.0f;
    f32 m_fSecondHeight = 4.0f;
    f32 m_fThirdHeight = 6.0f;
    qCEntityCpntValuePicker m_oReferenceValue;
};

class qCTkEntityCpntEnhancedStateSpinBump : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateSpinBump, 0x13B9CBC0u)

public:
    static constexpr u32 kHeightCount = 3;
    // Sub-steps of the rise.
    static constexpr f32 kSubStep = 1.0f / 60.0f;

    qCTkEntityCpntEnhancedStateSpinBump() = default;
    qCTkEntityCpntEnhancedStateSpinBump(const qCTkEntityCpntEnhancedStateSpinBump&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The chain starts over; the launch speeds keep their values.
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;

    const qCTkEntityCpntEnhancedStateSpinBumpSettings* GetSpinBumpSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateSpinBumpSettings*>(m_pSettings);
    }
    // The index of the height the next spin bump uses.
    u32 GetChainCount() const { return m_uChainCount; }
    f32 GetLaunchSpeed(u32 index) const { return m_afLaunchSpeeds[index]; }
    f32 GetStartHeight() const { return m_fStartHeight; }

private:
    f32 Now() const;

    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    u32 m_uChainCount = 0;
    f32 m_afLaunchSpeeds[kHeightCount] = {0.0f, 0.0f, 0.0f};
    f32 m_fChainStartTime = 0.0f;
    qCEntityCpntValuePickerRt m_oReference;
    f32 m_fStartHeight = 0.0f;
};
