// The bumper's throw: the free bump rises from where the character stands with a horizontal
// velocity to an apex height and ends there (the fall is the other states'); the targeted bump
// places the character on a launch point and flies the parabola to a landing point in a fixed
// time. Nearly every parameter is a value picker, so a bumper feeds its own through entity values.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntValuePicker.h"

class qCEntityCpntEnhancedStateMachine;
class qCEntityCpntLookAt;
class qCEntityCpntSimpleMove;
class qCTkEntityCpntCharacterPhysic;
class qCTkWorldStateSceneContext;

class qCTkEntityCpntEnhancedStateBumpSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateBumpSettings, 0x13B77836u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 11;

    qCTkEntityCpntEnhancedStateBumpSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oCharacterPhysicPicker;
    qCEntityCpntPicker m_oSimpleMovePicker;
    qCEntityCpntPicker m_oLookAtPicker;
    qCEntityCpntValuePicker m_oGravityValue;
    qCEntityCpntValuePicker m_oOriginValue;
    qCEntityCpntValuePicker m_oTargetedValue;
    qCEntityCpntValuePicker m_oSkipBumperCameraValue;
    qCEntityCpntValuePicker m_oDisplacementValue;
    qCEntityCpntValuePicker m_oDurationValue;
    qCEntityCpntPicker m_oStateMachinePicker;
    i32 m_iTargetedStateIndex = 0;
    qCEntityCpntValuePicker m_oApexHeightValue;
    qCEntityCpntValuePicker m_oHorizontalVelocityValue;
    f32 m_fHoldTime = 0.0f;
};

class qCTkEntityCpntEnhancedStateBump : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateBump, 0x13B77840u)

public:
    // Sub-steps of the free flight.
    static constexpr f32 kSubStep = 0.016666668f;
    // Updates during which the ground under the launch point is not a contact.
    static constexpr u32 kGroundBlindUpdates = 3;

    qCTkEntityCpntEnhancedStateBump() = default;
    qCTkEntityCpntEnhancedStateBump(const qCTkEntityCpntEnhancedStateBump&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The base's, then every vector, time and count back to zero.
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;

    const qCTkEntityCpntEnhancedStateBumpSettings* GetBumpSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateBumpSettings*>(m_pSettings);
    }
    bool IsTargeted() const { return m_oTargeted.GetValue().GetBool(); }
    bool SkipsBumperCamera() const { return m_oSkipCamera.GetValue().GetBool(); }
    // The world state whose level the bump reads (the scene's, when it has one).
    void SetWorldState(const qCTkWorldStateSceneContext* worldState) { m_pWorldState = worldState; }
    const qCVec3& GetLaunchVelocity() const { return m_v3LaunchVelocity; }
    const qCVec3& GetVelocity() const { return m_v3Velocity; }
    f32 GetFlightDuration() const { return m_fFlightDuration; }
    bool IsHolding() const { return m_bHold; }

private:
    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    qCEntityCpntSimpleMove* m_pSimpleMove = nullptr;
    qCEntityCpntLookAt* m_pLookAt = nullptr;
    qCEntityCpntValuePickerRt m_oGravity;
    qCEntityCpntValuePickerRt m_oOrigin;
    qCEntityCpntValuePickerRt m_oTargeted;
    qCEntityCpntValuePickerRt m_oSkipCamera;
    qCEntityCpntValuePickerRt m_oDisplacement;
    qCEntityCpntValuePickerRt m_oDuration;
    qCEntityCpntEnhancedStateMachine* m_pStateMachine = nullptr;
    qCEntityCpntValuePickerRt m_oApexHeight;
    qCEntityCpntValuePickerRt m_oHorizontalVelocity;
    qCVec3 m_v3LaunchVelocity{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3StartPosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    f32 m_fFlightDuration = 0.0f;
    qCVec3 m_v3Acceleration{0.0f, 0.0f, 0.0f};
    f32 m_fStartTime = 0.0f;
    f32 m_fElapsed = 0.0f;
    bool m_bHold = false;
    f32 m_fHoldTimeLeft = 0.0f;
    u32 m_uUpdateCount = 0;
    const qCTkWorldStateSceneContext* m_pWorldState = nullptr;
};
