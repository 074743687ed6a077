// The value anim: while active it advances its own clock by speed x elapsed seconds and publishes,
// for the normalised time, a Float read from a curve and scaled by an amplitude, or a Color read
// from a colour ramp, with the clock and the normalised time. At the end of the duration it loops,
// or activates an end component and deactivates itself.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/ControlPoint.h"
#include "maths/Ramp.h"

class qCEntityCpntValueAnimSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntValueAnimSettings, 0x11493972u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntValueAnimSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    bool m_bUnscaled = false;
    // Float (0) plays the curve, Color (4) the ramp; another type publishes an unchanged value.
    i32 m_iValueType = qCEntityValueUnion::Type_Float;
    qCControlPointCurve m_oCurve;
    qCColorRamp m_oColorRamp;
    qCEntityCpntValuePicker m_oAmplitude;
    qCEntityCpntValuePicker m_oDuration;
    qCEntityCpntValuePicker m_oStartTime;
    bool m_bRandomStart = false;
    bool m_bLoop = true;
    qCEntityCpntValuePicker m_oSpeed;
    qCEntityCpntPicker m_oEndCpnt;
};

class qCEntityCpntValueAnim : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntValueAnim, 0x11493973u)

public:
    static constexpr u32 kFirstTypedValueId = 0x11493DE3u;
    static constexpr u32 kClockValueId = 0x114947D9u;
    static constexpr u32 kRatioValueId = 0x13CA0CC2u;
    static constexpr i32 kPhasePriority = 1000;

    qCEntityCpntValueAnim() = default;
    qCEntityCpntValueAnim(const qCEntityCpntValueAnim&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // While bound, a changed start time moves the clock there at once (unless the start is random).
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void PreUpdate(const qSTime& time) override { Advance(time.m_fElapsed); }
    void UnscaledUpdate(const qSTime& time) override { Advance(time.m_fElapsed); }
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Moves the clock to t (wrapped or clamped at the duration), evaluates and publishes; a negative
    // time or a duration of 0 or less ends the component without publishing.
    void SetTime(f32 t);
    f32 GetClock() const { return m_fClock; }
    const qCEntityValueUnion& GetValue() const { return m_oValue; }

private:
    const qCEntityCpntValueAnimSettings* GetAnimSettings() const;
    void Advance(f32 dt) { SetTime(m_fClock + m_oSpeed.GetValue().GetFloat() * dt); }
    void _OnStartTimeChanged(const qCEntityValueUnion& value) { SetTime(value.GetFloat()); }

    qCEntityCpntValuePickerRt m_oAmplitude;
    qCEntityCpntValuePickerRt m_oDuration;
    qCEntityCpntValuePickerRt m_oStartTime;
    f32 m_fClock = 0.0f;
    qCEntityValueUnion m_oValue;
    qCEntityCpntValuePickerRt m_oSpeed;
    qCEntityValueListeners m_vValueListeners;
    qCEntityValueListeners m_vClockListeners;
    qCEntityValueListeners m_vRatioListeners;
    qIEntityCpnt* m_pEndCpnt = nullptr;
};
