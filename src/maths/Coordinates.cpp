#include "maths/Coordinates.h"

#include "maths/Scalar.h"
#include "maths/Vector.h"
#include "kernel/serialize/Serializer.h"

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
    const f32 cosLat = std::cos(m_fLatitude);
    out.Set(std::sin(m_fLongitude) * cosLat * m_fRadius, std::sin(m_fLatitude) * m_fRadius,
            std::cos(m_fLongitude) * cosLat * m_fRadius);
}

void qCSpherical::GetDirection(qCVec3& out) const
{
    const f32 cosLat = std::cos(m_fLatitude);
    out.Set(std::sin(m_fLongitude) * cosLat, std::sin(m_fLatitude), std::cos(m_fLongitude) * cosLat);
}

void qCSpherical::GetPolarDirection(qCVec3& out) const
{
    const f32 a = m_fLongitude;
    const f32 b = -m_fLatitude;
    const f32 sinB = std::sin(b);
    out.Set(std::sin(a) * sinB, std::cos(b), std::cos(a) * sinB);
}

void qCSpherical::Lerp(qCSpherical& out, const qCSpherical& a, const qCSpherical& b, f32 t)
{
    out = qCSpherical(LerpAngle(a.m_fLongitude, b.m_fLongitude, t), LerpAngle(a.m_fLatitude, b.m_fLatitude, t),
                      (1.0f - t) * a.m_fRadius + t * b.m_fRadius);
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
