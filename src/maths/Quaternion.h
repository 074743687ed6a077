// Rotation quaternion: four floats x, y, z, w with the scalar part w last. Rotating the unit axes
// by q gives the three axis rows of the matching qCMatrix4; a row vector v rotated by q equals v
// times that matrix. Products take the second operand on the left, like qCMatrix4::SetProduct.
// Every operation that builds a quaternion from angles or rows ends with Normalize.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

class qCQuaternion
{
public:
    static constexpr u32 kTypeId = 0x0150FB20;

    f32 m_fX = 0.0f;
    f32 m_fY = 0.0f;
    f32 m_fZ = 0.0f;
    f32 m_fW = 1.0f;

    constexpr qCQuaternion() = default;
    constexpr qCQuaternion(f32 x, f32 y, f32 z, f32 w) : m_fX(x), m_fY(y), m_fZ(z), m_fW(w) {}

    constexpr void Set(f32 x, f32 y, f32 z, f32 w)
    {
        m_fX = x;
        m_fY = y;
        m_fZ = z;
        m_fW = w;
    }
    constexpr void SetIdentity() { Set(0.0f, 0.0f, 0.0f, 1.0f); }
    constexpr qCVec3 GetVector() const { return {m_fX, m_fY, m_fZ}; }

    // Appends the Euler angles (GetEuler) in the vector form "[x|y|z]" (MatrixText.cpp).
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;
    // x, y, z, w, unlabelled floats; false at the first failure.
    bool Serialize(qISerializer& s);

    // Exact comparison of the four floats (q and -q are the same rotation but compare unequal).
    constexpr bool operator==(const qCQuaternion& o) const
    {
        return m_fX == o.m_fX && m_fY == o.m_fY && m_fZ == o.m_fZ && m_fW == o.m_fW;
    }
    constexpr qCQuaternion operator-() const { return {-m_fX, -m_fY, -m_fZ, -m_fW}; }
    constexpr f32 Dot(const qCQuaternion& o) const
    {
        return m_fX * o.m_fX + m_fY * o.m_fY + m_fZ * o.m_fZ + m_fW * o.m_fW;
    }

    // --- Products and normalisation --------------------------------------------------------------

    // this = b x a (Hamilton product, b on the left): rotates by a, then by b. Aliasing is allowed.
    void SetProduct(const qCQuaternion& a, const qCQuaternion& b);
    // this = conjugate(b) x a: for unit quaternions, the rotation that leads from b to a.
    void SetConjugateProduct(const qCQuaternion& a, const qCQuaternion& b);
    // A squared length of exactly 1 is left bit for bit; one not above 1e-12 becomes the identity;
    // otherwise every component is multiplied by 1 / length.
    void Normalize();

    // --- Axis and angle --------------------------------------------------------------------------

    // The axis is used as given (not normalised); no normalisation of the result.
    void SetFromAxisAngle(f32 angle, const qCVec3& axis);
    // angle = 2 acos(clamped w); axis = (x, y, z) normalised. False, axis untouched, when the
    // vector part is too short to normalise (the angle is written either way).
    bool GetAxisAngle(f32& angle, qCVec3& axis) const;

    // --- Euler angles (radians; x applied first, then y, then z) ---------------------------------

    void GetEuler(qCVec3& angles) const;
    // GetEuler with every angle brought into [-pi, pi): the getter of the "Angles" property.
    qCVec3 Ui_ComputeEuler() const;
    qCVec3& Ui_ComputeEuler(qCVec3& angles) const;
    void SetFromEuler(const qCVec3& angles);

    // --- Axis rows -------------------------------------------------------------------------------

    // The images of the unit X, Y and Z axes: the rows of the matching rotation matrix. Inline:
    // matrix building calls it in hot loops.
    void GetAxes(qCVec3& row0, qCVec3& row1, qCVec3& row2) const
    {
        const f32 x = m_fX, y = m_fY, z = m_fZ, w = m_fW;
        row0.Set(1.0f - 2.0f * (z * z + y * y), 2.0f * (w * z + y * x), 2.0f * (z * x - w * y));
        row1.Set(2.0f * (y * x - w * z), 1.0f - 2.0f * (z * z + x * x), 2.0f * (z * y + w * x));
        row2.Set(2.0f * (w * y + z * x), 2.0f * (z * y - w * x), 1.0f - 2.0f * (y * y + x * x));
    }
    // From an orthonormal 3x3 given as rows.
    void SetFromRotationRows(const qCVec3& row0, const qCVec3& row1, const qCVec3& row2);
    // Z axis along forward, Y axis along the corrected up; degenerate inputs fall back to the
    // unit axes.
    void SetLookRotation(const qCVec3& forward, const qCVec3& up);

    // --- Interpolation ---------------------------------------------------------------------------

    // Shorter arc; linear weights when the rotations are within 1 - dot < 0.05; normalised.
    static void Slerp(qCQuaternion& out, const qCQuaternion& a, const qCQuaternion& b, f32 t);
    // Normalised linear interpolation on the shorter arc.
    static void NLerp(qCQuaternion& out, const qCQuaternion& a, const qCQuaternion& b, f32 t);
    static qCQuaternion Nlerp(const qCQuaternion& a, const qCQuaternion& b, f32 t);
    // 2 acos(a.b) with the dot product clamped to [-1, 1].
    static f32 AngleTo(const qCQuaternion& a, const qCQuaternion& b);

    // --- Heading and vector rotation -------------------------------------------------------------

    // Heading of the rotated Z axis, measured from +Z toward +X, in radians.
    f32 GetYaw() const;
    // out = v rotated by this; out may alias v.
    void Rotate(qCVec3& out, const qCVec3& v) const;
    qCVec3 Rotate(const qCVec3& v) const
    {
        qCVec3 out;
        Rotate(out, v);
        return out;
    }
    // The inverse rotation applied to a - b.
    void InverseRotateOffset(qCVec3& out, const qCVec3& a, const qCVec3& b) const;
    // The rotation turning direction a into direction b (neither needs to be unit). Parallel
    // directions give the identity; opposite ones a half turn about the fallback axis, which the
    // caller passes as a unit vector.
    void SetRotationBetween(const qCVec3& a, const qCVec3& b, const qCVec3& fallbackAxis);
};

// Forwards to qCQuaternion::Serialize.
bool Serialize(qISerializer& s, qCQuaternion& q);

static_assert(sizeof(qCQuaternion) == 16, "four floats, no padding");
