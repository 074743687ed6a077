#include "maths/Quaternion.h"

#include "maths/Scalar.h"
#include "kernel/serialize/Serializer.h"

#include <bit>
#include <cmath>

namespace
{
constexpr f32 kQuatNormalizeLimit = 1e-12f;     // squared length
constexpr f32 kRowsTraceLimit = 1e-4f;          // trace + 1 below this: pick the largest diagonal
constexpr f32 kSlerpLinearLimit = 0.05f;        // 1 - dot below this: linear weights
constexpr f32 kSlerpNewtonRange = 1e-4f;        // squared lengths this close to 1: one Newton step
constexpr f32 kHalfPiFloor = 1.5707963f;         // the float just below pi/2
constexpr f32 kYawLimit = 1e-6f;
constexpr f32 kOppositeLimit = -1e-7f;

// v normalised when its squared length exceeds 3e-6, else the fallback.
qCVec3 NormalizedOr(const qCVec3& v, const qCVec3& fallback)
{
    qCVec3 n = v;
    return n.Normalize() ? n : fallback;
}

// Slerp's sines and arc cosine, inline: two library calls and an arc cosine per interpolation
// cost more than the rest of it. Polynomials accurate to 2 units in the last place of a float.
// sin x for |x| <= pi/2: the odd series to x^13 (the first term left out is below 7e-10).
f32 SinWithinHalfPi(f32 x)
{
    // Estrin's pairs: the series' terms are summed in three short chains side by side rather than
    // one long one, so interpolations in a row overlap in the processor.
    const f32 z = x * x;
    const f32 z2 = z * z;
    const f32 p01 = -1.6666666666666667e-1f + 8.3333333333333333e-3f * z;
    const f32 p23 = -1.9841269841269841e-4f + 2.7557319223985893e-6f * z;
    const f32 p45 = -2.5052108385441720e-8f + 1.6059043836821613e-10f * z;
    const f32 p = p01 + z2 * (p23 + z2 * p45);
    return x + x * z * p;
}

// acos a for 0 <= a <= 1: pi/2 - asin a up to a half, 2 asin sqrt((1 - a) / 2) above, with one
// polynomial for the arc sine up to a half. Selects, not branches: dot products are random.
f32 AcosOfUnitRange(f32 a)
{
    const bool upper = a > 0.5f;
    const f32 half = 0.5f * (1.0f - a);
    const f32 x = upper ? std::sqrt(half) : a;
    const f32 z = upper ? half : a * a;
    const f32 z2 = z * z;
    const f32 p01 = 1.6666752422e-1f + 7.4953002686e-2f * z;
    const f32 p23 = 4.5470025998e-2f + 2.4181311049e-2f * z;
    const f32 p = p01 + z2 * (p23 + z2 * 4.2163199048e-2f);
    const f32 asinX = p * z * x + x;
    return upper ? asinX + asinX : 1.5707963267948966f - asinX;
}

// v + 2w (u x v) + 2 u x (u x v), shared by the rotation and its inverse.
qCVec3 RotateBy(f32 ux, f32 uy, f32 uz, f32 w, const qCVec3& v)
{
    const qCVec3 u(ux, uy, uz);
    const qCVec3 c1 = u.Cross(v);
    const qCVec3 c2 = u.Cross(c1);
    const f32 w2 = 2.0f * w;
    return {v.m_fX + w2 * c1.m_fX + 2.0f * c2.m_fX, v.m_fY + w2 * c1.m_fY + 2.0f * c2.m_fY,
            v.m_fZ + w2 * c1.m_fZ + 2.0f * c2.m_fZ};
}
} // namespace

