/*
 * Checks how planes are built, flipped and tested against points, using hand-worked values. A
 * plane is a four-vector with the normal in x, y, z and an offset in w, and a point's signed
 * distance is normal . point - w, so y = 3 is (0, 1, 0, 3). Builders, flip and side tests all have
 * to agree on that sign of w.
 */
#include "maths/Plane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectPlane(const qCVec4& p, f32 x, f32 y, f32 z, f32 w)
{
    EXPECT_FLOAT_EQ(p.m_fX, x);
    EXPECT_FLOAT_EQ(p.m_fY, y);
    EXPECT_FLOAT_EQ(p.m_fZ, z);
    EXPECT_FLOAT_EQ(p.m_fW, w);
}
} // namespace

TEST(Plane, FromPointsGivesUnitNormalAndRefusesCollinearPoints)
{
    qCVec4 plane(9, 9, 9, 9);
    // The normal is (second - first) x (third - first), here (0,0,1) x (1,0,0) = (0,1,0); swapping
    // the last two points would turn it over.
    ASSERT_TRUE(SetPlaneFromPoints(&plane, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}));
    EXPECT_EQ(plane, qCVec4(0, 1, 0, 0));

    // Scaled, tilted and offset: the normal is unit and w is its distance from the origin.
    ASSERT_TRUE(SetPlaneFromPoints(&plane, {0, 2, 0}, {0, 2, 5}, {5, 7, 0}));
    const f32 r = 1.0f / std::sqrt(2.0f);
    ExpectPlane(plane, -r, r, 0, 2 * r);
    EXPECT_NEAR(GetPlaneDistance(plane, {3, 5, -4}), 0.0f, 1e-6f);

    // A refused call must leave the output untouched, so the tilted plane from above has to
    // survive both failures.
    const qCVec4 before = plane;
    EXPECT_FALSE(SetPlaneFromPoints(&plane, {0, 0, 0}, {1, 1, 1}, {3, 3, 3}));
    EXPECT_FALSE(SetPlaneFromPoints(&plane, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}));
    EXPECT_EQ(plane, before);
}

TEST(Plane, TriangleAndNormalDistanceReturnTheLengthTheyDivideBy)
{
    qCVec4 plane;
    // (2,0,0) x (0,0,2) = (0,-4,0): twice the area is 4 and the normal points down.
    EXPECT_FLOAT_EQ(SetPlaneFromTriangle(&plane, {0, 1, 0}, {2, 1, 0}, {0, 1, 2}), 4.0f);
    ExpectPlane(plane, 0, -1, 0, -1);

    // The distance is scaled with the normal: length 5 turns w = 10 into 2.
    EXPECT_FLOAT_EQ(SetPlaneFromNormalDistance(&plane, 0, 3, 4, 10), 5.0f);
    ExpectPlane(plane, 0, 0.6f, 0.8f, 2);

    // Kept as given: no normalisation.
    SetPlaneFromNormalPoint(&plane, {1, 3, 1}, {0, 2, 0});
    // w is the plain dot product 2 * 3 = 6, which is twice the real distance because the normal
    // has length 2.
    EXPECT_EQ(plane, qCVec4(0, 2, 0, 6));
}

TEST(Plane, HorizontalPlaneDistanceAndFlip)
{
    qCVec4 plane;
    SetHorizontalPlane(&plane, 3);
    EXPECT_EQ(plane, qCVec4(0, 1, 0, 3));
    EXPECT_EQ(GetPlaneDistance(plane, {5, 4, -2}), 1.0f);

    FlipPlane(&plane);
    EXPECT_EQ(plane, qCVec4(-0.0f, -1, -0.0f, -3));
    EXPECT_EQ(GetPlaneDistance(plane, {5, 4, -2}), -1.0f);
    EXPECT_TRUE(IsBelowPlane(plane, {5, 4, -2}));
    FlipPlane(&plane);
    EXPECT_EQ(plane, qCVec4(0, 1, 0, 3));
}

TEST(Plane, SideTestsAndTheirTolerances)
{
    qCVec4 plane;
    SetHorizontalPlane(&plane, 0);
    // Above needs more than 0.001; below has no tolerance.
    EXPECT_FALSE(IsAbovePlane(plane, 0, 0.0005f, 0));
    EXPECT_TRUE(IsAbovePlane(plane, 0, 0.002f, 0));
    EXPECT_FALSE(IsAbovePlane(plane, 0, 0, 0));
    EXPECT_FALSE(IsBelowPlane(plane, 0, 0, 0));
    EXPECT_TRUE(IsBelowPlane(plane, 0, -0.0001f, 0));
    EXPECT_FALSE(IsBelowPlane(plane, qCVec3(0, 0.0001f, 0)));

    // A sphere of radius 1 must clear the plane entirely.
    EXPECT_TRUE(IsAbovePlaneBy(plane, {0, 1.5f, 0}, 1));
    EXPECT_FALSE(IsAbovePlaneBy(plane, {0, 0.5f, 0}, 1));
    EXPECT_TRUE(IsBelowPlaneBy(plane, {0, -1.5f, 0}, 1));
    // Touching is not clearing: a centre exactly one radius below still fails.
    EXPECT_FALSE(IsBelowPlaneBy(plane, {0, -1, 0}, 1));
}
