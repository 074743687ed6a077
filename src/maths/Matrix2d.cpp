/*
 * Builds adjugates and products of 2D affine transforms from local copies of the operands, because
 * writing straight into an operand that is also the target would spoil the terms still to be
 * computed.
 */
#include "maths/Matrix2d.h"

void qC2dTransform::SetAdjugate(const qC2dTransform& t)
{
    // A uniform scale of 2 with tx 3 gives scale 2 and tx -6: the true inverse (0.5, -1.5) times
    // the determinant 4.
    const qC2dTransform s = t;
    *this = qC2dTransform(s.m_f11, -s.m_f01, -s.m_f10, s.m_f00, s.m_f10 * s.m_fTy - s.m_fTx * s.m_f11,
                          s.m_fTx * s.m_f01 - s.m_fTy * s.m_f00);
}

void qC2dTransform::SetProduct(const qC2dTransform& a, const qC2dTransform& b)
{
    const qC2dTransform x = a;
    const qC2dTransform y = b;
    *this = qC2dTransform(y.m_f00 * x.m_f00 + y.m_f01 * x.m_f10, y.m_f00 * x.m_f01 + y.m_f01 * x.m_f11,
                          y.m_f10 * x.m_f00 + y.m_f11 * x.m_f10, y.m_f10 * x.m_f01 + y.m_f11 * x.m_f11,
                          y.m_fTx * x.m_f00 + y.m_fTy * x.m_f10 + x.m_fTx,
                          y.m_fTx * x.m_f01 + y.m_fTy * x.m_f11 + x.m_fTy);
}
