#include "maths/Box.h"
#include "maths/Cone.h"
#include "maths/Matrix.h"
#include "maths/OBox.h"
#include "maths/PlaneList.h"
#include "maths/Sphere.h"
#include "MathsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The cube [-1, 1]^3 as six outward planes.
struct SCube
{
    qCVec4 m_av4Planes[6] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};
    qSPlaneList List() { return {m_av4Planes, 6}; }
};
} // namespace

TEST(PlaneList, EmptyListAnswers)
{
    const qSPlaneList empty;
    const qCBox3 box(-1, -1, -1, 1, 1, 1);
    const qCOBox3 obox(qCMatrix4::Identity, box);
    EXPECT_FALSE(IsBoxOutsidePlanes(empty, box));
    EXPECT_FALSE(IsTransformedBoxOutsidePlanes(empty, box.m_v3Min, box.m_v3Max, qCMatrix4::Identity));
    EXPECT_FALSE(IsOBoxOutsidePlanes(empty, obox));
    EXPECT_FALSE(IsSweptSegmentOutsidePlanes(empty, {0, 0, 0}, {1, 1, 1}, 1.0f));
    EXPECT_FALSE(IsSegmentBoundsOutsidePlanes(empty, {0, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(IsPointOutsidePlanes(empty, {0, 0, 0}));
    EXPECT_FALSE(IsSphereOutsidePlanes(empty, {0, 0, 0}, 1.0f));
    EXPECT_FALSE(IsSphereOutsidePlanes(empty, qCSphere({0, 0, 0}, 1.0f)));
    EXPECT_FALSE(IsConeOutsidePlanes(empty, {0, 0, 0}, {0, 1, 0}, 1.0f, 0.5f));
    EXPECT_TRUE(IsBoxInsidePlanes(empty, box));
    EXPECT_TRUE(IsTransformedBoxInsidePlanes(empty, box.m_v3Min, box.m_v3Max, qCMatrix4::Identity));
    EXPECT_TRUE(IsOBoxInsidePlanes(empty, obox));
    EXPECT_TRUE(IsSphereInsidePlanes(empty, {0, 0, 0}, 1.0f));
    EXPECT_TRUE(IsConeInsidePlanes(empty, {0, 0, 0}, {0, 1, 0}, 1.0f, 0.5f));
}

TEST(PlaneList, BoxOutsideKeepsTheToleranceAndNegativeZero)
{
    // The nearest corner beyond x = 1 by exactly the tolerance is not outside; a little more is.
    qCVec4 plane(1, 0, 0, 1);
    qSPlaneList list{&plane, 1};
    EXPECT_FALSE(IsBoxOutsidePlanes(list, qCBox3(1.001f, 0, 0, 2, 1, 1)));
    EXPECT_TRUE(IsBoxOutsidePlanes(list, qCBox3(1.0011f, 0, 0, 2, 1, 1)));
    EXPECT_FALSE(IsBoxOutsidePlanes(list, qCBox3(0.5f, 0, 0, 2, 1, 1))); // straddles

    // -0 counts as negative: the corner choice takes max there, giving 0 * max either way, so an
    // inverted box shows which corner was read.
    qCVec4 negZero(-0.0f, 1, 0, 0);
    qSPlaneList list2{&negZero, 1};
    EXPECT_EQ(ClassifyBoxAgainstPlane(negZero, qCBox3(5, 1, 0, -5, 2, 1)), u32(qEPlaneSide_Outside));
    EXPECT_TRUE(IsBoxOutsidePlanes(list2, qCBox3(0, 0.5f, 0, 1, 1, 1)));

    SCube cube;
    const qSPlaneList cubeList = cube.List();
    EXPECT_TRUE(IsBoxInsidePlanes(cubeList, qCBox3(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(IsBoxInsidePlanes(cubeList, qCBox3(-0.5f, -0.5f, -0.5f, 1, 0.5f, 0.5f))); // strict
    EXPECT_FALSE(IsBoxOutsidePlanes(cubeList, qCBox3(-0.5f, -0.5f, -0.5f, 1, 0.5f, 0.5f)));
    EXPECT_TRUE(IsBoxOutsidePlanes(cubeList, qCBox3(3, 3, 3, 4, 4, 4)));
}

TEST(PlaneList, SpheresPointsConesAndSegments)
{
    SCube cube;
    const qSPlaneList list = cube.List();
    EXPECT_FALSE(IsPointOutsidePlanes(list, {1, 1, 1}));
    EXPECT_TRUE(IsPointOutsidePlanes(list, {1.0001f, 0, 0}));
    EXPECT_FALSE(IsSphereOutsidePlanes(list, {2, 0, 0}, 1.0f)); // touching
    EXPECT_TRUE(IsSphereOutsidePlanes(list, {2.01f, 0, 0}, 1.0f));
    EXPECT_TRUE(IsSphereInsidePlanes(list, {0, 0, 0}, 0.9f));
    EXPECT_FALSE(IsSphereInsidePlanes(list, {0, 0, 0}, 1.0f));

    // A cone standing beside the cube, pointing away, is outside; pointing towards it, it reaches in.
    EXPECT_TRUE(IsConeOutsidePlanes(list, {3, 0, 0}, {1, 0, 0}, 5.0f, 0.3f));
    EXPECT_FALSE(IsConeOutsidePlanes(list, {3, 0, 0}, {-1, 0, 0}, 5.0f, 0.3f));
    EXPECT_TRUE(IsConeInsidePlanes(list, {0, -0.5f, 0}, {0, 1, 0}, 1.0f, 0.3f));
    EXPECT_FALSE(IsConeInsidePlanes(list, {0, -0.5f, 0}, {0, 1, 0}, 2.0f, 0.3f));

    EXPECT_TRUE(IsSegmentBoundsOutsidePlanes(list, {2, 2, 0}, {3, 5, 0}));
    EXPECT_FALSE(IsSweptSegmentOutsidePlanes(list, {2, 0, 0}, {3, 0, 0}, 1.0f));

    qCVec3 out[6];
    ProjectPointOnPlanes(list, {0.5f, 0, 0}, out);
    ExpectVec3Eq({1, 0, 0}, out[0]);
    ExpectVec3Eq({-1, 0, 0}, out[1]);
}

TEST(PlaneList, SinglePlaneClassification)
{
    const qCVec4 ground(0, 1, 0, 0); // outside above y = 0
    EXPECT_EQ(ClassifySphereAgainstPlane(ground, {0, 0, 0}, 1.0f), u32(qEPlaneSide_Both));
    EXPECT_EQ(ClassifySphereAgainstPlane(ground, {0, -2, 0}, 1.0f), u32(qEPlaneSide_Inside));
    EXPECT_EQ(ClassifySphereAgainstPlane(ground, {0, 2, 0}, 1.0f), u32(qEPlaneSide_Outside));
    EXPECT_EQ(ClassifyBoxAgainstPlane(ground, qCBox3(0, -2, 0, 1, -1, 1)), u32(qEPlaneSide_Inside));
    EXPECT_EQ(ClassifyBoxAgainstPlane(ground, qCBox3(0, -2, 0, 1, 0, 1)), u32(qEPlaneSide_Both));
    EXPECT_EQ(ClassifyBoxAgainstPlane(ground, qCBox3(0, 0.5f, 0, 1, 1, 1)), u32(qEPlaneSide_Outside));

    // A cone hanging from y = 1 downwards through the plane: both sides; raised, only outside.
    EXPECT_EQ(ClassifyConeAgainstPlane(ground, {0, 1, 0}, {0, -1, 0}, 2.0f, 0.3f), u32(qEPlaneSide_Both));
    EXPECT_EQ(ClassifyConeAgainstPlane(ground, {0, 5, 0}, {0, -1, 0}, 2.0f, 0.3f), u32(qEPlaneSide_Outside));
    EXPECT_EQ(ClassifyConeAgainstPlane(ground, {0, -5, 0}, {0, 1, 0}, 2.0f, 0.3f), u32(qEPlaneSide_Inside));
    // Lying on its side above the plane, its base rim dips below when wide enough.
    EXPECT_TRUE(ConeReachesInnerSide({0, 1, 0}, {1, 0, 0}, 2.0f, 0.6f, ground.GetXYZ(), 0.0f));
    EXPECT_FALSE(ConeReachesInnerSide({0, 1, 0}, {1, 0, 0}, 2.0f, 0.4f, ground.GetXYZ(), 0.0f));
    const qCCone cone({0, -5, 0}, {0, 1, 0}, 2.0f, 0.3f);
    EXPECT_TRUE(IsConeBehindPlane(ground, cone));
    EXPECT_FALSE(IsConeBeyondPlane(ground, cone));

    EXPECT_TRUE(IsBoxBehindPlane(ground, qCBox3(0, -2, 0, 1, -0.5f, 1)));
    EXPECT_FALSE(IsBoxBehindPlane(ground, qCBox3(0, -2, 0, 1, 0, 1)));
    EXPECT_TRUE(IsBoxBeyondPlane(ground, qCBox3(0, 0.002f, 0, 1, 1, 1)));
    EXPECT_FALSE(IsBoxBeyondPlane(ground, qCBox3(0, 0.001f, 0, 1, 1, 1)));
    EXPECT_TRUE(IsSphereBehindPlane(ground, qCSphere({0, -2, 0}, 1.0f)));
    EXPECT_FALSE(IsSphereBehindPlane(ground, qCSphere({0, -1, 0}, 1.0f)));
    EXPECT_TRUE(IsPointBehindPlane({0, -1, 0}, ground.GetXYZ(), 0.0f));
    EXPECT_TRUE(IsPointBehindOrOnPlane(ground, {0, 0, 0}));
}

TEST(PlaneList, ThreePlanesAndSegmentCrossing)
{
    qCVec3 p;
    ASSERT_TRUE(IntersectThreePlanes({1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}, &p));
    ExpectVec3Eq({1, 2, 3}, p);
    p.Set(7, 7, 7);
    EXPECT_FALSE(IntersectThreePlanes({1, 0, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, &p));
    ExpectVec3Eq({7, 7, 7}, p);

    const qCVec4 plane(0, 1, 0, 2);
    ASSERT_TRUE(IntersectSegmentWithPlane(plane, {0, 2, 0}, {0, 4, 0}, &p)); // t = 0
    ExpectVec3Eq({0, 2, 0}, p);
    ASSERT_TRUE(IntersectSegmentWithPlane(plane, {0, 0, 0}, {1, 2, 0}, &p)); // t = 1
    ExpectVec3Eq({1, 2, 0}, p);
    EXPECT_FALSE(IntersectSegmentWithPlane(plane, {0, 0, 0}, {0, 1, 0}, &p)); // short of it
    EXPECT_FALSE(IntersectSegmentWithPlane(plane, {0, 0, 0}, {5, 0, 0}, &p)); // parallel
}

TEST(PlaneList, PortalPlanes)
{
    // A 2 x 2 rectangle at z = 5 facing the eye at the origin.
    qCMatrix4 frame;
    frame.SetTranslation({0, 0, 5});
    qCVec4 planes[5];
    qSPlaneList list{planes, 0};
    qCVec3 corners[4];
    ASSERT_TRUE(BuildPortalPlanes(&list, {0, 0, 0}, frame, 1.0f, 1.0f, corners));
    EXPECT_EQ(list.m_uCount, 5u);
    ExpectVec3Eq({-1, 1, 5}, corners[0]);
    ExpectVec3Eq({1, -1, 5}, corners[2]);
    // Seen through the portal: beyond the rectangle and inside its cone of sight.
    EXPECT_FALSE(IsPointOutsidePlanes(list, {0, 0, 10}));
    EXPECT_FALSE(IsPointOutsidePlanes(list, {1.5f, 0, 10}));
    EXPECT_TRUE(IsPointOutsidePlanes(list, {2.5f, 0, 10}));
    EXPECT_TRUE(IsPointOutsidePlanes(list, {0, 0, 4}));  // in front of the rectangle
    EXPECT_TRUE(IsPointOutsidePlanes(list, {0, -2.5f, 10}));

    // The same portal seen from behind keeps the far side inside.
    ASSERT_TRUE(BuildPortalPlanes(&list, {0, 0, 10}, frame, 1.0f, 1.0f));
    EXPECT_FALSE(IsPointOutsidePlanes(list, {0, 0, 0}));
    EXPECT_TRUE(IsPointOutsidePlanes(list, {0, 0, 6}));
    EXPECT_TRUE(IsPointOutsidePlanes(list, {3, 0, 0}));

    // An eye on the line of an edge gives that side no plane.
    list.m_uCount = 3;
    EXPECT_FALSE(BuildPortalPlanes(&list, {-1, 3, 5}, frame, 1.0f, 1.0f));
    EXPECT_EQ(list.m_uCount, 0u);
}

TEST(PlaneList, PyramidsAndViewPyramid)
{
    // Apex at the origin, base square at z = 4.
    const qCVec3 apex(0, 0, 0), c1(-1, 1, 4), c2(1, 1, 4), c3(1, -1, 4), c4(-1, -1, 4);
    qCVec4 planes[6];
    qSPlaneList list{planes, 6};
    ASSERT_TRUE(BuildPyramidPlanes(&list, apex, c1, c2, c3, c4));
    EXPECT_EQ(list.m_uCount, 6u); // left to the caller
    // Planes 4 and 5 face opposite ways, 4 through the apex.
    EXPECT_FLOAT_EQ(planes[4].m_fZ, -planes[5].m_fZ);
    EXPECT_FLOAT_EQ(planes[4].m_fW, 0.0f);
    const qCVec3 points[5] = {apex, c1, c2, c3, c1};
    EXPECT_FALSE(BuildPyramidPlanesFromPoints(&list, points)); // c4 = c1: one side collapses

    // Corners clockwise as seen from the apex: the wedge is on the planes' outer sides.
    qSViewPyramid pyramid;
    BuildViewPyramid(&pyramid, apex, c4, c3, c2, c1);
    for (const qCVec4& p : pyramid.m_av4Planes)
        EXPECT_NEAR(p.GetXYZ().GetSquaredNorm(), 1.0f, 1e-6f);
    const bool centre = IsBoxTouchingPyramid(pyramid, qCBox3(-0.1f, -0.1f, 2, 0.1f, 0.1f, 3));
    const bool aside = IsBoxTouchingPyramid(pyramid, qCBox3(5, -0.1f, 2, 6, 0.1f, 3));
    EXPECT_TRUE(centre);
    EXPECT_FALSE(aside);
    const qCOBox3 moved(qCMatrix4({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5.5f, 0, 2.5f}),
                        qCBox3(-0.5f, -0.1f, -0.5f, 0.5f, 0.1f, 0.5f));
    EXPECT_EQ(IsOBoxTouchingPyramid(pyramid, moved), aside);
}
