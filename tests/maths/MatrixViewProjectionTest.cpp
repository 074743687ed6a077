/*
 * Checks conversions between world space, normalised device coordinates and pixels against one
 * hand-built camera whose results can be worked out on paper. The fixture fills a projection with
 * a combined matrix, its inverse and the viewport size, and each projection test builds its own
 * copy, so no state is shared. Points are projected to the screen, then taken back through the
 * inverse.
 */
#include "maths/MatrixViewProjection.h"

#include "maths/Rect.h"
#include "maths/Scalar.h"

#include <gtest/gtest.h>

namespace
{
void ExpectNear(const qCVec3& expected, const qCVec3& actual, f32 tolerance)
{
    EXPECT_NEAR(expected.m_fX, actual.m_fX, tolerance);
    EXPECT_NEAR(expected.m_fY, actual.m_fY, tolerance);
    EXPECT_NEAR(expected.m_fZ, actual.m_fZ, tolerance);
}

// A camera at (0, 0, 10) looking down -Z, 90 degree vertical field of view, 800 x 400 pixels.
qSViewProjection MakeProjection()
{
    qSViewProjection vp;
    qCMatrix4 view, projection;
    view.SetTranslation({0.0f, 0.0f, -10.0f});
    projection.SetPerspective(kHalfPi, 2.0f, 1.0f, 100.0f);
    vp.m_mViewProjection.SetProduct(projection, view);
    // The inverse is taken from the finished product, so this must follow SetProduct; a changed
    // matrix needs a new inverse or the round trips no longer match.
    vp.m_mInverse.Invert(vp.m_mViewProjection);
    vp.m_uParts = qSViewProjection::kBoth;
    vp.m_fWidth = 800.0f;
    vp.m_fHeight = 400.0f;
    vp.m_fInvWidth = 1.0f / 800.0f;
    vp.m_fInvHeight = 1.0f / 400.0f;
    return vp;
}
} // namespace

TEST(MatrixViewProjectionTest, NdcAndPixels)
{
    const qCVec2 size(800.0f, 400.0f), rsize(1.0f / 800.0f, 1.0f / 400.0f);
    qCVec2 out;
    NdcToPixels(out, {-1.0f, 1.0f}, size);
    EXPECT_EQ(out, qCVec2(0.0f, 0.0f));
    NdcToPixels(out, {1.0f, -1.0f}, size);
    EXPECT_EQ(out, qCVec2(800.0f, 400.0f));
    PixelsToNdc(out, {800.0f, 400.0f}, rsize);
    EXPECT_EQ(out, qCVec2(1.0f, -1.0f));
    // x: 200 / 800 * 2 - 1 = -0.5; y is flipped: 1 - 100 / 400 * 2 = 0.5.
    PixelsToNdc(out, {200.0f, 100.0f}, rsize);
    EXPECT_EQ(out, qCVec2(-0.5f, 0.5f));
    // An extent is a difference, so it gets no offset and no y flip: -0.25 * 0.5 * 400 = -50.
    NdcExtentToPixels(out, {0.5f, -0.25f}, size);
    EXPECT_EQ(out, qCVec2(200.0f, -50.0f));
}

TEST(MatrixViewProjectionTest, ProjectAndUnproject)
{
    const qSViewProjection vp = MakeProjection();
    // The view axis lands in the middle of the screen, y grows downward.
    const qCVec3 centre = vp.ProjectToScreen({0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(centre.m_fX, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.m_fY, 200.0f, 1e-3f);
    const qCVec3 above = vp.ProjectToScreen({0.0f, 10.0f, 0.0f}); // 45 degrees up: the top edge
    EXPECT_NEAR(above.m_fY, 0.0f, 1e-3f);

    const qCVec3 p(3.0f, -2.0f, -4.0f);
    const qCVec3 s = vp.ProjectToScreen(p);
    qCVec3 back;
    vp.UnprojectPixel(back, s.m_fX, s.m_fY, s.m_fZ);
    ExpectNear(p, back, 1e-3f);
    vp.UnprojectPixel(back, qCVec2(s.m_fX, s.m_fY), s.m_fZ);
    ExpectNear(p, back, 1e-3f);
    // The centre pixel lies on the view axis, so x and y are 0 at whatever depth is passed.
    vp.UnprojectPixel(back, 400, 200, s.m_fZ);
    EXPECT_NEAR(back.m_fX, 0.0f, 1e-3f);
    EXPECT_NEAR(back.m_fY, 0.0f, 1e-3f);

    // Both ray ends lie on the line through the camera and the pixel.
    qCVec3 nearPoint, farPoint;
    vp.GetNdcRay({0.5f, -0.5f}, nearPoint, farPoint);
    const qCVec3 eye(0.0f, 0.0f, 10.0f);
    const qCVec3 a = nearPoint - eye, b = farPoint - eye;
    // Dividing the cross product's length by that of b gives the near point's distance from the
    // line through the eye and far point, here below 0.001.
    EXPECT_LT(a.Cross(b).GetNorm(), 1e-3f * b.GetNorm());
    EXPECT_LT(farPoint.m_fZ, nearPoint.m_fZ);
}

TEST(MatrixViewProjectionTest, ExtentsAndScreenRects)
{
    const qSViewProjection vp = MakeProjection();
    qCVec2 extent, ndc;
    vp.ProjectExtentNdc(ndc, {1.0f, 1.0f, 0.0f});
    vp.ProjectExtent(extent, {1.0f, 1.0f, 0.0f});
    EXPECT_EQ(extent, qCVec2(ndc.m_fX * 0.5f * 800.0f, ndc.m_fY * 0.5f * 400.0f));
    // With z = 0 and no translation or perspective divide, x is just the sum of these two matrix
    // entries.
    EXPECT_EQ(ndc.m_fX, vp.m_mViewProjection.m_af[0][0] + vp.m_mViewProjection.m_af[1][0]);

    // The centre projects to (400, 200): inside unless it lies on an edge (strict).
    EXPECT_TRUE(IsPointInScreenRect(vp, {0.0f, 0.0f, 0.0f}, qCFloatRect(300.0f, 100.0f, 200.0f, 200.0f)));
    EXPECT_FALSE(IsPointInScreenRect(vp, {0.0f, 0.0f, 0.0f}, qCFloatRect(400.0f, 100.0f, 200.0f, 200.0f)));
    // The right edge is 0 + 400, exactly the projected x.
    EXPECT_FALSE(IsPointInScreenRect(vp, {0.0f, 0.0f, 0.0f}, qCFloatRect(0.0f, 0.0f, 400.0f, 400.0f)));
}
