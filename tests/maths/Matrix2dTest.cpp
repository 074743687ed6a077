/*
 * Checks the 2D affine transform: point mapping, determinant, adjugate and product. Points are row
 * vectors, so the translation is the last pair of elements, and products are verified by mapping a
 * point through both factors in turn.
 */
#include "maths/Matrix2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
qC2dTransform Rotation(f32 angle, f32 tx, f32 ty)
{
    const f32 c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, tx, ty};
}

void ExpectNear(const qCVec2& expected, const qCVec2& actual, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.m_fX, actual.m_fX, tolerance);
    EXPECT_NEAR(expected.m_fY, actual.m_fY, tolerance);
}
} // namespace

TEST(Matrix2dTest, PointMappingAndDeterminant)
{
    const qC2dTransform t(2.0f, 3.0f, -1.0f, 4.0f, 10.0f, 20.0f);
    // 1 * 2 + 2 * -1 + 10 = 10 and 1 * 3 + 2 * 4 + 20 = 31.
    EXPECT_EQ(t.TransformPoint({1.0f, 2.0f}), qCVec2(10.0f, 31.0f)); // (x m00 + y m10 + tx, x m01 + y m11 + ty)
    // 2 * 4 - 3 * -1 = 11.
    EXPECT_EQ(t.GetDeterminant(), 11.0f);
    EXPECT_EQ(qC2dTransform().TransformPoint({5.0f, -6.0f}), qCVec2(5.0f, -6.0f));
}

TEST(Matrix2dTest, AdjugateIsTheScaledInverse)
{
    // A rotation has determinant 1, so here the adjugate is the inverse itself.
    const qC2dTransform rotation = Rotation(0.7f, 3.0f, -2.0f);
    qC2dTransform inv;
    inv.SetAdjugate(rotation);
    const qCVec2 p(1.5f, -4.0f);
    ExpectNear(p, inv.TransformPoint(rotation.TransformPoint(p)));

    // For other transforms it is the inverse times the determinant.
    const qC2dTransform t(2.0f, 3.0f, -1.0f, 4.0f, 10.0f, 20.0f);
    qC2dTransform adj = t;
    // Source and target are the same object, so the elements must be read before they are
    // replaced.
    adj.SetAdjugate(adj);
    EXPECT_EQ(adj, qC2dTransform(4.0f, -3.0f, 1.0f, 2.0f, -60.0f, -10.0f));
    const qCVec2 q = adj.TransformPoint(t.TransformPoint(p));
    ExpectNear(p * t.GetDeterminant(), q);
}

TEST(Matrix2dTest, ProductAppliesTheSecondOperandFirst)
{
    const qC2dTransform a = Rotation(0.4f, 1.0f, 0.0f), b(2.0f, 0.0f, 0.0f, 3.0f, -5.0f, 7.0f);
    qC2dTransform ab;
    ab.SetProduct(a, b);
    const qCVec2 p(0.5f, -1.25f);
    ExpectNear(a.TransformPoint(b.TransformPoint(p)), ab.TransformPoint(p));

    qC2dTransform pre = a;
    // PreMultiply(b) makes b act before the current transform.
    pre.PreMultiply(b);
    EXPECT_EQ(pre, ab);
    EXPECT_TRUE(pre != a);
    qC2dTransform self = b;
    self.SetProduct(a, self);
    EXPECT_EQ(self, ab);
}
