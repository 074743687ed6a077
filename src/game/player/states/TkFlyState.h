// The player's glide: started in the air with the fly action and a charge of energy, it carries
// the character forward at a fixed speed while the button is held, sinking under a weak gravity
// down to a floor speed, turning towards the movement input at a limited rate and banking the
// visible character into the turn. Energy drains while gliding; ground, release, an empty pool or
// a wall end it. Glides per airborne phase are counted in the abilities manager.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/Quaternion.h"

class qCInputKeyAction;
class qCTkEntityCpntAbilitiesManager;
class qCTkEntityCpntCharacterController;
class qCTkEntityCpntCharacterPhysic;

class qCTkEntityCpntEnhancedStateFlySettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateFlySettings, 0x13A51362u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 19;

    qCTkEntityCpntEnhancedStateFlySettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    f32 m_fGlideGravity = -9.81f;
    qCEntityCpntValuePicker m_oFirstFlightSpeedValuePicker;
    f32 m_fLowestGlideSpeed = -1.0f;
    qCEntityCpntValuePicker m_oMoveInputValuePicker;
    f32 m_fMaxBankAngle = 0.3926991f;
    f32 m_fOrientationFollowRate = 5.0f;
    f32 m_fForwardSpeed = 10.0f;
    qCVec3 m_v3FlyAxis{0.0f, 1.0f, 0.0f};
    bool m_bStopOnWall = false;
    qCEntityCpntPicker m_oAbilitiesManagerPicker;
    u32 m_uEnergyCharge = 10;
    u32 m_uEnergyDrainPerSecond = 2;
    f32 m_fMinHeight = 2.0f;
    qCEntityCpntPicker m_oLowEnergyCpntPicker;
    qCEntityCpntValuePicker m_oMaxFlightsValuePicker;
    qCEntityCpntValuePicker m_oMaxTurnRateValuePicker;
    qCEntityCpntValuePicker m_oTurnAccelerationValuePicker;
    qCEntityCpntValuePicker m_oMaxSteerAngleValuePicker;
};

class qCTkEntityCpntEnhancedStateFly : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateFly, 0x13A51363u)

public:
    static constexpr u32 kGlideCountValueId = 346880855u;
    static constexpr u32 kGlideDurationAchievement = 24;
    static constexpr f32 kAchievementDuration = 10.0f;

    qCTkEntityCpntEnhancedStateFly() = default;
    qCTkEntityCpntEnhancedStateFly(const qCTkEntityCpntEnhancedStateFly& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;
    // While the settings' debug drawing is on: 2 m segments from the entity along the travel
    // direction (red), against it (green) and along the heading (blue).
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // Publishes the glide count (reset first under a bump), then: the entry condition, a press,
    // the charge of energy, the least height and the glides allowed.
    bool CanEnter() const override;

    // The "Player Fly" action when the scene has no input context of the game (tests, tools).
    void SetFlyAction(const qCInputKeyAction* action) { m_pFlyAction = action; }
    const qCTkEntityCpntEnhancedStateFlySettings* GetFlySettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateFlySettings*>(m_pSettings);
    }
    f32 GetVerticalSpeed() const { return m_fVerticalSpeed; }
    f32 GetTurnRate() const { return m_fTurnRate; }
    f32 GetGlideDuration() const { return m_fGlideDuration; }
    const qCQuaternion& GetHeading() const { return m_qHeading; }
    const qCQuaternion& GetVisualOrientation() const { return m_qVisual; }
    bool IsFirstGlide() const { return m_bFirstGlide; }
    // The energy drained per second of glide: the settings' figure from binding on; a wind push
    // scales it while it blows.
    f32 GetDrainRate() const { return m_fDrainPerSecond; }
    void SetDrainRate(f32 rate) { m_fDrainPerSecond = rate; }
    void ResetDrainRate();

private:
    void PublishCount() const;
    // The fly axis, normalised when it can be, turned by the visual orientation.
    qCVec3 TravelDirection() const;

    const qCInputKeyAction* m_pFlyAction = nullptr;
    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    qCTkEntityCpntCharacterController* m_pController = nullptr;
    qCTkEntityCpntAbilitiesManager* m_pManager = nullptr;
    qIEntityCpnt* m_pLowEnergyCpnt = nullptr;
    qCEntityCpntValuePickerRt m_oFirstFlightSpeed;
    qCEntityCpntValuePickerRt m_oMoveInput;
    qCEntityCpntValuePickerRt m_oMaxFlights;
    qCEntityCpntValuePickerRt m_oMaxTurnRate;
    qCEntityCpntValuePickerRt m_oTurnAcceleration;
    qCEntityCpntValuePickerRt m_oMaxSteerAngle;
    f32 m_fGlideStartTime = 0.0f;
    f32 m_fGlideDuration = 0.0f;
    f32 m_fVerticalSpeed = 0.0f;
    f32 m_fTurnRate = 0.0f;
    f32 m_fDrainPerSecond = 0.0f;
    bool m_bFirstGlide = false;
    bool m_bLowEnergy = false;
    qCQuaternion m_qHeading{0.0f, 0.0f, 0.0f, 1.0f};
    qCQuaternion m_qVisual{0.0f, 0.0f, 0.0f, 1.0f};
    mutable qCEntityValueListeners m_vCountListeners;
};
