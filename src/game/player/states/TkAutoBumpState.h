// The player thrown by a level object: a parabola from where the character stands to a picked
// target point, arriving after a fixed time, with the physic's gravity and steps off. Level
// mechanics read the state's activity to know the player is being thrown.
#pragma once

#include "entity/EntityCpntEnhancedState.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/Vector.h"

class qCTkEntityCpntCharacterPhysic;

class qCTkEntityCpntEnhancedStateAutoBumpSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateAutoBumpSettings, 0x141CDFA5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntEnhancedStateAutoBumpSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oCharacterPhysicPicker;
    f32 m_fDuration = 0.1f;
    f32 m_fGravity = -2.0f;
    qCEntityCpntValuePicker m_oTargetValue;
};

class qCTkEntityCpntEnhancedStateAutoBump : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateAutoBump, 0x141CDF9Eu)

public:
    // The gravity the throw uses at most: it must pull down.
    static constexpr f32 kLeastPull = -0.1f;
    static constexpr f32 kTimeTolerance = 1e-4f;

    qCTkEntityCpntEnhancedStateAutoBump() = default;
    qCTkEntityCpntEnhancedStateAutoBump(const qCTkEntityCpntEnhancedStateAutoBump&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Moves along the parabola by its exact change over the frame (so every frame rate reaches the
    // target at the flight time); ends once the flight time is reached or on a flat ceiling.
    i32 UpdateState(const qSTime& time) override;

    const qCTkEntityCpntEnhancedStateAutoBumpSettings* GetAutoBumpSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateAutoBumpSettings*>(m_pSettings);
    }
    const qCVec3& GetVelocity() const { return m_v3Velocity; }
    const qCVec3& GetAcceleration() const { return m_v3Acceleration; }
    f32 GetFlightTime() const { return m_fFlightTime; }

private:
    qCVec3 Offset(f32 t) const { return m_v3Velocity * t + m_v3Acceleration * (0.5f * t * t); }

    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    qCEntityCpntValuePickerRt m_oTarget;
    f32 m_fStartTime = 0.0f;
    f32 m_fFlightTime = 0.0f;
    qCVec3 m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);
    qCVec3 m_v3Acceleration = qCVec3(0.0f, 0.0f, 0.0f);
};
