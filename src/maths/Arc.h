// A circular arc: radius, start and end angles (radians), and the plane through centre spanned by
// axisU and axisV. The angle runs from axisV towards axisU: angle a at radius factor f is
// centre + radius f (sin(a) axisU + cos(a) axisV).
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

#include <cmath>

struct qSArc
{
    f32 m_fRadius = 0.0f;
    f32 m_fStartAngle = 0.0f;
    f32 m_fEndAngle = 0.0f;
    qCVec3 m_v3Centre;
    qCVec3 m_v3AxisU{1.0f, 0.0f, 0.0f};
    qCVec3 m_v3AxisV{0.0f, 0.0f, 1.0f};

    qSArc() = default;
    // Centred on the origin in the XZ plane: angle 0 along +z, pi/2 along +x.
    qSArc(f32 radius, f32 startAngle, f32 endAngle)
        : m_fRadius(radius), m_fStartAngle(startAngle), m_fEndAngle(endAngle)
    {
    }

    qCVec3 GetPointAtAngleRadius(f32 angle, f32 factor) const
    {
        return m_v3Centre + (m_v3AxisU * std::sin(angle) + m_v3AxisV * std::cos(angle)) * (m_fRadius * factor);
    }
    qCVec3 GetPointAtAngle(f32 angle) const { return GetPointAtAngleRadius(angle, 1.0f); }
    // s = 0 the start angle, 1 the end angle.
    qCVec3 GetPointRadius(f32 s, f32 factor) const
    {
        return GetPointAtAngleRadius((1.0f - s) * m_fStartAngle + s * m_fEndAngle, factor);
    }
    qCVec3 GetPoint(f32 s) const { return GetPointRadius(s, 1.0f); }
    qCVec3 GetStartPoint(f32 factor) const { return GetPointAtAngleRadius(m_fStartAngle, factor); }
    qCVec3 GetEndPoint(f32 factor) const { return GetPointAtAngleRadius(m_fEndAngle, factor); }
};

static_assert(sizeof(qSArc) == 48, "twelve floats");
