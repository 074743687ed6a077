#include "cameras/CameraModifier.h"

#include "kernel/serialize/Serializer.h"

#include <cmath>

void qCCameraModifier::SetBlendDuration(f32 duration)
{
    if (m_fBlendDuration > kInstantBlend)
        m_fBlendElapsed = m_fBlendElapsed / m_fBlendDuration * duration;
    m_fBlendDuration = duration;
}

void qCCameraModifier::ActivateIn(qCCameraModifier& modifier, qCCameraModifier& parent, bool immediate)
{
    parent.m_vpChildren.Append(&modifier);
    modifier.m_bEnabled = true;
    modifier.m_bLeaving = false;
    if (immediate || modifier.m_fBlendDuration <= kInstantBlend)
    {
        modifier.m_fBlendElapsed = modifier.m_fBlendDuration;
        modifier.m_fWeight = 1.0f;
    }
}

void qCCameraModifier::CompleteLeaveIfInstant()
{
    if (m_fBlendDuration > kInstantBlend)
        return;
    m_fBlendElapsed = 0.0f;
    m_fWeight = 0.0f;
}

bool qCCameraModifier::RemoveFrom(qCCameraModifier& modifier, qCCameraModifier& parent)
{
    return parent.m_vpChildren.Remove(&modifier);
}

bool qCNoiseCameraModifier::SerializeParameters(qISerializer& s)
{
    for (f32& parameter : m_afParameters)
    {
        if (!s.SerializeFloat(parameter, nullptr))
            return false;
    }
    return true;
}

qCVec3 RollUpVector(f32 angle, const qCVec3& from, const qCVec3& to)
{
    const qCVec3 worldUp(0.0f, 1.0f, 0.0f);
    if (angle == 0.0f)
        return worldUp;
    const qCVec3 dir = to - from;
    qCVec3 right(1.0f, 0.0f, 0.0f);
    if (dir.GetSquaredNorm() > kVec3NormalizeLimit)
    {
        qCVec3 horizontal(dir.m_fZ, 0.0f, -dir.m_fX);
        // A vertical direction has no horizontal right axis: keep x.
        if (horizontal.Normalize())
            right = horizontal;
    }
    qCVec3 up = dir.Cross(right);
    // Coinciding points: no direction to turn around, the world up axis is rolled.
    if (!up.Normalize())
        up = worldUp;
    return up * std::cos(angle) - right * std::sin(angle);
}
