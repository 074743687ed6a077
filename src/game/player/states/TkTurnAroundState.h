// The player turning on the spot: entered when the wanted move points nearly backwards while the
// character runs on walkable ground; after a start delay and a braking pause it turns the entity
// about the up axis by the whole angle, along a curve, and ends.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/ControlPoint.h"
#include "maths/Quaternion.h"

class qCTkEntityCpntCharacterController;

class qCTkEntityCpntEnhancedStateTurnAroundSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateTurnAroundSettings, 0x1441E452u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 8;

    qCTkEntityCpntEnhancedStateTurnAroundSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntValuePicker m_oDirectionValuePicker;
    f32 m_fBrakeDuration = 0.3f;
    f32 m_fTurnDuration = 0.3f;
    qCEntityCpntValuePicker m_oSpeedValuePicker;
    f32 m_fMinSpeed = 2.0f;
    f32 m_fStartDelay = 0.1f;
    f32 m_fSecondDelay = 0.1f;
    f32 m_fMinDirectionLength = 0.9f;
    qCControlPointCurve m_oTurnCurve;
    f32 m_fMinAngle = 150.0f;
};

class qCTkEntityCpntEnhancedStateTurnAround : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateTurnAround, 0x1441E4E8u)

public:
    qCTkEntityCpntEnhancedStateTurnAround() = default;
    qCTkEntityCpntEnhancedStateTurnAround(const qCTkEntityCpntEnhancedStateTurnAround& other)
        : qCEntityCpntEnhancedState(other)
    {
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    i32 UpdateState(const qSTime& time) override;
    // The entry condition, walkable ground, a long enough wanted direction at least the least
    // angle from the facing, and the least speed.
    bool CanEnter() const override;

    // yaw(to) - yaw(from) wrapped into [-pi, pi).
    static f32 YawDifference(const qCVec3& from, const qCVec3& to);
    i32 GetPhase() const { return m_iPhase; }
    f32 GetTurnAngle() const { return m_fTurnAngle; }

private:
    const qCTkEntityCpntEnhancedStateTurnAroundSettings* GetTurnSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateTurnAroundSettings*>(m_pSettings);
    }

    qCEntityCpntValuePickerRt m_oDirection;
    qCEntityCpntValuePickerRt m_oSpeed;
    f32 m_fPhaseTime = 0.0f;
    i32 m_iPhase = 0;
    qCQuaternion m_qStartRotation{0.0f, 0.0f, 0.0f, 1.0f};
    qCTkEntityCpntCharacterController* m_pController = nullptr;
    // Set by the last passing entry test.
    mutable f32 m_fTurnAngle = 0.0f;
};
