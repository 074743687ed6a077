/*
 * Checks plane extraction from a matrix, plane building from a camera basis, corner solving in
 * both forms, and the field values that the shape record constructors produce. The frustum tests
 * close a loop: planes are turned back into corners, or corners are measured against planes, so a
 * sign or order mistake on either side shows up. The array order of planes and corners is part of
 * what is asserted, because the corner solver picks its planes by index.
 */
#include "maths/Frustum.h"
#include "maths/PlaneList.h"
#include "maths/Scalar.h"
#include "maths/ShapeRecords.h"
#include "MathsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The tolerance applies to w as well as to the normal, so a plane that is scaled but otherwise
// equal does not pass.
void ExpectPlane(const qCVec4& expected, const qCVec4& actual)
{
    EXPECT_NEAR(expected.m_fX, actual.m_fX, 1e-6f);
    EXPECT_NEAR(expected.m_fY, actual.m_fY, 1e-6f);
    EXPECT_NEAR(expected.m_fZ, actual.m_fZ, 1e-6f);
    EXPECT_NEAR(expected.m_fW, actual.m_fW, 1e-6f);
}
} // namespace

TEST(Frustum, PlanesOfTheIdentityAreTheUnitCube)
{
    qCVec4 planes[6];
    ExtractFrustumPlanes(planes, qCMatrix4::Identity);
    // Opposite normals come in pairs, x then y then z, with w = 1, so together they bound -1 to 1
    // on each axis.
    const qCVec4 expected[6] = {{-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1}};
    for (u32 i = 0; i < 6; ++i)
        ExpectPlane(expected[i], planes[i]);

    qCVec3 corners[8];
    ASSERT_TRUE(GetFrustumCornersFromPlanes(planes, corners));
    const qCVec3 cube[8] = {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1},
                            {1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1}};
    for (u32 i = 0; i < 8; ++i)
        ExpectNear(cube[i], corners[i]);

    // Parallel side planes leave the corners unsolved.
    qCVec4 broken[6];
    for (u32 i = 0; i < 6; ++i)
        broken[i] = planes[i];
    broken[3] = qCVec4(0, 0, 1, 1); // parallel to the near plane: the last corner solved (0, 3, 4) fails
    // Planes 3 and 4 now have normals (0, 0, 1) and (0, 0, -1), which share no single point with
    // plane 0, so the solver has to report failure.
    EXPECT_FALSE(GetFrustumCornersFromPlanes(broken, corners));
}

TEST(Frustum, PlanesFromACameraBasisAgreeWithItsCorners)
{
    // With a 90 degree angle the half height equals the distance: 1 at depth 1 and 10 at depth 10.
    // The half width is 16/9 of that, 1.7777778 and 17.777778.
    qSImFrustum frustum({0, 0, 0}, {0, 0, 1}, kHalfPi, 0.0f);
    ExpectVec3Eq({1, 0, 0}, frustum.m_m4Transform.GetRow(0));
    ExpectVec3Eq({0, 1, 0}, frustum.m_m4Transform.GetRow(1));
    qCVec3 corners[8];
    frustum.GetCorners(corners);
    ExpectNear({1.7777778f, 1, 1}, corners[0]);
    ExpectNear({17.777778f, 10, 10}, corners[4]);
    ExpectNear({-1.7777778f, -1, 1}, corners[2]);

    // The basis planes: every corner on or inside all six, points beyond them outside.
    qCVec4 planes[6];
    BuildFrustumPlanes(planes, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 1.0f, 1.7777778f, 1.0f, 10.0f);
    // Normals point outward, so n . c - w is at most 0 on the inner side. Corners lie on their
    // planes, and the tolerance absorbs the rounding there.
    for (const qCVec3& c : corners)
        for (const qCVec4& p : planes)
            EXPECT_LE(p.GetXYZ().Dot(c) - p.m_fW, 1e-4f);
    const qSPlaneList list{planes, 6};
    EXPECT_FALSE(IsPointOutsidePlanes(list, {0, 0, 5}));
    EXPECT_TRUE(IsPointOutsidePlanes(list, {0, 0, 0.5f}));
    EXPECT_TRUE(IsPointOutsidePlanes(list, {0, 0, 11}));
    // At depth 5 the half height is 5 and the half width about 8.9, so y = 6 and x = -10 each fall
    // just beyond a side plane.
    EXPECT_TRUE(IsPointOutsidePlanes(list, {0, 6, 5}));
    EXPECT_TRUE(IsPointOutsidePlanes(list, {-10, 0, 5}));
    ExpectPlane({0, 0, -1, -1}, planes[4]);
    ExpectPlane({0, 0, 1, 10}, planes[5]);
}

