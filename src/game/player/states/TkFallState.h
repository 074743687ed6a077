// The player's fall: runs while the character is airborne without another airborne state and then
// handles the landing. It never moves the character (the physic keeps its gravity on); it keeps the
// highest point reached and on touching the ground chooses a hard landing (a fixed stop few states
// may cut), an ordinary one (cut short by a movement input) or none for a short drop.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntValuePicker.h"

class qCTkEntityCpntCharacterPhysic;

class qCTkEntityCpntEnhancedStateFallSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateFallSettings, 0x132FA8A7u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 7;

    qCTkEntityCpntEnhancedStateFallSettings();

    bool Serialize(qISerializer& s) override;
    // Older data named these settings without the game's prefix.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    bool m_bHardLanding = false;
    f32 m_fHardLandingHeight = 3.5f;
    f32 m_fHardLandingDuration = 0.5f;
    f32 m_fHardLandingMinInterruptTime = 0.2f;
    qCEntityCpntPicker m_oHardLandingCpntPicker;
    qCEntityCpntPicker m_oLandingCpntPicker;
    f32 m_fLandingDuration = 1.6f;
    f32 m_fBigLandingHeight = 1.0f;
    qCEntityCpntPicker m_oBigLandingCpntPicker;
    f32 m_fLandingHeight = 1.0f;
    qCEntityCpntPicker m_oCharacterPhysicPicker;
    qCEntityCpntValuePicker m_oMoveInputValuePicker;
};

class qCTkEntityCpntEnhancedStateFall : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateFall, 0x132FA8A8u)

public:
    qCTkEntityCpntEnhancedStateFall() = default;
    qCTkEntityCpntEnhancedStateFall(const qCTkEntityCpntEnhancedStateFall&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    i32 UpdateState(const qSTime& time) override;
    // The entry condition, a physic, and no ground under it.
    bool CanEnter() const override;
    // The mask's bit; during a hard landing also its least time, and never the state at index 0.
    bool CanTransitionTo(const qCEntityCpntEnhancedState* other) const override;

    const qCTkEntityCpntEnhancedStateFallSettings* GetFallSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateFallSettings*>(m_pSettings);
    }
    f32 GetHighestHeight() const { return m_fHighestHeight; }
    f32 GetLandingTimer() const { return m_fLandingTimer; }
    bool IsHardLandingInProgress() const { return m_bHardLandingInProgress; }

    // Set on the first grounded step of a landing; the animator plays its landing and clears them.
    bool m_bHardLandingStarted = false;
    bool m_bLandingStarted = false;

private:
    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    qIEntityCpnt* m_pHardLandingCpnt = nullptr;
    qIEntityCpnt* m_pLandingCpnt = nullptr;
    qIEntityCpnt* m_pBigLandingCpnt = nullptr;
    qCEntityCpntValuePickerRt m_oMoveInput;
    f32 m_fLandingTimer = 0.0f;
    f32 m_fHighestHeight = 0.0f;
    bool m_bHardLandingInProgress = false;
};
