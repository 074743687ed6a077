/*
 * Turns a heading toward a target through a limited angular speed, and scales and draws steering
 * vectors from stored settings. Reset and SetTarget wrap the angles they take; Update and
 * UpdateWithInput then work on the same heading and speed, changing the speed first and moving the
 * heading with the new speed. Both Serialize methods are positional, so the order of their calls
 * is the file format. The Fill functions attach labels, units and ranges to members, and Serialize
 * does not apply those ranges itself.
 */
#include "entity/gameplay/SteeringAngle.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/color/Color.h"
#include "maths/ImRenderer.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/Units.h"

#include <algorithm>
#include <cmath>

namespace
{
void RangedFloat(qIMetaField* field, const qCUnit* unit, f32 minimum, f32 maximum)
{
    // A registration that yields no field is skipped, so callers can pass its result straight in.
    if (!field)
        return;
    if (unit)
        field->SetUnit(*unit);
    field->AddConstraint(new qCTClampMetaConstraint<f32>(minimum, maximum));
}

void FillSteeringAngleSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Steering Angle settings"_qs);
    metaClass->SetVersion(qCSteeringAngleSettings::kVersionMajor, qCSteeringAngleSettings::kVersionMinor);
    // Stored by Serialize, not by member id: the ids are drawn.
    using C = qCSteeringAngleSettings;
    RangedFloat(RegisterMetaAttribute<C, &C::m_fMaxSpeed>(meta, 0, "m_fMaxSpeed"_qs, "Angle speed"_qs),
                &qUnits::RadiansPerSecond, 0.0f, 10000.0f);
    RangedFloat(RegisterMetaAttribute<C, &C::m_fMaxAcc>(meta, 0, "m_fMaxAcc"_qs, "Max Angle Acc"_qs),
                &qUnits::RadiansPerSquareSecond, 0.0f, 10000.0f);
    RangedFloat(RegisterMetaAttribute<C, &C::m_fBrakeDist>(meta, 0, "m_fBrakeDist"_qs, "Brake angle"_qs),
                &qUnits::Radians, 0.0f, 3.1415927f);
    // The gain gets no unit, hence the null. Its range starts above 0 because a gain of 0 would
    // leave the speed unchanged for good.
    RangedFloat(RegisterMetaAttribute<C, &C::m_fSteeringRatio>(meta, 0, "m_fSteeringRatio"_qs, "Weight"_qs), nullptr,
                0.01f, 100.0f);
}

void FillSteeringDef(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Steering settings"_qs);
    metaClass->SetVersion(qCSteeringDef::kVersionMajor, qCSteeringDef::kVersionMinor);
    if (auto* fullCircle = Q_META_ATTRIBUTE(meta, qCSteeringDef, m_bFullCircle, 0x0E41CF04u))
        fullCircle->SetLabel("Full circle"_qs);
    using C = qCSteeringDef;
    RangedFloat(RegisterMetaAttribute<C, &C::m_fAngle>(meta, 0, "m_fAngle"_qs, "Angle"_qs), &qUnits::Radians, 0.0f,
                6.2831855f);
    if (auto* radius = RegisterMetaAttribute<C, &C::m_fRadius>(meta, 0, "m_fRadius"_qs, "Radius"_qs))
        radius->SetUnit(qUnits::Meters);
    RegisterMetaAttribute<C, &C::m_fWeight>(meta, 0, "m_fWeight"_qs, "Weight"_qs);
    RegisterMetaAttribute<C, &C::m_fSecurity>(meta, 0, "m_fSecurity"_qs, "Security (Max)"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCSteeringAngleSettings, qISerializable, MetaClassOption_None, &FillSteeringAngleSettings)
Q_META_CLASS_REGISTER(qCSteeringDef, qISerializable, MetaClassOption_None, &FillSteeringDef)

bool qCSteeringAngleSettings::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeFloat(m_fMaxSpeed, nullptr) || !s.SerializeFloat(m_fMaxAcc, nullptr) || !s.SerializeFloat(m_fBrakeDist, nullptr) ||
        !s.SerializeFloat(m_fSteeringRatio, nullptr))
        return false;
    // Older data has no flag at this position, so the member keeps its value, true on a fresh
    // object.
    if (minor >= 2 && !s.SerializeBool(m_bClampToTarget, nullptr))
        return false;
    // The conversions run on load alone: writing an older layout must not alter the live values.
    if (!s.IsSaving())
    {
        if (minor == 0 && m_fSteeringRatio >= 50.0f)
            m_fSteeringRatio = 50.0f;
        // The stored acceleration was still read above to keep the stream in step. A minor 1 file
        // with gain 80 and acceleration 10 ends with 80 and 628.31854; the same values in a minor
        // 0 file end with 50 and 628.31854.
        if (minor < 2)
            m_fMaxAcc = 628.31854f;
    }
    return true;
}

void qCSteeringAngle::Reset(f32 angle)
{
    // With no delta and no speed left, the next Update keeps the heading where it is.
    m_fCurrent = m_fTarget = WrapAngle(angle);
    m_fSpeed = 0.0f;
}

void qCSteeringAngle::SetTarget(f32 angle)
{
    // Heading and speed are kept, so a new target in mid-turn bends the motion instead of
    // restarting it.
    m_fTarget = WrapAngle(angle);
}

