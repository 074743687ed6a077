#include "maths/Vector.h"

#include "maths/IntVector.h"
#include "maths/Scalar.h"

#include <cmath>

namespace
{
// Heading from +Z toward +X. A vector with almost no z gets exactly +-pi/2 (a NaN x counts as
// negative), so headings near the X axis do not depend on atan2 of tiny values.
f32 ComputeHeading(const qCVec3& v)
{
    if (std::fabs(v.m_fZ) < 1e-6f)
        return v.m_fX >= 0.0f ? kHalfPi : -kHalfPi;
    return WrapAngleOnce(std::atan2(v.m_fX, v.m_fZ));
}
} // namespace

f32 ComputeYawDelta(const qCVec3& from, const qCVec3& to)
{
    const f32 headingFrom = ComputeHeading(from);
    const f32 headingTo = ComputeHeading(to);
    return WrapAngleOnce(headingTo - headingFrom);
}

qCVec2::qCVec2(const qCUInt2& v) : m_fX(f32(v.m_uX)), m_fY(f32(v.m_uY))
{
}

qCVec2::qCVec2(const qCInt2& v) : m_fX(f32(v.m_iX)), m_fY(f32(v.m_iY))
{
}
