/*
 * Drives an angle from picked inputs and publishes it with values derived from it. Link resolution
 * binds the initial-angle and speed pickers; activation takes the starting angle, publishes it and
 * registers for one update phase; each update then goes through Step, which advances the angle and
 * publishes again. The angle is the only running state, and sine, cosine and both ratios are
 * worked out from it at each publish. Links have to be resolved before activation, which already
 * reads a picker.
 */
#include "entity/EntityCpntAngleValue.h"

#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillAngleValueSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Angle Value"_qs);
    metaClass->SetDescription("While activated, update an angle and the sin/cos value of this angle"_qs);
    metaClass->SetVersion(qCEntityCpntAngleValueSettings::kVersionMajor, qCEntityCpntAngleValueSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryValue());
}

} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntAngleValueSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillAngleValueSettings)
Q_META_CLASS_REGISTER(qCEntityCpntAngleValue, qIEntityCpnt, MetaClassOption_None, nullptr)

f32 AdvanceAngle(f32 angle, f32 speed, f32 dt)
{
    // With angle 6.0, speed 3.1415927 and dt 0.1 the sum is about 6.3142, and one step of the last
    // loop brings it to about 0.0310.
    angle += speed * dt;
    // An infinite angle would never come into range (a NaN stays as it is).
    if (std::isinf(angle))
        return 0.0f;
    // Beyond this many turns the one-turn steps below would take long, and never end once a turn
    // is below the angle's precision: whole turns go at once there.
    constexpr f32 kStepLimit = 65536.0f * kTwoPi;
    // fmod keeps the sign of the angle, so a large negative angle comes out negative and still
    // needs the loop below.
    if (std::fabs(angle) >= kStepLimit)
        angle = std::fmod(angle, kTwoPi);
    // Has to run before the next loop: -1e-9 plus a turn rounds to kTwoPi itself, which the next
    // loop then takes back to 0, so the upper bound stays excluded.
    while (angle < 0.0f)
        angle += kTwoPi;
    while (angle >= kTwoPi)
        angle -= kTwoPi;
    return angle;
}

bool qCEntityCpntAngleValueSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oInitialAngle, "") &&
           s.SerializeObject(m_oSpeed, "");
}

const qIMetaClass* qCEntityCpntAngleValueSettings::GetCpntMetaClass() const
{
    return qCEntityCpntAngleValue::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntAngleValue::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntAngleValueSettings*>(m_pSettings);
    if (!settings)
        return;
    m_oInitialAngle.Bind(m_pEntity, settings->m_oInitialAngle);
    m_oSpeed.Bind(m_pEntity, settings->m_oSpeed);
}

void qCEntityCpntAngleValue::UnresolveLinks()
{
    m_oInitialAngle.Unbind();
    m_oSpeed.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntAngleValue::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kAngleId: return &m_vAngleListeners;
    case kSineId: return &m_vSineListeners;
    case kCosineId: return &m_vCosineListeners;
    case kSineRatioId: return &m_vSineRatioListeners;
    case kCosineRatioId: return &m_vCosineRatioListeners;
    default: return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCEntityCpntAngleValue::OnActivate()
{
    // An initial angle of 7.0 is published as 7.0; with a speed of 0 the first update wraps it to
    // about 0.7168.
    m_fAngle = m_oInitialAngle.GetFloat();
    Publish();
    const auto* settings = static_cast<const qCEntityCpntAngleValueSettings*>(m_pSettings);
    if (settings && settings->m_bUnscaled)
        RegisterUnscaledUpdate(kUnscaledPriority);
    else
        RegisterPreUpdate(kPreUpdatePriority);
}

void qCEntityCpntAngleValue::OnDeactivate()
{
    // Goes by the phase registered, not by m_bUnscaled, so the registration made at activation is
    // undone even if the flag has changed since.
    if (IsPhaseRegistered(EntityPhase_PreUpdate))
        UnregisterPreUpdate(kPreUpdatePriority);
    else if (IsPhaseRegistered(EntityPhase_Unscaled))
        UnregisterUnscaledUpdate(kUnscaledPriority);
}

void qCEntityCpntAngleValue::Step(f32 dt)
{
    // The speed is read at each step, so a new picked speed counts from the next update without a
    // change callback.
    m_fAngle = AdvanceAngle(m_fAngle, m_oSpeed.GetFloat(), dt);
    Publish();
}

void qCEntityCpntAngleValue::Publish() const
{
    const f32 s = std::sin(m_fAngle);
    const f32 c = std::cos(m_fAngle);
    PublishEntityValue(m_vAngleListeners, qCEntityValueUnionArg::FromFloat(m_fAngle));
    PublishEntityValue(m_vSineListeners, qCEntityValueUnionArg::FromFloat(s));
    PublishEntityValue(m_vCosineListeners, qCEntityValueUnionArg::FromFloat(c));
    // Maps [-1, 1] onto [0, 1]: a sine of -1 gives 0, 0 gives 0.5 and 1 gives 1.
    PublishEntityValue(m_vSineRatioListeners, qCEntityValueUnionArg::FromFloat((s + 1.0f) * 0.5f));
    PublishEntityValue(m_vCosineRatioListeners, qCEntityValueUnionArg::FromFloat((c + 1.0f) * 0.5f));
}
