#include "entity/gameplay/SteeringAngle.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"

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
} // namespace

Q_META_CLASS_REGISTER(qCSteeringAngleSettings, qISerializable, MetaClassOption_None, &FillSteeringAngleSettings)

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

void qCSteeringAngle::Update(f32 dt)
{
    if (!m_pSettings)
        return;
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
}
