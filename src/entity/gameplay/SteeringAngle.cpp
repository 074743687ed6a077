#include "entity/gameplay/SteeringAngle.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/color/Color.h"
#include "maths/ImRenderer.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillSteeringAngleSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Steering Angle settings"_qs);
    metaClass->SetVersion(qCSteeringAngleSettings::kVersionMajor, qCSteeringAngleSettings::kVersionMinor);
}

void FillSteeringDef(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Steering settings"_qs);
    metaClass->SetVersion(qCSteeringDef::kVersionMajor, qCSteeringDef::kVersionMinor);
    if (auto* fullCircle = Q_META_ATTRIBUTE(meta, qCSteeringDef, m_bFullCircle, 0x0E41CF04u))
        fullCircle->SetLabel("Full circle"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCSteeringAngleSettings, qISerializable, MetaClassOption_None, &FillSteeringAngleSettings)
Q_META_CLASS_REGISTER(qCSteeringDef, qISerializable, MetaClassOption_None, &FillSteeringDef)

bool qCSteeringAngleSettings::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!s.SerializeFloat(m_fMaxSpeed, "") || !s.SerializeFloat(m_fMaxAcc, "") || !s.SerializeFloat(m_fBrakeDist, "") ||
        !s.SerializeFloat(m_fSteeringRatio, ""))
        return false;
    if (minor >= 2 && !s.SerializeBool(m_bClampToTarget, ""))
        return false;
    if (!s.IsSaving())
    {
        if (minor == 0 && m_fSteeringRatio >= 50.0f)
            m_fSteeringRatio = 50.0f;
        if (minor < 2)
            m_fMaxAcc = 628.31854f;
    }
    return true;
}

void qCSteeringAngle::Reset(f32 angle)
{
    m_fCurrent = m_fTarget = WrapAngle(angle);
    m_fSpeed = 0.0f;
}

void qCSteeringAngle::SetTarget(f32 angle)
{
    m_fTarget = WrapAngle(angle);
}

f32 qCSteeringAngle::GetDelta() const
{
    return WrapAngleOnce(m_fTarget - m_fCurrent);
}

f32 qCSteeringAngle::UpdateWithInput(f32 input, f32 dt)
{
    if (!m_pSettings)
        return m_fCurrent;
    const qCSteeringAngleSettings& s = *m_pSettings;
    m_fSpeed += std::clamp((input * s.m_fMaxSpeed - m_fSpeed) * s.m_fSteeringRatio, -s.m_fMaxAcc, s.m_fMaxAcc) * dt;
    m_fSpeed = std::clamp(m_fSpeed, -s.m_fMaxSpeed, s.m_fMaxSpeed);
    m_fCurrent = WrapAngle(m_fCurrent + m_fSpeed * dt);
    return m_fCurrent;
}

void qCSteeringAngle::DebugDraw(qCImRenderer& renderer, const qCVec3& position, f32 length) const
{
    qSImDrawParams params;
    params.m_oColor = qCColor(0.0f, 1.0f, 0.0f, 1.0f);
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
    f32 wanted = s.m_fMaxSpeed * (distance < s.m_fBrakeDist ? distance / s.m_fBrakeDist : 1.0f);
    if (delta < 0.0f)
        wanted = -wanted;
    const f32 change = std::clamp((wanted - m_fSpeed) * s.m_fSteeringRatio, -s.m_fMaxAcc, s.m_fMaxAcc) * dt;
    m_fSpeed = std::fabs(change) > std::fabs(wanted - m_fSpeed) ? wanted : m_fSpeed + change;
    m_fSpeed = std::clamp(m_fSpeed, -s.m_fMaxSpeed, s.m_fMaxSpeed);
    if (distance < std::fabs(m_fSpeed * dt) && s.m_bClampToTarget)
        m_fCurrent = m_fTarget;
    else
        m_fCurrent = WrapAngle(m_fCurrent + m_fSpeed * dt);
    return m_fCurrent;
}

bool qCSteeringDef::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bFullCircle, "") && s.SerializeFloat(m_fAngle, "") && s.SerializeFloat(m_fRadius, "") &&
           s.SerializeFloat(m_fWeight, "") && s.SerializeFloat(m_fSecurity, "");
}

qCVec3 qCSteeringDef::ApplyWeight(const qCVec3& steering) const
{
    qCVec3 weighted = steering * m_fWeight;
    if (m_fSecurity > 1e-7f)
    {
        const f32 length = std::sqrt(weighted[0] * weighted[0] + weighted[1] * weighted[1] + weighted[2] * weighted[2]);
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
    if (std::fabs(direction[2]) < 1e-6f)
        return direction[0] < 0.0f ? -1.5707964f : 1.5707964f;
    return std::atan2(direction[0], direction[2]);
}
