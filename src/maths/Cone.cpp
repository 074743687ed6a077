#include "maths/Cone.h"

#include "maths/Box.h"
#include "maths/Matrix.h"
#include "maths/Sphere.h"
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

// --- Upright cylinders ----------------------------------------------------------------------------------

bool qCCylinder::ContainsGrown(const qCVec3& p, f32 m) const
{
    if (!(m_v3Center.m_fY + m_fBottom - m <= p.m_fY && p.m_fY <= m_v3Center.m_fY + m_fTop + m))
        return false;
    const f32 r = m_fRadius + m;
    const f32 dx = p.m_fX - m_v3Center.m_fX, dz = p.m_fZ - m_v3Center.m_fZ;
    return std::fabs(dx) <= r && std::fabs(dz) <= r && dx * dx + dz * dz <= r * r;
}

bool qCCylinder::Contains(const qCVec3& p) const
{
    return ContainsGrown(p, 0.0f);
}

bool qCCylinder::ContainsInner(const qCVec3& p, f32 m) const
{
    return ContainsGrown(p, -m);
}

bool qCCylinder::ContainsOuter(const qCVec3& p, f32 m) const
{
    return ContainsGrown(p, m);
}

void qCCylinder::ExtendBySphere(const qCVec3& c, f32 r)
{
    const f32 d = c.m_fY - m_v3Center.m_fY;
    m_fTop = std::fmax(m_fTop, d + r);
    m_fBottom = std::fmin(m_fBottom, d - r);
    const f32 dx = c.m_fX - m_v3Center.m_fX, dz = c.m_fZ - m_v3Center.m_fZ;
    m_fRadius = std::fmax(m_fRadius, std::sqrt(dx * dx + dz * dz) + r);
}

void qCCylinder::ExtendByPoint(const qCVec3& p)
{
    ExtendBySphere(p, 0.0f);
}

void qCCylinder::ExtendByBox(const qCBox3& b)
{
    qCVec3 corners[8];
    b.GetCorners(corners);
    for (const qCVec3& c : corners)
        ExtendByPoint(c);
}

void qCCylinder::ExtendByTransformedBox(const qCMatrix4& m, const qCBox3& b)
{
    qCVec3 corners[8];
    b.GetCorners(corners);
    m.TransformPoints(corners, corners, 8);
    for (const qCVec3& c : corners)
        ExtendByPoint(c);
}

void qCCylinder::ExtendByTransformedBounds(const qCMatrix4& m, const qCVec3& min, const qCVec3& max)
{
    qCBox3 world;
    world.SetTransformed(m, min, max);
    ExtendByBox(world);
}

void qCCylinder::GetBounds(qCBox3* out) const
{
    const f32 r = std::fabs(m_fRadius);
    const f32 lo = m_fTop < m_fBottom ? m_fTop : m_fBottom;
    const f32 hi = m_fTop < m_fBottom ? m_fBottom : m_fTop;
    out->Set(m_v3Center.m_fX - r, m_v3Center.m_fY + lo, m_v3Center.m_fZ - r, m_v3Center.m_fX + r,
             m_v3Center.m_fY + hi, m_v3Center.m_fZ + r);
}

void qCCylinder::GetBoundingSphere(qCSphere* out) const
{
    out->m_v3Center.Set(m_v3Center.m_fX, m_v3Center.m_fY + (m_fTop + m_fBottom) / 2.0f, m_v3Center.m_fZ);
    const f32 h = (m_fTop - m_fBottom) / 2.0f;
    out->m_fSquaredRadius = h * h + m_fRadius * m_fRadius;
    out->m_fRadius = std::sqrt(out->m_fSquaredRadius);
}

bool qCCylinder::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_v3Center.m_fX, nullptr) && s.SerializeFloat(m_v3Center.m_fY, nullptr) &&
           s.SerializeFloat(m_v3Center.m_fZ, nullptr) && s.SerializeFloat(m_fRadius, nullptr) &&
           s.SerializeFloat(m_fTop, nullptr) && s.SerializeFloat(m_fBottom, nullptr);
}
