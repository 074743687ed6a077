#include "maths/MatrixViewProjection.h"
#include "maths/OBox.h"
#include "maths/Rect.h"
#include "maths/Scalar.h"

#include <gtest/gtest.h>

namespace
{
// A camera at (0, 0, 10) looking down -Z, 90 degree vertical field of view, 800 x 400 pixels:
// at z = 0 one world unit is 20 pixels and the origin lands on (400, 200).
qSViewProjection MakeProjection()
{
    qSViewProjection vp;
    qCMatrix4 view, projection;
    view.SetTranslation({0.0f, 0.0f, -10.0f});
    projection.SetPerspective(kHalfPi, 2.0f, 1.0f, 100.0f);
    vp.m_mViewProjection.SetProduct(projection, view);
    vp.m_mInverse.Invert(vp.m_mViewProjection);
    vp.m_uParts = qSViewProjection::kBoth;
    vp.m_fWidth = 800.0f;
    vp.m_fHeight = 400.0f;
    vp.m_fInvWidth = 1.0f / 800.0f;
    vp.m_fInvHeight = 1.0f / 400.0f;
    return vp;
}

const qCMatrix4 kQuarterTurnY({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0});
} // namespace

TEST(OBoxTest, Defaults)
{
    const qCOBox3 o;
    EXPECT_EQ(o.m_m4Transform, qCMatrix4::Identity);
    EXPECT_TRUE(o.m_b3Box.IsZero());

    const qCOExtentUnion e;
    EXPECT_EQ(e.m_oExtent.m_uKind, static_cast<u32>(qEExtentKind_Box));
    EXPECT_EQ(e.m_oExtent.m_v3BoxHalfSize, qCVec3(1, 1, 1));
    EXPECT_EQ(e.m_m4Transform, qCMatrix4::Identity);
}

TEST(OBoxTest, WorldBoundsAndContainment)
{
    const qCOBox3 o(qCMatrix4({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {10, 0, 0}), qCBox3(0, 0, 0, 1, 2, 3));
    qCBox3 bounds;
    o.GetWorldBounds(&bounds);
    EXPECT_EQ(bounds, qCBox3(10, 0, -1, 13, 2, 0));

    // Local x runs along world -z and local z along world x.
    EXPECT_TRUE(o.Contains({12, 1, -0.5f}));
    EXPECT_TRUE(o.Contains({13, 2, -1}));   // a corner: faces inclusive
    EXPECT_FALSE(o.Contains({12, 1, 0.5f})); // inside the world bounds' x and y, wrong side in z
    EXPECT_FALSE(o.Contains({13.5f, 1, -0.5f}));

    // Scaled axes: the local box stretches with them.
    const qCOBox3 s(qCMatrix4({2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 0}), qCBox3(-1, -1, -1, 1, 1, 1));
    EXPECT_TRUE(s.Contains({12, 0, 0}));
    EXPECT_TRUE(s.Contains({8, 1, 1}));
    EXPECT_FALSE(s.Contains({12.5f, 0, 0}));
}

TEST(OBoxTest, AxisCoordinatesIgnoreTheOrigin)
{
    // Rows (2, 0, 0), (0, 0, 4), (0, 1, 0), origin (10, 20, 30): each component is (v . a) / (a . a).
    const qCOBox3 o(qCMatrix4({2, 0, 0}, {0, 0, 4}, {0, 1, 0}, {10, 20, 30}), qCBox3(0, 0, 0, 1, 1, 1));
    EXPECT_EQ(o.ToAxisCoordinates({4, 6, 8}), qCVec3(2.0f, 2.0f, 6.0f));
    EXPECT_EQ(o.ToAxisCoordinates({0, 0, 0}), qCVec3(0, 0, 0));
}

TEST(OBoxTest, SphereRadiusIsTakenAlongTheThirdAxis)
{
    const qCBox3 local(-1, -1, -1, 1, 1, 1);
    const qCOBox3 uniform(qCMatrix4({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 0}), local);
    EXPECT_TRUE(uniform.IntersectsSphere({4, 0, 0}, 2.0f)); // world box reaches x = 2
    EXPECT_FALSE(uniform.IntersectsSphere({4, 0, 0}, 1.9f));
    EXPECT_TRUE(uniform.IntersectsSphere({0, 0, 0}, 0.0f));

    // Only the third row's length scales the radius, whatever the other axes do.
    const qCOBox3 tall(qCMatrix4({1, 0, 0}, {0, 1, 0}, {0, 0, 4}, {0, 0, 0}), local);
    EXPECT_FALSE(tall.IntersectsSphere({3, 0, 0}, 2.0f));
    EXPECT_TRUE(tall.IntersectsSphere({3, 0, 0}, 8.0f));
}

TEST(OBoxTest, ScreenRectangleTests)
{
    const qSViewProjection vp = MakeProjection();
    const qCFloatRect screen(0, 0, 800, 400), rightHalf(400, 0, 400, 400), leftHalf(0, 0, 400, 400),
        away(2000, 2000, 10, 10);
    const qCBox3 cube(-1, -1, -1, 1, 1, 1);

    struct Case
    {
        const qCFloatRect* rect;
        bool all, expected;
    };
    const Case boxCases[] = {
        {&screen, true, true},     {&screen, false, true},     {&rightHalf, true, false},
        {&rightHalf, false, true}, {&away, false, false},      {&away, true, false},
    };
    for (const Case& c : boxCases)
    {
        EXPECT_EQ(IsBoxInScreenRect(vp, cube, *c.rect, c.all), c.expected)
            << c.rect->m_v2TopLeft.m_fX << " all " << c.all;
    }

    // The oriented form projects the transformed corners: moved 15 units left, the cube lies in the
    // left half only.
    qCMatrix4 moved = kQuarterTurnY;
    moved.SetTranslation({-15, 0, 0});
    const qCOBox3 o(moved, cube);
    const Case orientedCases[] = {
        {&leftHalf, true, true}, {&rightHalf, false, false}, {&screen, true, true}, {&away, false, false},
    };
    for (const Case& c : orientedCases)
    {
        EXPECT_EQ(IsOrientedBoxInScreenRect(vp, o, *c.rect, c.all), c.expected)
            << c.rect->m_v2TopLeft.m_fX << " all " << c.all;
        EXPECT_EQ(o.IsOnScreen(*c.rect, vp, c.all), c.expected);
    }
    EXPECT_FALSE(IsBoxInScreenRect(vp, cube, leftHalf, true));

    // The inside test is strict: a corner exactly on the rectangle's edge is outside.
    const qCBox3 point(0, 0, 0, 0, 0, 0);
    const qCVec3 pixel = vp.ProjectToScreen(point.m_v3Min);
    EXPECT_TRUE(IsBoxInScreenRect(vp, point, screen, true));
    EXPECT_FALSE(IsBoxInScreenRect(vp, point, qCFloatRect(pixel.m_fX, 0, 400, 400), false));
    EXPECT_FALSE(IsBoxInScreenRect(vp, point, qCFloatRect(0, 0, 800, pixel.m_fY), false));
}
