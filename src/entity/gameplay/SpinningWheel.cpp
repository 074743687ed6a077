/*
 * Turns one angle from a per-frame step that stays registered while the wheel moves and is dropped
 * once it rests. ResolveLinks binds the pickers, OnActivate sets the starting angle and starts
 * listening to the spinning value, and a change of that value either joins the step or fixes where
 * a stop begins and ends. StepUpdate derives the slowing speed from those stop members, so
 * _OnSpinningChanged has to fill them first. Other components see the angle and speed through two
 * listener lists.
 */
#include "entity/gameplay/SpinningWheel.h"
#include "entity/gameplay/StoredLayout.h"

#include "entity/Entity.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr f32 kEpsilon = 1e-7f;
constexpr f32 kArrivalSlack = 1e-5f;

// Zero counts as positive, so a spin speed of 0 still gives a direction to measure a stop in.
f32 Sign(f32 x)
{
    return x >= 0.0f ? 1.0f : -1.0f;
}

void FillWheelSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Spinning Wheel Controller"_qs);
    metaClass->SetVersion(qCEntityCpntSpinningWheelControllerSettings::kVersionMajor,
                          qCEntityCpntSpinningWheelControllerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Common Controller"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntSpinningWheelControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillWheelSettings)
Q_META_CLASS_REGISTER(qCEntityCpntSpinningWheelController, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntSpinningWheelControllerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeObject(m_oReferenceAnglePicker, "") || !s.SerializeObject(m_oSpinSpeedPicker, "") ||
        !s.SerializeObject(m_oAccelerationPicker, ""))
        return false;
    // Data stored before minor 1 or 2 lacks these members, and they keep their defaults: a stop
    // range of a quarter turn and no notch grid.
    if (minor >= 1 && !s.SerializeObject(m_oStopRangePicker, ""))
        return false;
    if (minor >= 2 && !s.SerializeFloat(m_fNotchAngle, ""))
        return false;
    return s.SerializeObject(m_oStopSpeedPicker, "") && s.SerializeObject(m_oSpinningPicker, "") &&
           s.SerializeObject(m_oOnStopCpntPicker, "");
}

const qIMetaClass* qCEntityCpntSpinningWheelControllerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntSpinningWheelController::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

f32 qCEntityCpntSpinningWheelController::WrapAngle(f32 angle)
{
    // Non-finite angles have no place on the wheel; the shared wrap takes whole turns off far
    // angles at once, where 2 pi steps would never end.
    if (!std::isfinite(angle))
        return 0.0f;
    return ::WrapAngle(angle);
}

f32 qCEntityCpntSpinningWheelController::Accelerate(f32 speed, f32 target, f32 step)
{
    // Landing on the target prevents an overshoot: from 1.0 toward 1.2 with a step of 0.5 the
    // result is 1.2, not 1.5.
    if (step > std::fabs(speed - target) || step == 0.0f)
        return target;
    return speed + Sign(target) * step;
}

void qCEntityCpntSpinningWheelController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntSpinningWheelControllerSettings* settings = GetWheelSettings();
    if (!settings)
        return;
    m_oReferenceAngle.Bind(m_pEntity, settings->m_oReferenceAnglePicker);
    m_oSpinSpeed.Bind(m_pEntity, settings->m_oSpinSpeedPicker);
    m_oAcceleration.Bind(m_pEntity, settings->m_oAccelerationPicker);
    m_oStopRange.Bind(m_pEntity, settings->m_oStopRangePicker);
    m_oStopSpeed.Bind(m_pEntity, settings->m_oStopSpeedPicker);
    m_oSpinning.Bind(m_pEntity, settings->m_oSpinningPicker);
    m_pOnStopCpnt = settings->m_oOnStopCpntPicker.Pick(m_pEntity);
}

void qCEntityCpntSpinningWheelController::UnresolveLinks()
{
    m_oReferenceAngle.Unbind();
    m_oSpinSpeed.Unbind();
    m_oAcceleration.Unbind();
    m_oStopRange.Unbind();
    m_oStopSpeed.Unbind();
    m_oSpinning.Unbind();
    m_pOnStopCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntSpinningWheelController::GetValueListeners(u32 valueId)
{
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    if (valueId == kAngleValueId)
        return &m_vAngleListeners;
    if (valueId == kSpeedValueId)
        return &m_vSpeedListeners;
    return nullptr;
}

void qCEntityCpntSpinningWheelController::Publish()
{
    // Both members are already final for this step when the first listener hears of it.
    PublishEntityValue(m_vSpeedListeners, qCEntityValueUnionArg(qCEntityValueUnion(m_fSpeed)));
    PublishEntityValue(m_vAngleListeners, qCEntityValueUnionArg(qCEntityValueUnion(m_fAngle)));
}

void qCEntityCpntSpinningWheelController::JoinStep()
{
    // The step may still be registered here, when spinning resumes before a stop has ended, and
    // must not be registered twice.
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntSpinningWheelController::OnActivate()
{
    const bool spinning = m_oSpinning.GetValue().GetBool();
    m_fAngle = WrapAngle(m_oReferenceAngle.GetFloat());
    m_fSpeed = 0.0f;
    m_fStopAngle = m_fAngle;
    // Restored at start-up (a loaded game): the wheel is already turning.
    if (spinning && m_pEntity && m_pEntity->IsActivatingAtStart())
        m_fSpeed = m_oSpinSpeed.GetFloat();
    // Listeners get the starting state even if the wheel is not spinning and no step will run.
    Publish();
    m_oSpinning.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntSpinningWheelController::_OnSpinningChanged>(
            this));
    if (spinning)
        JoinStep();
}

void qCEntityCpntSpinningWheelController::OnDeactivate()
{
    // The callback goes first, so a later change of the value cannot join the step again after
    // deactivation.
    m_oSpinning.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback());
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
}

