/*
 * Converts spherical, cylindrical and yaw/pitch angles to cartesian vectors, and cartesian vectors
 * back to spherical ones. The spherical constructor is where longitude is wrapped and latitude
 * clamped; Lerp goes through it, while SetFromCartesian and Serialize write the fields directly.
 */
#include "maths/Coordinates.h"

#include "maths/Scalar.h"
#include "maths/Vector.h"
#include "kernel/serialize/Serializer.h"

#include <algorithm>
#include <cmath>

qCSpherical::qCSpherical(f32 longitude, f32 latitude, f32 radius)
    : m_fLongitude(WrapAngle(longitude)), m_fLatitude(latitude), m_fRadius(radius)
{
    if (m_fLatitude <= -kHalfPi)
        m_fLatitude = -kHalfPi;
    else if (m_fLatitude > kHalfPi)
        m_fLatitude = kHalfPi;
}

void qCSpherical::ToCartesian(qCVec3& out) const
{
    const f32 h = std::cos(m_fLatitude) * m_fRadius;
    out.Set(std::sin(m_fLongitude) * h, std::sin(m_fLatitude) * m_fRadius, std::cos(m_fLongitude) * h);
}

void qCSpherical::GetDirection(qCVec3& out) const
{
    const f32 cosLat = std::cos(m_fLatitude);
    out.Set(std::sin(m_fLongitude) * cosLat, std::sin(m_fLatitude), std::cos(m_fLongitude) * cosLat);
}

// Latitude 0 gives +Y. Because the angle is negated, longitude 0 with latitude pi/2 gives -Z, not
// +Z.
void qCSpherical::GetPolarDirection(qCVec3& out) const
{
    const f32 a = m_fLongitude;
    const f32 b = -m_fLatitude;
    const f32 sinB = std::sin(b);
    out.Set(std::sin(a) * sinB, std::cos(b), std::cos(a) * sinB);
}

void qCSpherical::Lerp(qCSpherical& out, const qCSpherical& a, const qCSpherical& b, f32 t)
{
    // The result is built as a temporary before the assignment, so out may be the same object as a
    // or b.
    out = qCSpherical(LerpAngle(a.m_fLongitude, b.m_fLongitude, t), LerpAngle(a.m_fLatitude, b.m_fLatitude, t),
                      (1.0f - t) * a.m_fRadius + t * b.m_fRadius);
}

void qCSpherical::SetFromCartesian(const qCVec3& v)
{
    constexpr f32 kPi = 3.1415927f;
    constexpr f32 kTwoPi = 6.2831855f;
    const f32 x = v.m_fX, y = v.m_fY, z = v.m_fZ;
    const f32 r = std::sqrt(x * x + y * y + z * z);
    m_fRadius = r;
    // Written as a negation so that a NaN length takes this branch too.
    if (!(r >= 1e-6f))
    {
        m_fLongitude = m_fLatitude = m_fRadius = 0.0f;
        return;
    }
    if (z > 0.0f)
    {
        const f32 t = x / z;
        if (x > 0.0f)
            m_fLongitude = std::atan(t);
        else
        {
            // For x = -1, z = 1 this is 2 pi - pi/4 = 7 pi/4, which the next line brings back to
            // -pi/4.
            const f32 a = kTwoPi - std::atan(-t);
            m_fLongitude = a >= kPi ? a - kTwoPi : a;
        }
    }
    else if (z < 0.0f)
    {
        const f32 t = x / z;
        // atan spans only half a turn, so the sign of x picks the quadrant: x = 1, z = -1 gives 3
        // pi/4, and x = -1, z = -1 gives -3 pi/4.
        m_fLongitude = x > 0.0f ? kPi - std::atan(-t) : std::atan(t) - kPi;
    }
    else
        m_fLongitude = x > 0.0f ? kPi * 0.5f : x < 0.0f ? -kPi * 0.5f : 0.0f;
    // Rounding can put y / r a hair past 1.
    m_fLatitude = std::asin(std::clamp(y / r, -1.0f, 1.0f));
}

void ComputeYawPitchAxes(const qSYawPitch& angles, qCVec3& forward, qCVec3& up)
{
    // With yaw 0 and pitch pi/2, the forward becomes (0, -1, 0) and the up (0, 0, -1).
    const f32 p = -angles.m_fPitch;
    const f32 sa = std::sin(angles.m_fYaw), ca = std::cos(angles.m_fYaw);
    const f32 sp = std::sin(p), cp = std::cos(p);
    forward.Set(-cp * sa, sp, -cp * ca);
    up.Set(sp * sa, cp, sp * ca);
}

void ComputeYawPitchForward(const qSYawPitch& angles, qCVec3& forward)
{
    qCVec3 up;
    ComputeYawPitchAxes(angles, forward, up);
}

void qCCylindrical::ToCartesian(qCVec3& out) const
{
    out.Set(std::sin(m_fLongitude) * m_fRadius, m_fHeight, std::cos(m_fLongitude) * m_fRadius);
}

bool qCSpherical::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_fLongitude, nullptr) && s.SerializeFloat(m_fLatitude, nullptr) &&
           s.SerializeFloat(m_fRadius, nullptr);
}
