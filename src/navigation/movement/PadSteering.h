// Pad steering: turns a pad direction (world-space, horizontal, its length the stick deflection)
// into a steering vector, the desired velocity minus the entity's velocity relative to the speed;
// the deflection picks the speed between a slow and a fast one. It does not move the entity.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityValue.h"

class qCEntityCpntPadSteeringSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntPadSteeringSettings, 0x0F9F74C2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    // Slow speed and pad input from minor 3, the fast speed always, a dropped bool in minor 2, then
    // the three floats from minor 3.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTEntityCpntValuePicker<qCVec3> m_oPadInput{this, qCVec3(0.0f, 0.0f, 0.0f)};
    qCTEntityCpntValuePicker<f32> m_oSlowSpeed{this, 2.0f};
    qCTEntityCpntValuePicker<f32> m_oFastSpeed{this, 5.0f};
    // Stored, unused.
    f32 m_fReserved = 0.5f;
    // Deflections at or below it take the slow speed, at or above the full zone the fast one.
    f32 m_fDeadZone = 0.3f;
    f32 m_fFullZone = 0.9f;
};

class qCEntityCpntPadSteering : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntPadSteering, 0x0F9F74BFu)

public:
    static constexpr i32 kStepPriority = 1000;
    static constexpr u32 kSteeringValueId = 0x0FD285A4u;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // Nothing is published either way: listeners keep the last steering.
    void OnActivate() override;
    void OnDeactivate() override;

    // The speed the deflection of pad asks for.
    f32 ComputeSpeed(const qCVec3& pad, f32 slow, f32 fast) const;
    // Desired velocity along pad at speed, minus velocity, over the speed; y is 0.
    static qCVec3 ComputeSteering(const qCVec3& pad, f32 speed, const qCVec3& velocity);
    const qCVec3& GetSteering() const { return m_v3Steering; }

    qCEntityCpntValuePickerRt m_oPadInputRt;
    qCEntityCpntValuePickerRt m_oSlowSpeedRt;
    qCEntityCpntValuePickerRt m_oFastSpeedRt;
    qCVec3 m_v3Steering{0.0f, 0.0f, 0.0f};
    qCEntityValueListeners m_vpSteeringListeners;

private:
    const qCEntityCpntPadSteeringSettings* Settings() const
    {
        return static_cast<const qCEntityCpntPadSteeringSettings*>(m_pSettings);
    }
};