void qCEntityCpntSpinningWheelController::_OnSpinningChanged(const qCEntityValueUnion& value)
{
    // Speed and angle are left alone, so a wheel caught in the middle of a stop picks up from the
    // speed it still has.
    if (value.GetBool())
    {
        JoinStep();
        return;
    }
    // StepUpdate scales the slowdown by the way from this angle and starts it from this speed.
    m_fStopStartAngle = m_fAngle;
    m_fStopPeakSpeed = m_fSpeed;
    const f32 direction = Sign(m_oSpinSpeed.GetFloat());
    const f32 reference = m_oReferenceAngle.GetFloat();
    m_fStopAngle = WrapAngle(reference);
    // The angle still to turn, in the spin direction, to reach the reference; its remainder on
    // the notch grid is the way to the next notch ahead. The whole difference takes the
    // direction: turning only the start by it would put a backward stop off the grid.
    f32 ahead = (reference - m_fStopStartAngle) * direction;
    // With reference 0, start 0.3, a forward spin and a notch of 1.5708, ahead is -0.3, then
    // 5.9832; the remainder 1.2708 gives a stop at 1.5708. Spinning backward, ahead is 0.3 and the
    // stop is at 0.
    if (ahead < 0.0f)
        ahead += kTwoPi;
    const f32 notch = GetWheelSettings() ? GetWheelSettings()->m_fNotchAngle : 0.0f;
    // A notch this small would make fmod meaningless or divide by zero, so the reference set above
    // stays the stop angle.
    if (notch > kEpsilon)
        m_fStopAngle = std::fmod(ahead, notch) * direction + m_fStopStartAngle;
    m_fStopAngle = WrapAngle(m_fStopAngle);
}

void qCEntityCpntSpinningWheelController::StepUpdate(const qSTime& time)
{
    const f32 dt = time.m_fElapsed;
    const f32 target = m_oSpinSpeed.GetFloat();
    const f32 s = Sign(target);
    const f32 step = dt * m_oAcceleration.GetFloat();
    if (m_oSpinning.GetValue().GetBool())
    {
        // The new speed is used for the move in the same step: from rest, with target and
        // acceleration 1.57 and 0.5 s elapsed, speed becomes 0.785 and the angle grows by 0.39.
        m_fSpeed = Accelerate(m_fSpeed, target, step);
        m_fAngle = WrapAngle(m_fAngle + m_fSpeed * dt);
    }
    else
    {
        const f32 range = m_oStopRange.GetFloat();
        // The whole way from the start of the stop, in the spin direction (as for the stop angle).
        f32 span = (m_fStopAngle - m_fStopStartAngle) * s;
        // A stop can cross the wrap: from 3.0 forward to -3.0 the difference is -6.0, and adding a
        // turn gives the real way of 0.283.
        if (span < 0.0f)
            span += kTwoPi;
        // Slowing is confined to the last part of the way. While more than the range is left, span
        // and left are both clamped to it and their ratio is 1.
        span = std::min(span, range);
        // Rounding can leave the angle a hair past the stop angle: that is arrival, not a whole
        // turn still to go.
        f32 left = (m_fStopAngle - m_fAngle) * s;
        if (left < 0.0f)
            left = left > -kArrivalSlack ? 0.0f : left + kTwoPi;
        left = std::min(left, range);
        // This also keeps the division below from a zero span. A stop range of 0 ends here too,
        // and the wheel snaps to the stop angle.
        bool arrived = span <= kEpsilon;
        if (!arrived)
        {
            m_fStopPeakSpeed = Accelerate(m_fStopPeakSpeed, target, step);
            const f32 stopSpeed = m_oStopSpeed.GetFloat();
            // Linear in the angle left: with span 1, left 0.25, peak 2 and stop speed 0.4, the
            // speed is 0.25 * 1.6 + 0.4 = 0.8.
            m_fSpeed = left / span * (m_fStopPeakSpeed - stopSpeed) + stopSpeed;
            const f32 move = std::fabs(m_fSpeed * dt);
            // A move too small to change the (unwrapped) angle would never get there.
            arrived = left <= move || move < kEpsilon || m_fAngle + m_fSpeed * dt == m_fAngle;
            if (!arrived)
                m_fAngle += m_fSpeed * dt;
        }
        if (arrived)
        {
            // Taking the stop angle itself removes the rounding error and brings the angle, which
            // was not wrapped during the stop, back into range.
            m_fAngle = m_fStopAngle;
            m_fSpeed = 0.0f;
        }
        if (m_fSpeed == 0.0f)
        {
            // Unregistering comes before the activation: if the activated component sets the wheel
            // spinning again, JoinStep registers a step that must survive.
            UnregisterStepUpdate(kStepPriority);
            ActivateCpnt(this, m_pOnStopCpnt);
        }
    }
    Publish();
}
