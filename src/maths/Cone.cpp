#include "maths/Cone.h"

#include "maths/Box.h"
#include "kernel/serialize/Serializer.h"

#include <cmath>

f32 qCCone::GetBaseRadius() const
{
    return std::tan(m_fHalfAngle) * m_fHeight;
}

qCVec3* qCCone::GetBaseCenter(qCVec3* out) const
{
    *out = m_v3Apex + m_v3At * m_fHeight;
    return out;
}

void qCCone::Ui_SetAt(const qCVec3& v)
{
    const f32 squared = v.GetSquaredNorm();
    if (squared > 3e-6f)
        m_v3At = v / std::sqrt(squared);
}

bool qCCone::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_v3Apex.m_fX, nullptr) && s.SerializeFloat(m_v3Apex.m_fY, nullptr) &&
           s.SerializeFloat(m_v3Apex.m_fZ, nullptr) && s.SerializeFloat(m_v3At.m_fX, nullptr) &&
           s.SerializeFloat(m_v3At.m_fY, nullptr) && s.SerializeFloat(m_v3At.m_fZ, nullptr) &&
           s.SerializeFloat(m_fHeight, nullptr) && s.SerializeFloat(m_fHalfAngle, nullptr);
}

bool qCCone::IntersectsBoxBound(const qCBox3& box, const qCVec3& apex, const qCVec3& at, f32 height, f32 halfAngle)
{
    // The sphere through the apex and the base rim: its centre sits c along the axis, radius c.
    const f32 c = (1.0f - std::tan(1.5707964f - 2.0f * halfAngle) * std::tan(halfAngle)) * height;
    return box.IntersectsSphere(apex + at * c, c);
}

bool qCTruncatedCone::SerializeApexRadius(qISerializer& s)
{
    return s.SerializeFloat(m_fApexRadius, nullptr);
}
