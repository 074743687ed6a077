// The player's ground pound: pressed high enough in the air with enough energy, it hangs a moment,
// dives to the ground under its own gravity, makes an impact (components on, the impact position
// published) and, with a jump pressed around the impact, bounces up to a given height. Its
// parameters are mostly value pickers, so level data can drive them from other components.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntValuePicker.h"

class qCInputKeyAction;
class qCTkEntityCpntAbilitiesManager;
class qCTkEntityCpntCharacterController;
class qCTkEntityCpntCharacterPhysic;

class qCTkEntityCpntEnhancedStateSplashJumpSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateSplashJumpSettings, 0x13B387D5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;

    qCTkEntityCpntEnhancedStateSplashJumpSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    f32 m_fMinHeight = 1.5f;
    f32 m_fImpactDuration = 0.2f;
    qCEntityCpntPicker m_oAbilitiesManagerPicker;
    qCEntityCpntValuePicker m_oPreDiveDelayValuePicker;
    qCEntityCpntValuePicker m_oDiveGravityValuePicker;
    u32 m_uVariant = 0;
    u32 m_uEnergyCharge = 50;
    qCEntityCpntPicker m_oPreDiveCpntPicker;
    qCEntityCpntPicker m_oDiveCpntPicker;
    qCEntityCpntPicker m_oImpactCpntPicker;
    qCEntityCpntPicker m_oImpactStartCpntPicker;
    qCEntityCpntPicker m_oBounceCpntPicker;
    qCEntityCpntValuePicker m_oBounceEnabledValuePicker;
    qCEntityCpntValuePicker m_oBounceHeightValuePicker;
    qCEntityCpntValuePicker m_oBounceGravityValuePicker;
    qCEntityCpntValuePicker m_oPostImpactWindowValuePicker;
    qCEntityCpntValuePicker m_oPreImpactWindowValuePicker;
    qCEntityCpntValuePicker m_oBounceApexHoldValuePicker;
};

class qCTkEntityCpntEnhancedStateSplashJump : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateSplashJump, 0x13B387D6u)

public:
    static constexpr u32 kImpactValueId = 356536164u;
    static constexpr u32 kComboAchievement = 26;
    // A dive that finds no ground ends after this long.
    static constexpr f32 kDiveBudget = 2.0f;
    // Sub-steps of the bounce.
    static constexpr f32 kSubStep = 1.0f / 60.0f;

    qCTkEntityCpntEnhancedStateSplashJump() = default;
    qCTkEntityCpntEnhancedStateSplashJump(const qCTkEntityCpntEnhancedStateSplashJump& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;
    // The entry condition, a press, the charge of energy, and in the air above the least height.
    bool CanEnter() const override;
    // The settings' re-entry, or a bounce started (a bounce may chain into a new splash jump).
    bool CanReenter() const override;
    // While bouncing the fly, sprint and splash jump states always may; else the allowed mask.
    bool CanTransitionTo(const qCEntityCpntEnhancedState* other) const override;

    // The actions when the scene has no input context of the game (tests, tools).
    void SetActions(const qCInputKeyAction* splashJump, const qCInputKeyAction* jump)
    {
        m_pSplashJumpAction = splashJump;
        m_pJumpAction = jump;
    }
    const qCTkEntityCpntEnhancedStateSplashJumpSettings* GetSplashJumpSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateSplashJumpSettings*>(m_pSettings);
    }
    bool IsImpactPending() const { return m_bImpactPending; }
    bool IsBouncing() const { return m_bBouncing; }
    // The entity's first character physic, whose ground contact ends the dive.
    const qCTkEntityCpntCharacterPhysic* GetPhysic() const { return m_pPhysic; }
    bool IsBounceRequested() const { return m_bBounceRequested; }
    // The controller's end request, counted.
    void EndJump() { ++m_uEndJumpCount; }

    u32 m_uEndJumpCount = 0;

private:
    void Publish(const qCVec3& position);
    void StartImpact(f32 t);
    // The bounce's rise and apex hold: 1 once it has ended.
    i32 Bounce(f32 dt);
    f32 DefaultGravity() const;

    const qCInputKeyAction* m_pSplashJumpAction = nullptr;
    const qCInputKeyAction* m_pJumpAction = nullptr;
    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    qCTkEntityCpntCharacterController* m_pController = nullptr;
    qCTkEntityCpntAbilitiesManager* m_pManager = nullptr;
    qCEntityCpntValuePickerRt m_oPreDiveDelay;
    qCEntityCpntValuePickerRt m_oDiveGravity;
    qCEntityCpntValuePickerRt m_oBounceEnabled;
    qCEntityCpntValuePickerRt m_oBounceHeight;
    qCEntityCpntValuePickerRt m_oBounceGravity;
    qCEntityCpntValuePickerRt m_oPostImpactWindow;
    qCEntityCpntValuePickerRt m_oPreImpactWindow;
    qCEntityCpntValuePickerRt m_oBounceApexHold;
    qIEntityCpnt* m_pPreDiveCpnt = nullptr;
    qIEntityCpnt* m_pDiveCpnt = nullptr;
    qIEntityCpnt* m_pImpactCpnt = nullptr;
    qIEntityCpnt* m_pImpactStartCpnt = nullptr;
    qIEntityCpnt* m_pBounceCpnt = nullptr;
    f32 m_fImpactTimer = 0.0f;
    f32 m_fHangTimer = 0.0f;
    f32 m_fDiveBudget = 0.0f;
    bool m_bImpactPending = false;
    bool m_bBouncing = false;
    f32 m_fBounceSpeed = 0.0f;
    f32 m_fTimeToApex = 0.0f;
    bool m_bApexHold = false;
    f32 m_fApexHoldTimer = 0.0f;
    bool m_bBounceRequested = false;
    bool m_bReentryAllowed = false;
    f32 m_fLastJumpPressTime = -3.4028235e38f;
    qCEntityValueListeners m_vImpactListeners;
};
