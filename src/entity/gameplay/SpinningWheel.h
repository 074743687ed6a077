// The spinning wheel controller: drives one published angle. While a picked boolean is true the
// angle spins, accelerating toward a signed target speed; when it turns false the wheel slows down
// onto the next notch of an angular grid ahead in the spin direction and activates a picked
// component once stopped.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"

class qCEntityCpntSpinningWheelControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntSpinningWheelControllerSettings, 0x13827E7Fu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // Positional: the stop range from minor 1, the notch angle from minor 2.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Radians, radians per second, radians per second squared.
    qCTEntityCpntValuePicker<f32> m_oReferenceAnglePicker{this, 0.0f};
    qCTEntityCpntValuePicker<f32> m_oSpinSpeedPicker{this, 1.5707964f};
    qCTEntityCpntValuePicker<f32> m_oAccelerationPicker{this, 1.5707964f};
    qCTEntityCpntValuePicker<f32> m_oStopRangePicker{this, 1.5707964f};
    // 0 or less: stop at the reference angle.
    f32 m_fNotchAngle = 0.0f;
    qCTEntityCpntValuePicker<f32> m_oStopSpeedPicker{this, 0.0f};
    qCTEntityCpntValuePicker<bool> m_oSpinningPicker{this, false};
    qCEntityCpntPicker m_oOnStopCpntPicker{this};
};

class qCEntityCpntSpinningWheelController : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntSpinningWheelController, 0x1382ACA3u)

public:
    static constexpr u32 kAngleValueId = 0x0FD2825Au;
    static constexpr u32 kSpeedValueId = 0x0FD2825Bu;
    static constexpr i32 kStepPriority = 1000;

    qCEntityCpntSpinningWheelController() = default;
    qCEntityCpntSpinningWheelController(const qCEntityCpntSpinningWheelController&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    // Into [-pi, pi).
    static f32 WrapAngle(f32 angle);

    f32 GetAngle() const { return m_fAngle; }
    f32 GetSpeed() const { return m_fSpeed; }
    f32 GetStopAngle() const { return m_fStopAngle; }

private:
    const qCEntityCpntSpinningWheelControllerSettings* GetWheelSettings() const
    {
        return static_cast<const qCEntityCpntSpinningWheelControllerSettings*>(m_pSettings);
    }
    void _OnSpinningChanged(const qCEntityValueUnion& value);
    void Publish();
    void JoinStep();
    // Toward target by one acceleration step (a step of 0 reaches it at once).
    static f32 Accelerate(f32 speed, f32 target, f32 step);

    qCEntityCpntValuePickerRt m_oReferenceAngle;
    qCEntityCpntValuePickerRt m_oSpinSpeed;
    qCEntityCpntValuePickerRt m_oAcceleration;
    qCEntityCpntValuePickerRt m_oStopRange;
    qCEntityCpntValuePickerRt m_oStopSpeed;
    qCEntityCpntValuePickerRt m_oSpinning;
    qIEntityCpnt* m_pOnStopCpnt = nullptr;
    f32 m_fStopStartAngle = 0.0f;
    f32 m_fStopPeakSpeed = 0.0f;
    f32 m_fStopAngle = 0.0f;
    f32 m_fAngle = 0.0f;
    f32 m_fSpeed = 0.0f;
    qCEntityValueListeners m_vAngleListeners;
    qCEntityValueListeners m_vSpeedListeners;
};