void qCQuaternion::SetProduct(const qCQuaternion& a, const qCQuaternion& b)
{
    const f32 ax = a.m_fX, ay = a.m_fY, az = a.m_fZ, aw = a.m_fW;
    const f32 bx = b.m_fX, by = b.m_fY, bz = b.m_fZ, bw = b.m_fW;
    m_fX = bw * ax + bx * aw + by * az - bz * ay;
    m_fY = bw * ay - bx * az + by * aw + bz * ax;
    m_fZ = bw * az + bx * ay - by * ax + bz * aw;
    m_fW = bw * aw - bx * ax - by * ay - bz * az;
}

void qCQuaternion::SetConjugateProduct(const qCQuaternion& a, const qCQuaternion& b)
{
    const f32 ax = a.m_fX, ay = a.m_fY, az = a.m_fZ, aw = a.m_fW;
    const f32 bx = b.m_fX, by = b.m_fY, bz = b.m_fZ, bw = b.m_fW;
    m_fX = bw * ax - bx * aw - by * az + bz * ay;
    m_fY = bw * ay + bx * az - by * aw - bz * ax;
    m_fZ = bw * az - bx * ay + by * ax - bz * aw;
    m_fW = bw * aw + bx * ax + by * ay + bz * az;
}

void qCQuaternion::Normalize()
{
    const f32 s = m_fX * m_fX + m_fY * m_fY + m_fZ * m_fZ + m_fW * m_fW;
    if (s == 1.0f)
        return;
    if (s <= kQuatNormalizeLimit)
    {
        SetIdentity();
        return;
    }
    const f32 r = 1.0f / std::sqrt(s);
    m_fX *= r;
    m_fY *= r;
    m_fZ *= r;
    m_fW *= r;
}

void qCQuaternion::SetFromAxisAngle(f32 angle, const qCVec3& axis)
{
    const f32 h = angle * 0.5f;
    const f32 s = std::sin(h);
    Set(axis.m_fX * s, axis.m_fY * s, axis.m_fZ * s, std::cos(h));
}

bool qCQuaternion::GetAxisAngle(f32& angle, qCVec3& axis) const
{
    const f32 w = m_fW < -1.0f ? -1.0f : (m_fW > 1.0f ? 1.0f : m_fW);
    angle = 2.0f * std::acos(w);
    qCVec3 v = GetVector();
    if (!v.Normalize())
        return false;
    axis = v;
    return true;
}

void qCQuaternion::GetEuler(qCVec3& angles) const
{
    const f32 x = m_fX, y = m_fY, z = m_fZ, w = m_fW;
    const f32 ez = std::atan2(2.0f * (x * y + z * w), x * x - y * y - z * z + w * w);
    const f32 ex = std::atan2(2.0f * (z * y + x * w), z * z - (y * y + x * x) + w * w);
    f32 sy = -2.0f * (z * x - y * w);
    // A slightly denormalised quaternion must not push asin out of its domain.
    sy = sy < -1.0f ? -1.0f : (sy > 1.0f ? 1.0f : sy);
    angles.Set(ex, std::asin(sy), ez);
}

qCVec3& qCQuaternion::Ui_ComputeEuler(qCVec3& angles) const
{
    GetEuler(angles);
    angles.Set(WrapAngle(angles.m_fX), WrapAngle(angles.m_fY), WrapAngle(angles.m_fZ));
    return angles;
}

qCVec3 qCQuaternion::Ui_ComputeEuler() const
{
    qCVec3 angles;
    Ui_ComputeEuler(angles);
    return angles;
}

void qCQuaternion::SetFromEuler(const qCVec3& angles)
{
    const f32 hx = angles.m_fX * 0.5f, hy = angles.m_fY * 0.5f, hz = angles.m_fZ * 0.5f;
    const f32 sx = std::sin(hx), cx = std::cos(hx);
    const f32 sy = std::sin(hy), cy = std::cos(hy);
    const f32 sz = std::sin(hz), cz = std::cos(hz);
    m_fX = cz * cy * sx - sz * sy * cx;
    m_fY = sz * cy * sx + cz * sy * cx;
    m_fZ = sz * cy * cx - cz * sy * sx;
    m_fW = sz * sy * sx + cz * cy * cx;
    Normalize();
}

