/*
 * Checks geometric queries on segments, rays, spheres, boxes, cones, arcs and triangles against
 * small cases whose answers can be worked out by hand. The tests share no mutable state, so they
 * can run in any order. Within a test, output variables such as t, c, r and n are reused from call
 * to call, so a check on them must stay directly behind the call that filled them. Several outputs
 * are preloaded with values that no right answer has, such as -7 or 9, so that an unwanted or a
 * missing write shows up.
 */
#include "maths/Arc.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "maths/ProjectedTriangle.h"
#include "maths/Scalar.h"
#include "maths/ShapeTests.h"
#include "MathsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ShapeTests, SegmentAgainstBox)
{
    const qCVec3 lo(0, 0, 0), hi(1, 1, 1);
    struct SCase
    {
        const char* name;
        qCVec3 from, to;
        bool hit;
        f32 t;
    };
    // t is the fraction of the way from the start to the end, not a distance. In "through", x runs
    // from -1 to 2, so the face x = 0 is met after 1 of 3 units, giving 1/3. In "passes by a
    // corner", z falls from 2 to 1.01 and so stays above the box's top at 1.
    const SCase cases[] = {
        {"through", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true, 1.0f / 3.0f},
        {"reversed", {2, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, true, 1.0f / 3.0f},
        {"touches a face", {-1, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, true, 1.0f},
        {"touches a corner", {-1, -1, -1}, {0, 0, 0}, true, 1.0f},
        {"lies in a face", {-1, 0, 0.5f}, {2, 0, 0.5f}, true, 1.0f / 3.0f},
        {"starts inside", {0.5f, 0.5f, 0.5f}, {5, 5, 5}, true, 0.0f},
        {"parallel outside its slab", {-1, 2, 0.5f}, {2, 2, 0.5f}, false, 0.0f},
        {"ends short", {-2, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, false, 0.0f},
        {"passes by a corner", {-1, 0.5f, 2}, {2, 0.5f, 1.01f}, false, 0.0f},
    };
    for (const SCase& c : cases)
    {
        // Reset for each case to a value outside 0 to 1, so that the miss branch can prove that
        // the function left t alone.
        f32 t = -7.0f;
        EXPECT_EQ(SegmentIntersectsBox(c.from, c.to, lo, hi, &t), c.hit) << c.name;
        if (c.hit)
            EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
        else
            EXPECT_EQ(t, -7.0f) << c.name; // untouched
    }
    const qCBox3 box(lo, hi);
    EXPECT_TRUE(box.IntersectsSegment({-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, nullptr));
    // A zero-length segment is a point test.
    EXPECT_TRUE(SegmentIntersectsBox({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, lo, hi, nullptr));
    // x = 1.5 lies outside the box's x range of 0 to 1 and there is no movement to bring it in, so
    // the point test fails.
    EXPECT_FALSE(SegmentIntersectsBox({1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, lo, hi, nullptr));
}

TEST(ShapeTests, SegmentAndLineAgainstSpheres)
{
    // Too short: false whatever else.
    EXPECT_FALSE(SegmentIntersectsOriginSphere({0, 0, 0}, {0.001f, 0, 0}, 10.0f, nullptr, nullptr));
    // Without outputs the segment must leave the sphere: a inside, b outside.
    EXPECT_TRUE(SegmentIntersectsOriginSphere({0.5f, 0, 0}, {5, 0, 0}, 1.0f, nullptr, nullptr));
    // This segment does pass through the sphere, at x = -1 and x = 1, but b is outside and so is
    // a, so the answer without outputs is false. The same segment with both outputs is a hit
    // further down: the null pointers change the question being asked, not just what is written.
    EXPECT_FALSE(SegmentIntersectsOriginSphere({-5, 0, 0}, {5, 0, 0}, 1.0f, nullptr, nullptr));
    // The direction matters: swapping the ends of the accepted segment makes it enter the sphere
    // instead of leaving it.
    EXPECT_FALSE(SegmentIntersectsOriginSphere({5, 0, 0}, {0.5f, 0, 0}, 1.0f, nullptr, nullptr));
    EXPECT_FALSE(SegmentIntersectsOriginSphere({-5, 2, 0}, {5, 2, 0}, 1.0f, nullptr, nullptr));
    // With both outputs a segment through the sphere reports its crossings.
    qCVec3 far, near;
    // The output order is exit first, entry second. Swapping the two arguments would still
    // compile, as both are qCVec3 pointers.
    ASSERT_TRUE(SegmentIntersectsOriginSphere({-5, 0, 0}, {5, 0, 0}, 1.0f, &far, &near));
    ExpectNear({1, 0, 0}, far);
    ExpectNear({-1, 0, 0}, near);

    qCVec3 exit(9, 9, 9), entry(9, 9, 9);
    // With the entry pointer null, the first output has another meaning. The line y = 0.5 leaves
    // the unit sphere at x = sqrt(0.75), about 0.87, yet the point written is the middle of the
    // chord, at x = 0.
    ASSERT_TRUE(SegmentIntersectsOriginSphere({-5, 0.5f, 0}, {5, 0.5f, 0}, 1.0f, &exit, nullptr));
    ExpectNear({0, 0.5f, 0}, exit); // the point nearest the centre
    // Starting inside: the entry lies behind the start and is still written.
    ASSERT_TRUE(SegmentIntersectsOriginSphere({0, 0, 0}, {4, 0, 0}, 2.0f, &exit, &entry));
    ExpectNear({2, 0, 0}, exit);
    // The entry is a point of the infinite line: x = -2 is not between 0 and 4. A caller that
    // needs a point on the segment has to check this itself.
    ExpectNear({-2, 0, 0}, entry);

    // The point (50, 50, 50) is about 87 units from a sphere of radius 1, so a zero-length segment
    // is accepted wherever it lies. The origin version above instead answers false for a segment
    // that is too short.
    EXPECT_TRUE(SegmentIntersectsSphere({50, 50, 50}, {50, 50, 50}, {0, 0, 0}, 1.0f)); // zero length
    EXPECT_TRUE(SegmentIntersectsSphere({0, 0, 0}, {10, 0, 0}, {1, 0, 0}, 2.0f));  // leaves it
    EXPECT_FALSE(SegmentIntersectsSphere({0, 0, 0}, {10, 0, 0}, {5, 0, 0}, 1.0f)); // both ends out
    EXPECT_FALSE(SegmentIntersectsSphere({10, 0, 0}, {0, 0, 0}, {1, 0, 0}, 2.0f)); // enters it

    f32 t0 = 0.0f, t1 = 0.0f;
    // The direction has length 1, so the roots are distances from the start: 4 units from x = -5
    // to the near side at -1, and 6 to the far side at 1.
    ASSERT_TRUE(LineSphereRoots({-5, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1.0f, &t0, &t1));
    EXPECT_FLOAT_EQ(t0, 4.0f);
    EXPECT_FLOAT_EQ(t1, 6.0f);
    EXPECT_FALSE(LineSphereRoots({-5, 2, 0}, {1, 0, 0}, {0, 0, 0}, 1.0f, &t0, &t1));
    EXPECT_TRUE(LineHitsSphere({-5, 1, 0}, {1, 0, 0}, {0, 0, 0}, 1.0f)); // tangent
    EXPECT_FALSE(LineHitsSphere({-5, 1.01f, 0}, {1, 0, 0}, {0, 0, 0}, 1.0f));
}

TEST(ShapeTests, LineAgainstArc)
{
    // Radius 2 in the XZ plane from angle 0 (+z) to pi/2 (+x).
    const qSArc arc(2.0f, 0.0f, kHalfPi);
    f32 t = -1.0f;
    const qCVec3 onArc = arc.GetPointAtAngle(kHalfPi / 2.0f);
    // The line runs 1 unit above to 1 unit below the arc's plane, so it pierces the plane at t =
    // 0.5, exactly on the arc and thus within the 0.01 tolerance.
    EXPECT_TRUE(LineIntersectsArc(onArc + qCVec3(0, 1, 0), onArc - qCVec3(0, 1, 0), arc, 0.01f, &t));
    EXPECT_NEAR(t, 0.5f, 1e-5f);
    // This point is on the full circle, at x = -2, but its angle is outside the arc's 0 to pi/2
    // range. It shows that the radius alone is not enough.
    const qCVec3 behind = arc.GetPointAtAngle(-kHalfPi);
    EXPECT_FALSE(LineIntersectsArc(behind + qCVec3(0, 1, 0), behind - qCVec3(0, 1, 0), arc, 0.01f, &t));
    EXPECT_FALSE(LineIntersectsArc({0, 1, 0}, {0, -1, 0}, arc, 0.01f, &t)); // at the centre
    // Set again because the calls above share t; without this, the check that the parallel case
    // leaves t untouched would depend on what they wrote.
    t = -1.0f;
    EXPECT_FALSE(LineIntersectsArc({0, 1, 0}, {5, 1, 0}, arc, 0.01f, &t)); // parallel to the plane
    EXPECT_EQ(t, -1.0f);
}

TEST(ShapeTests, BoxDistancesAndPlanes)
{
    const qCVec3 lo(1, 1, 1), hi(2, 2, 2);
    // The sphere just touches the face x = 1, which is exactly 1 unit from its centre, so contact
    // counts as intersection.
    EXPECT_TRUE(BoxIntersectsSphere(lo, hi, {0, 1.5f, 1.5f}, 1.0f));
    EXPECT_FALSE(BoxIntersectsSphere(lo, hi, {0, 0, 0}, 1.7f)); // sqrt(3) to the corner
    EXPECT_TRUE(BoxIntersectsSphere(lo, hi, {0, 0, 0}, 1.7321f));
    EXPECT_FLOAT_EQ(NearestBoxPointSquaredLength({0, 0, 0}, lo, hi), 3.0f); // from the origin
    // The result is the length of the nearest point itself, measured from the origin, not its
    // distance from the query point. The nearest point is (2, 1.5, 1.5), with squared length 4 +
    // 2.25 + 2.25 = 8.5, whereas the distance from x = 5 would be 3.
    EXPECT_FLOAT_EQ(NearestBoxPointLength({5, 1.5f, 1.5f}, lo, hi), std::sqrt(8.5f));
    // Depth is the distance to the closest face: y = 1.25 is 0.25 above the face y = 1, while x
    // and z are 0.5 from theirs. It is 0 on a face and negative outside, as the next two checks
    // show.
    EXPECT_FLOAT_EQ(BoxInnerDepth({1.5f, 1.25f, 1.5f}, lo, hi), 0.25f);
    EXPECT_FLOAT_EQ(BoxInnerDepth({2, 1.5f, 1.5f}, lo, hi), 0.0f);
    EXPECT_FLOAT_EQ(BoxInnerDepth({3, 1.5f, 1.5f}, lo, hi), -1.0f);

    // One corner below the plane is enough. The box spans y = 1 to 2 and straddles y = 1.5, yet it
    // passes because its lowest corner along the normal is strictly under the plane.
    EXPECT_TRUE(BoxBelowPlane(lo, hi, {0, 1, 0}, 1.5f));
    EXPECT_FALSE(BoxBelowPlane(lo, hi, {0, 1, 0}, 1.0f)); // touching from above
    EXPECT_TRUE(BoxBelowPlane(lo, hi, {0, -1, 0}, -1.5f)); // -y: the max corner is the low one
    const qCBox3 box(lo, hi);
    EXPECT_TRUE(box.IsBelowPlane({0, 1, 0}, 1.5f));
    // Triangle plane y = 1.5 (either winding); a sliver of doubled area below 0.1 says false.
    EXPECT_TRUE(BoxBelowTrianglePlane(lo, hi, {0, 1.5f, 0}, {0, 1.5f, 1}, {1, 1.5f, 0}));
    EXPECT_TRUE(box.IsBelowTrianglePlane({0, 1.5f, 0}, {0, 1.5f, 1}, {1, 1.5f, 0}));
    // The whole box is below y = 5, so the height cannot cause the false. The edges measure 0.09
    // and 1 at a right angle, giving a doubled area of 0.09.
    EXPECT_FALSE(BoxBelowTrianglePlane(lo, hi, {0, 5, 0}, {0, 5, 0.09f}, {1, 5, 0}));
}

TEST(ShapeTests, LocalCones)
{
    // The local cone has its apex at the origin and opens along +y up to the height. At 45 degrees
    // its radius equals y, so at y = 1 an x of 0.9 is inside and 1.2 is outside.
    const f32 angle = kPi / 4.0f, height = 2.0f;
    EXPECT_TRUE(LocalConeContains({0, 0, 0}, angle, height));
    EXPECT_TRUE(LocalConeContains({0.9f, 1, 0}, angle, height));
    EXPECT_FALSE(LocalConeContains({0, -0.01f, 0}, angle, height));
    EXPECT_FALSE(LocalConeContains({0, 2.01f, 0}, angle, height));
    EXPECT_FALSE(LocalConeContains({1.2f, 1, 0}, angle, height));

    // A tiny angle makes the margin test a vertical cylinder of radius margin.
    EXPECT_TRUE(LocalConeContainsWithMargin({0.4f, 1, 0}, 1e-8f, height, 0.5f));
    EXPECT_FALSE(LocalConeContainsWithMargin({0.6f, 1, 0}, 1e-8f, height, 0.5f));
    // x = 1.2 is 0.2 beyond the side horizontally, but only about 0.14 when measured square to it.
    EXPECT_TRUE(LocalConeContainsWithMargin({1.2f, 1, 0}, angle, height, 0.2f));
    EXPECT_FALSE(LocalConeContainsWithMargin({0, 2.3f, 0}, angle, height, 0.2f));

    qCVec3 n;
    // The distance is positive inside the cone and negative outside. Here the point is 1 below the
    // apex, hence -1 and a normal pointing down.
    EXPECT_FLOAT_EQ(LocalConeDistanceAndNormal({0, -1, 0}, angle, height, &n), -1.0f);
    ExpectVec3Eq({0, -1, 0}, n);
    // The nearest surface decides both results: the base is 0.1 away, while the slanted side is
    // 1.9 x sin(45 degrees), about 1.34, away. The normal is therefore the base's.
    EXPECT_NEAR(LocalConeDistanceAndNormal({0, 1.9f, 0}, angle, height, &n), 0.1f, 1e-6f);
    ExpectVec3Eq({0, 1, 0}, n);
    const f32 side = LocalConeDistanceAndNormal({0.5f, 1, 0}, angle, height, &n);
    EXPECT_NEAR(side, 0.5f * std::sqrt(0.5f), 1e-6f); // (1 - 0.5) * sin(45 degrees)
    EXPECT_NEAR(n.m_fX, std::cos(angle), 1e-6f);
    EXPECT_NEAR(n.GetSquaredNorm(), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(LocalConeDistance({0.5f, 1, 0}, angle, height), side);
    EXPECT_FLOAT_EQ(LocalConeDistance({0, 3, 0}, angle, height), -1.0f);
}

TEST(ShapeTests, SphereAndBoxAgainstWorldCone)
{
    const qCVec3 apex(0, 0, 0), axis(0, 1, 0);
    const f32 h = 2.0f, a = kPi / 4.0f;
    EXPECT_TRUE(SphereIntersectsCone(apex, 0.0f, apex, axis, h, a)); // centre on the apex
    EXPECT_TRUE(SphereIntersectsCone({0, -0.5f, 0}, 0.6f, apex, axis, h, a));   // holds the apex
    EXPECT_FALSE(SphereIntersectsCone({0, -0.5f, 0}, 0.4f, apex, axis, h, a));
    EXPECT_TRUE(SphereIntersectsCone({0, 2.1f, 0}, 0.2f, apex, axis, h, a));    // beyond the base
    // The point is 0.5 outside the side horizontally, which is about 0.35 square to it, less than
    // the radius 0.5. At x = 2 in the next check this becomes about 0.71 and misses.
    EXPECT_TRUE(SphereIntersectsCone({1.5f, 1, 0}, 0.5f, apex, axis, h, a));    // reaches the side
    EXPECT_FALSE(SphereIntersectsCone({2, 1, 0}, 0.5f, apex, axis, h, a));
    // The closest cone point is the rim at (2, 2, 0), about 0.28 away, so a radius of 0.3 just
    // reaches it.
    EXPECT_TRUE(SphereIntersectsCone({2.2f, 2.2f, 0}, 0.3f, apex, axis, h, a)); // near the rim
    EXPECT_FALSE(SphereIntersectsCone({2.5f, 2.5f, 0}, 0.3f, apex, axis, h, a));
    EXPECT_FALSE(SphereIntersectsCone({0, 5, 0}, 1.0f, apex, axis, h, a));

    EXPECT_TRUE(BoxIntersectsCone({-0.1f, 1, -0.1f}, {0.1f, 1.2f, 0.1f}, apex, axis, h, a));
    EXPECT_FALSE(BoxIntersectsCone({10, 10, 10}, {11, 11, 11}, apex, axis, h, a));
}

TEST(ShapeTests, BoundingVolumes)
{
    qCVec3 c;
    f32 r = 0.0f;
    EXPECT_FLOAT_EQ(SphereFromSegment({0, 0, 0}, {2, 0, 0}, &c, &r), 1.0f);
    ExpectVec3Eq({1, 0, 0}, c);

    // 45 degrees, height 1: the sphere through apex and rim has radius 1 around apex + axis.
    ConeBoundingSphere({0, 0, 0}, {0, 1, 0}, 1.0f, kPi / 4.0f, &c, &r);
    EXPECT_NEAR(r, 1.0f, 1e-6f);
    ExpectNear({0, 1, 0}, c);

    qCVec3 lo, hi;
    // The base radius is 2 x tan(45 degrees) = 2, so the box spans -2 to 2 across the axis. Along
    // the axis it stops at the apex, which is why reversing the axis moves y from 0..2 to -2..0.
    ConeBounds({0, 0, 0}, {0, 1, 0}, 2.0f, kPi / 4.0f, &lo, &hi);
    ExpectNear({-2, 0, -2}, lo);
    ExpectNear({2, 2, 2}, hi);
    ConeBounds({0, 0, 0}, {0, -1, 0}, 2.0f, kPi / 4.0f, &lo, &hi);
    ExpectNear({-2, -2, -2}, lo);
    ExpectNear({2, 0, 2}, hi);

    qCMatrix4 frame;
    frame.SetTranslation({10, 0, 0});
    // The two numbers after the frame are the ends along its y axis, and 0.5 is the radius; the
    // frame's translation moves the x range to 9.5..10.5.
    CylinderBounds(frame, -1.0f, 3.0f, 0.5f, &lo, &hi);
    ExpectNear({9.5f, -1, -0.5f}, lo);
    ExpectNear({10.5f, 3, 0.5f}, hi);

    const qCVec3 one[1] = {{3, 4, 5}};
    BoundingSphereOfPoints(one, 1, &c, &r);
    ExpectVec3Eq({3, 4, 5}, c);
    EXPECT_EQ(r, 0.0f);
    const qCVec3 two[2] = {{0, 0, 0}, {4, 0, 0}};
    BoundingSphereOfPoints(two, 2, &c, &r);
    ExpectVec3Eq({2, 0, 0}, c);
    EXPECT_EQ(r, 2.0f);
    // Every point ends inside (within the growth tolerance).
    const qCVec3 cloud[6] = {{0, 0, 0}, {4, 0, 0}, {2, 3, 0}, {2, -1, 2}, {1, 1, -3}, {3, 2, 2}};
    BoundingSphereOfPoints(cloud, 6, &c, &r);
    for (const qCVec3& p : cloud)
        EXPECT_LE((p - c).GetSquaredNorm(), r * r + 1e-4f);

    f32 d2 = 0.0f;
    const qCVec3 ties[3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 0.5f}};
    // The result points into the caller's array, so it is valid no longer than that array. d2
    // receives the squared distance.
    EXPECT_EQ(FindFarthestPoint({0, 0, 0}, ties, 3, &d2), &ties[0]); // the earlier of equals
    EXPECT_EQ(d2, 1.0f);
    const qCVec3 tall[2] = {{0, 100, 0}, {0, 0, 2}};
    // Height is ignored: (0, 100, 0) is at distance 0 in the XZ plane, so the point with z = 2
    // wins.
    EXPECT_EQ(FindFarthestPointXZ({0, 0, 0}, tall, 2, &d2), &tall[1]);

    const qCVec3 column[4] = {{0, 0, 0}, {2, 1, 0}, {1, 5, 1}, {1, 3, -1}};
    qCVec3 centre;
    f32 height = 0.0f;
    BoundingCylinderY(column, 4, &centre, &r, &height);
    EXPECT_FLOAT_EQ(centre.m_fY, 2.5f);
    EXPECT_FLOAT_EQ(height, 5.0f);
    // Height and centre already cover y from 0 to 5, so what remains to check is that the radius
    // holds the points in x and z.
    for (const qCVec3& p : column)
    {
        const f32 dx = p.m_fX - centre.m_fX, dz = p.m_fZ - centre.m_fZ;
        EXPECT_LE(dx * dx + dz * dz, r * r + 1e-4f);
    }
}

TEST(ShapeTests, SweepsAndCrossings)
{
    f32 tIn = 0.0f, tOut = 0.0f;
    ASSERT_TRUE(SweepSphereSphere({0, 0, 0}, 1.0f, {10, 0, 0}, {5, 0, 0}, 1.0f, &tIn, &tOut));
    // Contact begins when the centres are 1 + 1 = 2 apart. The moving centre reaches x = 3 and x =
    // 7 on its 10 unit path, hence 0.3 and 0.7 as fractions of the movement.
    EXPECT_FLOAT_EQ(tIn, 0.3f);
    EXPECT_FLOAT_EQ(tOut, 0.7f);
    EXPECT_FALSE(SweepSphereSphere({0, 0, 0}, 1.0f, {0.001f, 0, 0}, {5, 0, 0}, 1.0f, &tIn, &tOut));
    EXPECT_FALSE(SweepSphereSphere({0, 3, 0}, 1.0f, {10, 0, 0}, {5, 0, 0}, 1.0f, &tIn, &tOut));

    f32 t = 0.0f;
    EXPECT_TRUE(SegmentCrossesRing({2, 1, 0}, {2, -1, 0}, {0, 0, 0}, 2.0f, 0.1f, &t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FALSE(SegmentCrossesRing({0, 1, 0}, {0, -1, 0}, {0, 0, 0}, 2.0f, 0.1f, &t)); // the hole
    EXPECT_TRUE(SegmentCrossesRing({2, 3, 0}, {2, 2, 0}, {0, 0, 0}, 2.0f, 0.1f, &t));   // beyond b
    // y drops by 1 from a to b, so the plane y = 0 is reached after three such steps. t is not
    // limited to 1; a caller that wants a crossing on the segment must compare it with 1.
    EXPECT_FLOAT_EQ(t, 3.0f);

    // A wall x = 5 from y = -1 to 1, hit by rays in the four axis directions.
    const qCVec2 wall(5, -1), wallDir(0, 2);
    // The second and fourth arguments are displacements, not end points: the wall starts at (5,
    // -1) and extends by (0, 2). The result is a fraction of the first displacement.
    EXPECT_FLOAT_EQ(SegmentCrossing2d({0, 0}, {10, 0}, wall, wallDir, 1e-6f), 0.5f);
    EXPECT_FLOAT_EQ(SegmentCrossing2d({10, 0}, {-10, 0}, wall, wallDir, 1e-6f), 0.5f); // along -x
    const qCVec2 floor(-1, 5), floorDir(2, 0);
    EXPECT_FLOAT_EQ(SegmentCrossing2d({0, 0}, {0, 10}, floor, floorDir, 1e-6f), 0.5f);
    EXPECT_FLOAT_EQ(SegmentCrossing2d({0, 10}, {0, -10}, floor, floorDir, 1e-6f), 0.5f);
    // A miss is reported as 1.0, the full movement, rather than by a separate flag: x stops at 4,
    // short of the wall at 5.
    EXPECT_EQ(SegmentCrossing2d({0, 0}, {4, 0}, wall, wallDir, 1e-6f), 1.0f);            // short
    EXPECT_EQ(SegmentCrossing2d({0, 0}, {10, 0}, {0, 1}, {10, 0}, 1e-6f), 1.0f);          // parallel
    // The edge's end point counts.
    EXPECT_FLOAT_EQ(SegmentCrossing2d({0, 1}, {10, 0}, wall, wallDir, 1e-6f), 0.5f);
}

TEST(ShapeTests, BoundingSpheresOfAwkwardPoints)
{
    // Preloaded with 9 so that the empty input has to write zeros to pass; the null array is
    // allowed here because the count is 0.
    qCVec3 c(9, 9, 9);
    f32 r = 9.0f;
    BoundingSphereOfPoints(nullptr, 0, &c, &r);
    ExpectVec3Eq({0, 0, 0}, c);
    EXPECT_EQ(r, 0.0f);
    // NaN points end the growth instead of looping or reading a missing point.
    const qCVec3 nan[2] = {{kNaN, 0, 0}, {0, kNaN, 0}};
    // No result is checked, since comparisons with NaN are false and no centre or radius would be
    // meaningful. The test passes by the call returning.
    BoundingSphereOfPoints(nan, 2, &c, &r);
    // Far from the origin the growth steps drown in rounding; every point still ends inside.
    const qCVec3 far[5] = {{1e7f, 0, 0}, {1e7f + 3, 0, 0}, {1e7f, 4, 0}, {1e7f + 1, 1, 5}, {1e7f - 2, -3, 1}};
    // Near 1e7 neighbouring f32 values are 1 apart, so a computed centre may be off by a sizeable
    // part of the radius. The check is therefore relative to r, not a fixed tolerance.
    BoundingSphereOfPoints(far, 5, &c, &r);
    for (const qCVec3& p : far)
        EXPECT_LE((p - c).GetNorm(), r * 1.0001f);
    f32 xz[2];
    BoundingCircleXZ(far, 5, xz, &r);
    for (const qCVec3& p : far)
        EXPECT_LE(std::hypot(p.m_fX - xz[0], p.m_fZ - xz[1]), r * 1.0001f);
}

// Picking geometry: guarded vector operations, barycentric weights of a projected triangle, a
// segment against a plane, the octant split, the ray against a box and a 2D array's element.
TEST(PickingGeometryTest, GuardedNormalisationKeepsTinyVectors)
{
    qCVec3 v(0.0f, 0.0f, 0.0f);
    v.SetCrossNormalized(qCVec3(1, 0, 0), qCVec3(2, 0, 0), qCVec3(0, 1, 0));
    EXPECT_EQ(v, qCVec3(0, 1, 0)) << "parallel: the fallback";
    v.SetCrossNormalized(qCVec3(2, 0, 0), qCVec3(0, 3, 0), qCVec3(0, 1, 0));
    EXPECT_EQ(v, qCVec3(0, 0, 1));
    // The longest vector along x whose squared length is not above the limit.
    f32 edge = std::sqrt(3e-6f);
    // The rounded square root may square to slightly more than the limit, so it is stepped down
    // one f32 at a time. The success case below then starts exactly one step higher.
    while (edge * edge > 3e-6f)
        edge = std::nextafter(edge, 0.0f);
    qCVec3 tiny(edge, 0.0f, 0.0f);
    const qCVec3 kept = tiny;
    EXPECT_FALSE(tiny.SetNormalized(tiny));
    EXPECT_FALSE(tiny.SetLength(5.0f));
    // One comparison covers both refused calls: neither may change the vector, even partly.
    EXPECT_EQ(tiny, kept);
    tiny.m_fX = std::nextafter(edge, 1.0f);
    EXPECT_TRUE(tiny.SetLength(5.0f)) << "just above the limit";
    qCVec3 w(3, 0, 4);
    // Source and destination are the same object, so the length must be taken before any component
    // is overwritten.
    EXPECT_TRUE(w.SetNormalized(w));
    EXPECT_NEAR(w.m_fZ, 0.8f, 1e-6f);
    EXPECT_TRUE(w.SetLength(10.0f));
    EXPECT_NEAR(w.m_fX, 6.0f, 1e-5f);
    // The returned value is the length before normalising, 10, while the vector itself ends up
    // with length 1.
    EXPECT_NEAR(w.NormalizeUncheckedGetLength(), 10.0f, 1e-5f);
    EXPECT_NEAR(w.GetNorm(), 1.0f, 1e-6f);
    // Both divide by the length: (2, 3, 6) / 7 differs in the last bit from (2, 3, 6) x (1 / 7).
    qCVec3 u;
    ASSERT_TRUE(u.SetNormalized(qCVec3(2, 3, 6)));
    // Compared exactly on purpose: a tolerance would hide the last-bit difference between dividing
    // and multiplying by a reciprocal.
    EXPECT_EQ(u.m_fY, 3.0f / 7.0f);
    EXPECT_EQ(u.m_fZ, 6.0f / 7.0f);
    qCVec3 n(2, 3, 6);
    EXPECT_EQ(n.NormalizeUncheckedGetLength(), 7.0f);
    EXPECT_EQ(n.m_fY, 3.0f / 7.0f);
}

TEST(PickingGeometryTest, ProjectedTriangleWeights)
{
    qSProjectedTriangle triangle;
    // Dropping y: (z, x) pairs.
    triangle.Set(qCVec3(0, 5, 0), qCVec3(0, 5, 2), qCVec3(4, 5, 0), 1);
    // Vertices are stored as flat pairs, so vertex i starts at index 2 x i. The second vertex
    // becomes (2, 0) and the third (0, 4).
    EXPECT_EQ(triangle.m_afVertices[2], 2.0f);
    EXPECT_EQ(triangle.m_afVertices[5], 4.0f);
    const struct
    {
        qCVec2 m_vPoint;
        f32 m_afWeights[3];
    } cases[] = {{{0, 0}, {1, 0, 0}}, {{2, 0}, {0, 1, 0}}, {{0, 4}, {0, 0, 1}}, {{0.5f, 1}, {0.5f, 0.25f, 0.25f}}};
    for (const auto& c : cases)
    {
        // The call returns the weight of vertex 0 and also stores the three weights in the
        // triangle, so they must be read before the next call. For (0.5, 1) they are 0.5 / 2 =
        // 0.25 and 1 / 4 = 0.25 for the second and third vertices, leaving 0.5 for the first.
        EXPECT_NEAR(triangle.Barycentric(c.m_vPoint), c.m_afWeights[0], 1e-6f);
        for (u32 i = 0; i < 3; ++i)
            EXPECT_NEAR(triangle.m_afWeights[i], c.m_afWeights[i], 1e-6f) << c.m_vPoint.m_fX << " " << c.m_vPoint.m_fY;
    }
    // Each entry is divided by the determinant (3 here): 2.5 / 3 is a bit below 2.5 x (1 / 3).
    triangle.Set(qCVec3(0, 0, 0), qCVec3(2.5f, 2, 0), qCVec3(1, 2, 0), 2);
    EXPECT_EQ(triangle.m_afInverse[0], 2.5f / 3.0f);
    EXPECT_EQ(triangle.m_afInverse[3], 2.0f / 3.0f);
    triangle.Set(qCVec3(0, 0, 0), qCVec3(1, 1, 1), qCVec3(2, 2, 2), 0);
    EXPECT_EQ(triangle.Barycentric(qCVec2(3, 3)), 1.0f) << "degenerate: vertex 0 alone, no infinities";
}

TEST(PickingGeometryTest, SegmentAgainstPlaneFromItsFrontOnly)
{
    qCVec3 hit(9, 9, 9);
    const qCVec3 up(0, 1, 0);
    auto query = [&](f32 fromY, f32 toY) {
        qSPlaneSegmentQuery q;
        q.m_v3Start = qCVec3(1, fromY, 0);
        q.m_v3End = qCVec3(1, toY, 0);
        // The query carries its direction separately, as the unnormalised difference of the ends,
        // so it has to be computed after both ends are set.
        q.m_v3Direction = q.m_v3End - q.m_v3Start;
        q.m_pHit = &hit;
        return IntersectSegmentPlane(up, 2.0f, q);
    };
    EXPECT_TRUE(query(4.0f, 0.0f));
    EXPECT_NEAR(hit.m_fY, 2.0f, 1e-6f);
    EXPECT_FALSE(query(0.0f, 4.0f)) << "from the back";
    EXPECT_FALSE(query(4.0f, 2.0f + 1e-5f)) << "ends short of the plane's margin";
    EXPECT_FALSE(query(4.0f, 3.0f)) << "does not cross";
}

TEST(PickingGeometryTest, OctantsAndRays)
{
    qCBox3 octants[8];
    // The box measures 2 x 4 x 6, but half the x extent, 1, is used on every axis, so the octants
    // fill only the cube from 0 to 2. In the index, 4 selects the upper x half, 2 the upper y half
    // and 1 the upper z half.
    qCBox3(0, 0, 0, 2, 4, 6).SplitOctants(octants);
    EXPECT_EQ(octants[0].m_v3Max, qCVec3(1, 1, 1)) << "the x extent on every axis";
    EXPECT_EQ(octants[4].m_v3Min, qCVec3(1, 0, 0));
    EXPECT_EQ(octants[2].m_v3Min, qCVec3(0, 1, 0));
    EXPECT_EQ(octants[1].m_v3Min, qCVec3(0, 0, 1));
    EXPECT_EQ(octants[7].m_v3Max, qCVec3(2, 2, 2));

    const qCBox3 box(1, -1, -1, 3, 1, 1);
    const struct
    {
        qCVec3 m_vOrigin, m_vDirection;
        f32 m_fMin, m_fMax;
        bool m_bHit;
    } rays[] = {
        {{0, 0, 0}, {1, 0, 0}, 0.0f, 10.0f, true},
        {{0, 0, 0}, {1, 0, 0}, 0.0f, 1.0f, false},  // touches the box only at tMax
        {{0, 0, 0}, {1, 0, 0}, 3.0f, 10.0f, false}, // leaves it exactly at tMin
        {{0, 0, 0}, {-1, 0, 0}, 0.0f, 10.0f, false},
        {{2, 5, 0}, {0, -1, 0}, 0.0f, 10.0f, true}, // zero x and z components
        {{0, 5, 0}, {0, -1, 0}, 0.0f, 10.0f, false},
        {{0, 3, 0}, {1, -1, 0}, 0.0f, 10.0f, true},
    };
    for (const auto& r : rays)
        EXPECT_EQ(box.IntersectsRay(r.m_vOrigin, r.m_vDirection, r.m_fMin, r.m_fMax), r.m_bHit)
            << r.m_vOrigin.m_fX << " " << r.m_vOrigin.m_fY << " dir " << r.m_vDirection.m_fX << " " << r.m_vDirection.m_fY;

    u8 grid[4 * 3 * 2] = {};
    const qSGrid2dView view{4, 2, grid};
    EXPECT_EQ(view.GetElement(0, 0), grid);
    // Arguments are column, then row: row 2 skips 2 rows of 4 elements of 2 bytes, and column 3
    // adds 6 bytes, giving offset 22, the last element of the 24 byte grid.
    EXPECT_EQ(view.GetElement(3, 2), grid + 3 * 2 + 2 * 4 * 2);
}
