// The simple move component: every step it turns its heading toward a picked input direction at a
// bounded turn rate, drives its speed toward a target speed given by the input's length at a
// bounded acceleration, and moves its entity directly (not through the velocity holder) by speed
// x heading x time. It publishes its speed, heading, target speed and normalised input.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/Vector.h"

class qCEntityCpntSimpleMoveSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntSimpleMoveSettings, 0x132635ADu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    qCEntityCpntSimpleMoveSettings() = default;

    // Positional, with two retired members after the turn speed (written as defaults) and a
    // retired flag from minor 2; the initial speed from minor 1, then one picker per minor from 3.
    bool Serialize(qISerializer& s) override;
    // Older data named these settings after the basic move.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Its length (at most 1 counts) is the input strength.
    qCTEntityCpntValuePicker<qCVec3> m_oInputPicker{this, qCVec3(0.0f, 0.0f, 0.0f)};
    qCTEntityCpntValuePicker<f32> m_oMinSpeedPicker{this, 1.0f};
    qCTEntityCpntValuePicker<f32> m_oMaxSpeedPicker{this, 1.0f};
    // Largest speed change per second; largest heading change in radians per second.
    qCTEntityCpntValuePicker<f32> m_oAccelerationPicker{this, 1.0f};
    qCTEntityCpntValuePicker<f32> m_oTurnSpeedPicker{this, 1.0f};
    qCTEntityCpntValuePicker<f32> m_oInitialSpeedPicker{this, 0.0f};
    qCTEntityCpntValuePicker<bool> m_oSpeedFromInputPicker{this, false};
    // False: the speed stays at least the minimum speed.
    qCTEntityCpntValuePicker<bool> m_oCanStopPicker{this, true};
    // Factor of the displacement and of the published speeds.
    qCTEntityCpntValuePicker<f32> m_oSpeedScalePicker{this, 1.0f};
    // At activation, the heading from the input instead of the entity's forward axis.
    qCTEntityCpntValuePicker<bool> m_oFaceInputPicker{this, false};
};

class qCEntityCpntSimpleMove : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntSimpleMove, 0x132635AEu)

public:
    static constexpr i32 kStepPriority = 700;
    static constexpr u32 kSpeedValueId = 0x132635ABu;
    static constexpr u32 kHeadingValueId = 0x132635ACu;
    static constexpr u32 kTargetSpeedValueId = 0x13276F4Eu;
    static constexpr u32 kInputValueId = 0x13276F4Fu;

    qCEntityCpntSimpleMove() = default;
    qCEntityCpntSimpleMove(const qCEntityCpntSimpleMove&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The target speed of an input: 0 for exactly none, else between the minimum and maximum
    // speeds by min(1, |input|).
    f32 GetTargetSpeed(const qCVec3& input) const;
    // The current scalar speed times the current speed-scale value.
    f32 GetSpeed() const;
    f32 GetRawSpeed() const { return m_fSpeed; }
    const qCVec3& GetHeading() const { return m_v3Heading; }
    // The normalised input of the last step; zero without input.
    const qCVec3& GetLastInput() const { return m_v3LastInput; }
    void SetSpeed(f32 speed) { m_fSpeed = speed; }
    void SetLastInput(const qCVec3& input) { m_v3LastInput = input; }

private:
    f32 GetSpeedScale() const;

    qCEntityCpntValuePickerRt m_oInput;
    qCEntityCpntValuePickerRt m_oMinSpeed;
    qCEntityCpntValuePickerRt m_oMaxSpeed;
    qCEntityCpntValuePickerRt m_oAcceleration;
    qCEntityCpntValuePickerRt m_oTurnSpeed;
    qCEntityCpntValuePickerRt m_oInitialSpeed;
    qCEntityCpntValuePickerRt m_oSpeedFromInput;
    qCEntityCpntValuePickerRt m_oCanStop;
    qCEntityCpntValuePickerRt m_oSpeedScale;
    qCEntityCpntValuePickerRt m_oFaceInput;
    f32 m_fSpeed = 0.0f;
    qCVec3 m_v3Heading{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3LastInput{0.0f, 0.0f, 0.0f};
    qCEntityValueListeners m_vSpeedListeners;
    qCEntityValueListeners m_vHeadingListeners;
    qCEntityValueListeners m_vTargetSpeedListeners;
    qCEntityValueListeners m_vInputListeners;
};
