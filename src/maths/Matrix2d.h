// 2D affine transform of the 2D drawing code: a point (x, y) maps to
// (x m00 + y m10 + tx, x m01 + y m11 + ty). Products follow qCMatrix4's operand order.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

class qC2dTransform
{
public:
    f32 m_f00 = 1.0f;
    f32 m_f01 = 0.0f;
    f32 m_f10 = 0.0f;
    f32 m_f11 = 1.0f;
    f32 m_fTx = 0.0f;
    f32 m_fTy = 0.0f;

    constexpr qC2dTransform() = default;
    constexpr qC2dTransform(f32 m00, f32 m01, f32 m10, f32 m11, f32 tx, f32 ty)
        : m_f00(m00), m_f01(m01), m_f10(m10), m_f11(m11), m_fTx(tx), m_fTy(ty)
    {
    }

    // Exact comparison of the six floats.
    constexpr bool operator==(const qC2dTransform& o) const
    {
        return m_f00 == o.m_f00 && m_f01 == o.m_f01 && m_f10 == o.m_f10 && m_f11 == o.m_f11 && m_fTx == o.m_fTx &&
               m_fTy == o.m_fTy;
    }
    constexpr bool operator!=(const qC2dTransform& o) const { return !(*this == o); }

    constexpr qCVec2 TransformPoint(const qCVec2& p) const
    {
        return {p.m_fX * m_f00 + p.m_fY * m_f10 + m_fTx, p.m_fX * m_f01 + p.m_fY * m_f11 + m_fTy};
    }

    constexpr f32 GetDeterminant() const { return m_f00 * m_f11 - m_f10 * m_f01; }
    // The inverse times the determinant: the inverse itself for rotations. t may be this.
    void SetAdjugate(const qC2dTransform& t);
    // this = b a: b applied first, then a. Either operand may be this.
    void SetProduct(const qC2dTransform& a, const qC2dTransform& b);
    // this = t this: t applied first, then the former transform.
    void PreMultiply(const qC2dTransform& t) { SetProduct(*this, t); }
};
