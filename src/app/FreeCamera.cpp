/*
 * Turns the gliding orbit state into an eye, a direction and a full pose. The getters yield the
 * blended or end values, GetAngles normalises the angles, and the view direction, orbit eye and
 * pose build on those. The sign of the distance picks the mode: negative places the eye behind the
 * target, zero or positive puts it at the target.
 */
#include "app/FreeCamera.h"

#include <cmath>

namespace
{
constexpr f32 kPi = 3.14159265358979f;
constexpr f32 kDegreesToRadians = 0.017453292f;

f32 Lerp(f32 a, f32 b, f32 t)
{
    return a + (b - a) * t;
}
} // namespace

qCVec3 qSFreeCameraInterpolation::GetTarget() const
{
    if (!m_bInterpolating)
        return m_v3EndTarget;
    return qCVec3(Lerp(m_v3StartTarget.m_fX, m_v3EndTarget.m_fX, m_fProgress),
                  Lerp(m_v3StartTarget.m_fY, m_v3EndTarget.m_fY, m_fProgress),
                  Lerp(m_v3StartTarget.m_fZ, m_v3EndTarget.m_fZ, m_fProgress));
}

f32 qSFreeCameraInterpolation::GetDistance() const
{
    return m_bInterpolating ? Lerp(m_fStartDistance, m_fEndDistance, m_fProgress) : m_fEndDistance;
}

// Blends the raw angles, so a glide from 3 to -3 radians turns back through 0 instead of crossing
// pi.
f32 qSFreeCameraInterpolation::GetYaw() const
{
    return m_bInterpolating ? Lerp(m_fStartYaw, m_fEndYaw, m_fProgress) : m_fEndYaw;
}

f32 qSFreeCameraInterpolation::GetPitch() const
{
    return m_bInterpolating ? Lerp(m_fStartPitch, m_fEndPitch, m_fProgress) : m_fEndPitch;
}

void qSFreeCamera::GetAngles(f32& yaw, f32& pitch) const
{
    yaw = m_oInterpolation.GetYaw();
    // Example: yaw 4 gives floor(7.14 / 6.28) = 1, so one full turn is taken off and -2.28
    // remains.
    yaw -= 2.0f * kPi * std::floor((yaw + kPi) / (2.0f * kPi));
    // Rounding can land a hair outside the range.
    if (yaw >= kPi)
        yaw -= 2.0f * kPi;
    pitch = m_oInterpolation.GetPitch();
    pitch = pitch < -0.5f * kPi ? -0.5f * kPi : (pitch > 0.5f * kPi ? 0.5f * kPi : pitch);
}

qCVec3 qSFreeCamera::GetViewDirection() const
{
    f32 yaw = 0.0f, pitch = 0.0f;
    GetAngles(yaw, pitch);
    return qCVec3(-std::sin(yaw) * std::cos(pitch), -std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
}

bool qSFreeCamera::ComputeOrbitEye(f32& distance, qCVec3& eye) const
{
    const f32 d = m_oInterpolation.GetDistance();
    if (!(d < 0.0f))
        return false;
    distance = std::fabs(d);
    // With distance -10 and a field of view of 70 degrees, back is 20 / 0.7002 = 28.56.
    const f32 back = 2.0f * distance / std::tan(m_fFov * 0.5f * kDegreesToRadians);
    const qCVec3 direction = GetViewDirection();
    const qCVec3 target = m_oInterpolation.GetTarget();
    eye = qCVec3(target.m_fX - direction.m_fX * back, target.m_fY - direction.m_fY * back,
                 target.m_fZ - direction.m_fZ * back);
    return true;
}

void qSFreeCamera::FreezeOrbit()
{
    f32 distance = 0.0f;
    qCVec3 eye;
    if (!ComputeOrbitEye(distance, eye))
        return;
    // Start and end get equal values, so the target and distance hold whatever the progress; the
    // distance is now positive, so a second call changes nothing.
    m_oInterpolation.m_fStartDistance = m_oInterpolation.m_fEndDistance = distance;
    m_oInterpolation.m_v3StartTarget = m_oInterpolation.m_v3EndTarget = eye;
}

void qSFreeCamera::ComputeCameraPose(f32 fov, qCVec3& lookAt, qCVec3& position, qCVec3& up) const
{
    f32 f = 0.0f;
    if (!ComputeOrbitEye(f, position))
    {
        position = m_oInterpolation.GetTarget();
        f = m_oInterpolation.GetDistance();
    }
    if (fov < 1e-7f)
        fov = m_fFov;
    if (fov > 3.0f)
        f /= std::tan(fov * 0.5f * kDegreesToRadians);
    else
        f *= 2.0f;
    // Keeps lookAt apart from position, for instance at distance 0; if they met, the pair would
    // give no direction.
    if (std::fabs(f) < 0.01f)
        f = f < 0.0f ? -0.01f : 0.01f;
    const qCVec3 direction = GetViewDirection();
    lookAt = qCVec3(position.m_fX + f * direction.m_fX, position.m_fY + f * direction.m_fY,
                    position.m_fZ + f * direction.m_fZ);
    f32 yaw = 0.0f, pitch = 0.0f;
    GetAngles(yaw, pitch);
    // Unit length and perpendicular to the direction, even when looking straight up or down.
    up = qCVec3(-std::sin(pitch) * std::sin(yaw), std::cos(pitch), -std::sin(pitch) * std::cos(yaw));
}