TEST(Frustum, OrientationEdgeCases)
{
    // Looking straight down leaves no usable cross product with a vertical up axis; right must
    // still come out as (1, 0, 0), which makes up (0, 0, 1).
    const qSImFrustum down({0, 0, 0}, {0, -1, 0}, 1.0f, 0.0f);
    ExpectVec3Eq({0, -1, 0}, down.m_m4Transform.GetRow(2));
    ExpectVec3Eq({1, 0, 0}, down.m_m4Transform.GetRow(0));
    ExpectNear({0, 0, 1}, down.m_m4Transform.GetRow(1));

    // A zero direction cannot be normalised and falls back to (0, 1, 0), while position and near
    // distance are kept as given.
    const qSImFrustum zero({5, 6, 7}, {0, 0, 0}, 1.0f, 0.0f, 2.0f, 20.0f);
    ExpectVec3Eq({0, 1, 0}, zero.m_m4Transform.GetRow(2));
    ExpectVec3Eq({5, 6, 7}, zero.m_m4Transform.GetTranslation());
    EXPECT_EQ(zero.m_fNear, 2.0f);

    // A quarter roll turns right into up.
    const qSImFrustum rolled({0, 0, 0}, {0, 0, 1}, 1.0f, kHalfPi);
    ExpectNear({0, 1, 0}, rolled.m_m4Transform.GetRow(0));
    ExpectNear({-1, 0, 0}, rolled.m_m4Transform.GetRow(1));
}

TEST(Frustum, ShapeRecords)
{
    const qSImCylinder clamped({0, 0, 0}, 1.0f, 2.0f, -1.0f, false, 2, 40);
    EXPECT_EQ(clamped.m_uSegments, 3u);
    EXPECT_EQ(clamped.m_uRings, 32u);
    // Copying keeps the geometry but not the drawing choices: capped becomes true and the counts
    // become 16 and 4, whatever the source held.
    const qSImCylinder copy(clamped);
    EXPECT_TRUE(copy.m_bCapped);
    EXPECT_EQ(copy.m_uSegments, 16u);
    EXPECT_EQ(copy.m_uRings, 4u);
    EXPECT_EQ(copy.m_fTop, 2.0f);

    // The round-shape copy keeps the counts it is given; only Clamp() brings them into range.
    qSImRoundShape round(qSImRoundShape({1, 2, 3}, 0.5f, 2.0f), 100, 0, 1);
    EXPECT_EQ(round.m_fBottom, -2.0f);
    EXPECT_EQ(round.m_uSegments, 100u);
    EXPECT_EQ(round.m_uRings, 0u);
    EXPECT_EQ(round.m_uFlag, 1u);
    round.Clamp();
    EXPECT_EQ(round.m_uSegments, 64u);
    EXPECT_EQ(round.m_uRings, 1u);

    const qSImBox box({1, 1, 1}, 0.5f);
    // The minimum lies 0.5 below the first argument on each axis; m_fSize is 0.25, not the 0.5
    // passed in.
    ExpectVec3Eq({0.5f, 0.5f, 0.5f}, box.m_v3Min);
    EXPECT_EQ(box.m_fSize, 0.25f);
    const qSImQuad quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    // Texture coordinates follow the corner order: the third corner has u = 1, the fourth has u =
    // 0 and v = 1.
    EXPECT_EQ(quad.m_aVertices[2].m_fU, 1.0f);
    EXPECT_EQ(quad.m_aVertices[3].m_fV, 1.0f);
    EXPECT_EQ(quad.m_aVertices[3].m_fU, 0.0f);
}
