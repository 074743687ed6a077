#include "render/Camera.h"

qCVec3 qCCamera::GetRightAxis() const
{
    const qCVec3 forward = m_vTarget - m_vEye;
    qCVec3 right(forward.m_fZ, 0.0f, -forward.m_fX);
    if (!right.Normalize())
        return qCVec3(0.0f, 0.0f, 0.0f);
    return right;
}

qCVec3 qCCamera::GetViewAxis() const
{
    qCVec3 axis = m_vEye - m_vTarget;
    if (!axis.Normalize())
        return qCVec3(0.0f, 0.0f, 0.0f);
    return axis;
}