f32 qCSteeringAngle::GetDelta() const
{
    // Two headings in [-pi, pi) differ by less than a full turn, so one wrap is enough. From 3.0
    // to -3.0 the raw difference is -6.0, which becomes about 0.283.
    return WrapAngleOnce(m_fTarget - m_fCurrent);
}

f32 qCSteeringAngle::UpdateWithInput(f32 input, f32 dt)
{
    if (!m_pSettings)
        return m_fCurrent;
    const qCSteeringAngleSettings& s = *m_pSettings;
    // The gain turns the speed gap into an acceleration, limited before dt is applied. With
    // default settings, input 0.5 from rest asks for 1.571; 1.571 * 50 = 78.5 is within the limit,
    // and a dt of 0.01 adds 0.785.
    m_fSpeed += std::clamp((input * s.m_fMaxSpeed - m_fSpeed) * s.m_fSteeringRatio, -s.m_fMaxAcc, s.m_fMaxAcc) * dt;
    m_fSpeed = std::clamp(m_fSpeed, -s.m_fMaxSpeed, s.m_fMaxSpeed);
    m_fCurrent = WrapAngle(m_fCurrent + m_fSpeed * dt);
    return m_fCurrent;
}

void qCSteeringAngle::DebugDraw(qCImRenderer& renderer, const qCVec3& position, f32 length) const
{
    qSImDrawParams params;
    params.m_oColor = qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    // Sine goes to x and cosine to z, the inverse of HeadingOf: heading 0 points along +Z.
    renderer.DrawLine(position, position + qCVec3(std::sin(m_fTarget), 0.0f, std::cos(m_fTarget)) * length, params);
    params.m_oColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    renderer.DrawLine(position, position + qCVec3(std::sin(m_fCurrent), 0.0f, std::cos(m_fCurrent)) * length, params);
}

f32 qCSteeringAngle::Update(f32 dt)
{
    if (!m_pSettings)
        return m_fCurrent;
    const qCSteeringAngleSettings& s = *m_pSettings;
    const f32 delta = WrapAngleOnce(m_fTarget - m_fCurrent);
    const f32 distance = std::fabs(delta);
    // A brake distance of 0 fails the comparison and so is not used as a divisor. With the
    // defaults, a target pi/4 away asks for half the maximum speed.
    f32 wanted = s.m_fMaxSpeed * (distance < s.m_fBrakeDist ? distance / s.m_fBrakeDist : 1.0f);
    if (delta < 0.0f)
        wanted = -wanted;
    const f32 change = std::clamp((wanted - m_fSpeed) * s.m_fSteeringRatio, -s.m_fMaxAcc, s.m_fMaxAcc) * dt;
    // A change larger than the gap lands on the wanted speed, so a high gain or a long dt cannot
    // make the speed swing around it.
    m_fSpeed = std::fabs(change) > std::fabs(wanted - m_fSpeed) ? wanted : m_fSpeed + change;
    m_fSpeed = std::clamp(m_fSpeed, -s.m_fMaxSpeed, s.m_fMaxSpeed);
    // Landing leaves m_fSpeed as it is; the following steps see a delta of 0 and brake it.
    if (distance < std::fabs(m_fSpeed * dt) && s.m_bClampToTarget)
        m_fCurrent = m_fTarget;
    else
        m_fCurrent = WrapAngle(m_fCurrent + m_fSpeed * dt);
    return m_fCurrent;
}

bool qCSteeringDef::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bFullCircle, nullptr) && s.SerializeFloat(m_fAngle, nullptr) && s.SerializeFloat(m_fRadius, nullptr) &&
           s.SerializeFloat(m_fWeight, nullptr) && s.SerializeFloat(m_fSecurity, nullptr);
}

qCVec3 qCSteeringDef::ApplyWeight(const qCVec3& steering) const
{
    qCVec3 weighted = steering * m_fWeight;
    if (m_fSecurity > 1e-7f)
    {
        const f32 length = std::sqrt(weighted[0] * weighted[0] + weighted[1] * weighted[1] + weighted[2] * weighted[2]);
        // The excess is scaled off evenly, which keeps the direction: (3, 0, 4) with weight 2 has
        // length 10, and a security of 5 halves it to (3, 0, 4).
        if (length > m_fSecurity)
            weighted = weighted * (m_fSecurity / length);
    }
    return weighted;
}

void qCSteeringDef::DebugDraw(qCImRenderer& renderer, const qCVec3& centre, const qCVec3& direction,
                              const qCColor& colour, f32 extraRadius) const
{
    const f32 radius = m_fRadius + extraRadius;
    if (!m_bFullCircle)
    {
        renderer.DrawSector(centre, direction, colour, radius, m_fAngle);
        return;
    }
    qSImDrawParams params;
    params.m_oColor = colour;
    renderer.DrawCircle(centre, radius, qCVec3(0.0f, 1.0f, 0.0f), params);
}

f32 HeadingOf(const qCVec3& direction)
{
    // A zero vector also ends here and gives pi/2.
    if (std::fabs(direction[2]) < 1e-6f)
        return direction[0] >= 0.0f ? 1.5707964f : -1.5707964f;
    // The result is not wrapped: (0, 0, -1) gives +pi, which Reset and SetTarget bring into their
    // range.
    return std::atan2(direction[0], direction[2]);
}