void qCQuaternion::SetFromRotationRows(const qCVec3& row0, const qCVec3& row1, const qCVec3& row2)
{
    const f32 m00 = row0.m_fX, m01 = row0.m_fY, m02 = row0.m_fZ;
    const f32 m10 = row1.m_fX, m11 = row1.m_fY, m12 = row1.m_fZ;
    const f32 m20 = row2.m_fX, m21 = row2.m_fY, m22 = row2.m_fZ;
    const f32 d = m00 + m11 + m22 + 1.0f;
    if (d > kRowsTraceLimit)
    {
        const f32 s = std::sqrt(d);
        const f32 e = 1.0f / (2.0f * s);
        Set((m12 - m21) * e, (m20 - m02) * e, (m01 - m10) * e, s * 0.5f);
    }
    else if (m00 > m11 && m00 > m22)
    {
        const f32 s = std::sqrt(m00 + 1.0f - m11 - m22);
        const f32 e = 1.0f / (2.0f * s);
        Set(s * 0.5f, (m01 + m10) * e, (m02 + m20) * e, (m12 - m21) * e);
    }
    else if (m11 > m22)
    {
        const f32 s = std::sqrt(m11 + 1.0f - m00 - m22);
        const f32 e = 1.0f / (2.0f * s);
        Set((m01 + m10) * e, s * 0.5f, (m12 + m21) * e, (m20 - m02) * e);
    }
    else
    {
        const f32 s = std::sqrt(m22 + 1.0f - m00 - m11);
        const f32 e = 1.0f / (2.0f * s);
        Set((m02 + m20) * e, (m12 + m21) * e, s * 0.5f, (m01 - m10) * e);
    }
    Normalize();
}

void qCQuaternion::SetLookRotation(const qCVec3& forward, const qCVec3& up)
{
    const qCVec3 f = NormalizedOr(forward, qCVec3::UnitZ);
    const qCVec3 u = NormalizedOr(up, qCVec3::UnitY);
    const qCVec3 right = NormalizedOr(u.Cross(f), qCVec3::UnitX);
    const qCVec3 up2 = NormalizedOr(f.Cross(right), qCVec3::UnitY);
    SetFromRotationRows(right, up2, f);
}

void qCQuaternion::Slerp(qCQuaternion& out, const qCQuaternion& a, const qCQuaternion& b, f32 t)
{
    // The shorter arc negates a; its weight is negated instead (the same products), which spares
    // a branch that random rotations mispredict half the time.
    const f32 dot = a.Dot(b);
    const bool flip = dot < 0.0f;
    const f32 d = std::fabs(dot);
    f32 wa, wb;
    if (1.0f - d >= kSlerpLinearLimit)
    {
        // sin(theta) as sqrt(1 - d^2), found while the arc cosine runs rather than after it.
        const f32 inverseSin = 1.0f / std::sqrt((1.0f - d) * (1.0f + d));
        const f32 theta = AcosOfUnitRange(d);
        const f32 x0 = (1.0f - t) * theta;
        const f32 x1 = t * theta;
        // Weights outside [0, 1] (extrapolation) may leave the polynomial's range.
        if (std::fabs(x0) <= kHalfPiFloor && std::fabs(x1) <= kHalfPiFloor)
        {
            wa = SinWithinHalfPi(x0) * inverseSin;
            wb = SinWithinHalfPi(x1) * inverseSin;
        }
        else
        {
            wa = std::sin(x0) * inverseSin;
            wb = std::sin(x1) * inverseSin;
        }
    }
    else
    {
        wa = 1.0f - t;
        wb = t;
    }
    wa = std::bit_cast<f32>(std::bit_cast<u32>(wa) ^ (u32(flip) << 31));
    out.Set(wa * a.m_fX + wb * b.m_fX, wa * a.m_fY + wb * b.m_fY, wa * a.m_fZ + wb * b.m_fZ,
            wa * a.m_fW + wb * b.m_fW);
    // Unit rotations give a sum of unit length but for rounding: one Newton step for
    // 1 / sqrt(s) around 1 is then exact to 4e-9, below a float's resolution, and shorter than
    // a square root and a division. Anything else is normalised in full.
    const f32 s = out.m_fX * out.m_fX + out.m_fY * out.m_fY + out.m_fZ * out.m_fZ + out.m_fW * out.m_fW;
    if (std::fabs(s - 1.0f) < kSlerpNewtonRange)
    {
        const f32 r = 1.5f - 0.5f * s;
        out.Set(out.m_fX * r, out.m_fY * r, out.m_fZ * r, out.m_fW * r);
    }
    else
        out.Normalize();
}

void qCQuaternion::NLerp(qCQuaternion& out, const qCQuaternion& a, const qCQuaternion& b, f32 t)
{
    const qCQuaternion to = a.Dot(b) < 0.0f ? -b : b;
    out.Set(a.m_fX - (a.m_fX - to.m_fX) * t, a.m_fY - (a.m_fY - to.m_fY) * t, a.m_fZ - (a.m_fZ - to.m_fZ) * t,
            a.m_fW - (a.m_fW - to.m_fW) * t);
    out.Normalize();
}

qCQuaternion qCQuaternion::Nlerp(const qCQuaternion& a, const qCQuaternion& b, f32 t)
{
    qCQuaternion out;
    NLerp(out, a, b, t);
    return out;
}

f32 qCQuaternion::AngleTo(const qCQuaternion& a, const qCQuaternion& b)
{
    f32 d = a.Dot(b);
    d = d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d);
    return 2.0f * std::acos(d);
}

f32 qCQuaternion::GetYaw() const
{
    const f32 c = 1.0f - 2.0f * (m_fX * m_fX + m_fY * m_fY);
    const f32 s = 2.0f * (m_fX * m_fZ + m_fY * m_fW);
    if (std::fabs(c) < kYawLimit)
        return s < 0.0f ? -kHalfPi : kHalfPi;
    return std::atan2(s, c);
}

void qCQuaternion::Rotate(qCVec3& out, const qCVec3& v) const
{
    out = RotateBy(m_fX, m_fY, m_fZ, m_fW, v);
}

void qCQuaternion::InverseRotateOffset(qCVec3& out, const qCVec3& a, const qCVec3& b) const
{
    out = RotateBy(-m_fX, -m_fY, -m_fZ, m_fW, a - b);
}

void qCQuaternion::SetRotationBetween(const qCVec3& a, const qCVec3& b, const qCVec3& fallbackAxis)
{
    const qCVec3 c = a.Cross(b);
    const f32 k = c.GetSquaredNorm();
    const f32 d = a.Dot(b);
    if (k < kVec3NormalizeLimit)
    {
        if (d < kOppositeLimit)
            Set(fallbackAxis.m_fX, fallbackAxis.m_fY, fallbackAxis.m_fZ, 0.0f);
        else
            SetIdentity();
        return;
    }
    // Angle in [0, pi] from its sine and the sign of the cosine.
    f32 sine = std::sqrt(k / (a.GetSquaredNorm() * b.GetSquaredNorm()));
    sine = sine > 1.0f ? 1.0f : sine;
    f32 angle = std::asin(sine);
    if (d < 0.0f)
        angle = kPi - angle;
    const f32 h = angle * 0.5f;
    const qCVec3 n = c / std::sqrt(k);
    const f32 s = std::sin(h);
    Set(n.m_fX * s, n.m_fY * s, n.m_fZ * s, std::cos(h));
}

bool qCQuaternion::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_fX, nullptr) && s.SerializeFloat(m_fY, nullptr) && s.SerializeFloat(m_fZ, nullptr) &&
           s.SerializeFloat(m_fW, nullptr);
}

bool Serialize(qISerializer& s, qCQuaternion& q)
{
    return q.Serialize(s);
}
